// The drawing surface on Qt: QPainter over a QImage. It is the only part of the Linux program that knows the
// drawing is done by QPainter.
#pragma once

#include "render/surface.h"

#include <QImage>
#include <functional>
#include <memory>

class QPainter;

// A picture held as an image with its transparency; its size in client pixels follows its device pixel ratio.
// One made from a file is read when it is first drawn.
class QtPicture final : public Picture {
public:
    explicit QtPicture(QImage image) : image_(std::move(image)) {}
    // The picture in the image file at `path`, `size` pixels, read by the first call to image(); a file that
    // cannot be read then draws nothing.
    QtPicture(QString path, QSize size) : path_(std::move(path)), fileSize_(size) {}
    int32_t width() const override;
    int32_t height() const override;
    const QImage& image() const;

private:
    mutable QImage image_;
    // The file still to read, until it is read.
    mutable QString path_;
    // The size a picture made from a file has, whether or not its pixels could be read; invalid for the others.
    QSize fileSize_;
};

// The picture in an image file, as the surface draws it best: with its transparency where it has any, else
// opaque, so that drawing it is a copy rather than a blend of every pixel (the pixels come out the same). A null
// image when it cannot be read.
QImage readPicture(const QString& path);

// The image as a picture the drawing can hold; null for a null image.
std::shared_ptr<const Picture> qtPicture(QImage image);

class QtSurface final : public Surface {
public:
    // Makes the image of a surface, width by height device pixels in Format_ARGB32_Premultiplied, wherever its
    // memory is to lie; a null image when there is no memory.
    using ImageMaker = std::function<QImage(int width, int height)>;

    // A surface covering `area` of the client rectangle, drawn in client coordinates; pixelRatio device pixels
    // per client pixel. Its image is an ordinary one unless makeImage is given.
    explicit QtSurface(Rect area, double pixelRatio = 1.0, const ImageMaker& makeImage = {});
    ~QtSurface() override;
    QtSurface(const QtSurface&) = delete;
    QtSurface& operator=(const QtSurface&) = delete;

    Rect area() const override { return area_; }
    double pixelRatio() const override { return pixelRatio_; }
    std::unique_ptr<Surface> makeOffscreen(Rect area) const override;
    // The picture, device pixels; valid between drawing calls.
    const QImage& image() const { return image_; }

    Pen selectPen(const Pen& pen) override;
    Brush selectBrush(const Brush& brush) override;
    void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void polygon(const Point (&corners)[4]) override;
    void bezier(Point p0, Point p1, Point p2, Point p3) override;
    void moveTo(Point p) override;
    void lineTo(Point p) override;
    void setPixel(Point p, uint32_t colour) override;
    void fillRect(const Rect& r, uint32_t colour) override;
    void drawPicture(Point topLeft, const Picture& picture) override;
    void copyPicture(Point topLeft, const Picture& picture, const Rect& source) override;
    void copyFrom(const Surface& from, const Rect& source, Point destination) override;
    void reduceFrom(const Surface& from, const Rect& area, int32_t factor) override;
    void text(Point topLeft, const std::string& line, uint32_t colour, int32_t pixelSize = 0) override;
    void setClip(const Rect& r) override;
    void clearClip() override;
    Rect clipBox() const override { return clip_; }

private:
    QPainter& painter();
    void applyPen();
    void applyBrush();
    void copyRows(const QtSurface& from, const Rect& part, Point to);

    Rect area_;
    double pixelRatio_;
    QImage image_;
    // The image's pixels, as the painter writes them: taken once, so that no later call can make the image
    // detach from memory it shares (the X server's picture).
    uchar* pixels_ = nullptr;
    std::unique_ptr<QPainter> painter_;
    Pen pen_;
    Brush brush_;
    Point position_;
    Rect clip_;
};

// The COLORREF 0x00BBGGRR as the toolkit's colour.
QColor colourOf(uint32_t colourRef);

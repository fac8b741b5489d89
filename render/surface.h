// The drawing surface: the few drawing operations the pictures are made of, over an image.
// It is the only part of the program that knows the drawing is done by QPainter.
#pragma once

#include "core/world.h"

#include <QImage>
#include <QString>
#include <memory>

class QPainter;

// A pen: a solid line of one or two pixels in a colour (0x00BBGGRR), or no line at all.
struct Pen {
    uint32_t colour = 0;
    int32_t width = 1;
    bool visible = true;
};

// A brush: a solid fill in a colour, or no fill at all.
struct Brush {
    uint32_t colour = 0xFFFFFF;
    bool visible = true;
};

inline constexpr Pen kNullPen = {0, 1, false};
inline constexpr Pen kWhitePen = {0xFFFFFF, 1, true};

class Surface {
public:
    // A surface covering `area` of the client rectangle, drawn in client coordinates; pixelRatio device pixels
    // per client pixel. When its picture cannot be made (too large for the memory or for the toolkit) image() is
    // null and nothing may be drawn on it.
    explicit Surface(Rect area, double pixelRatio = 1.0);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    Rect area() const { return area_; }
    double pixelRatio() const { return pixelRatio_; }
    // The picture, device pixels; valid between drawing calls.
    const QImage& image() const { return image_; }

    // Selects a pen or brush and returns the one it replaces, to be selected back.
    Pen selectPen(const Pen& pen);
    Brush selectBrush(const Brush& brush);

    // The ellipse inscribed in the box whose right and bottom lie one past its last pixel.
    void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void polygon(const Point (&corners)[4]);
    // One cubic Bezier curve from p0 to p3 with the control points p1 and p2, drawn with the pen only.
    void bezier(Point p0, Point p1, Point p2, Point p3);
    void moveTo(Point p);
    void lineTo(Point p);
    void setPixel(Point p, uint32_t colour);
    void fillRect(const Rect& r, uint32_t colour);
    // A picture with its transparency, its top-left corner at p, at its own size in client pixels.
    void drawPicture(Point topLeft, const QImage& picture);
    // The source rectangle of a picture copied as it is to p.
    void copyPicture(Point topLeft, const QImage& picture, const Rect& source);
    // Copies the part `source` (client coordinates) of another surface to `destination`.
    void copyFrom(const Surface& from, const Rect& source, Point destination);
    // Text with its top-left corner at p, on a transparent background, in the program's font; at that font's
    // own size, or pixelSize client pixels high when that is given.
    void text(Point topLeft, const QString& line, uint32_t colour, int32_t pixelSize = 0);

    // Later drawing is clipped to r (and to the surface); the clip box is the rectangle left to paint.
    void setClip(const Rect& r);
    void clearClip();
    Rect clipBox() const { return clip_; }

private:
    void applyPen();
    void applyBrush();

    Rect area_;
    double pixelRatio_;
    QImage image_;
    std::unique_ptr<QPainter> painter_;
    Pen pen_;
    Brush brush_;
    Point position_;
    Rect clip_;
};

// The COLORREF 0x00BBGGRR as the toolkit's colour.
QColor colourOf(uint32_t colourRef);

// True when the rectangle covers no pixel.
inline bool isEmptyRect(const Rect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// The pixels two rectangles share (empty when none).
Rect intersectRects(const Rect& a, const Rect& b);

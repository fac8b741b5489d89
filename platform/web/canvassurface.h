// The browser's drawing surface: a Surface (render/surface.h) on a canvas's 2D context, through the few calls
// into the page's script it needs (platform/web/page.h). Each surface is a canvas of its own that the page keeps
// in a table by number and never shows: the screen and the turn's scene buffers alike; the session's host copies
// what changed on the screen to the canvas on the page. Coordinates are client pixels; a canvas has pixelRatio
// device pixels for each, so that the page is sharp on a high-DPI screen.
#pragma once

#include "render/surface.h"

#include <memory>

// A picture the page has loaded: an image in the page's table, by number.
class CanvasPicture final : public Picture {
public:
    CanvasPicture(int32_t image, int32_t width, int32_t height) : image_(image), width_(width), height_(height) {}
    int32_t width() const override { return width_; }
    int32_t height() const override { return height_; }
    int32_t image() const { return image_; }

private:
    int32_t image_;
    int32_t width_;
    int32_t height_;
};

class CanvasSurface final : public Surface {
public:
    // A canvas of its own for the client rectangle `area` at pixelRatio device pixels per client pixel, black;
    // one whose area is empty when the browser cannot make it (too large, no memory).
    static std::unique_ptr<CanvasSurface> make(Rect area, double pixelRatio);
    ~CanvasSurface() override;
    CanvasSurface(const CanvasSurface&) = delete;
    CanvasSurface& operator=(const CanvasSurface&) = delete;

    Rect area() const override { return area_; }
    double pixelRatio() const override { return ratio_; }
    std::unique_ptr<Surface> makeOffscreen(Rect area) const override;
    Pen selectPen(const Pen& pen) override;
    Brush selectBrush(const Brush& brush) override;
    void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void polygon(const Point (&corners)[4]) override;
    void bezier(Point p0, Point p1, Point p2, Point p3) override;
    void moveTo(Point p) override { position_ = p; }
    void lineTo(Point p) override;
    void setPixel(Point p, uint32_t colour) override;
    void fillRect(const Rect& r, uint32_t colour) override;
    void drawPicture(Point topLeft, const Picture& picture) override;
    void copyPicture(Point topLeft, const Picture& picture, const Rect& source) override;
    void copyFrom(const Surface& from, const Rect& source, Point destination) override;
    void reduceFrom(const Surface& from, const Rect& area, int32_t factor) override;
    void text(Point topLeft, const std::string& line, uint32_t colour, int32_t pixelSize = 0) override;
    void setClip(const Rect& r) override;
    void clearClip() override { setClip(area_); }
    Rect clipBox() const override { return clip_; }
    // The page's number for the canvas, or -1.
    int32_t canvas() const { return canvas_; }

private:
    CanvasSurface(int32_t canvas, Rect area, double ratio) : canvas_(canvas), area_(area), ratio_(ratio), clip_(area) {}

    // The page's number for this surface's canvas; -1 when it could not be made (drawing then does nothing).
    int32_t canvas_;
    Rect area_;
    double ratio_;
    Rect clip_;
    Pen pen_;
    Brush brush_;
    Point position_{};
};

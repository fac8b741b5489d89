// The null platform's drawing surface: a Surface (render/surface.h) that draws nothing.
//   [x] area, pixel ratio and offscreen surfaces of any size
//   [x] the pen and brush selected, handed back when replaced
//   [x] the clip: set (held to the area), cleared, its box
//   [ ] pixels: every drawing call is accepted and does nothing, so there is nothing to read back
#pragma once

#include "render/surface.h"

#include <memory>

class NullSurface final : public Surface {
public:
    explicit NullSurface(Rect area, double ratio = 1.0) : area_(area), ratio_(ratio), clip_(area) {}
    Rect area() const override { return area_; }
    double pixelRatio() const override { return ratio_; }
    std::unique_ptr<Surface> makeOffscreen(Rect area) const override;
    Pen selectPen(const Pen& pen) override;
    Brush selectBrush(const Brush& brush) override;
    void ellipse(int32_t, int32_t, int32_t, int32_t) override {}
    void rectangle(int32_t, int32_t, int32_t, int32_t) override {}
    void polygon(const Point (&)[4]) override {}
    void bezier(Point, Point, Point, Point) override {}
    void moveTo(Point) override {}
    void lineTo(Point) override {}
    void setPixel(Point, uint32_t) override {}
    void fillRect(const Rect&, uint32_t) override {}
    void drawPicture(Point, const Picture&) override {}
    void copyPicture(Point, const Picture&, const Rect&) override {}
    void copyFrom(const Surface&, const Rect&, Point) override {}
    void reduceFrom(const Surface&, const Rect&, int32_t) override {}
    void text(Point, const std::string&, uint32_t, int32_t) override {}
    void setClip(const Rect& r) override { clip_ = intersectRects(r, area_); }
    void clearClip() override { clip_ = area_; }
    Rect clipBox() const override { return clip_; }

private:
    Rect area_;
    double ratio_;
    Pen pen_;
    Brush brush_;
    Rect clip_;
};

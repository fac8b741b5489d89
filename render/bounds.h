// A surface that draws nothing and only gathers the box of every pixel a drawing could touch on a real surface,
// whatever its anti-aliasing: the animated turn asks it where a figure lies, to show no more than what moved.
#pragma once

#include "render/surface.h"

// The smallest rectangle holding both; an empty one adds nothing.
Rect unionRects(const Rect& a, const Rect& b);

class BoundsSurface final : public Surface {
public:
    // What the drawing so far could have touched; empty before anything is drawn.
    Rect box() const { return box_; }

    Rect area() const override { return {-kFar, -kFar, kFar, kFar}; }
    double pixelRatio() const override { return 1; }
    std::unique_ptr<Surface> makeOffscreen(Rect) const override { return std::make_unique<BoundsSurface>(); }
    Pen selectPen(const Pen& pen) override;
    Brush selectBrush(const Brush& brush) override;
    void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void polygon(const Point (&corners)[4]) override;
    void bezier(Point p0, Point p1, Point p2, Point p3) override;
    void moveTo(Point p) override { position_ = p; }
    void lineTo(Point p) override;
    void setPixel(Point p, uint32_t) override { add({p.x, p.y, p.x + 1, p.y + 1}, 0); }
    void fillRect(const Rect& r, uint32_t) override { add(r, 0); }
    void drawPicture(Point topLeft, const Picture& picture) override;
    void copyPicture(Point topLeft, const Picture&, const Rect& source) override;
    void copyFrom(const Surface&, const Rect& source, Point destination) override;
    void reduceFrom(const Surface&, const Rect& area, int32_t) override { add(area, 0); }
    // Text has no size known here: it counts as the whole surface.
    void text(Point, const std::string&, uint32_t, int32_t) override { box_ = area(); }
    void setClip(const Rect&) override {}
    void clearClip() override {}
    Rect clipBox() const override { return area(); }

private:
    static constexpr int32_t kFar = 1 << 24;
    // The points' box, its right and bottom one past the last pixel, grown by `reach` and by a pixel more that
    // anti-aliasing and a fractional pixel ratio may blur into.
    void addPoints(const Point* points, int32_t count, int32_t reach);
    void add(const Rect& r, int32_t reach);
    int32_t penReach() const { return pen_.visible ? std::max(pen_.width, 1) : 0; }

    Rect box_;
    Pen pen_;
    Point position_;
};

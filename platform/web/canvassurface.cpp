/*
 * Turns each drawing call into one call to the page's script, naming the canvas by its number.
 * Pen, brush and current position live here and travel with each shape that needs them, while the
 * clip is sent to the page when it is set. A negative canvas number means the canvas could not be
 * made: nothing is then drawn, though the selected pen, brush, position and clip are still
 * tracked.
 */
#include "platform/web/canvassurface.h"

#include "platform/web/page.h"

#include <cmath>

namespace {

// A pen as the page draws it: its width in client pixels, 0 for no line.
int32_t penWidth(const Pen& pen)
{
    // A visible pen of width 0 is raised to 1, so that 0 reaches the page only for an invisible
    // pen.
    return pen.visible ? std::max(pen.width, 1) : 0;
}

// A brush as the page fills with it: its colour, or -1 for no fill.
int32_t brushColour(const Brush& brush)
{
    // The mask keeps a real colour from being taken for no fill: 0xFFFFFFFF becomes 0xFFFFFF, not
    // -1.
    return brush.visible ? static_cast<int32_t>(brush.colour & 0xFFFFFF) : -1;
}

int32_t colourOf(uint32_t colour)
{
    return static_cast<int32_t>(colour & 0xFFFFFF);
}

int32_t canvasOf(const Surface& surface)
{
    // The cast is unchecked, so the surface must be a CanvasSurface.
    return static_cast<const CanvasSurface&>(surface).canvas();
}

} // namespace

std::unique_ptr<CanvasSurface> CanvasSurface::make(Rect area, double pixelRatio)
{
    const int32_t canvas = vellomar_canvas_make(area.left, area.top, area.right, area.bottom, pixelRatio);
    // A failed canvas still gives an object, never a null pointer; its empty area is what tells
    // the caller.
    return std::unique_ptr<CanvasSurface>(new CanvasSurface(canvas, canvas < 0 ? Rect{} : area, pixelRatio));
}

CanvasSurface::~CanvasSurface()
{
    if (canvas_ >= 0)
        vellomar_canvas_free(canvas_);
}

std::unique_ptr<Surface> CanvasSurface::makeOffscreen(Rect area) const
{
    return make(area, ratio_);
}

Pen CanvasSurface::selectPen(const Pen& pen)
{
    const Pen old = pen_;
    pen_ = pen;
    return old;
}

Brush CanvasSurface::selectBrush(const Brush& brush)
{
    const Brush old = brush_;
    brush_ = brush;
    return old;
}

void CanvasSurface::ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (canvas_ >= 0)
        vellomar_canvas_ellipse(canvas_, left, top, right, bottom, colourOf(pen_.colour), penWidth(pen_),
                                brushColour(brush_));
}

void CanvasSurface::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (canvas_ >= 0)
        vellomar_canvas_rectangle(canvas_, left, top, right, bottom, colourOf(pen_.colour), penWidth(pen_),
                                  brushColour(brush_));
}

void CanvasSurface::polygon(const Point (&corners)[4])
{
    if (canvas_ >= 0)
        vellomar_canvas_polygon(canvas_, corners[0].x, corners[0].y, corners[1].x, corners[1].y, corners[2].x,
                                corners[2].y, corners[3].x, corners[3].y, colourOf(pen_.colour), penWidth(pen_),
                                brushColour(brush_));
}

void CanvasSurface::bezier(Point p0, Point p1, Point p2, Point p3)
{
    if (canvas_ >= 0 && pen_.visible)
        vellomar_canvas_bezier(canvas_, p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, colourOf(pen_.colour),
                               penWidth(pen_));
}

void CanvasSurface::lineTo(Point p)
{
    if (canvas_ >= 0 && pen_.visible)
        vellomar_canvas_line(canvas_, position_.x, position_.y, p.x, p.y, colourOf(pen_.colour), penWidth(pen_));
    // The position moves even when no line is drawn, so the next line starts from the right point
    // after a stretch with an invisible pen.
    position_ = p;
}

void CanvasSurface::setPixel(Point p, uint32_t colour)
{
    // One client pixel, which at a ratio of 2 covers 2 by 2 device pixels.
    fillRect({p.x, p.y, p.x + 1, p.y + 1}, colour);
}

void CanvasSurface::fillRect(const Rect& r, uint32_t colour)
{
    // Pen width 0 leaves out the outline, so the selected pen and brush play no part and need no
    // restoring.
    if (canvas_ >= 0 && !isEmptyRect(r))
        vellomar_canvas_rectangle(canvas_, r.left, r.top, r.right, r.bottom, 0, 0, colourOf(colour));
}

void CanvasSurface::drawPicture(Point topLeft, const Picture& picture)
{
    copyPicture(topLeft, picture, {0, 0, picture.width(), picture.height()});
}

void CanvasSurface::copyPicture(Point topLeft, const Picture& picture, const Rect& source)
{
    if (canvas_ >= 0 && !isEmptyRect(source))
        vellomar_canvas_picture(canvas_, static_cast<const CanvasPicture&>(picture).image(), source.left, source.top,
                                source.right - source.left, source.bottom - source.top, topLeft.x, topLeft.y);
}

void CanvasSurface::copyFrom(const Surface& from, const Rect& source, Point destination)
{
    // What the source does not cover is left as it was: only the part it covers is copied, to where it belongs.
    const Rect covered = intersectRects(source, from.area());
    if (canvas_ < 0 || canvasOf(from) < 0 || isEmptyRect(covered))
        return;
    // The destination shifts by whatever was cut off at the left and top: with source.left 0,
    // covered.left 20 and destination.x 5, the copy lands at x = 25.
    vellomar_canvas_copy(canvas_, canvasOf(from), covered.left, covered.top, covered.right - covered.left,
                         covered.bottom - covered.top, destination.x + covered.left - source.left,
                         destination.y + covered.top - source.top);
}

void CanvasSurface::reduceFrom(const Surface& from, const Rect& area, int32_t factor)
{
    // The area is in this surface's coordinates and is held to this surface, not to the one read
    // from.
    const Rect part = intersectRects(area, area_);
    if (canvas_ >= 0 && canvasOf(from) >= 0 && !isEmptyRect(part) && factor > 0)
        vellomar_canvas_reduce(canvas_, canvasOf(from), part.left, part.top, part.right - part.left,
                               part.bottom - part.top, factor);
}

void CanvasSurface::text(Point topLeft, const std::string& line, uint32_t colour, int32_t pixelSize)
{
    if (canvas_ >= 0)
        vellomar_canvas_text(canvas_, topLeft.x, topLeft.y, line.c_str(), colourOf(colour), pixelSize);
}

void CanvasSurface::setClip(const Rect& r)
{
    // Kept here as well as sent, so that clipBox answers without asking the page; clearClip comes
    // through here with the whole area.
    clip_ = intersectRects(r, area_);
    if (canvas_ >= 0)
        vellomar_canvas_clip(canvas_, clip_.left, clip_.top, clip_.right, clip_.bottom);
}

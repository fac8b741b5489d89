// The drawing surface: the few drawing operations the pictures are made of. The figure, the scene and the turn
// draw through it alone; each platform implements it (platform/linux/qtsurface.h on QPainter,
// platform/win32/gdisurface.h on GDI). The words are Windows' own: a COLORREF is a colour 0x00BBGGRR, the client
// rectangle is the window's drawing area in client pixels, and a pen or brush is selected, used and selected
// back.
#pragma once

#include "core/world.h"

#include <algorithm>
#include <memory>
#include <string>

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

// A picture as the platform holds it (an image with its transparency); the drawing hands it to a surface and
// asks its size in client pixels, nothing more.
class Picture {
public:
    virtual ~Picture() = default;
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
};

class Surface {
public:
    virtual ~Surface() = default;

    // Called by the drawing to place things: the part of the client rectangle the surface covers; it is drawn in
    // client coordinates.
    virtual Rect area() const = 0;
    // Device pixels per client pixel.
    virtual double pixelRatio() const = 0;
    // Called by the animated turn when a turn begins: a new offscreen surface of this one's kind and pixel ratio
    // covering `area` of the client rectangle (the turn's scene buffers), black. It may be invalid (no memory);
    // drawing on it then does nothing.
    virtual std::unique_ptr<Surface> makeOffscreen(Rect area) const = 0;

    // Called by every drawing operation of the figure and the scene before it draws: selects a pen or brush and
    // returns the one it replaces, which the caller selects back before it returns.
    virtual Pen selectPen(const Pen& pen) = 0;
    virtual Brush selectBrush(const Brush& brush) = 0;

    // The shapes the figure, the holds and the cracks are made of, in the selected pen and brush. The ellipse is
    // inscribed in the box whose right and bottom lie one past its last pixel; so is the rectangle.
    virtual void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void polygon(const Point (&corners)[4]) = 0;
    // One cubic Bezier curve from p0 to p3 with the control points p1 and p2, drawn with the pen only.
    virtual void bezier(Point p0, Point p1, Point p2, Point p3) = 0;
    virtual void moveTo(Point p) = 0;
    virtual void lineTo(Point p) = 0;
    virtual void setPixel(Point p, uint32_t colour) = 0;
    virtual void fillRect(const Rect& r, uint32_t colour) = 0;
    // A picture with its transparency, its top-left corner at p, at its own size in client pixels.
    virtual void drawPicture(Point topLeft, const Picture& picture) = 0;
    // The source rectangle of a picture copied as it is to p.
    virtual void copyPicture(Point topLeft, const Picture& picture, const Rect& source) = 0;
    // Called by the animated turn for every frame (scene buffer to screen, saved scene to buffer): copies the
    // part `source` (client coordinates) of another surface of the same kind to `destination`; what the source
    // does not cover is left as it was.
    virtual void copyFrom(const Surface& from, const Rect& source, Point destination) = 0;
    // Called by the session of a miniature preview after each drawing: `area` (client coordinates, with this
    // surface's area starting at 0,0) becomes the picture of `from` (a surface of the same kind and pixel ratio,
    // `factor` times as large) reduced `factor` times, each block of factor by factor device pixels averaged
    // into one (render/reduce.h).
    virtual void reduceFrom(const Surface& from, const Rect& area, int32_t factor) = 0;
    // Text (UTF-8) with its top-left corner at p, on a transparent background, in the program's font; at that
    // font's own size, or pixelSize client pixels high when that is given.
    virtual void text(Point topLeft, const std::string& line, uint32_t colour, int32_t pixelSize = 0) = 0;

    // Called by a full or partial repaint of the scene before it paints: later drawing is clipped to r (and to
    // the surface); the clip box is the rectangle left to paint, which the scene painter asks for.
    virtual void setClip(const Rect& r) = 0;
    virtual void clearClip() = 0;
    virtual Rect clipBox() const = 0;
};

// True when the rectangle covers no pixel.
inline bool isEmptyRect(const Rect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// The pixels two rectangles share (empty when none).
inline Rect intersectRects(const Rect& a, const Rect& b)
{
    const Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    return isEmptyRect(r) ? Rect{} : r;
}

/*
 * Measures what a drawing would cover instead of painting it. Each shape or picture becomes a
 * rectangle that add joins into box_; shapes given by points go through addPoints first and are
 * widened by the pen's reach.
 */
#include "render/bounds.h"

#include <algorithm>
#include <utility>

Rect unionRects(const Rect& a, const Rect& b)
{
    // An empty rectangle must not count, or one at the origin would stretch the union to (0, 0).
    if (isEmptyRect(a))
        return b;
    if (isEmptyRect(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

Pen BoundsSurface::selectPen(const Pen& pen)
{
    return std::exchange(pen_, pen);
}

Brush BoundsSurface::selectBrush(const Brush& brush)
{
    // A brush does not change the area covered, so it is not kept.
    return brush;
}

void BoundsSurface::ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    add({left, top, right, bottom}, 0);
}

void BoundsSurface::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    add({left, top, right, bottom}, 0);
}

void BoundsSurface::polygon(const Point (&corners)[4])
{
    addPoints(corners, 4, penReach());
}

// The curve stays within its control points' box.
void BoundsSurface::bezier(Point p0, Point p1, Point p2, Point p3)
{
    const Point points[4] = {p0, p1, p2, p3};
    addPoints(points, 4, penReach());
}

void BoundsSurface::lineTo(Point p)
{
    const Point points[2] = {position_, p};
    addPoints(points, 2, penReach());
    position_ = p;
}

void BoundsSurface::drawPicture(Point topLeft, const Picture& picture)
{
    add({topLeft.x, topLeft.y, topLeft.x + picture.width(), topLeft.y + picture.height()}, 0);
}

void BoundsSurface::copyPicture(Point topLeft, const Picture&, const Rect& source)
{
    add({topLeft.x, topLeft.y, topLeft.x + source.right - source.left, topLeft.y + source.bottom - source.top}, 0);
}

void BoundsSurface::copyFrom(const Surface&, const Rect& source, Point destination)
{
    add({destination.x, destination.y, destination.x + source.right - source.left,
         destination.y + source.bottom - source.top},
        0);
}

void BoundsSurface::addPoints(const Point* points, int32_t count, int32_t reach)
{
    // Right and bottom edges are exclusive, so each point is a box one pixel wide; without the 1
    // it would be empty and unionRects would drop it. Points (5, 5) and (9, 5) give {5, 5, 10, 6}.
    Rect r{points[0].x, points[0].y, points[0].x + 1, points[0].y + 1};
    for (int32_t i = 1; i < count; ++i)
        r = unionRects(r, {points[i].x, points[i].y, points[i].x + 1, points[i].y + 1});
    add(r, reach);
}

void BoundsSurface::add(const Rect& r, int32_t reach)
{
    // Checked before growing, since the margin would turn an empty rectangle into a real one.
    if (isEmptyRect(r))
        return;
    // One pixel of margin is added even at reach 0: {10, 10, 20, 20} adds {9, 9, 21, 21} to the
    // box.
    const int32_t grow = reach + 1;
    box_ = unionRects(box_, {r.left - grow, r.top - grow, r.right + grow, r.bottom + grow});
}

// The null platform's drawing surface (surface.h):
//   [x] offscreen surfaces, as null as this one
//   [x] the pen and brush exchanged
#include "platform/null/surface.h"

#include <utility>

std::unique_ptr<Surface> NullSurface::makeOffscreen(Rect area) const
{
    return std::make_unique<NullSurface>(area, ratio_);
}

Pen NullSurface::selectPen(const Pen& pen)
{
    return std::exchange(pen_, pen);
}

Brush NullSurface::selectBrush(const Brush& brush)
{
    return std::exchange(brush_, brush);
}

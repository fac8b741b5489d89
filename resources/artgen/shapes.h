// The outlines and heights the small pictures are built from: signed distances (negative inside), rounded
// heights over a footprint, and the disc that keeps an icon's border clear.
#pragma once

#include "resources/artgen/maths.h"
#include "resources/catalogue.h"

#include <cstdint>

namespace artgen {

// The side of the hold and chalk icons, and how many times oversized they are drawn before being averaged.
inline constexpr int kIcon = art::series(art::Kind::Hold).width;
inline constexpr int kSuper = 4;
static_assert(art::series(art::Kind::Chalk).width == kIcon && art::series(art::Kind::Chalk).height == kIcon &&
                  art::series(art::Kind::Hold).height == kIcon,
              "holds and chalk share one square icon size");

// Height of a rounded rim `rim` pixels wide, rising from the footprint's edge, plus a gentle crown.
double dome(double depth, double rim, double crown);

// An irregular ellipse: radii rx, ry, rotated by rot, its outline wobbled by a few random harmonics.
double blob(double x, double y, double cx, double cy, double rx, double ry, double rot, uint32_t seed, double wobble);

// Distance from (x, y) to the segment from a to b; `along` receives where the nearest point lies, 0 at a, 1 at b.
double segmentDistance(double x, double y, Vec2 a, Vec2 b, double* along = nullptr);

// Keeps everything inside a disc around the icon's centre, so that the border of the icon stays clear.
double iconWindow(double x, double y);

} // namespace artgen

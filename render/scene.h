// The scene painter: everything but the climbing figure, within the surface's clip box.
#pragma once

#include "render/art.h"
#include "render/surface.h"

#include <string>

// The banner shown on the first route (UTF-8).
std::string bannerText();

// Paints rock, holds, chalk, cracks, the rope between anchors, the belayer where the simulation placed it and the
// banner. 1 when painted, 0 (drawing nothing) when there is no route.
int32_t paintScene(const World& world, Surface& surface, const Art& art);

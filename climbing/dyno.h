// Dyno and fall: a jump for a hold just above the hands, or a fall onto the rope or to the ground.
#pragma once

#include "core/world.h"

// Rewrites the limbs (and scratch slots 0 to 2) for a dyno or a fall; costs 20 stamina, a fall restores 66.
void dynoOrFall(World& world, const Pose& pose);

// a * b / c rounded to the nearest integer, halves away from zero.
int32_t mulDiv(int32_t a, int32_t b, int32_t c);

// Move choice: the next limb to move and where, or a dyno or fall when there is nothing worth doing.
#pragma once

#include "core/world.h"

// The key under which a move onto a hold is remembered: hold index in the upper 16 bits, limb in the lower.
int32_t moveKey(int32_t holdIndex, int32_t limb);

// Decides the climber's next move from its current pose and applies it to the world.
void chooseMove(World& world, const Pose& pose);

// Rope clipping and cleaning: the leader clips protection into cracks, the second reaches for it and removes it.
#pragma once

#include "core/world.h"

// 1 when a hand was sent to clip or to clean (the turn is taken), 0 when nothing was done.
int32_t clipOrClean(World& world, const Pose& pose);

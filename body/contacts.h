// Contact resolution: the screen point of each limb of an assignment, left never right of right.
#pragma once

#include "core/world.h"

// Fills contacts from the assignment; may exchange the two hand entries and the two foot entries.
void resolveContacts(const World& world, ContactSet& contacts, LimbAssignment& assignment);

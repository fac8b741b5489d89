// Hold search: the highest place on the wall that one limb can reach while the other three stay.
#pragma once

#include "core/world.h"

// Whether a candidate may lie above the limit point (a hand's search) or must not (a foot's).
enum class HeightLimit { None, NotAboveLimitPoint };
// Which places a search examines: holds and crack end points, or crack end points alone (for protection).
enum class Candidates { HoldsAndCracks, CracksOnly };

// The first of scratch slots 0 to 4 that no limb names: where a crack end point goes when a limb takes it.
int32_t freeCrackSlot(const World& world);

// Returns the index of the best candidate (a real hold, or freeCrackSlot for a crack end point) or -1,
// and its y in bestY (meaningful only when a candidate was found). A crack end point found is returned in crackPoint
// and is not written to the free slot: the caller writes it there only for the limb that moves onto it.
int32_t findBestHold(World& world, Point limitPoint, int32_t& bestY, HeightLimit heightLimit, int32_t limb,
                     Candidates candidates, const Pose& pose, Hold& crackPoint);

// The record a search result stands for: the search's own crack end point, or the real hold.
Hold candidateAt(const World& world, int32_t index, const Hold& crackPoint);

// Puts a limb on a search result, writing the crack end point into its slot first when it is one.
void assignLimb(World& world, int32_t limb, int32_t index, const Hold& crackPoint);

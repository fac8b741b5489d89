// A world set up by hand for the tests and benchmarks, with no route generated.
#pragma once

#include "core/world.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// Gives the world the figure at size 5, the client rectangle and exactly these holds and cracks; the hold table
// has the scratch slots behind the holds that the searches and the fall write into, and the crack table is
// never empty, as after a route start.
inline void buildWorld(World& world, Rect client, const std::vector<Hold>& holds = {},
                       const std::vector<Crack>& cracks = {})
{
    world.body = baseDimensions;
    world.client = client;
    world.holdCount = static_cast<int32_t>(holds.size());
    world.holds.reset(static_cast<Hold*>(std::calloc(holds.size() + kScratchSlots, sizeof(Hold))));
    std::copy(holds.begin(), holds.end(), world.holds.get());
    world.crackCount = static_cast<int32_t>(cracks.size());
    world.cracks.reset(static_cast<Crack*>(std::calloc(std::max<size_t>(cracks.size(), 1), sizeof(Crack))));
    std::copy(cracks.begin(), cracks.end(), world.cracks.get());
}

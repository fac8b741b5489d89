// A world of its own on a client rectangle, with the settings and seeds of its routes given straight to the
// route start through the route source, no settings file involved.
#pragma once

#include "core/world.h"

#include <gtest/gtest.h>

// Settings and seeds as a test fills them in; counts how often a route start reads the settings.
struct TestRouteSource : RouteSource {
    StoredSettings settings = defaultSettings();
    int64_t seed = 0;
    int32_t reads = 0;

    StoredSettings readSettings() override
    {
        ++reads;
        return settings;
    }
    int32_t routeSeed(int32_t routeNumber) override { return static_cast<int32_t>((seed + routeNumber - 1) % 32767); }
};

struct RouteFixture {
    TestRouteSource source;
    World world;

    RouteFixture(int32_t width, int32_t height, int64_t seed)
    {
        source.seed = seed;
        world.routeSource = &source;
        world.client = {0, 0, width, height};
    }
};

// A wall started afresh on a new screen: nothing pending from the turn before, the climb at its start.
inline void expectNothingPending(const World& w)
{
    EXPECT_EQ(w.clipHand, 0);
    EXPECT_EQ(w.clippedLastTurn, 0);
    EXPECT_EQ(w.cleanPending, 0);
    EXPECT_EQ(w.mustRest, 0);
    EXPECT_EQ(w.seconding, 0);
    EXPECT_EQ(w.anchorCount, 1);
    EXPECT_EQ(w.fallCount, 0);
    EXPECT_EQ(w.stamina, kFullStamina);
}

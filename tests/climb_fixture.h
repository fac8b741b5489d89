// A small wall around one climber stance, for the climbing tests.
#pragma once

#include "hand_world.h"
#include "printers.h"
#include "body/pose.h"
#include "core/settings.h"

#include <algorithm>
#include <vector>

// Holds 0 to 3 are under the climber's hands and feet, the stance moved up or down by shiftY;
// the test's own holds follow from index 4.
struct ClimbFixture {
    World world;
    Pose pose;
    ContactSet stance;
    static constexpr ContactSet kStance = {{480, 320}, {520, 330}, {460, 440}, {560, 450}};

    explicit ClimbFixture(const std::vector<Hold>& extraHolds = {}, const std::vector<Crack>& cracks = {},
                          int32_t shiftY = 0, int32_t groundY = 768)
    {
        stance = kStance;
        std::vector<Hold> holds;
        for (int32_t limb = LeftHand; limb <= RightFoot; ++limb) {
            stance[limb].y += shiftY;
            holds.push_back({stance[limb].x, stance[limb].y, 1000 + limb, 0});
        }
        holds.insert(holds.end(), extraHolds.begin(), extraHolds.end());
        buildWorld(world, {0, 0, 1024, groundY}, holds, cracks);
        world.limbs = {0, 1, 2, 3};
        world.anchorCount = 1;
        world.anchors[0] = {500, groundY, 0, 0};
        solvePose(world, stance, pose, PoseMode::Climber);
    }

    int32_t slot(int32_t k) const { return world.holdCount + k; }

    // Whether the limb could move to p from the stance: the pose solver's own verdict.
    bool reaches(int32_t limb, Point p)
    {
        const Hold saved = world.holds[slot(7)];
        world.holds[slot(7)] = {p.x, p.y, 0, 0};
        const bool feasible = trialPose(world, pose, slot(7), limb) != 0;
        world.holds[slot(7)] = saved;
        return feasible;
    }
};

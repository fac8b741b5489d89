#include "climbing/movechoice.h"

#include "climbing/dyno.h"
#include "climbing/holdsearch.h"

#include <algorithm>

namespace {

// One limb's best place and what moving there would gain.
struct Candidate {
    int32_t index = -1;
    Hold crackPoint;
    int32_t gain = 0;
};

// The search of one limb: hands anywhere, feet only at or below their hip.
Candidate searchLimb(World& world, const Pose& pose, int32_t limb)
{
    static constexpr Point Pose::*attachment[4] = {&Pose::leftShoulder, &Pose::rightShoulder, &Pose::leftHip,
                                                   &Pose::rightHip};
    static constexpr Point Pose::*end[4] = {&Pose::leftHand, &Pose::rightHand, &Pose::leftFoot, &Pose::rightFoot};
    const bool hand = limb <= RightHand;
    Candidate c;
    int32_t bestY = 0;
    const HeightLimit heightLimit = hand ? HeightLimit::None : HeightLimit::NotAboveLimitPoint;
    c.index = findBestHold(world, pose.*attachment[limb], bestY, heightLimit, limb, Candidates::HoldsAndCracks, pose,
                           c.crackPoint);
    if (c.index >= 0) {
        const int32_t rise = (pose.*end[limb]).y - candidateAt(world, c.index, c.crackPoint).y;
        c.gain = hand ? 2 * rise : rise;
    }
    return c;
}

// A free hand takes the best place it can reach; true when one did.
bool placeFreeHand(World& world, const Pose& pose)
{
    for (const int32_t hand : {LeftHand, RightHand}) {
        if (world.limbs[hand] != kFreeHand)
            continue;
        const Candidate c = searchLimb(world, pose, hand);
        if (c.index != -1) {
            assignLimb(world, hand, c.index, c.crackPoint);
            return true;
        }
    }
    return false;
}

bool recentlyMade(const World& world, int32_t key)
{
    // Entry 0, the newest, usually names where the limb stands now and is not compared.
    return std::find(world.recentMoves + 1, world.recentMoves + 6, key) != world.recentMoves + 6;
}

void resetGainHistory(World& world)
{
    std::fill(world.gainHistory, world.gainHistory + 5, kNoGainYet);
}

} // namespace

int32_t moveKey(int32_t holdIndex, int32_t limb)
{
    return static_cast<int32_t>((static_cast<uint32_t>(holdIndex) & 0xFFFFu) << 16 | static_cast<uint32_t>(limb));
}

void chooseMove(World& world, const Pose& pose)
{
    if (world.mustRest) {
        dynoOrFall(world, pose);
        return;
    }
    if (placeFreeHand(world, pose))
        return;

    Candidate candidates[4];
    for (int32_t limb = LeftHand; limb <= RightFoot; ++limb)
        candidates[limb] = searchLimb(world, pose, limb);
    int32_t chosen = -1;
    int32_t bestGain = -1000;
    for (int32_t limb = LeftHand; limb <= RightFoot; ++limb) {
        const Candidate& c = candidates[limb];
        if (c.index >= 0 && !recentlyMade(world, moveKey(c.index, limb)) && c.gain > bestGain) {
            chosen = limb;
            bestGain = c.gain;
        }
    }
    if (chosen < 0) {
        // Two calls: the second sees the limbs the first left, from the same old pose.
        dynoOrFall(world, pose);
        dynoOrFall(world, pose);
        resetGainHistory(world);
        return;
    }

    const Candidate& move = candidates[chosen];
    const int32_t letGo = world.limbs[chosen];
    if (chosen <= RightHand && namesRecord(world, letGo))
        world.holds[letGo].chalked = 1;
    assignLimb(world, chosen, move.index, move.crackPoint);
    if (move.index < world.holdCount) {
        std::copy_backward(world.recentMoves, world.recentMoves + 5, world.recentMoves + 6);
        world.recentMoves[0] = moveKey(move.index, chosen);
    }
    world.gainHistory[world.gainHistoryIndex] = move.gain;
    world.gainHistoryIndex = (world.gainHistoryIndex + 1) % 5;

    int32_t recentGain = 0;
    for (const int32_t gain : world.gainHistory)
        recentGain += gain;
    if (recentGain > 1)
        return;
    // Stalled: the dyno or fall replaces the move just made.
    dynoOrFall(world, pose);
    resetGainHistory(world);
}

#include "climbing/holdsearch.h"

#include "body/pose.h"

#include <algorithm>

namespace {

constexpr int32_t kProbeSlot = 5;
// On walls up to this tall a candidate must lie above this line, as it always has: their climbs stay as they
// were, including the rare crack end or hold below the ground that lies past it.
constexpr int32_t kLowestCandidateOnShortWalls = 10000;

// The search's starting best: a candidate must lie above it. Taller walls have holds at and below 10000, so
// there every candidate counts, however low.
int32_t searchFloor(const World& world)
{
    return world.client.bottom <= kLowestCandidateOnShortWalls ? kLowestCandidateOnShortWalls : INT32_MAX;
}

// Where the limb is now: its record's point, or off the wall for a free hand or a foot on the ground.
Point currentSpot(const World& world, int32_t limb)
{
    const int32_t value = world.limbs[limb];
    if (namesRecord(world, value))
        return {world.holds[value].x, world.holds[value].y};
    return {-100, -100};
}

// A candidate must not lie beyond the partner limb of its pair, as the pose shows it.
bool sideRuleHolds(const Pose& pose, int32_t limb, int32_t x)
{
    switch (limb) {
    case LeftHand:
        return x <= pose.rightHand.x;
    case RightHand:
        return x >= pose.leftHand.x;
    case LeftFoot:
        return x <= pose.rightFoot.x;
    default:
        return x >= pose.leftFoot.x;
    }
}

// A test that can only reject trials that the pose solver would find infeasible: in a feasible pose every
// hand lies within arm length of a shoulder that is at most half a torso and half the shoulders from the
// torso centre (feet likewise), so any two contacts lie within the sum of their limbs' radii of each other.
struct ReachFilter {
    Point others[3];
    double limitSquared[3];

    ReachFilter(const World& world, const Pose& pose, int32_t limb)
    {
        const BodyDimensions& b = world.body;
        const double handRadius = b.upperArm + b.forearm + 0.5 * b.shoulderWidth + 0.5 * b.torso;
        const double footRadius = b.thigh + b.shin + 0.5 * b.hipWidth + 0.5 * b.torso;
        auto radius = [&](int32_t l) { return l <= RightHand ? handRadius : footRadius; };
        const ContactSet contacts = poseContacts(pose);
        int32_t n = 0;
        for (int32_t other = LeftHand; other <= RightFoot; ++other) {
            if (other == limb)
                continue;
            others[n] = contacts[other];
            const double limit = radius(limb) + radius(other) + 1;
            limitSquared[n++] = limit * limit;
        }
    }

    bool mayReach(Point p) const
    {
        for (int32_t i = 0; i < 3; ++i) {
            const double dx = static_cast<double>(p.x) - others[i].x;
            const double dy = static_cast<double>(p.y) - others[i].y;
            if (dx * dx + dy * dy > limitSquared[i])
                return false;
        }
        return true;
    }
};

// True when the record at index would become the new best: higher than best, on its side, and reachable.
bool improvesOn(World& world, const Pose& pose, int32_t index, int32_t limb, int32_t best, const ReachFilter& reach)
{
    const Hold& candidate = world.holds[index];
    // A candidate no higher than the best cannot change the result, feasible or not: skip its pose solve.
    return candidate.y < best && reach.mayReach({candidate.x, candidate.y}) && sideRuleHolds(pose, limb, candidate.x) &&
        trialPose(world, pose, index, limb);
}

bool heldByAnyLimb(const World& world, int32_t index)
{
    const LimbAssignment& l = world.limbs;
    return index == l.leftHand || index == l.rightHand || index == l.leftFoot || index == l.rightFoot;
}

} // namespace

int32_t freeCrackSlot(const World& world)
{
    for (int32_t slot = 0; slot < 4; ++slot)
        if (!heldByAnyLimb(world, scratchSlot(world, slot)))
            return scratchSlot(world, slot);
    return scratchSlot(world, 4);
}

int32_t findBestHold(World& world, Point limitPoint, int32_t& bestY, HeightLimit heightLimit, int32_t limb,
                     Candidates candidates, const Pose& pose, Hold& crackPoint)
{
    const bool belowOnly = heightLimit == HeightLimit::NotAboveLimitPoint;
    const int32_t freeSlot = freeCrackSlot(world);
    const int32_t probeSlot = scratchSlot(world, kProbeSlot);
    const Point current = currentSpot(world, limb);
    const ReachFilter reach(world, pose, limb);
    int32_t best = searchFloor(world);
    int32_t result = -1;

    for (int32_t i = 0; i < world.crackCount; ++i) {
        const Crack& crack = world.cracks[i];
        if (belowOnly && std::min(crack.y1, crack.y2) < limitPoint.y)
            continue;
        for (const Point end : {Point{crack.x1, crack.y1}, Point{crack.x2, crack.y2}}) {
            Hold& probe = world.holds[probeSlot];
            probe.x = end.x;
            probe.y = end.y;
            if (end == current || !improvesOn(world, pose, probeSlot, limb, best, reach))
                continue;
            best = end.y;
            result = freeSlot;
            crackPoint = probe;
        }
    }
    if (candidates == Candidates::HoldsAndCracks) {
        for (int32_t j = 0; j < world.holdCount; ++j) {
            const Hold& hold = world.holds[j];
            if (heldByAnyLimb(world, j) || (Point{hold.x, hold.y} == current) || (belowOnly && hold.y < limitPoint.y))
                continue;
            if (!improvesOn(world, pose, j, limb, best, reach))
                continue;
            best = hold.y;
            result = j;
        }
    }
    bestY = best;
    return result;
}

Hold candidateAt(const World& world, int32_t index, const Hold& crackPoint)
{
    return index >= world.holdCount ? crackPoint : world.holds[index];
}

void assignLimb(World& world, int32_t limb, int32_t index, const Hold& crackPoint)
{
    if (index >= world.holdCount)
        world.holds[index] = crackPoint;
    world.limbs[limb] = index;
}

#include "climbing/rope.h"

#include "body/contacts.h"
#include "body/pose.h"
#include "climbing/holdsearch.h"

namespace {

constexpr int32_t kCleanSlot = 6;
constexpr int32_t kMostAnchorsWhileLeading = 10;

// A search result a hand can clip: found, and not above the top edge of the screen.
bool usable(int32_t index, int32_t bestY)
{
    return index >= 0 && bestY >= 0;
}

// The leader clips the rope into the best crack end point a hand reaches, if it is far enough above the last one.
int32_t clip(World& world, const Pose& pose)
{
    Hold leftPoint, rightPoint;
    int32_t leftY = 0, rightY = 0;
    const int32_t left = findBestHold(world, pose.leftShoulder, leftY, HeightLimit::None, LeftHand,
                                      Candidates::CracksOnly, pose, leftPoint);
    const int32_t right = findBestHold(world, pose.rightShoulder, rightY, HeightLimit::None, RightHand,
                                       Candidates::CracksOnly, pose, rightPoint);
    const bool leftUsable = usable(left, leftY), rightUsable = usable(right, rightY);
    if (!leftUsable && !rightUsable)
        return 0;
    // With both usable the right hand clips unless the left hand's point is strictly higher.
    const bool useLeft = !rightUsable || (leftUsable && leftPoint.y < rightPoint.y);
    const int32_t hand = useLeft ? LeftHand : RightHand;
    const int32_t index = useLeft ? left : right;
    const Hold clipPoint = useLeft ? leftPoint : rightPoint;

    const BodyDimensions& b = world.body;
    const int32_t clipSpacing = b.shoulderWidth + b.upperArm + b.forearm;
    if (clipPoint.y + clipSpacing > world.anchors[world.anchorCount - 1].y)
        return 0;
    if (world.anchorCount == kMostAnchorsWhileLeading)
        return 0;
    world.anchors[world.anchorCount] = clipPoint;
    assignLimb(world, hand, index, clipPoint);
    world.clipHand = hand + 1;
    world.anchorCount += 1;
    return 1;
}

// True when the climber, as it stands, could move the given hand onto the point.
bool handReaches(const World& world, int32_t hand, Point target)
{
    LimbAssignment copy = world.limbs;
    ContactSet contacts;
    resolveContacts(world, contacts, copy);
    contacts[hand] = target;
    Pose trial;
    return solvePose(world, contacts, trial, PoseMode::Climber) != 0;
}

// The second reaches for the lowest anchor still in place, or passes it when its harness is already above it.
int32_t clean(World& world)
{
    const int32_t cleanSlot = scratchSlot(world, kCleanSlot);
    const Hold saved = world.holds[cleanSlot];
    if (world.cleanIndex >= world.anchorCount)
        return 0;
    const RopeAnchor anchor = world.anchors[world.cleanIndex];
    world.holds[cleanSlot] = anchor;
    for (const int32_t hand : {LeftHand, RightHand}) {
        if (handReaches(world, hand, {anchor.x, anchor.y})) {
            world.cleanPending = 1;
            world.limbs[hand] = cleanSlot;
            return 1;
        }
    }
    world.holds[cleanSlot] = saved;
    LimbAssignment copy = world.limbs;
    ContactSet contacts;
    resolveContacts(world, contacts, copy);
    Pose stance;
    solvePose(world, contacts, stance, PoseMode::Climber);
    if (stance.waist.y < anchor.y)
        world.cleanIndex += 1;
    return 0;
}

} // namespace

int32_t clipOrClean(World& world, const Pose& pose)
{
    return world.seconding ? clean(world) : clip(world, pose);
}

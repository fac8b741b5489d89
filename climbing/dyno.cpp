#include "climbing/dyno.h"

#include "maths/crmath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The nearest real hold strictly above the higher hand, within dyno reach and between the hands' x; -1 if none.
int32_t findDynoTarget(const World& world, const Pose& pose)
{
    const BodyDimensions& b = world.body;
    const int32_t dynoReach = b.torso + b.thigh + b.shin + b.upperArm + b.forearm;
    const int32_t minX = std::min(pose.leftHand.x, pose.rightHand.x);
    const int32_t maxX = std::max(pose.leftHand.x, pose.rightHand.x);
    const int32_t topY = std::min(pose.leftHand.y, pose.rightHand.y);
    int32_t target = -1;
    int32_t targetY = -1000;
    for (int32_t j = 0; j < world.holdCount; ++j) {
        const Hold& hold = world.holds[j];
        if (j == world.limbs.leftHand || j == world.limbs.rightHand)
            continue;
        if (hold.x >= minX && hold.x <= maxX && hold.y < topY && hold.y > topY - dynoReach && hold.y > targetY) {
            target = j;
            targetY = hold.y;
        }
    }
    return target;
}

void placeScratch(World& world, int32_t slot, int32_t x, int32_t y)
{
    Hold& record = world.holds[scratchSlot(world, slot)];
    record.x = x;
    record.y = y;
}

// Both hands on the target, the feet dangling below it.
void dyno(World& world, int32_t target, int32_t footSpread, int32_t hangDrop)
{
    const Hold t = world.holds[target];
    world.limbs = {target, target, scratchSlot(world, 0), scratchSlot(world, 1)};
    placeScratch(world, 0, t.x - footSpread, t.y + hangDrop);
    placeScratch(world, 1, t.x + footSpread, t.y + hangDrop);
}

// Hangs below the catching anchor; false when the feet would end below the ground line.
bool fallOntoRope(World& world, const Pose& pose, int32_t groundY, int32_t footSpread, int32_t hangDrop)
{
    const RopeAnchor a = world.anchors[ropeAnchorIndex(world)];
    const double distance =
        crmath::hypot(static_cast<double>(a.x - pose.waist.x), static_cast<double>(a.y - pose.waist.y));
    const int32_t drop = truncToInt(distance * 5 / 3 + 0.5);
    const int32_t hangY = std::min(a.y + drop, groundY);
    world.limbs = {scratchSlot(world, 0), scratchSlot(world, 0), scratchSlot(world, 1), scratchSlot(world, 2)};
    placeScratch(world, 0, a.x, hangY);
    placeScratch(world, 1, a.x - footSpread, hangY + hangDrop);
    placeScratch(world, 2, a.x + footSpread, hangY + hangDrop);
    return hangY + hangDrop <= groundY;
}

// Lands with both feet together at the midpoint of where they were, hands at the feet.
void fallToGround(World& world, int32_t groundY)
{
    for (const int32_t foot : {LeftFoot, RightFoot}) {
        const int32_t value = world.limbs[foot];
        // A ground position is written as -x; x is at least 1 so that it never names a record.
        if (namesRecord(world, value))
            world.limbs[foot] = -std::max(world.holds[value].x, 1);
    }
    const int32_t landing = (world.limbs.leftFoot + world.limbs.rightFoot) / 2;
    world.limbs = {scratchSlot(world, 0), scratchSlot(world, 0), landing, landing};
    placeScratch(world, 0, std::abs(landing), groundY);
}

} // namespace

int32_t mulDiv(int32_t a, int32_t b, int32_t c)
{
    const int64_t product = static_cast<int64_t>(a) * b;
    const int64_t half = std::llabs(c) / 2;
    const int64_t rounded =
        (product < 0) == (c < 0) ? product + (c < 0 ? -half : half) : product - (c < 0 ? -half : half);
    return static_cast<int32_t>(rounded / c);
}

void dynoOrFall(World& world, const Pose& pose)
{
    const BodyDimensions& b = world.body;
    const int32_t hangDrop = b.torso / 2 + b.thigh + b.shin + b.upperArm + b.forearm;
    const int32_t footSpread = mulDiv(2, b.hipWidth, 3);
    world.stamina -= 20;

    const int32_t target = findDynoTarget(world, pose);
    if (world.mustRest == 0 && target >= 0) {
        dyno(world, target, footSpread, hangDrop);
        return;
    }
    const int32_t groundY = world.client.bottom;
    if (world.anchorCount == 1 || !fallOntoRope(world, pose, groundY, footSpread, hangDrop))
        fallToGround(world, groundY);
    world.mustRest = 0;
    world.stamina = world.stamina <= 0 ? 66 : world.stamina + 66;
    world.fallCount += 1;
}

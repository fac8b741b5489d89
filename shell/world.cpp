/*
 * Lets code pick a limb's hold or contact point by limb number, and ends a route by freeing its
 * tables.
 */
#include "shell/world.h"

int32_t& LimbAssignment::operator[](int32_t limb)
{
    switch (limb) {
    case LeftHand: return leftHand;
    case RightHand: return rightHand;
    case LeftFoot: return leftFoot;
    // Every number but the first three, even one out of range, lands on the right foot.
    default: return rightFoot;
    }
}

int32_t LimbAssignment::operator[](int32_t limb) const
{
    return const_cast<LimbAssignment&>(*this)[limb];
}

Point& ContactSet::operator[](int32_t limb)
{
    switch (limb) {
    case LeftHand: return leftHand;
    case RightHand: return rightHand;
    case LeftFoot: return leftFoot;
    default: return rightFoot;
    }
}

Point ContactSet::operator[](int32_t limb) const
{
    return const_cast<ContactSet&>(*this)[limb];
}

void endRoute(World& world)
{
    // The hold and crack counts keep their values.
    world.holds.reset();
    world.cracks.reset();
    world.turnTimerRunning = 0;
}

#include "body/contacts.h"

#include <cstdlib>
#include <utility>

namespace {

// A foot on a record stands there; any other value stands on the ground at x = |value|.
Point footContact(const World& world, int32_t value, int32_t groundY)
{
    if (namesRecord(world, value))
        return {world.holds[value].x, world.holds[value].y};
    return {std::abs(value), groundY};
}

// A hand on a record holds it; a free hand is raised beside the body, above the foot of its side.
Point handContact(const World& world, int32_t value, Point foot, int32_t outward)
{
    if (namesRecord(world, value))
        return {world.holds[value].x, world.holds[value].y};
    const BodyDimensions& b = world.body;
    const int32_t freeHandLift = b.forearm + b.torso + b.thigh + b.shin;
    return {foot.x + outward * b.hipWidth, foot.y - freeHandLift};
}

} // namespace

void resolveContacts(const World& world, ContactSet& contacts, LimbAssignment& assignment)
{
    const int32_t groundY = world.client.bottom;
    contacts.leftFoot = footContact(world, assignment.leftFoot, groundY);
    contacts.rightFoot = footContact(world, assignment.rightFoot, groundY);
    contacts.leftHand = handContact(world, assignment.leftHand, contacts.leftFoot, -1);
    contacts.rightHand = handContact(world, assignment.rightHand, contacts.rightFoot, +1);
    if (contacts.leftHand.x > contacts.rightHand.x) {
        std::swap(contacts.leftHand, contacts.rightHand);
        std::swap(assignment.leftHand, assignment.rightHand);
    }
    if (contacts.leftFoot.x > contacts.rightFoot.x) {
        std::swap(contacts.leftFoot, contacts.rightFoot);
        std::swap(assignment.leftFoot, assignment.rightFoot);
    }
}

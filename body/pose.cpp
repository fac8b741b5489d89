/*
 * Builds the figure from where its hands and feet are. The contacts give a body axis, the reach of
 * arms and legs sets the torso's place on it, and neck, head, shoulders and hips are laid out from
 * there; elbows and knees then join them to the contacts. solvePose fills the pose even when its
 * verdict is 0, so a caller has to look at the verdict before relying on it. trialPose runs the
 * same solve with one contact replaced and keeps only the verdict.
 */
#include "body/pose.h"

#include "body/geometry.h"
#include "maths/crmath.h"

#include <cmath>

namespace {

// The meeting of the body axis with a circle about one contact.
PointPair axisMeeting(Point contactMean, Point bodyAxis, Point contact, int32_t radius)
{
    PointPair meeting;
    intersectLineCircle(contactMean, bodyAxis, contact, radius, meeting);
    return meeting;
}

// The lowest meeting of the body axis within arm reach of the hands.
Point handBoundOf(const ContactSet& c, Point contactMean, Point bodyAxis, int32_t armReach)
{
    const PointPair left = axisMeeting(contactMean, bodyAxis, c.leftHand, armReach);
    // The greater y is the lower point. On a sloping axis first is the one with the larger x,
    // which may be either the upper or the lower, so the two have to be compared.
    Point bound = left.first.y > left.second.y ? left.first : left.second;
    const PointPair right = axisMeeting(contactMean, bodyAxis, c.rightHand, armReach);
    if (right.first.y > bound.y)
        bound = right.first;
    else if (right.second.y > bound.y)
        bound = right.second;
    return bound;
}

// The highest meeting of the body axis within leg reach of the feet.
Point footBoundOf(const ContactSet& c, Point contactMean, Point bodyAxis, int32_t legReach)
{
    const PointPair left = axisMeeting(contactMean, bodyAxis, c.leftFoot, legReach);
    Point bound = left.first.y < left.second.y ? left.first : left.second;
    const PointPair right = axisMeeting(contactMean, bodyAxis, c.rightFoot, legReach);
    if (right.first.y < bound.y)
        bound = right.first;
    else if (right.second.y < bound.y)
        bound = right.second;
    return bound;
}

// Places a joint between a link from `base` and a link to `end`, bending to the side of its limb.
int32_t placeJoint(Point base, int32_t baseLength, Point end, int32_t endLength, Point& joint, bool leftSide,
                   bool pivotAtEnd)
{
    // When the links cannot meet, both candidates are the same guess and the choice of side makes
    // no difference.
    PointPair candidates;
    const int32_t reached = intersectCircles(base, baseLength, end, endLength, candidates);
    // Swapping pivot and end reverses the answer for the same candidate. Elbows are judged from
    // the shoulder and knees from the foot, so with hands above and feet below both directions
    // point up, and counter-clockwise means the left of the screen for arm and leg alike.
    const int32_t counterClockwise =
        pivotAtEnd ? isCounterClockwise(end, base, candidates.first) : isCounterClockwise(base, end, candidates.first);
    // Left joints take the counter-clockwise candidate, right joints the other one.
    joint = (counterClockwise == 1) == leftSide ? candidates.first : candidates.second;
    return reached;
}

// A distance equal to the length is still within reach.
bool beyondReach(Point end, Point base, int32_t length)
{
    return crmath::hypot(static_cast<double>(end.x - base.x), static_cast<double>(end.y - base.y)) > length;
}

} // namespace

// Works because solvePose stores the hands and feet it was given. In a belayer's pose both hands
// are at the waist instead.
ContactSet poseContacts(const Pose& pose)
{
    return {pose.leftHand, pose.rightHand, pose.leftFoot, pose.rightFoot};
}

int32_t solvePose(const World& world, const ContactSet& contacts, Pose& pose, PoseMode mode)
{
    const BodyDimensions& b = world.body;
    // Reach is measured from the body axis, not from the joint, so half the shoulder or hip width
    // is added to the limb's length.
    const int32_t armReach = b.shoulderWidth / 2 + b.forearm + b.upperArm;
    const int32_t legReach = b.hipWidth / 2 + b.shin + b.thigh;

    ContactSet c = contacts;
    // Raises the hands by a forearm in the copy only, so the caller's contacts stay as they were.
    if (mode == PoseMode::Belayer) {
        c.leftHand.y -= b.forearm;
        c.rightHand.y -= b.forearm;
    }
    const Point contactMean = {(c.leftHand.x + c.rightHand.x + c.leftFoot.x + c.rightFoot.x) / 4,
                               (c.leftHand.y + c.rightHand.y + c.leftFoot.y + c.rightFoot.y) / 4};
    // Points from the middle of the feet to the middle of the hands. Hands at (90, 100) and (110,
    // 100) with feet at (90, 300) and (110, 300) give the mean (100, 200) and the axis (0, -200),
    // straight up.
    const Point bodyAxis = {(c.leftHand.x + c.rightHand.x - c.leftFoot.x - c.rightFoot.x) / 2,
                            (c.leftHand.y + c.rightHand.y - c.leftFoot.y - c.rightFoot.y) / 2};
    const Point handBound = handBoundOf(c, contactMean, bodyAxis, armReach);
    const Point footBound = footBoundOf(c, contactMean, bodyAxis, legReach);
    // Halfway between the lower limit set by the arms and the upper limit set by the legs.
    const Point torsoCentre = {(handBound.x + footBound.x) / 2, (handBound.y + footBound.y) / 2};

    // Note the argument orders: (sin, cos) of the axis angle runs along the axis, of the across angle across it.
    const double axisAngle = crmath::atan2(static_cast<double>(bodyAxis.x), static_cast<double>(bodyAxis.y));
    const double acrossAngle = crmath::atan2(static_cast<double>(-bodyAxis.y), static_cast<double>(bodyAxis.x));
    // For the axis (0, -200) the axis angle is a half turn, with sine 0 and cosine -1, so the neck
    // goes above the torso's centre. The across angle is a quarter turn, with sine 1 and cosine 0,
    // so the left shoulder goes straight to the left.
    const double sinAxis = crmath::sin(axisAngle), cosAxis = crmath::cos(axisAngle);
    const double sinAcross = crmath::sin(acrossAngle), cosAcross = crmath::cos(acrossAngle);

    // Truncated once and used with both signs, so that neckBase and waist stay equally far from
    // torsoCentre.
    const int32_t a = truncToInt(0.5 * b.torso * sinAxis);
    const int32_t bb = truncToInt(0.5 * b.torso * cosAxis);
    const double neckReach = 0.5 * b.torso + b.neck;
    pose.neckBase = {torsoCentre.x + a, torsoCentre.y + bb};
    pose.waist = {torsoCentre.x - a, torsoCentre.y - bb};
    pose.neckTop = {torsoCentre.x + truncToInt(neckReach * sinAxis), torsoCentre.y + truncToInt(neckReach * cosAxis)};
    // The head is raised straight up the screen, however the body leans.
    pose.headCentre = {pose.neckTop.x, pose.neckTop.y - b.headHeight / 6};

    const int32_t sp = truncToInt(0.5 * b.shoulderWidth * sinAcross);
    const int32_t sq = truncToInt(0.5 * b.shoulderWidth * cosAcross);
    pose.leftShoulder = {pose.neckBase.x - sp, pose.neckBase.y - sq};
    pose.rightShoulder = {pose.neckBase.x + sp, pose.neckBase.y + sq};
    const int32_t hp = truncToInt(0.5 * b.hipWidth * sinAcross);
    const int32_t hq = truncToInt(0.5 * b.hipWidth * cosAcross);
    pose.leftHip = {pose.waist.x - hp, pose.waist.y - hq};
    pose.rightHip = {pose.waist.x + hp, pose.waist.y + hq};

    // &= does not stop at the first 0, so all four joints are placed even when one limb cannot
    // reach.
    int32_t verdict = 1;
    verdict &= placeJoint(pose.leftShoulder, b.upperArm, c.leftHand, b.forearm, pose.leftElbow, true, false);
    pose.leftHand = c.leftHand;
    verdict &= placeJoint(pose.rightShoulder, b.upperArm, c.rightHand, b.forearm, pose.rightElbow, false, false);
    pose.rightHand = c.rightHand;
    verdict &= placeJoint(pose.leftHip, b.thigh, c.leftFoot, b.shin, pose.leftKnee, true, true);
    pose.leftFoot = c.leftFoot;
    verdict &= placeJoint(pose.rightHip, b.thigh, c.rightFoot, b.shin, pose.rightKnee, false, true);
    pose.rightFoot = c.rightFoot;

    if (mode == PoseMode::Belayer) {
        // The belayer holds the rope at its waist: elbows mirrored about the shoulders, knees over the feet.
        pose.leftElbow.y = 2 * pose.leftShoulder.y - pose.leftElbow.y;
        pose.rightElbow.y = 2 * pose.rightShoulder.y - pose.rightElbow.y;
        // Has to follow the elbows, which were solved with the hands still at their raised
        // contacts.
        pose.leftHand = pose.rightHand = pose.waist;
        pose.leftKnee.x = pose.leftFoot.x;
        pose.rightKnee.x = pose.rightFoot.x;
        // Returns before the reach checks below, which would measure to the moved hands.
        return verdict;
    }
    const int32_t armLength = b.upperArm + b.forearm;
    const int32_t legLength = b.thigh + b.shin;
    // Measures each limb directly, because placeJoint judges by a point cut to whole pixels. Two
    // links of 50 with the end at (-61, -80) from the base span 100.6, yet their midpoint comes
    // out about 49 from the base and passes there.
    if (beyondReach(pose.leftHand, pose.leftShoulder, armLength) ||
        beyondReach(pose.rightHand, pose.rightShoulder, armLength) ||
        beyondReach(pose.leftFoot, pose.leftHip, legLength) || beyondReach(pose.rightFoot, pose.rightHip, legLength))
        return 0;
    return verdict;
}

// A negative holdIndex replaces nothing and solves the pose's own contacts again. Left and right
// are not put back in order as resolveContacts does, so a left hand tried to the right of the
// right hand is solved crossed.
int32_t trialPose(const World& world, const Pose& pose, int32_t holdIndex, int32_t limb)
{
    ContactSet contacts = poseContacts(pose);
    if (holdIndex >= 0)
        contacts[limb] = {world.holds[holdIndex].x, world.holds[holdIndex].y};
    Pose scratch;
    return solvePose(world, contacts, scratch, PoseMode::Climber);
}

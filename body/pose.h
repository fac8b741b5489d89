// The pose solver: a jointed stick figure from four contact points, with a verdict whether the body can take it.
#pragma once

#include "core/world.h"

#include <array>

// A climber reaching for holds, with the reach tests; or the belayer standing with its hands at its waist.
enum class PoseMode { Climber, Belayer };

// Writes all sixteen points; 1 when the stance is feasible (climber mode) or every joint could reach (belayer mode).
int32_t solvePose(const World& world, const ContactSet& contacts, Pose& pose, PoseMode mode);

// The verdict of the pose's own contacts with one limb moved to the record at holdIndex (none when negative).
int32_t trialPose(const World& world, const Pose& pose, int32_t holdIndex, int32_t limb);

// The four contact points of a pose, in limb order.
ContactSet poseContacts(const Pose& pose);

// The sixteen points of a pose in their order.
inline std::array<Point, 16> posePoints(const Pose& p)
{
    return {p.leftHand, p.rightHand, p.leftElbow, p.rightElbow, p.leftShoulder, p.rightShoulder,
            p.leftFoot, p.rightFoot, p.leftKnee,  p.rightKnee,  p.leftHip,      p.rightHip,
            p.neckBase, p.waist,     p.neckTop,   p.headCentre};
}

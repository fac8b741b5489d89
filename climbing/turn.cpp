/*
 * Plays out one turn of the climb: contacts are interpolated over ten frames, the strain they add
 * up to is charged to stamina, and the next move is decided. startTurn has to run before
 * finishTurn, which reads the move and strain sum left in the Turn. The decision rewrites the
 * world's limbs, and the following startTurn resolves them into the contacts to animate towards,
 * starting from prevContacts. Depending on the final pose and the fall count, the climb goes on,
 * passes to the second or restarts on a new route.
 */
#include "climbing/turn.h"

#include "body/contacts.h"
#include "body/pose.h"
#include "climbing/movechoice.h"
#include "climbing/rope.h"
#include "wall/route.h"

#include <algorithm>

namespace {

constexpr int32_t kBoundsMargin = 50;

void extendToContain(Rect& r, Point p)
{
    r.left = std::min(r.left, p.x);
    r.right = std::max(r.right, p.x);
    r.top = std::min(r.top, p.y);
    r.bottom = std::max(r.bottom, p.y);
}

// Takes stamina for the frames' strain and applies what the animated reach did.
void chargeTurn(World& world, const TurnMove& move, int32_t strainSum)
{
    // Ten frames of 10 to 100 each sum to 100 to 1000, so a turn costs 1 to 10 stamina; a sum of
    // 250 costs 2.
    world.stamina -= strainSum / 100;
    world.prevContacts = move.to;
    world.clipHand = 0;
    if (world.stamina < 1)
        world.mustRest = 1;
    // The reach was decided last turn and animated in this one, so only now does the anchor count
    // as removed and the next one become the target.
    if (world.seconding == 1 && world.cleanPending == 1) {
        world.cleanPending = 0;
        world.cleanIndex += 1;
    }
}

// A clip or cleaning reach when both hands hold something and the last turn was not one; else a move.
Decision decide(World& world, const Pose& finalPose)
{
    // clipOrClean changes the world when it succeeds, so it must stay last in the condition. The
    // clippedLastTurn test forces an ordinary move between two clips or cleaning reaches.
    if (world.limbs.leftHand != kFreeHand && world.limbs.rightHand != kFreeHand && world.clippedLastTurn != 1 &&
        clipOrClean(world, finalPose)) {
        world.clippedLastTurn = 1;
        return world.seconding ? Decision::Clean : Decision::Clip;
    }
    chooseMove(world, finalPose);
    world.clippedLastTurn = 0;
    return Decision::Move;
}

// The top anchor: the hold of the leader's left hand, else of its right hand, else where the left hand is.
RopeAnchor topAnchor(const World& world, const Pose& finalPose)
{
    if (namesRecord(world, world.limbs.leftHand))
        return world.holds[world.limbs.leftHand];
    if (namesRecord(world, world.limbs.rightHand))
        return world.holds[world.limbs.rightHand];
    return {finalPose.leftHand.x, finalPose.leftHand.y, 0, 0};
}

// The leader has topped out: the belayer walks to the start and climbs as the second, cleaning the rope.
void startSecond(World& world, const Pose& finalPose)
{
    // Clipping stops at ten anchors, so this can write index 10 and the array needs room for
    // eleven.
    world.anchors[world.anchorCount] = topAnchor(world, finalPose);
    world.anchorCount += 1;
    // Entry 0 is the belay point at the belayer's waist, so cleaning starts at entry 1.
    world.cleanIndex = 1;
    world.seconding = 1;
    world.limbs = world.startAssignment;
    world.stamina = kFullStamina;
    // The next turn animates from these contacts, which makes the second set off from where the
    // belayer stood.
    resolveContacts(world, world.prevContacts, world.belayerAssignment);
    // A reach made in the turn the leader topped out must not cost the second its first anchor.
    world.cleanPending = 0;
}

} // namespace

int32_t balanceStrain(const ContactSet& c)
{
    // Adding 2 before the shift rounds to the nearest integer. With hands at x 100 and 140 and
    // feet at 160 and 180 the centre is 582 >> 2 = 145: 15 left of the feet and 5 right of the
    // hands, so the strain is 20.
    const int32_t centreX = (c.leftHand.x + c.rightHand.x + c.leftFoot.x + c.rightFoot.x + 2) >> 2;
    int32_t strain = 0;
    if (centreX < c.leftFoot.x)
        strain = c.leftFoot.x - centreX;
    else if (centreX > c.rightFoot.x)
        strain = centreX - c.rightFoot.x;
    if (centreX < c.leftHand.x)
        strain += c.leftHand.x - centreX;
    else if (centreX > c.rightHand.x)
        strain += centreX - c.rightHand.x;
    return strain;
}

int32_t frameStrain(const ContactSet& contacts)
{
    return std::clamp(balanceStrain(contacts), 10, 100);
}

ContactSet frameContacts(const TurnMove& move, int32_t frame)
{
    // Weighting both ends makes frame 10 land exactly on the target. Other frames truncate: from 0
    // to 25, frame 3 gives 75 / 10 = 7.
    auto between = [frame](Point from, Point to) {
        return Point{(from.x * (kFramesPerTurn - frame) + to.x * frame) / kFramesPerTurn,
                     (from.y * (kFramesPerTurn - frame) + to.y * frame) / kFramesPerTurn};
    };
    ContactSet c;
    for (int32_t limb = LeftHand; limb <= RightFoot; ++limb)
        c[limb] = between(move.from[limb], move.to[limb]);
    return c;
}

void figureBounds(const World& world, const Pose& pose, Rect& r)
{
    // Starts from a point of the figure, since a zero rectangle would always stretch the bounds to
    // the origin.
    r = {pose.leftHand.x, pose.leftHand.y, pose.leftHand.x, pose.leftHand.y};
    for (const Point p : posePoints(pose))
        extendToContain(r, p);
    const RopeAnchor& last = world.anchors[world.anchorCount - 1];
    extendToContain(r, {last.x, last.y});
    if (world.seconding == 1) {
        const RopeAnchor& lowest = world.anchors[ropeAnchorIndex(world)];
        extendToContain(r, {lowest.x, lowest.y});
    } else if (world.anchorCount > 1) {
        const RopeAnchor& previous = world.anchors[world.anchorCount - 2];
        extendToContain(r, {previous.x, previous.y});
    }
    r.left -= kBoundsMargin;
    r.top -= kBoundsMargin;
    r.right += kBoundsMargin;
    r.bottom += kBoundsMargin;
}

void placeBelayer(World& world)
{
    ContactSet contacts;
    resolveContacts(world, contacts, world.belayerAssignment);
    solvePose(world, contacts, world.belayerPose, PoseMode::Belayer);
    world.anchors[0].x = world.belayerPose.waist.x;
    world.anchors[0].y = world.belayerPose.waist.y;
}

int32_t restartRoute(World& world)
{
    endRoute(world);
    const int32_t ready = startRoute(world);
    // Makes the next turn take its starting contacts from the new route's limbs instead of the old
    // climb's last position.
    world.prevContactsValid = 0;
    world.fallCount = 0;
    return ready;
}

int32_t restartRouteAfresh(World& world)
{
    // A turn's own restart keeps these as the climb left them; a new screen starts the climb over.
    world.clipHand = 0;
    world.clippedLastTurn = 0;
    world.cleanPending = 0;
    world.mustRest = 0;
    return restartRoute(world);
}

namespace {

// The move's contacts and the dirty rectangle, which covers the climber and its rope where the move starts and
// ends.
bool beginMove(World& world, TurnMove& move)
{
    if (!world.holds || !world.cracks)
        return false;
    // On a route's first turn both ends come from the same limbs, so the climber stands still for
    // its ten frames.
    if (world.prevContactsValid == 0) {
        world.prevContactsValid = 1;
        resolveContacts(world, world.prevContacts, world.limbs);
    }
    resolveContacts(world, move.to, world.limbs);
    move.from = world.prevContacts;

    Pose pose;
    Rect before, after;
    solvePose(world, move.from, pose, PoseMode::Climber);
    figureBounds(world, pose, before);
    solvePose(world, move.to, pose, PoseMode::Climber);
    figureBounds(world, pose, after);
    world.dirtyRect = {std::min(before.left, after.left), std::min(before.top, after.top),
                       std::max(before.right, after.right), std::max(before.bottom, after.bottom)};
    return true;
}

} // namespace

bool startTurn(World& world, Turn& turn)
{
    if (!beginMove(world, turn.move))
        return false;
    placeBelayer(world);
    turn.strainSum = 0;
    // Counting from 1 leaves out the starting position, which the previous turn's last frame
    // already showed, and ends exactly on move.to.
    for (int32_t k = 1; k <= kFramesPerTurn; ++k) {
        TurnFrame& frame = turn.frames[k - 1];
        frame.contacts = frameContacts(turn.move, k);
        solvePose(world, frame.contacts, frame.pose, PoseMode::Climber);
        frame.strain = frameStrain(frame.contacts);
        turn.strainSum += frame.strain;
    }
    return true;
}

TurnResult finishTurn(World& world, const Turn& turn)
{
    const TurnMove& move = turn.move;
    TurnResult result;
    result.strainSum = turn.strainSum;
    // Must precede the decision: chooseMove reads the mustRest set here, and cleaning reads the
    // advanced cleanIndex.
    chargeTurn(world, move, turn.strainSum);

    Pose finalPose;
    solvePose(world, move.to, finalPose, PoseMode::Climber);
    const int32_t fallsBefore = world.fallCount;
    result.decision = decide(world, finalPose);
    // Taken before the end-of-climb handling below, which resets fallCount. One decision can add
    // two falls, as chooseMove may call dynoOrFall twice.
    result.falls = world.fallCount - fallsBefore;

    result.feetAbove = finalPose.leftFoot.y < 0 && finalPose.rightFoot.y < 0;
    // y grows downwards, so negative feet are above the screen. A leader who gets there hands over
    // to the second; a second who gets there, or a third fall by either, restarts the route.
    if (result.feetAbove || world.fallCount > 2) {
        if (world.seconding == 0 && result.feetAbove) {
            startSecond(world, finalPose);
            result.outcome = Outcome::Second;
        } else {
            restartRoute(world);
            result.outcome = Outcome::Restart;
        }
        world.fallCount = 0;
    }
    return result;
}

bool runTurn(World& world, Turn& turn, TurnResult& result)
{
    if (!startTurn(world, turn))
        return false;
    result = finishTurn(world, turn);
    return true;
}

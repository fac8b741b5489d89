/*
 * Paints one climber or belayer from the joints of a Pose: balls at the joints, tapered
 * four-cornered pieces between them, and for the climber the rope. drawFigure is the way in and
 * works from back to front, so a part drawn later covers the earlier ones where they overlap. The
 * helpers draw with whatever pen and brush are selected, and drawFigure alone saves the caller's
 * and puts them back. figureBox runs the same drawing on a BoundsSurface, so the box follows any
 * change made to the shapes.
 */
#include "render/figure.h"

#include "maths/crmath.h"
#include "render/bounds.h"

#include <cmath>

namespace {

constexpr double kHalfTurn = 3.14159265359;

// A ball of radius r centred on p.
void drawBall(Surface& s, Point p, int32_t r)
{
    // The ellipse's right and bottom lie one past its last pixel, so the added 1 keeps the ball
    // centred: r = 3 at x = 10 gives 7 to 14, which is pixels 7 to 13.
    s.ellipse(p.x - r, p.y - r, p.x + r + 1, p.y + r + 1);
}

void useBrush(Surface& s, const World& world, BodyColour colour)
{
    // The replaced brush is dropped here, as drawFigure has already kept the caller's.
    s.selectBrush({world.colours[colourIndex(colour)], true});
}

Point anchorPoint(const World& world, int32_t index)
{
    return {world.anchors[index].x, world.anchors[index].y};
}

// The climbing figure's rope: from its last fixed point, or through the clipping hand, to the waist.
void drawClimbingRope(Surface& s, const World& world, const Pose& pose)
{
    if (world.clipHand == 0) {
        drawRopeSegment(s, anchorPoint(world, ropeAnchorIndex(world)), pose.waist);
        return;
    }
    // While a hand is clipping, the newest anchor is not on the rope yet, so the rope leaves the
    // one before it; paintScene's rope stops at that same anchor. This needs at least two anchors.
    const Point hand = world.clipHand == 1 ? pose.leftHand : pose.rightHand;
    drawRopeSegment(s, anchorPoint(world, world.anchorCount - 2), hand);
    drawRopeSegment(s, hand, pose.waist);
}

} // namespace

void ropeCurve(Point from, Point to, Point (&curve)[4])
{
    // 64 bits wide, as the squares of long distances would overflow 32.
    const int64_t dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    // Rounded to the nearest pixel: from (0, 0) to (30, 40) the length is 50 and sag 17, so the
    // inner control points are (10, 30) and (20, 43). The curve itself drops at most three
    // quarters of sag below the straight line.
    const int32_t sag = truncToInt(length / 3 + 0.5);
    curve[0] = from;
    curve[1] = {(to.x + 2 * from.x) / 3, (to.y + 2 * from.y) / 3 + sag};
    curve[2] = {(from.x + 2 * to.x) / 3, (from.y + 2 * to.y) / 3 + sag};
    curve[3] = to;
}

void drawRopeSegment(Surface& surface, Point from, Point to)
{
    Point curve[4];
    ropeCurve(from, to, curve);
    surface.bezier(curve[0], curve[1], curve[2], curve[3]);
}

void drawLimbSegment(Surface& surface, Point a, int32_t halfA, Point b, int32_t halfB)
{
    // Offsets from a in a frame whose y axis points up the screen.
    const int32_t dx = b.x - a.x;
    const int32_t up = a.y - b.y;
    // The angle is that of the piece's normal, so (c, s) is a unit vector square to the line from
    // a to b. With a = (10, 20), b = (10, 10) and half-widths 3 and 2 it is (1, 0), and the
    // corners are (13, 20), (12, 10), (8, 10) and (7, 20).
    const double angle = crmath::atan2(static_cast<double>(-dx), static_cast<double>(up));
    const double c = crmath::cos(angle), s = crmath::sin(angle);
    const Point e0 = {truncToInt(halfA * c), truncToInt(halfA * s)};
    const Point e1 = {truncToInt(dx + halfB * c), truncToInt(up + halfB * s)};
    const Point e2 = {truncToInt(dx - halfB * c), truncToInt(up - halfB * s)};
    const Point e3 = {-e0.x, -e0.y};
    // Subtracting y turns the offsets back to the screen's downward axis. The corners go round the
    // outline; in another order the sides could cross.
    const Point corners[4] = {
        {a.x + e0.x, a.y - e0.y}, {a.x + e1.x, a.y - e1.y}, {a.x + e2.x, a.y - e2.y}, {a.x + e3.x, a.y - e3.y}};
    surface.polygon(corners);
}

void drawBoots(Surface& surface, const World& world, const Pose& pose)
{
    const int32_t hw = world.body.hipWidth;
    const int32_t length = world.body.forearm;
    const Point sides[2][3] = {{pose.leftFoot, pose.leftKnee, pose.leftHip},
                               {pose.rightFoot, pose.rightKnee, pose.rightHip}};
    for (const auto& [foot, knee, hip] : sides) {
        drawBall(surface, foot, hw / 4);
        // The boot points along the thigh, away from the hip.
        const double direction =
            crmath::atan2(static_cast<double>(hip.y - knee.y), static_cast<double>(hip.x - knee.x)) + kHalfTurn;
        // Here the angle is in screen coordinates, y down. With the hip straight above the knee
        // and a length of 30, the toe lies 20 pixels below the foot.
        const Point toe = {foot.x + truncToInt(length * crmath::cos(direction) * 2 / 3),
                           foot.y + truncToInt(length * crmath::sin(direction) * 2 / 3)};
        drawLimbSegment(surface, foot, hw / 6 + 1, toe, hw / 8 + 1);
    }
}

void drawFigure(Surface& s, const World& world, const Pose& p, FigureRole role)
{
    const int32_t sw = world.body.shoulderWidth;
    const int32_t hw = world.body.hipWidth;
    // Selected first to get hold of the caller's brush; nothing is filled before the next brush
    // replaces it, since the rope uses the pen only.
    const Brush previousBrush = s.selectBrush({world.colours[colourIndex(BodyColour::Head)], true});
    const Pen previousPen = s.selectPen({world.colours[colourIndex(BodyColour::Rope)], 2, true});
    if (role == FigureRole::Climber)
        drawClimbingRope(s, world, p);
    // From here on shapes are filled without an outline. This must follow the rope, which would
    // vanish without a pen.
    s.selectPen(kNullPen);

    useBrush(s, world, BodyColour::LowerArm);
    drawBall(s, p.leftHand, sw / 6);
    drawBall(s, p.rightHand, sw / 6);
    drawBall(s, p.leftElbow, sw / 5);
    drawBall(s, p.rightElbow, sw / 5);
    drawLimbSegment(s, p.leftElbow, sw / 5, p.leftHand, sw / 8);
    drawLimbSegment(s, p.rightElbow, sw / 5, p.rightHand, sw / 8);
    useBrush(s, world, BodyColour::Boots);
    drawBoots(s, world, p);
    useBrush(s, world, BodyColour::LowerLeg);
    drawBall(s, p.leftKnee, hw / 4);
    drawBall(s, p.rightKnee, hw / 4);
    drawLimbSegment(s, p.leftFoot, hw / 5, p.leftKnee, hw / 4);
    drawLimbSegment(s, p.rightFoot, hw / 5, p.rightKnee, hw / 4);
    useBrush(s, world, BodyColour::UpperArm);
    drawBall(s, p.leftShoulder, sw / 5);
    drawBall(s, p.rightShoulder, sw / 5);
    drawLimbSegment(s, p.leftShoulder, sw / 5, p.leftElbow, sw / 6);
    drawLimbSegment(s, p.rightShoulder, sw / 5, p.rightElbow, sw / 6);
    useBrush(s, world, BodyColour::UpperLeg);
    drawLimbSegment(s, p.leftHip, hw / 2, p.leftKnee, hw / 4);
    drawLimbSegment(s, p.rightHip, hw / 2, p.rightKnee, hw / 4);
    useBrush(s, world, BodyColour::Head);
    drawBall(s, p.neckBase, sw / 4);
    drawLimbSegment(s, p.neckBase, sw / 4, p.neckTop, sw / 8);
    const int32_t halfHeadWidth = world.body.headWidth / 2, halfHeadHeight = world.body.headHeight / 2;
    s.ellipse(p.headCentre.x - halfHeadWidth, p.headCentre.y - halfHeadHeight, p.headCentre.x + halfHeadWidth,
              p.headCentre.y + halfHeadHeight);
    useBrush(s, world, BodyColour::Torso);
    const Point torso[4] = {p.leftShoulder, p.rightShoulder, p.rightHip, p.leftHip};
    s.polygon(torso);
    drawLimbSegment(s, p.leftHip, hw / 4, p.leftShoulder, sw / 5);
    drawLimbSegment(s, p.rightHip, hw / 4, p.rightShoulder, sw / 5);
    drawLimbSegment(s, p.leftShoulder, sw / 5, p.rightShoulder, sw / 5);
    // The hips come after the torso so that they cover its lower end and join the thighs drawn
    // earlier.
    useBrush(s, world, BodyColour::UpperLeg);
    drawBall(s, p.leftHip, hw / 2);
    drawBall(s, p.rightHip, hw / 2);
    drawLimbSegment(s, p.leftHip, hw / 2, p.rightHip, hw / 2);
    useBrush(s, world, BodyColour::ChalkBag);
    // With a shoulder width of 40 the bag is 13 pixels wide, centred on the waist, and its
    // straight part ends 15 below it; the ellipse spans 11 to 19 below, rounding off that edge.
    s.rectangle(p.waist.x - sw / 8 - 1, p.waist.y, p.waist.x + sw / 8 + 2, p.waist.y + sw / 3 + 2);
    s.ellipse(p.waist.x - sw / 8 - 1, p.waist.y + sw / 3 - sw / 12 + 1, p.waist.x + sw / 8 + 2,
              p.waist.y + sw / 3 + sw / 12 + 3);

    s.selectBrush(previousBrush);
    s.selectPen(previousPen);
}

Rect figureBox(const World& world, const Pose& pose, FigureRole role)
{
    BoundsSurface bounds;
    drawFigure(bounds, world, pose, role);
    return bounds.box();
}

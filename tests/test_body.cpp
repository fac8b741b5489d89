// Geometry, contact resolution and the pose solver, on the worked examples of their rules.
#include "hand_world.h"
#include "printers.h"
#include "body/contacts.h"
#include "body/geometry.h"
#include "body/pose.h"
#include "core/settings.h"
#include "maths/crmath.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <tuple>

namespace {

// The arguments are the coefficients in falling powers: x^2 - 3x + 2 has discriminant 9 - 8 = 1,
// so plusRoot is (3 + 1) / 2 = 2 and minusRoot is (3 - 1) / 2 = 1. Whole numbers this small let
// the roots be compared exactly.
TEST(SolveQuadratic, RootsAndTheNegativeDiscriminant)
{
    const QuadraticRoots r = solveQuadratic(1, -3, 2);
    EXPECT_EQ(r.plusRoot, 2.0);
    EXPECT_EQ(r.minusRoot, 1.0);
    // x^2 + 1 has discriminant -4. The absence of a real root shows as NaN in both fields, which
    // has to be tested with isnan because NaN compares unequal even to itself.
    const QuadraticRoots none = solveQuadratic(1, 0, 1);
    EXPECT_TRUE(std::isnan(none.plusRoot));
    EXPECT_TRUE(std::isnan(none.minusRoot));
}

// One row of the side test: expected is 1 when the turn at pivot from the ray through from to the
// ray through to is counter-clockwise as seen on the screen, and 0 otherwise.
struct TurnCase : NamedRow {
    Point pivot, from, to;
    int32_t expected;
};

class CounterClockwiseTest : public testing::TestWithParam<TurnCase> {};

TEST_P(CounterClockwiseTest, SideOfTheRay)
{
    const TurnCase& c = GetParam();
    EXPECT_EQ(isCounterClockwise(c.pivot, c.from, c.to), c.expected);
}

// Screen y grows downward, so {0, -10} points up and {-10, -10} up and to the left: a
// counter-clockwise turn, hence 1. The rows also pin the degenerate answers: the same direction
// counts as 1, and a target lying on the pivot gives 0 here, as its zero vector has angle 0 and up
// to 0 is a turn of three quarters.
INSTANTIATE_TEST_SUITE_P(Table, CounterClockwiseTest,
                         testing::Values(TurnCase{{"upTurningLeft"}, {0, 0}, {0, -10}, {-10, -10}, 1},
                                         TurnCase{{"upTurningRight"}, {0, 0}, {0, -10}, {10, -10}, 0},
                                         TurnCase{{"sameDirection"}, {0, 0}, {0, -10}, {0, -20}, 1},
                                         TurnCase{{"toAtThePivot"}, {0, 0}, {0, -10}, {0, 0}, 0},
                                         TurnCase{{"rightTurningUpFromAnotherPivot"}, {5, 5}, {15, 5}, {15, -5}, 1},
                                         TurnCase{{"rightTurningDownFromAnotherPivot"}, {5, 5}, {15, 5}, {15, 15}, 0}),
                         rowName);

// The side test's defining computation: the counter-clockwise turn from the angle of pivot->from to that of
// pivot->to, by the program's decimal full and half turns. The side test may decide quicker, never otherwise.
int32_t sideByAngles(Point pivot, Point from, Point to)
{
    // The y difference is taken as pivot minus point to turn the downward screen axis into the
    // upward one that atan2 expects; the x difference keeps its usual order.
    const auto angle = [&](Point p) { return crmath::atan2(double(pivot.y - p.y), double(p.x - pivot.x)); };
    // Adding a full turn first keeps the operand of fmod from going negative, so d falls in [0,
    // full turn). Both decimals lie slightly above the true values, and that decides opposite
    // directions: up to down gives 3.1415926535902, above the half turn, so 0, while down to up
    // gives 3.1415926535898, below it, so 1. More digits here would change the definition.
    const double d = std::fmod(angle(to) + 6.28318530718 - angle(from), 6.28318530718);
    return d > 3.14159265359 ? 0 : 1;
}

// Counts the triples checked and keeps the first few where the side test and its definition part.
struct SideTally {
    long count = 0, misses = 0;
    std::string first;
    void check(Point pivot, Point from, Point to)
    {
        ++count;
        const int32_t got = isCounterClockwise(pivot, from, to), want = sideByAngles(pivot, from, to);
        // The short circuit matters: misses grows only on a disagreement, and goes on growing
        // after the fifth, while only the first five are written out.
        if (got == want || ++misses > 5)
            return;
        std::ostringstream s;
        s << "pivot " << pivot << " from " << from << " to " << to << ": " << got << ", by the angles " << want << "\n";
        first += s.str();
    }
};

// Every pair of directions with components in [-24, 24] (zero vectors, equal and opposite ones included),
// about two pivots, one far from the origin so that the screen's downward y must be turned the right way.
TEST(CounterClockwise, AgreesWithTheAnglesOnEveryPairInASquare)
{
    SideTally tally;
    // 49^4 = 5764801 combinations are checked about the origin, and 1921601 about the second
    // pivot, 7686402 in all.
    for (const Point pivot : {Point{0, 0}, Point{3001, -1777}})
        for (int ux = -24; ux <= 24; ++ux)
            for (int uy = -24; uy <= 24; ++uy)
                for (int vx = -24; vx <= 24; ++vx)
                    for (int vy = -24; vy <= 24; ++vy) {
                        // pivot.x != 0 singles out the second pivot. A negative sum may leave a
                        // negative remainder, but the comparison with 0 works for either sign.
                        if (pivot.x != 0 && (ux + uy + vx + vy) % 3 != 0)
                            continue; // a third of them about the second pivot is plenty
                        tally.check(pivot, {pivot.x + ux, pivot.y + uy}, {pivot.x + vx, pivot.y + vy});
                    }
    EXPECT_EQ(tally.misses, 0) << tally.first;
    // Guards against a loop or filter edited so that hardly anything is checked, when zero misses
    // would prove nothing.
    EXPECT_GT(tally.count, 7000000);
}

// Long directions: random ones up to the quick decision's bound and just past it, and pairs built to be as
// near parallel or opposite as lattice vectors get (u x v = +-1, the narrowest angles), where the decimal
// turns' offsets from pi and 2 pi would show.
TEST(CounterClockwise, AgreesWithTheAnglesOnLongAndNearlyParallelDirections)
{
    // The seed is fixed so that a failure comes back on the next run with the same standard
    // library.
    std::mt19937_64 random(1406);
    std::uniform_int_distribution<int32_t> component(-65535, 65535), wide(-65600, 65600), pivotAt(-20000, 20000);
    SideTally tally;
    for (int i = 0; i < 1000000; ++i) {
        const Point pivot{pivotAt(random), pivotAt(random)};
        // One triple in four draws its components from the wider range, so some vectors cross the
        // 65535 bound. It is a reference because drawing needs a non-const distribution.
        auto& pick = i % 4 == 0 ? wide : component;
        tally.check(pivot, {pivot.x + pick(random), pivot.y + pick(random)},
                    {pivot.x + pick(random), pivot.y + pick(random)});
    }
    // Even with a pivot offset of 20000, coordinates of about 2^23 stay far inside int32_t.
    std::uniform_int_distribution<int64_t> longer(-(1 << 23), 1 << 23);
    for (int i = 0; i < 300000; ++i) {
        // Half within the quick bound, half far beyond it, where the decimal turns do part from the sign of
        // u x v (from about 2^21 on): a bound set too loose shows there.
        const int64_t reach = i % 2 == 0 ? 65535 : (1 << 23) - 1;
        // u = (a, b) coprime and w with u x w = 1 (extended Euclid); v = m u + w turns by the least angle.
        const int64_t a = i % 2 == 0 ? component(random) : longer(random);
        const int64_t b = i % 2 == 0 ? component(random) : longer(random);
        // Only coprime a and b have a w with u x w = 1. The test also drops a = b = 0, whose gcd
        // is 0, so at least one component of u is nonzero below.
        if (std::gcd(a, b) != 1)
            continue;
        // Each triple (r, s, t) keeps s a + t b = r through the loop. For a = 3, b = 2 it ends
        // with r0 = 1, s0 = 1, t0 = -1, since 3 - 2 = 1; then w = (1, 1), and m = 2 gives v = (7,
        // 5) with u x v = 15 - 14 = 1.
        int64_t r0 = a, r1 = b, s0 = 1, s1 = 0, t0 = 0, t1 = 1; // s a + t b = r
        while (r1 != 0) {
            const int64_t q = r0 / r1;
            // make_tuple copies the old values before tie assigns them, so the pair shifts without
            // a temporary. q has to be taken beforehand, as all three lines use the same quotient.
            std::tie(r0, r1) = std::make_tuple(r1, r0 - q * r1);
            std::tie(s0, s1) = std::make_tuple(s1, s0 - q * s1);
            std::tie(t0, t1) = std::make_tuple(t1, t0 - q * t1);
        }
        // a s0 + b t0 = +-1, so w = (-t0, s0) r0 has a w.y - b w.x = 1; both u and w are in screen terms below.
        const int64_t wx = -t0 * r0, wy = s0 * r0;
        // The multiples m keeping both components of m u + w within reach, as long as they come.
        double low = -1e9, high = 1e9;
        // Each component limits m by -reach <= m c + o <= reach. With reach 65535, the pair c = 3,
        // o = 1 allows -21845.33 to 21844.67, which rounds inward to -21845 and 21844.
        for (const auto& [c, o] : {std::pair{a, wx}, std::pair{b, wy}}) {
            // A zero component of u leaves that component of v equal to o whatever m is, so it
            // sets no limit, and dividing by it must be avoided. The other component is then
            // nonzero and replaces the wide starting limits.
            if (c == 0)
                continue;
            const double p = double(-reach - o) / c, q = double(reach - o) / c;
            // A negative c swaps the two ends, hence min and max before rounding.
            low = std::max(low, std::ceil(std::min(p, q)));
            high = std::min(high, std::floor(std::max(p, q)));
        }
        // No whole m keeps both components within reach.
        if (low > high)
            continue;
        const int64_t m = random() % 2 == 0 ? int64_t(low) : int64_t(high); // the longest: the narrowest angles
        const int64_t vx = m * a + wx, vy = m * b + wy;
        // The two signs give one nearly parallel and one nearly opposite partner of u, whichever
        // sign m has. Each is checked in both orders, which reverses the turn.
        for (const int64_t sign : {1, -1}) {
            const Point pivot{pivotAt(random), pivotAt(random)};
            const Point from{pivot.x + int32_t(a), pivot.y + int32_t(b)};
            const Point to{pivot.x + int32_t(sign * vx), pivot.y + int32_t(sign * vy)};
            tally.check(pivot, from, to);
            tally.check(pivot, to, from);
        }
    }
    // Zero vectors and the bound's edge.
    for (const int32_t c : {0, 1, -1, 65535, -65535, 65536, -65536})
        for (const int32_t d : {0, 1, -1, 65535, -65535, 65536, -65536}) {
            // (d, -c) is (c, d) turned a quarter counter-clockwise on the screen: right (1, 0)
            // becomes up (0, -1). The next two calls put from and then to on the pivot, and the
            // last compares neighbours one step apart in x.
            tally.check({5, 5}, {5 + c, 5 + d}, {5 + d, 5 - c});
            tally.check({5, 5}, {5, 5}, {5 + c, 5 + d});
            tally.check({5, 5}, {5 + c, 5 + d}, {5, 5});
            tally.check({5, 5}, {5 + c, 5 + d}, {5 + c - 1, 5 + d});
        }
    EXPECT_EQ(tally.misses, 0) << tally.first;
    // About 6 / pi^2, or 61 percent, of random pairs are coprime, and each of those gives four
    // checks. That adds roughly 730000 to the first million, so this limit fails if the nearly
    // parallel pairs largely drop out.
    EXPECT_GT(tally.count, 1500000);
}

// expected.first is the meeting point with the larger x, or the larger y on a vertical line,
// whatever way direction points: the row with direction {-4, 0} still lists 105 before 95.
struct LineCase : NamedRow {
    Point through, direction, centre;
    int32_t radius;
    PointPair expected;
};

class LineCircleTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineCircleTest, MeetingPoints)
{
    const LineCase& c = GetParam();
    // The sentinel values match no row, so a result left unwritten shows up as a failure.
    PointPair meeting{{-999, -999}, {-999, -999}};
    // The result is 1 even in the rows where the line misses the circle, so it cannot be used to
    // detect a miss.
    EXPECT_EQ(intersectLineCircle(c.through, c.direction, c.centre, c.radius, meeting), 1);
    EXPECT_EQ(meeting.first, c.expected.first);
    EXPECT_EQ(meeting.second, c.expected.second);
}

// Slanted results add a half and then truncate toward zero: the first row meets at x = 18.23 and
// -8.23, giving 18 and -7. Vertical lines differ: y = 17.32 and -17.32 give 17 and -17, where the
// added half would have made the second -16. On a miss both points coincide.
INSTANTIATE_TEST_SUITE_P(
    Table, LineCircleTest,
    testing::Values(
        LineCase{{"slantedThroughTheCircle"}, {10, 0}, {1, 1}, {0, 0}, 20, {{18, 8}, {-7, -17}}},
        LineCase{{"verticalThroughTheCircle"}, {10, 5}, {0, 7}, {0, 0}, 20, {{10, 17}, {10, -17}}},
        LineCase{{"verticalMiss"}, {30, 5}, {0, 7}, {0, 0}, 20, {{30, 0}, {30, 0}}},
        LineCase{{"slantedMiss"}, {100, 0}, {1, 1}, {0, 0}, 20, {{0, 0}, {0, 0}}},
        LineCase{{"halfAddedBeforeTruncation"}, {0, 0}, {1, 2}, {0, 0}, 7, {{3, 6}, {-2, -5}}},
        LineCase{{"noDirectionIsVertical"}, {10, 5}, {0, 0}, {0, 0}, 20, {{10, 17}, {10, -17}}},
        LineCase{{"horizontalMiss"}, {3, 40}, {5, 0}, {0, 0}, 20, {{0, 40}, {0, 40}}},
        LineCase{{"horizontalThroughAnotherCentre"}, {103, 52}, {-4, 0}, {100, 50}, 5, {{105, 52}, {95, 52}}},
        LineCase{{"slantedThroughAnotherCentre"}, {110, 100}, {1, 1}, {100, 100}, 20, {{118, 108}, {93, 83}}}),
    rowName);

// The two circles stand for limb segments around a and b, and expected holds the two places where
// their common joint could be. reached is 0 when the centres are too far apart, but the candidates
// are filled in all the same.
struct JointCase : NamedRow {
    Point a;
    int32_t radiusA;
    Point b;
    int32_t radiusB;
    int32_t reached;
    PointPair expected;
};

class CirclesTest : public testing::TestWithParam<JointCase> {};

TEST_P(CirclesTest, JointCandidates)
{
    const JointCase& c = GetParam();
    PointPair joint;
    EXPECT_EQ(intersectCircles(c.a, c.radiusA, c.b, c.radiusB, joint), c.reached);
    EXPECT_EQ(joint.first, c.expected.first);
    EXPECT_EQ(joint.second, c.expected.second);
}

// In tooFarApart the distance 100 exceeds 30 + 25, yet a usable point (52, 1) comes back twice.
// Equal centres count as reached and give two distinct points about 30 from the centre. The last
// row is the first shifted by (200, 100), and so are its candidates.
INSTANTIATE_TEST_SUITE_P(
    Table, CirclesTest,
    testing::Values(JointCase{{"overlapping"}, {0, 0}, 30, {40, 20}, 25, 1, {{30, -3}, {14, 26}}},
                    JointCase{{"tooFarApart"}, {0, 0}, 30, {100, 0}, 25, 0, {{52, 1}, {52, 1}}},
                    JointCase{{"overlappingOneAboveTheOther"}, {0, 0}, 30, {0, 40}, 25, 1, {{21, 22}, {-19, 23}}},
                    JointCase{{"sameCentre"}, {0, 0}, 30, {0, 0}, 25, 1, {{28, 10}, {10, 28}}},
                    JointCase{
                        {"overlappingAwayFromTheOrigin"}, {200, 100}, 30, {240, 120}, 25, 1, {{230, 97}, {214, 126}}}),
    rowName);

// A world at size 5 with a 768-pixel ground line and four holds.
struct BodyFixture {
    World world;
    BodyFixture()
    {
        buildWorld(world, {0, 0, 1024, 768},
                   {{300, 400, 1000, 0}, {700, 380, 1000, 0}, {420, 600, 1000, 0}, {560, 610, 1000, 0}});
        // A record beyond the counted holds, index 6 with four holds, which the table below
        // reaches through a hand value of 6.
        world.holds[world.holdCount + 2] = {123, 456, 0, 0};
    }
};

// Both structures run left hand, right hand, left foot, right foot. after is needed because
// resolving can rewrite the assignment as well as fill in the contacts.
struct ContactCase : NamedRow {
    LimbAssignment given;
    ContactSet contacts;
    LimbAssignment after;
};

class ResolveContactsTest : public testing::TestWithParam<ContactCase> {};

TEST_P(ResolveContactsTest, PointsAndReordering)
{
    BodyFixture f;
    // A copy, since resolveContacts changes its argument in place and the parameter is const.
    LimbAssignment assignment = GetParam().given;
    ContactSet contacts;
    resolveContacts(f.world, contacts, assignment);
    EXPECT_EQ(contacts, GetParam().contacts);
    EXPECT_EQ(assignment, GetParam().after);
}

// A hand at -1 hangs 140 above its own foot, 20 outward: feet at 480 and 520 give hands at 460 and
// 540, y = 768 - 140 = 628. This uses the feet as given, before crossed ones are exchanged, so
// feet -520 and -480 put both hands at 500. A foot value naming no record stands on the ground at
// its absolute value: -1 at x = 1, 12 at x = 12.
INSTANTIATE_TEST_SUITE_P(Table, ResolveContactsTest,
                         testing::Values(ContactCase{{"freeHandsFeetOnTheGround"},
                                                     {-1, -1, -480, -520},
                                                     {{460, 628}, {540, 628}, {480, 768}, {520, 768}},
                                                     {-1, -1, -480, -520}},
                                         ContactCase{{"crossedFeetOnTheGroundExchanged"},
                                                     {-1, -1, -520, -480},
                                                     {{500, 628}, {500, 628}, {480, 768}, {520, 768}},
                                                     {-1, -1, -480, -520}},
                                         ContactCase{{"crossedHandsExchanged"},
                                                     {1, 0, -480, -520},
                                                     {{300, 400}, {700, 380}, {480, 768}, {520, 768}},
                                                     {0, 1, -480, -520}},
                                         ContactCase{{"crossedFeetOnHoldsExchanged"},
                                                     {0, -1, 3, 2},
                                                     {{300, 400}, {440, 460}, {420, 600}, {560, 610}},
                                                     {0, -1, 2, 3}},
                                         ContactCase{{"valuesNamingNoRecordStandOnTheGround"},
                                                     {-1, -1, -1, 12},
                                                     {{-19, 628}, {32, 628}, {1, 768}, {12, 768}},
                                                     {-1, -1, -1, 12}},
                                         ContactCase{{"handOnARecordPastTheHolds"},
                                                     {6, -1, 2, -700},
                                                     {{123, 456}, {720, 628}, {420, 600}, {700, 768}},
                                                     {6, -1, 2, -700}}),
                         rowName);

struct PoseCase : NamedRow {
    ContactSet contacts;
    PoseMode mode;
    int32_t verdict;
    Pose pose;
};

class SolvePoseTest : public testing::TestWithParam<PoseCase> {};

TEST_P(SolvePoseTest, EveryPointAndTheVerdict)
{
    BodyFixture f;
    const PoseCase& c = GetParam();
    Pose pose;
    // The verdict and the pose are separate results: rows with verdict 0 still expect all 16
    // points.
    EXPECT_EQ(solvePose(f.world, c.contacts, pose, c.mode), c.verdict);
    const auto got = posePoints(pose);
    const auto want = posePoints(c.pose);
    // The names must follow the order in which posePoints lists the points, or a failure would be
    // reported against the wrong part of the body.
    static const char* names[16] = {"leftHand", "rightHand", "leftElbow", "rightElbow", "leftShoulder", "rightShoulder",
                                    "leftFoot", "rightFoot", "leftKnee",  "rightKnee",  "leftHip",      "rightHip",
                                    "neckBase", "waist",     "neckTop",   "headCentre"};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(got[i].x, want[i].x) << names[i];
        EXPECT_EQ(got[i].y, want[i].y) << names[i];
    }
}

// In the vertical row the neck base is 44 above the waist, the shoulders 15 and the hips 10 to
// either side, and the head centre 17 above the neck base. The belayer row expects both hands at
// the waist (500, 697), not at their contacts.
INSTANTIATE_TEST_SUITE_P(Table, SolvePoseTest,
                         testing::Values(PoseCase{{"reachable"},
                                                  {{480, 320}, {520, 330}, {460, 440}, {560, 450}},
                                                  PoseMode::Climber,
                                                  1,
                                                  {{480, 320},
                                                   {520, 330},
                                                   {469, 346},
                                                   {543, 347},
                                                   {490, 365},
                                                   {518, 363},
                                                   {460, 440},
                                                   {560, 450},
                                                   {463, 406},
                                                   {549, 418},
                                                   {497, 408},
                                                   {515, 408},
                                                   {504, 364},
                                                   {506, 408},
                                                   {502, 350},
                                                   {502, 347}}},
                                         PoseCase{{"verticalAxisOutOfReach"},
                                                  {{460, 300}, {540, 300}, {470, 460}, {530, 460}},
                                                  PoseMode::Climber,
                                                  0,
                                                  {{460, 300},
                                                   {540, 300},
                                                   {466, 327},
                                                   {533, 326},
                                                   {485, 349},
                                                   {515, 349},
                                                   {470, 460},
                                                   {530, 460},
                                                   {481, 427},
                                                   {520, 427},
                                                   {490, 393},
                                                   {510, 393},
                                                   {500, 349},
                                                   {500, 393},
                                                   {500, 335},
                                                   {500, 332}}},
                                         PoseCase{{"belayer"},
                                                  {{460, 628}, {540, 628}, {480, 768}, {520, 768}},
                                                  PoseMode::Belayer,
                                                  0,
                                                  {{500, 697},
                                                   {500, 697},
                                                   {466, 675},
                                                   {533, 676},
                                                   {485, 653},
                                                   {515, 653},
                                                   {480, 768},
                                                   {520, 768},
                                                   {480, 733},
                                                   {520, 733},
                                                   {490, 697},
                                                   {510, 697},
                                                   {500, 653},
                                                   {500, 697},
                                                   {500, 639},
                                                   {500, 636}}}),
                         rowName);

// The hand is still placed on its contact. The elbow lands near the middle between shoulder (482,
// 359) and hand (430, 250), so the arm is drawn stretched instead of being cut short.
TEST(SolvePose, OutOfReachHandStillGivesACompletePose)
{
    BodyFixture f;
    Pose pose;
    EXPECT_EQ(solvePose(f.world, {{430, 250}, {540, 330}, {460, 440}, {560, 450}}, pose, PoseMode::Climber), 0);
    EXPECT_EQ(pose.leftElbow, (Point{456, 303}));
    EXPECT_EQ(pose.leftShoulder, (Point{482, 359}));
    EXPECT_EQ(pose.leftHand, (Point{430, 250}));
}

// With y downward, a neck base at 785 lies 44 below the waist at 741. The shoulders are 15 to
// either side along the same vertical, at 770 and 800, so this degenerate stance still yields
// definite points and verdict 1.
TEST(SolvePose, AllContactsAtOnePointBuildAnUpsideDownFigure)
{
    BodyFixture f;
    Pose pose;
    const Point ground{500, 768};
    EXPECT_EQ(solvePose(f.world, {ground, ground, ground, ground}, pose, PoseMode::Climber), 1);
    EXPECT_EQ(pose.neckBase, (Point{500, 785}));
    EXPECT_EQ(pose.waist, (Point{500, 741}));
    EXPECT_EQ(pose.leftShoulder, (Point{500, 770}));
    EXPECT_EQ(pose.rightShoulder, (Point{500, 800}));
    EXPECT_EQ(pose.headCentre, (Point{500, 796}));
}

TEST(SolvePose, BelayerModeMovesHandsToTheWaistAndKneesOverTheFeet)
{
    BodyFixture f;
    Pose pose;
    // The contacts are those of the reachable row, where the waist came out at y = 408; here it is
    // 396, so the mode affects more than the hands and knees. Each knee shares the x of its foot.
    solvePose(f.world, {{480, 320}, {520, 330}, {460, 440}, {560, 450}}, pose, PoseMode::Belayer);
    EXPECT_EQ(pose.leftHand, (Point{506, 396}));
    EXPECT_EQ(pose.rightHand, pose.waist);
    EXPECT_EQ(pose.waist, (Point{506, 396}));
    EXPECT_EQ(pose.leftKnee, (Point{460, 405}));
    EXPECT_EQ(pose.rightKnee, (Point{560, 423}));
}

TEST(TrialPose, MovesOneLimbWithoutChangingAnything)
{
    BodyFixture f;
    Pose pose;
    const ContactSet stance{{480, 320}, {520, 330}, {460, 440}, {560, 450}};
    solvePose(f.world, stance, pose, PoseMode::Climber);
    const Pose before = pose;
    // -1 frees the limb, and a free hand does not make the stance unreachable.
    EXPECT_EQ(trialPose(f.world, pose, -1, LeftHand), 1);
    // Hold 0 at (300, 400) is far out of the left hand's reach; the probe slot moved next to the hand is not.
    EXPECT_EQ(trialPose(f.world, pose, 0, LeftHand), 0);
    // Index holdCount + 5 lies past the counted holds, so a trial position can be tested without
    // altering a real hold. It is about 3 pixels from the hand, against about 197 for hold 0.
    f.world.holds[f.world.holdCount + 5] = {482, 318, 0, 0};
    EXPECT_EQ(trialPose(f.world, pose, f.world.holdCount + 5, LeftHand), 1);
    // Compared after all three trials, both the successful and the failed ones, so a trial that
    // left its changes in the pose would be caught.
    EXPECT_EQ(pose, before);
    EXPECT_EQ(f.world.holds[0], (Hold{300, 400, 1000, 0}));
}

} // namespace

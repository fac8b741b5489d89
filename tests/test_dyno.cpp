// Dynos and falls: the target's bounds, the rope's catch, the landing on the ground, stamina and counts.
#include "printers.h"
#include "climb_fixture.h"
#include "climbing/dyno.h"

#include <gtest/gtest.h>

namespace {

// Hands at (400, 500) and (440, 510): targets lie in x 400..440 and strictly between y 330 and 500.
Pose handsAt(Point left, Point right, Point waist = {420, 560})
{
    Pose p;
    p.leftHand = left;
    p.rightHand = right;
    p.waist = waist;
    return p;
}

struct TargetCase : NamedRow {
    Point hold;
    bool taken;
};

class DynoTargetTest : public testing::TestWithParam<TargetCase> {};

// The hold under test is added at index 4, so the limbs show the outcome: a taken target puts both
// hands on 4, while a refused one ends in a single counted fall.
TEST_P(DynoTargetTest, BoundsAreStrictAboveAndInclusiveSideways)
{
    const TargetCase& c = GetParam();
    ClimbFixture f({{c.hold.x, c.hold.y, 1004, 0}});
    f.world.stamina = 100;
    dynoOrFall(f.world, handsAt({400, 500}, {440, 510}));
    if (c.taken) {
        // The hands share the target, and the feet, which have no hold of their own there, take
        // the first two crack slots.
        EXPECT_EQ(f.world.limbs, (LimbAssignment{4, 4, f.slot(0), f.slot(1)}));
        // The feet hang 13 to either side of the hold and 147 below it: a hold at (420, 331) puts
        // them at (407, 478) and (433, 478).
        EXPECT_EQ(f.world.holds[f.slot(0)].x, c.hold.x - 13);
        EXPECT_EQ(f.world.holds[f.slot(0)].y, c.hold.y + 147);
        EXPECT_EQ(f.world.holds[f.slot(1)].x, c.hold.x + 13);
        // A dyno costs 20 stamina, from 100 down to 80.
        EXPECT_EQ(f.world.stamina, 80);
        EXPECT_EQ(f.world.fallCount, 0);
    } else {
        EXPECT_NE(f.world.limbs.leftHand, 4);
        EXPECT_EQ(f.world.fallCount, 1);
        // A fall gives stamina back instead of costing any, here from 100 up to 146.
        EXPECT_EQ(f.world.stamina, 146);
    }
}

// y grows downward and the higher hand is at 500, so a reach of 170 ends at 330. The rows sit on
// each limit and one pixel beside it: in y, 330 and 500 are out while 331 and 499 are in; in x,
// 400 and 440 are in while 399 and 441 are out.
INSTANTIATE_TEST_SUITE_P(Table, DynoTargetTest,
                         testing::Values(TargetCase{{"exactlyTheDynoReachAbove"}, {420, 330}, false},
                                         TargetCase{{"aPixelInsideTheReach"}, {420, 331}, true},
                                         TargetCase{{"levelWithTheHigherHand"}, {420, 500}, false},
                                         TargetCase{{"aPixelAboveTheHigherHand"}, {420, 499}, true},
                                         TargetCase{{"atTheLeftHandsX"}, {400, 450}, true},
                                         TargetCase{{"atTheRightHandsX"}, {440, 450}, true},
                                         TargetCase{{"leftOfTheHands"}, {399, 450}, false},
                                         TargetCase{{"rightOfTheHands"}, {441, 450}, false}),
                         rowName);

struct ChoiceCase : NamedRow {
    std::vector<Hold> holds; // from index 4
    LimbAssignment limbs;
    Point leftHand, rightHand;
    int32_t target;
};

class DynoChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(DynoChoiceTest, TheLeftHandDynosToTheTarget)
{
    const ChoiceCase& c = GetParam();
    ClimbFixture f(c.holds);
    // Set after construction so that a row can put hands or feet on its own holds. The pose passed
    // below is given separately and need not match the positions of the holds named here.
    f.world.limbs = c.limbs;
    dynoOrFall(f.world, handsAt(c.leftHand, c.rightHand));
    EXPECT_EQ(f.world.limbs.leftHand, c.target);
}

// Nearness is measured in height alone. In the first row holds 5 and 6 are both 50 above the
// higher hand and tie, although 6 is closer sideways to the left hand; hold 4 is 100 above. In the
// second, hold 5 is nearer but under the left hand, so hold 4 wins although the left foot is on
// it. In the third, the x range shrinks to 420 alone, which rules out hold 6 at 419 even though it
// is the nearest.
INSTANTIATE_TEST_SUITE_P(Table, DynoChoiceTest,
                         testing::Values(ChoiceCase{{"nearestTargetWinsAndTiesGoToTheLowerIndex"},
                                                    {{410, 400, 1004, 0}, {430, 450, 1005, 0}, {420, 450, 1006, 0}},
                                                    {0, 1, 2, 3},
                                                    {400, 500},
                                                    {440, 510},
                                                    5},
                                         ChoiceCase{{"holdsUnderTheHandsAreNoTargetsButHoldsUnderTheFeetAre"},
                                                    {{420, 450, 1004, 0}, {425, 460, 1005, 0}},
                                                    {5, 0, 4, 3},
                                                    {400, 500},
                                                    {440, 510},
                                                    4},
                                         ChoiceCase{{"handsAtOneXTakeOnlyHoldsAtThatX"},
                                                    {{421, 450, 1004, 0}, {420, 470, 1005, 0}, {419, 480, 1006, 0}},
                                                    {0, 1, 2, 3},
                                                    {420, 500},
                                                    {420, 510},
                                                    5}),
                         rowName);

// The hold is well inside the target bounds, so the fall must come from the exhausted state set
// here. The fall also clears mustRest, so the climber is not left resting after it.
TEST(DynoOrFall, ExhaustedNeverDynosAndTheFallRestoresStamina)
{
    ClimbFixture f({{420, 450, 1004, 0}});
    f.world.mustRest = 1;
    f.world.stamina = 5;
    dynoOrFall(f.world, handsAt({400, 500}, {440, 510}));
    EXPECT_NE(f.world.limbs.leftHand, 4);
    EXPECT_EQ(f.world.stamina, 66);
    EXPECT_EQ(f.world.mustRest, 0);
    EXPECT_EQ(f.world.fallCount, 1);
}

TEST(DynoOrFall, FallOntoTheRopeHangsBelowTheLastAnchor)
{
    ClimbFixture f({}, {}, 0, 700);
    // The count includes entry 0, so the anchors in use are 1 and 2, and the last one is at
    // anchorCount - 1.
    f.world.anchorCount = 3;
    f.world.anchors[1] = {300, 500, 0, 0};
    f.world.anchors[2] = {400, 300, 0, 0};
    f.world.stamina = 100;
    f.world.fallCount = 1;
    // Hands at x 900 leave no hold within the target's x range, which forces the fall. The waist
    // is 30 right of and 40 below the last anchor, a distance of 50.
    dynoOrFall(f.world, handsAt({900, 900}, {900, 900}, {430, 340}));
    EXPECT_EQ(f.world.limbs, (LimbAssignment{f.slot(0), f.slot(0), f.slot(1), f.slot(2)}));
    // The hands come to rest straight below the anchor, 83 under it, and the feet another 147 down
    // and 13 to each side, the same hang as after a dyno.
    EXPECT_EQ(f.world.holds[f.slot(0)], (Hold{400, 383, 0, 0}));
    EXPECT_EQ(f.world.holds[f.slot(1)], (Hold{387, 530, 0, 0}));
    EXPECT_EQ(f.world.holds[f.slot(2)], (Hold{413, 530, 0, 0}));
    EXPECT_EQ(f.world.stamina, 146);
    EXPECT_EQ(f.world.fallCount, 2);
}

struct CatchCase : NamedRow {
    int32_t cleanIndex;
    int32_t catchingX;
};

class SecondCatchTest : public testing::TestWithParam<CatchCase> {};

TEST_P(SecondCatchTest, TheSecondIsCaughtByTheLowestAnchorInPlace)
{
    ClimbFixture f({}, {}, 0, 2000);
    f.world.seconding = 1;
    f.world.anchorCount = 4;
    f.world.cleanIndex = GetParam().cleanIndex;
    // Anchors climb to the right, at (100, 500), (200, 400) and (300, 300). Each has its own x, so
    // the x of the hands is enough to tell which one caught the fall.
    for (int32_t i = 1; i < 4; ++i)
        f.world.anchors[i] = {100 * i, 600 - 100 * i, 0, 0};
    dynoOrFall(f.world, handsAt({900, 900}, {900, 900}, {0, 0}));
    EXPECT_EQ(f.world.holds[f.slot(0)].x, GetParam().catchingX);
}

// With every anchor cleaned the last one in use still catches.
INSTANTIATE_TEST_SUITE_P(Table, SecondCatchTest,
                         testing::Values(CatchCase{{"cleanIndexOne"}, 1, 100}, CatchCase{{"cleanIndexTwo"}, 2, 200},
                                         CatchCase{{"cleanIndexThree"}, 3, 300},
                                         CatchCase{{"everyAnchorCleaned"}, 4, 300}),
                         rowName);

TEST(DynoOrFall, FeetThatWouldDangleBelowTheGroundLandAtTheAnchorsX)
{
    ClimbFixture f({}, {}, 0, 700);
    f.world.anchorCount = 2;
    // The waist is again 50 from the anchor. A hang of 83 and then 147 would put the feet at 830,
    // past the ground at 700, so the fall ends on the ground.
    f.world.anchors[1] = {400, 600, 0, 0};
    dynoOrFall(f.world, handsAt({900, 900}, {900, 900}, {400, 650}));
    // A negative limb value means standing on the ground at the negated x, so -400 is x 400 and
    // needs no hold record.
    EXPECT_EQ(f.world.limbs, (LimbAssignment{f.slot(0), f.slot(0), -400, -400}));
    EXPECT_EQ(f.world.holds[f.slot(0)], (Hold{400, 700, 0, 0}));
}

// Only the two foot entries of feet are used; the hand entries are fillers. landing is in the
// negated form that ground feet use.
struct GroundCase : NamedRow {
    LimbAssignment feet;
    std::vector<Hold> holds;
    int32_t landing;
};

class GroundFallTest : public testing::TestWithParam<GroundCase> {};

TEST_P(GroundFallTest, BothFeetLandAtTheirMidpoint)
{
    ClimbFixture f(GetParam().holds);
    // Entry 0 alone is no anchor to catch on, so even a second falls to the ground.
    f.world.anchorCount = 1;
    f.world.seconding = 1;
    f.world.limbs.leftFoot = GetParam().feet.leftFoot;
    f.world.limbs.rightFoot = GetParam().feet.rightFoot;
    dynoOrFall(f.world, handsAt({900, 900}, {900, 900}));
    const int32_t m = GetParam().landing;
    EXPECT_EQ(f.world.limbs, (LimbAssignment{f.slot(0), f.slot(0), m, m}));
    // The hands share one record at ground level, at the same x as the feet.
    EXPECT_EQ(f.world.holds[f.slot(0)], (Hold{-m, 768, 0, 0}));
}

// A foot may be on a hold or already on the ground, and both kinds count by their x. The second
// row averages ground x 300 with hold x 101. A landing at x 0 would be stored as 0, which is a
// hold index, so it moves to x 1.
INSTANTIATE_TEST_SUITE_P(Table, GroundFallTest,
                         testing::Values(GroundCase{{"fromTwoHolds"}, {0, 0, 2, 3}, {}, -510},
                                         GroundCase{{"midpointTruncatedTowardZero"},
                                                    {0, 0, -300, 4},
                                                    {{101, 500, 1004, 0}},
                                                    -200}, // -401 / 2 truncates toward zero
                                         GroundCase{{"xZeroWouldNameHoldZero"}, {0, 0, 4, 4}, {{0, 500, 1004, 0}}, -1},
                                         GroundCase{{"bothOnTheGroundAtOne"}, {0, 0, -1, -1}, {}, -1}),
                         rowName);

// The product is divided with rounding, not truncation: 32 / 3 gives 11, 40 / 3 gives 13, and the
// half in 3 / 2 goes up to 2.
TEST(MulDiv, RoundsToTheNearestInteger)
{
    EXPECT_EQ(mulDiv(2, 20, 3), 13);
    EXPECT_EQ(mulDiv(2, 16, 3), 11);
    EXPECT_EQ(mulDiv(2, 12, 3), 8);
    EXPECT_EQ(mulDiv(2, 24, 3), 16);
    EXPECT_EQ(mulDiv(1, 3, 2), 2);
}

} // namespace

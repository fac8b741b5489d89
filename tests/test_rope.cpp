// Clipping the rope while leading, and reaching for the anchors while seconding.
#include "printers.h"
#include "climb_fixture.h"
#include "climbing/rope.h"

#include <gtest/gtest.h>

namespace {

// A crack of one point, so that exactly one place is offered.
Crack pointCrack(Point p)
{
    return {p.x, p.y, p.x, p.y};
}

// The left and right points share y 330, so neither is higher. The third point is 5 pixels higher
// than those, because y grows downwards.
constexpr Point kLeftClip{470, 330}, kRightClip{540, 330}, kHigherLeftClip{470, 325};

TEST(Clip, BothHandsLevelTheRightHandClips)
{
    ClimbFixture f({}, {pointCrack(kLeftClip), pointCrack(kRightClip)});
    // Both reaches are asserted first, so that the right hand's choice below comes from the tie
    // rule and not from the left hand falling short.
    ASSERT_TRUE(f.reaches(LeftHand, kLeftClip));
    ASSERT_TRUE(f.reaches(RightHand, kRightClip));
    EXPECT_EQ(clipOrClean(f.world, f.pose), 1);
    // clipHand is the limb's index plus one: 1 for the left hand, 2 for the right, and 0 when
    // nothing was clipped.
    EXPECT_EQ(f.world.clipHand, 2);
    // The clipping hand leaves hold 1 for scratch slot 0, which receives the clip point as a
    // temporary hold. The other three limbs keep their holds.
    EXPECT_EQ(f.world.limbs, (LimbAssignment{0, f.slot(0), 2, 3}));
    EXPECT_EQ(f.world.anchorCount, 2);
    EXPECT_EQ(f.world.anchors[1].x, kRightClip.x);
    EXPECT_EQ(f.world.anchors[1].y, kRightClip.y);
    EXPECT_EQ(f.world.holds[f.slot(0)].x, kRightClip.x);
    EXPECT_EQ(f.world.holds[1].chalked, 0) << "a clipping hand leaves no chalk";
}

TEST(Clip, TheLeftHandClipsOnlyWhenStrictlyHigherOrAlone)
{
    // In the first set the left point wins by 5 pixels (325 against 330). The second set offers no
    // right point, so height is not compared.
    for (const auto& cracks : {std::vector<Crack>{pointCrack(kHigherLeftClip), pointCrack(kRightClip)},
                               std::vector<Crack>{pointCrack(kLeftClip)}}) {
        ClimbFixture f({}, cracks);
        EXPECT_EQ(clipOrClean(f.world, f.pose), 1);
        EXPECT_EQ(f.world.clipHand, 1);
        EXPECT_EQ(f.world.limbs.leftHand, f.slot(0));
        EXPECT_EQ(f.world.limbs.rightHand, 1);
    }
}

struct SpacingCase : NamedRow {
    // Must be at least 1, since the test writes the last anchor at index anchorCount - 1.
    int32_t anchorCount;
    int32_t lastAnchorY;
    // Serves both as the expected return value and as the expected growth of anchorCount, so it
    // must be 0 or 1.
    int32_t clipped;
};

class ClipSpacingTest : public testing::TestWithParam<SpacingCase> {};

TEST_P(ClipSpacingTest, NewProtectionMustBeHighEnoughAndNotTheTenth)
{
    const SpacingCase& c = GetParam();
    ClimbFixture f({}, {pointCrack(kRightClip)});
    f.world.anchorCount = c.anchorCount;
    f.world.anchors[c.anchorCount - 1] = {600, c.lastAnchorY, 0, 0};
    const LimbAssignment before = f.world.limbs;
    EXPECT_EQ(clipOrClean(f.world, f.pose), c.clipped);
    EXPECT_EQ(f.world.anchorCount, c.anchorCount + c.clipped);
    // A refused clip must leave no trace: the hands stay put, and scratch slot 0 is an empty
    // record again.
    if (!c.clipped) {
        EXPECT_EQ(f.world.limbs, before);
        EXPECT_EQ(f.world.clipHand, 0);
        EXPECT_EQ(f.world.holds[f.slot(0)], Hold{});
    }
}

// The clip spacing is 30 + 30 + 25 = 85 pixels at size 5.
INSTANTIATE_TEST_SUITE_P(Table, ClipSpacingTest,
                         testing::Values(SpacingCase{{"exactlySpacedAboveTheBelay"}, 1, 330 + 85, 1},
                                         SpacingCase{{"aPixelTooLow"}, 1, 330 + 84, 0},
                                         SpacingCase{{"ninthProtection"}, 9, 700, 1},
                                         SpacingCase{{"noTenth"}, 10, 700, 0}),
                         rowName);

TEST(Clip, PointsAboveTheTopEdgeAreNotUsable)
{
    // The stance moved up so that the hands are at the top edge of the screen.
    for (const int32_t y : {0, -1}) {
        ClimbFixture f({}, {pointCrack({475, y})}, -330);
        // The point is within reach for both values of y, so the refusal at -1 can only come from
        // the screen edge.
        ASSERT_TRUE(f.reaches(LeftHand, {475, y}));
        EXPECT_EQ(clipOrClean(f.world, f.pose), y == 0 ? 1 : 0) << y;
    }
}

// The second at the stance, reaching for anchor 1 of two.
struct CleanFixture : ClimbFixture {
    explicit CleanFixture(Point anchor)
    {
        world.seconding = 1;
        world.anchorCount = 2;
        // With two anchors, index 1 is the last one to clean, and an index of 2 means that none is
        // left.
        world.cleanIndex = 1;
        world.anchors[1] = {anchor.x, anchor.y, 0, 0};
        // Recognisable content for the cleaning slot: a successful clean must overwrite it, and
        // every other outcome must leave these four values in place.
        world.holds[slot(6)] = {11, 22, 33, 1};
    }
};

struct CleanCase : NamedRow {
    Point anchor;
    bool leftHandReaches; // the right hand reaches in every case
    int32_t cleaningHand;
};

class CleanHandTest : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanHandTest, TheLeftHandIsTriedFirstThenTheRight)
{
    const CleanCase& c = GetParam();
    CleanFixture f(c.anchor);
    // Checks the row's own claim about the geometry, so that a change in the stance fails here
    // rather than as a wrong choice of hand.
    ASSERT_EQ(f.reaches(LeftHand, c.anchor), c.leftHandReaches);
    ASSERT_TRUE(f.reaches(RightHand, c.anchor));
    EXPECT_EQ(clipOrClean(f.world, f.pose), 1);
    LimbAssignment limbs{0, 1, 2, 3};
    // Only the cleaning hand moves to slot 6. When the right hand cleans, for example, the
    // expected assignment is {0, slot(6), 2, 3}.
    limbs[c.cleaningHand] = f.slot(6);
    EXPECT_EQ(f.world.limbs, limbs);
    EXPECT_EQ(f.world.cleanPending, 1);
    // Reaching the anchor only marks the clean as pending; the index does not advance in this
    // call.
    EXPECT_EQ(f.world.cleanIndex, 1);
    EXPECT_EQ(f.world.holds[f.slot(6)], (Hold{c.anchor.x, c.anchor.y, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Table, CleanHandTest,
                         testing::Values(CleanCase{{"bothReachTheLeftCleans"}, {510, 335}, true, LeftHand},
                                         CleanCase{{"onlyTheRightReaches"}, {560, 330}, false, RightHand}),
                         rowName);

struct PassCase : NamedRow {
    int32_t belowWaist; // anchor y minus the waist's y
    int32_t cleanIndexAfter;
};

class PassAnchorTest : public testing::TestWithParam<PassCase> {};

TEST_P(PassAnchorTest, AnAnchorOutOfReachIsPassedOnlyOnceTheHarnessIsAbove)
{
    // The anchor is a constructor argument of CleanFixture, so the waist is read beforehand from a
    // separate default fixture, which has the same stance.
    const int32_t waistY = ClimbFixture().pose.waist.y;
    CleanFixture f({900, waistY + GetParam().belowWaist});
    const LimbAssignment before = f.world.limbs;
    // The result is 0 even in the row where the anchor is passed, so only cleanIndex tells passing
    // from waiting.
    EXPECT_EQ(clipOrClean(f.world, f.pose), 0);
    EXPECT_EQ(f.world.cleanIndex, GetParam().cleanIndexAfter);
    EXPECT_EQ(f.world.limbs, before);
    EXPECT_EQ(f.world.cleanPending, 0);
    EXPECT_EQ(f.world.holds[f.slot(6)], (Hold{11, 22, 33, 1})) << "the cleaning slot gets its content back";
}

INSTANTIATE_TEST_SUITE_P(Table, PassAnchorTest,
                         testing::Values(PassCase{{"anchorAbove"}, -100, 1}, PassCase{{"level"}, 0, 1},
                                         PassCase{{"aPixelBelow"}, 1, 2}),
                         rowName);

TEST(Clean, NothingLeftToCleanTouchesNothing)
{
    CleanFixture f({510, 335});
    // Equal to anchorCount, so no anchor remains. Anchor 1 is still within reach of both hands,
    // which leaves the index as the sole reason for doing nothing.
    f.world.cleanIndex = 2;
    EXPECT_EQ(clipOrClean(f.world, f.pose), 0);
    EXPECT_EQ(f.world.holds[f.slot(6)], (Hold{11, 22, 33, 1}));
    EXPECT_EQ(f.world.cleanIndex, 2);
}

} // namespace

// Move choice: free hands first, the gain rule, recent moves, chalk and the stall rule.
#include "printers.h"
#include "climb_fixture.h"
#include "climbing/movechoice.h"

#include <gtest/gtest.h>

namespace {

// Feet candidates left and right that each rise 10 pixels: the left foot's at (440, 430), the right's at (570, 440).
std::vector<Hold> equalFootRises()
{
    // ClimbFixture numbers these after its four starting holds, so the left foot's candidate is
    // hold 4 and the right's is hold 5. The feet start at y 440 and 450, and y grows downwards, so
    // both gains are 10 and neither foot wins on gain.
    return {{440, 430, 1004, 0}, {570, 440, 1005, 0}};
}

TEST(ChooseMove, FreeHandsArePlacedOneAtATimeWithoutBookkeeping)
{
    ClimbFixture f({{470, 322, 1004, 0}, {540, 322, 1005, 0}});
    ASSERT_TRUE(f.reaches(LeftHand, {470, 322}));
    ASSERT_TRUE(f.reaches(RightHand, {540, 322}));
    // -1 marks a free hand. Both are freed at once to show that one call fills only one of them.
    f.world.limbs.leftHand = f.world.limbs.rightHand = -1;
    // Hold 0, no longer held, is the highest place for the left hand; the right hand waits for the next call.
    chooseMove(f.world, f.pose);
    EXPECT_EQ(f.world.limbs, (LimbAssignment{0, -1, 2, 3}));
    chooseMove(f.world, f.pose);
    EXPECT_EQ(f.world.limbs, (LimbAssignment{0, 5, 2, 3}));
    // The left hand's placement could not show here, since moveKey(0, LeftHand) is 0 like an
    // unused entry; the right hand's key, (5 << 16) | 1, would.
    for (const int32_t key : f.world.recentMoves)
        EXPECT_EQ(key, 0);
    for (const int32_t gain : f.world.gainHistory)
        EXPECT_EQ(gain, 10000);
    EXPECT_EQ(f.world.gainHistoryIndex, 0);
}

TEST(ChooseMove, AFreeHandWithNothingInReachFallsThroughToTheChoice)
{
    ClimbFixture f(equalFootRises());
    f.world.limbs.rightHand = -1;
    // Moving hold 1 far off leaves the free right hand nothing to take, so the same call goes on
    // to move a foot and the hand stays at -1.
    f.world.holds[1] = {900, 900, 1001, 0};
    chooseMove(f.world, f.pose);
    EXPECT_EQ(f.world.limbs, (LimbAssignment{0, -1, 4, 3}));
}

struct RecentCase : NamedRow {
    int32_t barredEntry; // where the left foot's move is recorded, -1 for nowhere
    LimbAssignment expected;
};

class RecentMovesTest : public testing::TestWithParam<RecentCase> {};

TEST_P(RecentMovesTest, TiesGoToTheLowerLimbAndOnlyOlderEntriesBar)
{
    ClimbFixture f(equalFootRises());
    // Both candidates must be in reach, or the left foot would win for lack of a rival and not by
    // the tie rule.
    ASSERT_TRUE(f.reaches(LeftFoot, {440, 430}));
    ASSERT_TRUE(f.reaches(RightFoot, {570, 440}));
    // Entry 0 is the newest. A key there leaves the left foot free to move, while the same key at
    // 3 or 5 bars it and the equal gain of the right foot wins.
    if (GetParam().barredEntry >= 0)
        f.world.recentMoves[GetParam().barredEntry] = moveKey(4, LeftFoot);
    chooseMove(f.world, f.pose);
    EXPECT_EQ(f.world.limbs, GetParam().expected);
    const int32_t movedFoot = GetParam().expected.leftFoot == 4 ? LeftFoot : RightFoot;
    EXPECT_EQ(f.world.recentMoves[0], moveKey(movedFoot == LeftFoot ? 4 : 5, movedFoot));
    EXPECT_EQ(f.world.gainHistory[0], 10);
    EXPECT_EQ(f.world.gainHistoryIndex, 1);
    EXPECT_EQ(f.world.holds[2].chalked, 0) << "feet leave no chalk";
}

INSTANTIATE_TEST_SUITE_P(Table, RecentMovesTest,
                         testing::Values(RecentCase{{"noneRecorded"}, -1, {0, 1, 4, 3}},
                                         RecentCase{{"newestIsNotCompared"}, 0, {0, 1, 4, 3}},
                                         RecentCase{{"olderEntryBars"}, 3, {0, 1, 2, 5}},
                                         RecentCase{{"oldestEntryBars"}, 5, {0, 1, 2, 5}}),
                         rowName);

TEST(ChooseMove, AHandMoveChalksTheHoldItLetsGoOf)
{
    ClimbFixture f({{470, 322, 1004, 0}});
    chooseMove(f.world, f.pose);
    EXPECT_EQ(f.world.limbs.leftHand, 4);
    EXPECT_EQ(f.world.holds[0].chalked, 1);
    // A negative gain does not rule a move out: this one loses 4 and is still made.
    EXPECT_EQ(f.world.gainHistory[0], -4);
}

struct StallCase : NamedRow {
    int32_t olderGain;
    bool falls;
};

class StallRuleTest : public testing::TestWithParam<StallCase> {};

TEST_P(StallRuleTest, FiveGainsSummingToOneOrLessForceADynoOrFall)
{
    ClimbFixture f(equalFootRises());
    f.world.gainHistory[0] = GetParam().olderGain;
    // With the index at 4, the coming move's gain of 10 completes the five. An older gain of -9
    // makes the sum 1 and forces the fall; -8 makes it 2 and the climb goes on.
    f.world.gainHistory[1] = f.world.gainHistory[2] = f.world.gainHistory[3] = 0;
    f.world.gainHistoryIndex = 4;
    chooseMove(f.world, f.pose);
    // The move is made and recorded either way.
    EXPECT_EQ(f.world.recentMoves[0], moveKey(4, LeftFoot));
    // The history has five entries, so the index wraps from 4 to 0.
    EXPECT_EQ(f.world.gainHistoryIndex, 0);
    if (GetParam().falls) {
        EXPECT_EQ(f.world.fallCount, 1);
        EXPECT_EQ(f.world.limbs.leftHand, f.slot(0));
        // The fall path refills the whole history with 10000, this move's 10 included, so the old
        // gains cannot force another fall on the next move.
        for (const int32_t gain : f.world.gainHistory)
            EXPECT_EQ(gain, 10000);
    } else {
        EXPECT_EQ(f.world.fallCount, 0);
        EXPECT_EQ(f.world.limbs.leftFoot, 4);
        EXPECT_EQ(f.world.gainHistory[4], 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StallRuleTest,
                         testing::Values(StallCase{{"summingToOne"}, -9, true}, StallCase{{"summingToTwo"}, -8, false}),
                         rowName);

TEST(ChooseMove, NoEligibleLimbMeansTwoDynoOrFallCalls)
{
    ClimbFixture f;
    f.world.stamina = 200;
    // A value other than the initial 10000 shows that the history really is refilled.
    f.world.gainHistory[2] = 7;
    chooseMove(f.world, f.pose);
    EXPECT_EQ(f.world.fallCount, 2);
    // Each fall takes 20 and gives back 66, so stamina goes from 200 to 246 to 292; it is not held
    // to 200 here.
    EXPECT_EQ(f.world.stamina, 200 - 20 + 66 - 20 + 66);
    EXPECT_EQ(f.world.limbs, (LimbAssignment{f.slot(0), f.slot(0), -510, -510}));
    for (const int32_t gain : f.world.gainHistory)
        EXPECT_EQ(gain, 10000);
}

TEST(ChooseMove, AnExhaustedClimberOnlyDynosOrFalls)
{
    ClimbFixture f(equalFootRises());
    f.world.mustRest = 1;
    // This 7 survives the fall, unlike in the test above: the refill belongs to the stall and
    // no-limb paths, not to falling itself.
    f.world.gainHistory[2] = 7;
    chooseMove(f.world, f.pose);
    EXPECT_EQ(f.world.fallCount, 1);
    EXPECT_EQ(f.world.mustRest, 0);
    EXPECT_EQ(f.world.gainHistory[2], 7);
    // Both feet had a move to make, yet none is recorded: mustRest is acted on before any choice,
    // and the fall clears it.
    EXPECT_EQ(f.world.recentMoves[0], 0);
}

TEST(MoveKey, HoldInTheUpperBitsLimbInTheLower)
{
    EXPECT_EQ(moveKey(0, LeftHand), 0);
    EXPECT_EQ(moveKey(140, RightFoot), (140 << 16) | 3);
    // Only the low 16 bits of the hold number are kept, so holds 65536 apart share a key.
    EXPECT_EQ(moveKey(0x12345, LeftFoot), (0x2345 << 16) | 2);
    // Hold numbers from 0x8000 up set the sign bit, so a key can be negative; this one is -65535.
    EXPECT_EQ(moveKey(0xFFFF, RightHand), static_cast<int32_t>(0xFFFF0001u));
}

} // namespace

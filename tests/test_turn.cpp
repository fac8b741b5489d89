// The turn without its pixels: strain, interpolation, bounds, stamina, the decision and the end of a climb.
#include "printers.h"
#include "body/contacts.h"
#include "body/pose.h"
#include "climb_fixture.h"
#include "climbing/turn.h"
#include "wall/route.h"
#include "route_fixture.h"

#include <gtest/gtest.h>

namespace {

struct StrainCase {
    ContactSet contacts;
    int32_t strain;
};

std::ostream& operator<<(std::ostream& out, const StrainCase& c)
{
    return out << c.contacts;
}

class BalanceStrainTest : public testing::TestWithParam<StrainCase> {};

TEST_P(BalanceStrainTest, DistanceOfTheBalancePointOutsideFeetAndHands)
{
    EXPECT_EQ(balanceStrain(GetParam().contacts), GetParam().strain);
}

// Contacts are listed left hand, right hand, left foot, right foot. The balance point is the mean
// of the four x values, and its distances outside the hands' span and the feet's span are added.
// In the second row it lies at 400, which is 200 past the hand at 200 and 200 short of the foot at
// 600. When it lies between the two spans its own place cancels out, and the gap between them
// remains: 500 - 120 is 380.
INSTANTIATE_TEST_SUITE_P(
    Table, BalanceStrainTest,
    testing::Values(StrainCase{{{480, 320}, {520, 330}, {460, 440}, {560, 450}}, 0}, // balanced
                    StrainCase{{{100, 0}, {200, 0}, {600, 0}, {700, 0}}, 400}, // 200 outside each span
                    StrainCase{{{0, 0}, {10, 0}, {0, 0}, {10, 0}}, 0}, // centre 5 inside
                    StrainCase{{{0, 0}, {1, 0}, {0, 0}, {1, 0}}, 0}, // 2 / 4 rounds half up to 1
                    StrainCase{{{0, 0}, {0, 0}, {0, 0}, {1, 0}}, 0}, // 3 / 4 rounds to 1: on the foot
                    StrainCase{{{500, 0}, {510, 0}, {100, 0}, {120, 0}}, 309 - 120 + 500 - 309},
                    StrainCase{{{-10, 0}, {-9, 0}, {-3, 0}, {-1, 0}}, 3 + 3})); // (-23 + 2) >> 2 is -6

TEST(FrameStrain, IsHeldToTenAndAHundred)
{
    // The unlimited strains of these three stances are 0, 55 and 400, so the first is raised to
    // 10, the second passes through and the third is cut to 100.
    EXPECT_EQ(frameStrain({{480, 320}, {520, 330}, {460, 440}, {560, 450}}), 10);
    // The x values sum to 115, and (115 + 2) >> 2 puts the balance point at 29: 29 past the hands
    // at 0 and 26 short of the foot at 55.
    EXPECT_EQ(frameStrain({{0, 0}, {0, 0}, {55, 0}, {60, 0}}), 26 + 29);
    EXPECT_EQ(frameStrain({{100, 0}, {200, 0}, {600, 0}, {700, 0}}), 100);
}

TEST(FrameContacts, StepTenthsOfTheWayTruncatingTowardZero)
{
    const TurnMove move{{{0, 0}, {5, 5}, {100, 100}, {-7, 7}}, {{10, -15}, {5, 5}, {109, 81}, {7, -7}}};
    // The cut falls on the finished coordinate, not on the step. For y from 100 to 81, frame 1 is
    // (900 + 81) / 10 = 98.1, so 98; cutting the step of -1.9 to -1 would give 99. In the same way
    // x from -7 to 7 gives -5.6, so -5.
    EXPECT_EQ(frameContacts(move, 1), (ContactSet{{1, -1}, {5, 5}, {100, 98}, {-5, 5}}));
    EXPECT_EQ(frameContacts(move, 5), (ContactSet{{5, -7}, {5, 5}, {104, 90}, {0, 0}}));
    EXPECT_EQ(frameContacts(move, 10), move.to);
}

TEST(FigureBounds, CoverThePoseTheRopesFarEndsAndAMargin)
{
    ClimbFixture f;
    f.world.anchorCount = 3;
    // While leading, this anchor plays no part: its y of 900 would otherwise push the lower edge
    // down to 950.
    f.world.anchors[0] = {500, 900, 0, 0};
    f.world.anchors[1] = {300, 600, 0, 0};
    f.world.anchors[2] = {700, 200, 0, 0};
    Rect r;
    figureBounds(f.world, f.pose, r);
    // Pose x runs 460..560 and y 320..450; the rope runs from anchor 1 through anchor 2.
    EXPECT_EQ(r, (Rect{300 - 50, 200 - 50, 700 + 50, 600 + 50}));

    // For the second, the rope runs from the anchor at cleanIndex to the last one. Anchor 0 now
    // sets the lower edge at 900 + 50, and anchor 1 drops out, so the left edge comes from the
    // pose: 460 - 50.
    f.world.seconding = 1;
    f.world.cleanIndex = 0;
    figureBounds(f.world, f.pose, r);
    EXPECT_EQ(r, (Rect{410, 150, 750, 950}));
    // Index 3 is one past the last of three anchors and must not be read. With only anchor 2 left,
    // the lower edge returns to the pose, 450 + 50.
    f.world.cleanIndex = 3; // every anchor cleaned: the last one in use
    figureBounds(f.world, f.pose, r);
    EXPECT_EQ(r, (Rect{410, 150, 750, 500}));
}

// A fixture that can start a new route: default settings and a fixed seed.
struct TurnFixture : ClimbFixture {
    TestRouteSource source;
    Turn turn;

    explicit TurnFixture(const std::vector<Hold>& holds = {}, const std::vector<Crack>& cracks = {}, int32_t shiftY = 0)
        : ClimbFixture(holds, cracks, shiftY)
    {
        source.seed = 77;
        // The world points into this same object, so a fixture must not be copied or moved once it
        // is built.
        world.routeSource = &source;
        world.stamina = 150;
        world.prevContactsValid = 1;
        // The move starts and ends in the same stance, so what finishTurn decides depends on the
        // stance and not on a movement.
        turn.move = {stance, stance};
    }
    // Ends the fixture's turn as if its frames had summed this strain.
    TurnResult finish(int32_t strainSum)
    {
        turn.strainSum = strainSum;
        return finishTurn(world, turn);
    }
};

// Takes the holds by value and returns the moved copy, which leaves the shared constant as it was
// for the other tests.
std::vector<Hold> shifted(std::vector<Hold> holds, int32_t dy)
{
    for (Hold& h : holds)
        h.y += dy;
    return holds;
}

// Feet candidates that each rise 10 pixels, out of the hands' reach, so that a foot move is always there.
const std::vector<Hold> kFootRises = {{430, 430, 1004, 0}, {570, 440, 1005, 0}};

// Checks the premise of the tests that use these holds. If the reach of the body changes, this
// failure points to the fixture rather than to finishTurn.
TEST(TurnFixtureCheck, OnlyTheFeetReachTheirCandidates)
{
    ClimbFixture f;
    EXPECT_TRUE(f.reaches(LeftFoot, {430, 430}));
    EXPECT_TRUE(f.reaches(RightFoot, {570, 440}));
    for (const Point p : {Point{430, 430}, Point{570, 440}})
        EXPECT_FALSE(f.reaches(LeftHand, p) || f.reaches(RightHand, p));
}

struct StaminaCase {
    int32_t staminaBefore;
    int32_t strainSum;
    int32_t staminaAfter;
    bool forcedFall;
};

std::ostream& operator<<(std::ostream& out, const StaminaCase& c)
{
    return out << "stamina " << c.staminaBefore << " strain " << c.strainSum;
}

class StaminaTest : public testing::TestWithParam<StaminaCase> {};

TEST_P(StaminaTest, ChargeAndExhaustion)
{
    TurnFixture f(kFootRises);
    f.world.stamina = GetParam().staminaBefore;
    const TurnResult r = f.finish(GetParam().strainSum);
    EXPECT_EQ(r.strainSum, GetParam().strainSum);
    EXPECT_EQ(f.world.fallCount, GetParam().forcedFall ? 1 : 0);
    EXPECT_EQ(f.world.stamina, GetParam().staminaAfter);
    // The end of the move becomes the start for the next turn, after a forced fall as well.
    EXPECT_EQ(f.world.prevContacts, f.turn.move.to);
}

// A turn costs a hundredth of its strain sum, cut to a whole number: 199 costs 1 and 1000 costs
// 10. Exhaustion begins at 0, so 2 less 1 goes on with 1 left, while 1 less 1 falls, goes to -20
// and is restored to 66.
INSTANTIATE_TEST_SUITE_P(Table, StaminaTest,
                         testing::Values(StaminaCase{150, 100, 149, false}, StaminaCase{150, 1000, 140, false},
                                         StaminaCase{150, 199, 149, false}, StaminaCase{2, 100, 1, false},
                                         // Exhausted: the forced fall takes 20 and, at 0 or below, restores 66.
                                         StaminaCase{1, 100, 66, true}, StaminaCase{-5, 100, 66, true},
                                         StaminaCase{90, 1000, 80, false}));

struct DecisionCase : NamedRow {
    int32_t leftHand;
    int32_t clippedLastTurn;
    Decision decision;
};

class DecisionTest : public testing::TestWithParam<DecisionCase> {};

TEST_P(DecisionTest, ClipsOnlyWithBothHandsOnAndNotTwiceRunning)
{
    // The crack is there in every row, so the choice between clipping and moving rests on the left
    // hand and the flag from the last turn.
    TurnFixture f(kFootRises, {{540, 330, 540, 330}});
    f.world.limbs.leftHand = GetParam().leftHand;
    f.world.clippedLastTurn = GetParam().clippedLastTurn;
    // Starts at a value that no row expects afterwards, so both results are seen to be written: 2
    // for a clip and 0 for a move.
    f.world.clipHand = 1;
    const TurnResult r = f.finish(100);
    EXPECT_EQ(r.decision, GetParam().decision);
    EXPECT_EQ(f.world.clippedLastTurn, GetParam().decision == Decision::Clip ? 1 : 0);
    EXPECT_EQ(f.world.clipHand, GetParam().decision == Decision::Clip ? 2 : 0);
}

// A hand value of -1 means that the hand holds nothing.
INSTANTIATE_TEST_SUITE_P(Table, DecisionTest,
                         testing::Values(DecisionCase{{"clip"}, 0, 0, Decision::Clip},
                                         DecisionCase{{"notTwiceRunning"}, 0, 1, Decision::Move},
                                         DecisionCase{{"notWithAFreeHand"}, -1, 0, Decision::Move}),
                         rowName);

TEST(FinishTurn, TheSecondsAnimatedReachRemovesTheAnchor)
{
    TurnFixture f(kFootRises);
    f.world.seconding = 1;
    f.world.anchorCount = 3;
    f.world.cleanIndex = 1;
    // The flag says that the turn now ending showed the reach for the anchor at cleanIndex.
    // Finishing it moves the index on from 1 to 2 and clears the flag, so that the same reach is
    // not counted again.
    f.world.cleanPending = 1;
    f.world.clippedLastTurn = 1;
    f.finish(100);
    EXPECT_EQ(f.world.cleanIndex, 2);
    EXPECT_EQ(f.world.cleanPending, 0);
}

TEST(FinishTurn, OneFootAboveTheTopEdgeDoesNotEndTheLead)
{
    // The feet move from y 440 and 450 to -5 and 5, one on each side of the top edge at 0. The
    // lead ends only when both are above it.
    TurnFixture f(shifted(kFootRises, -445), {}, -445);
    ASSERT_LT(f.stance.leftFoot.y, 0);
    ASSERT_GE(f.stance.rightFoot.y, 0);
    EXPECT_EQ(f.finish(100).outcome, Outcome::Climb);
    EXPECT_EQ(f.world.seconding, 0);
}

TEST(FinishTurn, TheLeaderToppingOutStartsTheSecond)
{
    TurnFixture f(shifted(kFootRises, -500), {}, -500);
    // The two assignments differ so that the results below show which one was used. A foot value
    // below -1 is a place on the ground: -600 stands for x 600.
    f.world.startAssignment = {-1, -1, -300, -340};
    f.world.belayerAssignment = {-1, -1, -600, -640};
    // Three falls would end a climb still on the wall, but a leader who has topped out goes on to
    // the second, and the count starts again at 0.
    f.world.fallCount = 3;
    f.world.cleanPending = 1;
    const TurnResult r = f.finish(100);
    EXPECT_EQ(r.outcome, Outcome::Second);
    EXPECT_TRUE(r.feetAbove);
    EXPECT_EQ(f.world.seconding, 1);
    // Cleaning starts at 1 because anchor 0 is the belay.
    EXPECT_EQ(f.world.cleanIndex, 1);
    EXPECT_EQ(f.world.anchorCount, 2);
    EXPECT_EQ(f.world.anchors[1], f.world.holds[0]) << "the left hand's hold becomes the top anchor";
    EXPECT_EQ(f.world.limbs, f.world.startAssignment);
    EXPECT_EQ(f.world.stamina, 200);
    EXPECT_EQ(f.world.fallCount, 0);
    EXPECT_EQ(f.world.cleanPending, 0) << "a stale cleaning flag would cost the second its first anchor";
    // The second sets out from the belayer's stance, with the feet at x 600 and 640, although the
    // limbs are now those of startAssignment.
    EXPECT_EQ(f.world.prevContacts, (ContactSet{{580, 628}, {660, 628}, {600, 768}, {640, 768}}));
}

struct TopAnchorCase : NamedRow {
    int32_t leftHand, rightHand;
    Point anchor;
};

class TopAnchorTest : public testing::TestWithParam<TopAnchorCase> {};

TEST_P(TopAnchorTest, AFreeLeftHandTakesTheRightHandsHoldOrItsOwnPoint)
{
    TurnFixture f(shifted(kFootRises, -500), {}, -500);
    // Moves the left hand's own hold far away, so that the expected anchor cannot have come from
    // it.
    f.world.holds[0] = {900, 900, 1000, 0};
    f.world.holds[1].y = -170;
    // With the right hand free as well, its hold is moved away too, which leaves the left hand's
    // point as the one source for the anchor.
    if (GetParam().rightHand < 0)
        f.world.holds[1] = {900, 900, 1001, 0};
    f.world.limbs.leftHand = GetParam().leftHand;
    f.world.limbs.rightHand = GetParam().rightHand;
    ASSERT_EQ(f.finish(100).outcome, Outcome::Second);
    EXPECT_EQ(f.world.anchors[1].x, GetParam().anchor.x);
    EXPECT_EQ(f.world.anchors[1].y, GetParam().anchor.y);
}

// The points are those of the fixture's hands moved up by 500: the right hand from (520, 330) and
// the left hand from (480, 320).
INSTANTIATE_TEST_SUITE_P(Table, TopAnchorTest,
                         testing::Values(TopAnchorCase{{"rightHandsHold"}, -1, 1, {520, -170}},
                                         TopAnchorCase{{"leftHandsPoint"}, -1, -1, {480, -180}}),
                         rowName);

struct RestartCase : NamedRow {
    int32_t seconding;
    int32_t shiftY;
    int32_t fallCount;
    Outcome outcome;
};

class EndOfClimbTest : public testing::TestWithParam<RestartCase> {};

TEST_P(EndOfClimbTest, ANewWallAfterTheSecondOrTooManyFalls)
{
    const RestartCase& c = GetParam();
    TurnFixture f(shifted(kFootRises, c.shiftY), {}, c.shiftY);
    f.world.seconding = c.seconding;
    f.world.fallCount = c.fallCount;
    f.world.routeNumber = 4;
    const TurnResult r = f.finish(100);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(f.world.fallCount, c.outcome == Outcome::Climb ? c.fallCount : 0);
    if (c.outcome == Outcome::Restart) {
        EXPECT_EQ(f.world.routeNumber, 5);
        // The seed is the source's 77 plus the route number less one, so route 5 gets 81.
        EXPECT_EQ(f.world.routeSeed, 77 + 4);
        EXPECT_EQ(f.world.holdCount, 684);
        EXPECT_EQ(f.world.seconding, 0);
        // The old contacts belong to the wall that is gone, so the first turn on the new one must
        // not start from them.
        EXPECT_EQ(f.world.prevContactsValid, 0);
        EXPECT_TRUE(f.world.holds);
    }
}

// The limit is three falls, for the leader and the second alike; with two the climb goes on and
// the count is kept. Topping out restarts only when the second does it.
INSTANTIATE_TEST_SUITE_P(Table, EndOfClimbTest,
                         testing::Values(RestartCase{{"secondToppedOut"}, 1, -500, 0, Outcome::Restart},
                                         RestartCase{{"threeFallsOnTheWall"}, 0, 0, 3, Outcome::Restart},
                                         RestartCase{{"threeFallsWhileSeconding"}, 1, 0, 3, Outcome::Restart},
                                         RestartCase{{"twoFallsGoOn"}, 0, 0, 2, Outcome::Climb}),
                         rowName);

// A route of its own, run turn by turn.
struct RouteRun : RouteFixture {
    RouteRun(int32_t width, int32_t height, int64_t seed) : RouteFixture(width, height, seed)
    {
        // The route has to exist before the belayer can be placed on it. The same pair of steps is
        // needed after a restart.
        startRoute(world);
        placeBelayer(world);
    }
};

TEST(RunTurn, TheFirstTurnStandsStillAndStillCostsStamina)
{
    RouteRun run(1024, 768, 11);
    Turn turn;
    TurnResult result;
    ASSERT_TRUE(runTurn(run.world, turn, result));
    EXPECT_EQ(turn.move.from, turn.move.to);
    EXPECT_GE(result.strainSum, 100);
    // Standing still is not free: the strain sum of at least 100 takes at least 1 from the
    // starting 200.
    EXPECT_LE(run.world.stamina, 199);
    EXPECT_EQ(run.world.prevContactsValid, 1);
}

TEST(RunTurn, NoRouteDoesNothing)
{
    World world;
    Turn turn;
    TurnResult result;
    EXPECT_FALSE(runTurn(world, turn, result));
    EXPECT_EQ(world.stamina, 0);
}

// A turn is worked out whole as it starts: on a route just made the belayer is placed first, and the frames step
// from the move's start to its end, each with the climber's pose there and its strain, summing to what finishTurn
// charges.
TEST(StartTurn, PlacesTheBelayerAndWorksOutEveryFrame)
{
    RouteFixture fixture(1024, 768, 11);
    World& world = fixture.world;
    ASSERT_EQ(startRoute(world), 1);
    // Copied before startTurn, which overwrites the anchor with the belayer's waist.
    const RopeAnchor routeBelay = world.anchors[0];
    Turn turn;
    ASSERT_TRUE(startTurn(world, turn));
    EXPECT_EQ((Point{world.anchors[0].x, world.anchors[0].y}), world.belayerPose.waist);
    EXPECT_LT(world.anchors[0].y, routeBelay.y) << "the belay point rises from the ground to the waist";

    int32_t moves = 0;
    for (int32_t k = 0; k < 30; ++k) {
        TurnResult result;
        ASSERT_TRUE(runTurn(world, turn, result));
        // A turn that stands still is left out of the frame checks.
        if (turn.move.from == turn.move.to)
            continue;
        ++moves;
        int32_t strainSum = 0;
        for (int32_t frame = 1; frame <= kFramesPerTurn; ++frame) {
            // Frames are numbered from 1 because frame 0 would be the start of the move; the array
            // holds frame 1 at index 0.
            const TurnFrame& f = turn.frames[frame - 1];
            ASSERT_EQ(f.contacts, frameContacts(turn.move, frame)) << frame;
            Pose pose;
            solvePose(world, f.contacts, pose, PoseMode::Climber);
            ASSERT_EQ(f.pose, pose) << frame;
            ASSERT_EQ(f.strain, frameStrain(f.contacts)) << frame;
            strainSum += f.strain;
        }
        EXPECT_EQ(turn.frames.back().contacts, turn.move.to);
        EXPECT_EQ(turn.strainSum, strainSum);
        EXPECT_EQ(result.strainSum, strainSum);
    }
    // Without this, a run of turns that all stood still would pass with no frame compared.
    EXPECT_GT(moves, 10);
}

// Every turn leaves the world within its invariants; run under the sanitizers this is the soak.
void expectSoundWorld(const World& w)
{
    ASSERT_TRUE(w.holds && w.cracks);
    ASSERT_GE(w.anchorCount, 1);
    ASSERT_LE(w.anchorCount, 11);
    // The index may equal the anchor count, which means that every anchor has been cleaned.
    if (w.seconding) {
        ASSERT_TRUE(w.cleanIndex >= 1 && w.cleanIndex <= w.anchorCount);
    }
    for (const LimbAssignment& a : {w.limbs, w.belayerAssignment, w.startAssignment})
        for (int32_t limb = LeftHand; limb <= RightFoot; ++limb) {
            const int32_t v = a[limb];
            // Hands come before feet in the limb order. A hand is either free, as -1, or on a
            // record of the wall, while a foot may also hold a lower negative value for a place on
            // the ground.
            if (limb <= RightHand)
                ASSERT_TRUE(v == -1 || namesRecord(w, v)) << v;
            else
                ASSERT_TRUE(v <= -1 || namesRecord(w, v)) << v;
        }
    ASSERT_TRUE(w.mustRest == 0 || w.mustRest == 1);
    ASSERT_TRUE(w.clipHand >= 0 && w.clipHand <= 2);
}

struct SoakCase {
    int32_t width, height;
    int32_t turns;
};

std::ostream& operator<<(std::ostream& out, const SoakCase& c)
{
    return out << c.width << "x" << c.height;
}

class SoakTest : public testing::TestWithParam<SoakCase> {};

TEST_P(SoakTest, ManyTurnsStayWithinTheInvariants)
{
    RouteRun run(GetParam().width, GetParam().height, 5);
    // One Turn serves the whole run, so values left over from the turn before must not leak into
    // the next.
    Turn worked;
    TurnResult result;
    int32_t clips = 0, seconds = 0;
    for (int32_t turn = 0; turn < GetParam().turns; ++turn) {
        ASSERT_TRUE(runTurn(run.world, worked, result));
        clips += result.decision == Decision::Clip;
        seconds += result.outcome == Outcome::Second;
        // A restart leaves a new wall without its belayer placed, so this completes it as
        // RouteRun's constructor does.
        if (result.outcome == Outcome::Restart)
            placeBelayer(run.world);
        // An assertion that fails inside the helper only leaves the helper; this wrapper stops the
        // soak at the first bad turn.
        ASSERT_NO_FATAL_FAILURE(expectSoundWorld(run.world)) << "turn " << turn;
    }
    RecordProperty("clips", clips);
    RecordProperty("seconds", seconds);
}

INSTANTIATE_TEST_SUITE_P(Table, SoakTest,
                         testing::Values(SoakCase{152, 112, 20000}, SoakCase{1, 1, 20000}, SoakCase{640, 480, 20000},
                                         SoakCase{1920, 1080, 3000}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, hence the
                             // plain x between the numbers.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(RunTurn, SameSeedSameClimb)
{
    RouteRun a(800, 600, 31), b(800, 600, 31);
    Turn turnA, turnB;
    TurnResult resultA, resultB;
    for (int32_t turn = 0; turn < 500; ++turn) {
        // The two climbs take turns, so state shared outside their worlds would be disturbed by
        // the other climb and show up as a difference.
        runTurn(a.world, turnA, resultA);
        runTurn(b.world, turnB, resultB);
        ASSERT_EQ(turnA.move.to, turnB.move.to);
        ASSERT_EQ(a.world.limbs, b.world.limbs);
        ASSERT_EQ(a.world.stamina, b.world.stamina);
    }
}

} // namespace

namespace {

// The highest point either hand of the leader holds now (smallest y).
int32_t highestHand(const World& w)
{
    ContactSet contacts;
    // A copy, because the call takes the assignments as an argument it may change, and the world
    // here is read-only.
    LimbAssignment limbs = w.limbs;
    resolveContacts(w, contacts, limbs);
    return std::min(contacts[LeftHand].y, contacts[RightHand].y);
}

class TallWallTest : public testing::TestWithParam<int32_t> {};

// On every wall the saver supports, however tall, the leader climbs its first route instead of dynoing,
// falling and restarting: the hold search takes holds at any height.
TEST_P(TallWallTest, TheLeaderClimbs)
{
    RouteRun run(800, GetParam(), 9);
    const int32_t start = highestHand(run.world);
    int32_t highest = start;
    Turn worked;
    TurnResult result;
    for (int32_t turn = 0; turn < 150; ++turn) {
        ASSERT_TRUE(runTurn(run.world, worked, result));
        // Checked before measuring, so that hands on a newly made wall are not counted as height
        // gained on the first.
        if (run.world.routeNumber != 1)
            break;
        highest = std::min(highest, highestHand(run.world));
    }
    EXPECT_EQ(run.world.routeNumber, 1) << "the first route was given up";
    // Heights are y values that shrink upwards, so a gain of 400 pixels means a y at least 400
    // below the start.
    EXPECT_LE(highest, start - 400) << "the leader climbed from " << start << " only to " << highest;
}

INSTANTIATE_TEST_SUITE_P(Table, TallWallTest, testing::Values(9000, 10001, 14000, 16584));

} // namespace

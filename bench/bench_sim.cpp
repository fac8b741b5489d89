// The simulation's costs: pose solves, a hold search's worth of trial poses, decisions and whole turns.
#include "body/contacts.h"
#include "body/pose.h"
#include "climbing/holdsearch.h"
#include "climbing/movechoice.h"
#include "climbing/turn.h"
#include "tests/hand_world.h"
#include "tests/route_fixture.h"
#include "wall/route.h"

#include <benchmark/benchmark.h>

namespace {

// A route on a client rectangle, advanced some turns into its climb.
struct Climb : RouteFixture {
    // The turns share one Turn and their results are dropped. With turns at 0 the world stays as
    // startRoute and placeBelayer left it.
    Climb(int32_t width, int32_t height, int32_t turns) : RouteFixture(width, height, 17)
    {
        startRoute(world);
        placeBelayer(world);
        Turn turn;
        TurnResult result;
        for (int32_t i = 0; i < turns; ++i)
            runTurn(world, turn, result);
    }
    // Resolves a copy of the limbs, because resolveContacts may exchange left and right entries
    // and the world being measured has to keep its own. The verdict of solvePose is dropped: the
    // pose is filled in even when it is 0.
    Pose currentPose()
    {
        ContactSet contacts;
        LimbAssignment limbs = world.limbs;
        resolveContacts(world, contacts, limbs);
        Pose pose;
        solvePose(world, contacts, pose, PoseMode::Climber);
        return pose;
    }
};

void BM_SolvePose(benchmark::State& state)
{
    World world;
    buildWorld(world, {0, 0, 1024, 768});
    // These four points give solvePose a body axis of (-10, -120). Neither part is zero, so each
    // meeting with the axis goes through the quadratic, not the upright or level case.
    const ContactSet stance{{480, 320}, {520, 330}, {460, 440}, {560, 450}};
    Pose pose;
    for (auto _ : state) {
        benchmark::DoNotOptimize(solvePose(world, stance, pose, PoseMode::Climber));
        // Only the verdict is kept above; this makes the writes to pose count as observed too.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SolvePose);

void BM_TrialPose(benchmark::State& state)
{
    Climb climb(1920, 1080, 0);
    const Pose pose = climb.currentPose();
    int32_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(trialPose(climb.world, pose, index, LeftHand));
        // Going round the holds mixes near and far ones in the average; the remainder needs at
        // least one hold.
        index = (index + 1) % climb.world.holdCount;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrialPose);

// One trial pose for every hold and crack end of a 1920 by 1080 wall: what an unfiltered search would cost.
void BM_TrialPosesOfAWholeSearch(benchmark::State& state)
{
    Climb climb(1920, 1080, 30);
    const Pose pose = climb.currentPose();
    // trialPose takes a hold's index, not a point, so each crack end is written into this one slot
    // and tried from there.
    const int32_t probe = scratchSlot(climb.world, 5);
    for (auto _ : state) {
        int32_t feasible = 0;
        for (int32_t i = 0; i < climb.world.crackCount; ++i) {
            const Crack& c = climb.world.cracks[i];
            for (const Point end : {Point{c.x1, c.y1}, Point{c.x2, c.y2}}) {
                climb.world.holds[probe].x = end.x;
                climb.world.holds[probe].y = end.y;
                feasible += trialPose(climb.world, pose, probe, LeftHand);
            }
        }
        for (int32_t j = 0; j < climb.world.holdCount; ++j)
            feasible += trialPose(climb.world, pose, j, LeftHand);
        benchmark::DoNotOptimize(feasible);
    }
    // Two ends to a crack and one point to a hold: 10 cracks and 40 holds make 60 solves an
    // iteration.
    state.counters["solves"] = 2 * climb.world.crackCount + climb.world.holdCount;
}
BENCHMARK(BM_TrialPosesOfAWholeSearch)->Unit(benchmark::kMillisecond);

void BM_FindBestHold(benchmark::State& state)
{
    Climb climb(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)), 30);
    const Pose pose = climb.currentPose();
    for (auto _ : state) {
        // Both are fresh for each search, so nothing carries over from the one before.
        int32_t bestY = 0;
        Hold crackPoint;
        benchmark::DoNotOptimize(findBestHold(climb.world, pose.leftShoulder, bestY, HeightLimit::None, LeftHand,
                                              Candidates::HoldsAndCracks, pose, crackPoint));
    }
}
BENCHMARK(BM_FindBestHold)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

// One decision: chooseMove with its searches, on a copy of a climb in progress.
void BM_ChooseMove(benchmark::State& state)
{
    Climb climb(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)), 30);
    const Pose pose = climb.currentPose();
    const LimbAssignment limbs = climb.world.limbs;
    const int32_t stamina = climb.world.stamina;
    for (auto _ : state) {
        // Put back before each decision, so that a move chosen or stamina spent in one iteration
        // does not change the next one's starting point.
        climb.world.limbs = limbs;
        climb.world.stamina = stamina;
        climb.world.mustRest = 0;
        chooseMove(climb.world, pose);
    }
}
BENCHMARK(BM_ChooseMove)->Args({1024, 768})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

// Whole turns without drawing, back to back as the headless runner plays them.
void BM_HeadlessTurns(benchmark::State& state)
{
    // The climb goes on from one iteration to the next, so the figure averages over different
    // stages of a route, its start included.
    Climb climb(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)), 0);
    Turn turn;
    TurnResult result;
    for (auto _ : state) {
        runTurn(climb.world, turn, result);
        if (result.outcome == Outcome::Restart)
            placeBelayer(climb.world);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeadlessTurns)->Args({1024, 768})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

} // namespace

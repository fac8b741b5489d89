// The cost of drawing: a turn's scene and ten frames (drawn in turn, and ahead as a saver draws them), one frame,
// a full repaint, with the program's art, and the frame-rate box drawn over the screen.
#include "climbing/turn.h"
#include "render/animation.h"
#include "render/fps.h"
#include "platform/linux/qtsurface.h"
#include "tests/route_fixture.h"
#include "wall/route.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

// A climb in progress on a screen of the given size.
struct DrawnClimb : RouteFixture {
    Art art = loadArt();
    QtSurface screen;
    DrawnClimb(int32_t width, int32_t height) : RouteFixture(width, height, 23), screen({0, 0, width, height})
    {
        startRoute(world);
        placeBelayer(world);
        paintFull(world, screen, art);
        TurnResult result;
        for (int32_t i = 0; i < 25; ++i)
            runTurn(world, turn, result);
        startTurn(world, turn);
    }
    // The turn in hand, worked out and ready to draw.
    Turn turn;

    // Finishes the turn in hand and works out the next, as the saver does between two turns' drawings.
    void nextTurn()
    {
        if (finishTurn(world, turn).outcome == Outcome::Restart) {
            placeBelayer(world);
            paintFull(world, screen, art);
        }
        startTurn(world, turn);
    }
};

// How a turn's frames after the first are drawn: each at its time, or all ahead right after the first.
enum class LaterFrames { InTurn, Ahead };

// The whole drawing of one turn, over and over: the scene once into the buffer, then ten frames to the screen.
// The turns themselves are worked out between the timed drawings.
void drawTurns(benchmark::State& state, LaterFrames later)
{
    DrawnClimb climb(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    std::vector<Rect> changed;
    for (auto _ : state) {
        TurnAnimation animation;
        animation.begin(climb.world, climb.turn, climb.art, climb.screen);
        while (!animation.allFramesDrawn()) {
            changed.clear();
            animation.drawNextFrame(climb.world, climb.art, climb.screen, changed);
            if (later == LaterFrames::Ahead && animation.framesDrawn() == 1)
                animation.drawAhead(climb.world, climb.screen);
        }
        state.PauseTiming();
        animation.end();
        climb.nextTurn();
        state.ResumeTiming();
    }
}

void BM_TurnDrawing(benchmark::State& state)
{
    drawTurns(state, LaterFrames::InTurn);
}
BENCHMARK(BM_TurnDrawing)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// The same, as a saver draws it: the first frame onto the screen, the nine others ahead into buffers of their own,
// then each copied to the screen. Here, with everything in the caches, the copies are all it adds; in a saver it
// saves waking the drawing nine times.
void BM_TurnDrawnAhead(benchmark::State& state)
{
    drawTurns(state, LaterFrames::Ahead);
}
BENCHMARK(BM_TurnDrawnAhead)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// One animation frame: the background restored, the figures and gauges drawn, the dirty rectangle copied.
void BM_Frame(benchmark::State& state)
{
    DrawnClimb climb(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    std::vector<Rect> changed;
    TurnAnimation animation;
    for (auto _ : state) {
        if (!animation.running() || animation.allFramesDrawn()) {
            state.PauseTiming();
            if (animation.running()) {
                animation.end();
                climb.nextTurn();
            }
            animation.begin(climb.world, climb.turn, climb.art, climb.screen);
            state.ResumeTiming();
        }
        changed.clear();
        animation.drawNextFrame(climb.world, climb.art, climb.screen, changed);
    }
}
BENCHMARK(BM_Frame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// A full repaint, as at a route's start.
void BM_FullPaint(benchmark::State& state)
{
    DrawnClimb climb(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    for (auto _ : state)
        paintFull(climb.world, climb.screen, climb.art);
}
BENCHMARK(BM_FullPaint)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// The frame-rate box with a reading, as after a frame that covered it or once a second.
void BM_FrameRateBox(benchmark::State& state)
{
    DrawnClimb climb(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    double reading = 0;
    for (auto _ : state) {
        reading += 0.1;
        drawFrameRate(climb.screen, climb.world.client, {10.0 + reading, reading});
    }
}
BENCHMARK(BM_FrameRateBox)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

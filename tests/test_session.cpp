// The saver session on the null platform's host, with no toolkit and no window: its timers, the dropped tick,
// a resize in every state a turn leaves behind, and failures.
#include "platform/null/files.h"
#include "platform/null/host.h"
#include "printers.h"
#include "route_fixture.h"
#include "runner/cmdline.h"
#include "runner/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace {

struct SessionFixture {
    TestRouteSource source;
    NullHost host;
    Session session;

    explicit SessionFixture(int64_t seed = 11, bool frameRate = false, bool miniature = false)
        : session(host, {&source, nullptr, frameRate, miniature}, Art{})
    {
        source.seed = seed;
        host.session = &session;
    }
};

TEST(Session, CreateStartsTheTurnTimerAndPaintsTheWall)
{
    SessionFixture f;
    ASSERT_TRUE(f.session.create(800, 600, 1.0));
    EXPECT_EQ(f.host.running, (std::map<SessionTimer, int32_t>{{SessionTimer::Turn, 1000}}));
    EXPECT_EQ(f.host.repaints, 1);
    EXPECT_EQ(f.session.world().client, (Rect{0, 0, 800, 600}));
    EXPECT_EQ(f.session.world().routeNumber, 1);

    SessionFixture withRate(11, true);
    ASSERT_TRUE(withRate.session.create(800, 600, 1.0));
    EXPECT_EQ(withRate.host.running[SessionTimer::FrameRate], 1000);
}

TEST(Session, ATurnIsTenFramesFiftyMillisecondsApartAndATickMeanwhileIsDropped)
{
    SessionFixture f;
    ASSERT_TRUE(f.session.create(800, 600, 1.0));
    ASSERT_TRUE(f.host.fire(SessionTimer::Turn));
    ASSERT_TRUE(f.session.turnRunning());
    EXPECT_EQ(f.host.running[SessionTimer::Frame], 50);
    const int32_t staminaAtStart = f.session.world().stamina;
    // Ticks while the turn animates change nothing: no second turn starts, none is queued.
    ASSERT_TRUE(f.host.fire(SessionTimer::Turn));
    ASSERT_TRUE(f.host.fire(SessionTimer::Turn));
    int32_t frames = 1; // the tick drew the first frame itself
    while (f.host.runs(SessionTimer::Frame)) {
        ASSERT_TRUE(f.host.fire(SessionTimer::Frame));
        ++frames;
    }
    EXPECT_EQ(frames, 10);
    EXPECT_FALSE(f.session.turnRunning());
    EXPECT_LT(f.session.world().stamina, staminaAtStart) << "one turn's strain was charged";
    EXPECT_TRUE(f.host.runs(SessionTimer::Turn));
    EXPECT_FALSE(f.host.shown.empty());
}

// On the host's clock: a turn every second, its ten frames 50 ms apart (the first drawn by the tick itself), and
// a size change that counts once it has kept still for 250 ms.
TEST(Session, TheTimesOfTurnsFramesAndResizes)
{
    SessionFixture f;
    ASSERT_TRUE(f.session.create(800, 600, 1.0));
    f.host.elapse(999);
    EXPECT_FALSE(f.session.turnRunning());
    f.host.elapse(1);
    EXPECT_TRUE(f.session.turnRunning()) << "the first turn starts a second in";
    f.host.elapse(449);
    EXPECT_TRUE(f.session.turnRunning()) << "the last frame is due 450 ms after the tick";
    f.host.elapse(1);
    EXPECT_FALSE(f.session.turnRunning());
    EXPECT_FALSE(f.host.runs(SessionTimer::Frame));

    const int32_t routes = f.session.world().routeNumber;
    f.host.elapse(300);
    f.session.sizeChanged(700, 500, 1.0);
    f.host.elapse(200);
    f.session.sizeChanged(640, 480, 1.0);
    f.host.elapse(249);
    EXPECT_EQ(f.session.world().routeNumber, routes) << "the size has not kept still long enough";
    f.host.elapse(1);
    EXPECT_EQ(f.session.world().routeNumber, routes + 1);
    EXPECT_EQ(f.session.world().client, (Rect{0, 0, 640, 480}));
    EXPECT_EQ(f.host.now(), 2200);
}

// A resize is waited out, then starts a fresh wall on the new size, whatever the turn before left behind and
// whether a turn is animating.
struct ResizeCase : NamedRow {
    bool (*leftBehind)(const World&);
    bool duringATurn;
};

class SessionResizeTest : public testing::TestWithParam<ResizeCase> {};

// Plays turns until one leaves the case's state behind, then starts a turn when the case is during one.
void bringAbout(SessionFixture& f, const ResizeCase& c)
{
    int32_t turns = 0;
    while (!c.leftBehind(f.session.world())) {
        ASSERT_LT(++turns, 3000) << "no turn left that state behind";
        ASSERT_TRUE(f.host.playTurn());
    }
    if (c.duringATurn) {
        ASSERT_TRUE(f.host.fire(SessionTimer::Turn));
    }
}

// The next route on the client rectangle, painted once, with its turn timer running and nothing pending.
void expectAFreshWall(SessionFixture& f, const Rect& client, int32_t routesBefore, int32_t repaintsBefore)
{
    const World& w = f.session.world();
    EXPECT_EQ(w.client, client);
    EXPECT_EQ(w.routeNumber, routesBefore + 1);
    EXPECT_EQ(f.host.repaints, repaintsBefore + 1);
    EXPECT_FALSE(f.session.turnRunning());
    EXPECT_FALSE(f.host.runs(SessionTimer::Frame));
    EXPECT_TRUE(f.host.runs(SessionTimer::Turn));
    expectNothingPending(w);
    ASSERT_TRUE(f.host.playTurn());
}

TEST_P(SessionResizeTest, SettlesThenStartsAfresh)
{
    SessionFixture f;
    ASSERT_TRUE(f.session.create(1024, 768, 1.0));
    ASSERT_NO_FATAL_FAILURE(bringAbout(f, GetParam()));
    const int32_t routes = f.session.world().routeNumber;

    f.session.sizeChanged(700, 500, 1.0);
    f.session.sizeChanged(640, 480, 1.0);
    EXPECT_EQ(f.host.running[SessionTimer::Settle], 250);
    EXPECT_EQ(f.session.world().routeNumber, routes) << "nothing changes before the size settles";
    const int32_t repaints = f.host.repaints;
    ASSERT_TRUE(f.host.fire(SessionTimer::Settle));

    EXPECT_EQ(f.session.screen()->area(), (Rect{0, 0, 640, 480}));
    expectAFreshWall(f, {0, 0, 640, 480}, routes, repaints);
}

// New settings start a fresh wall at once, on the same size, from the same states.
TEST_P(SessionResizeTest, ARestartStartsAfreshOnTheSameSize)
{
    SessionFixture f;
    ASSERT_TRUE(f.session.create(1024, 768, 1.0));
    ASSERT_NO_FATAL_FAILURE(bringAbout(f, GetParam()));
    const int32_t routes = f.session.world().routeNumber;
    const int32_t repaints = f.host.repaints;

    f.session.restart();

    expectAFreshWall(f, {0, 0, 1024, 768}, routes, repaints);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionResizeTest,
    testing::Values(ResizeCase{{"fresh"}, [](const World&) { return true; }, false},
                    ResizeCase{{"midTurn"}, [](const World&) { return true; }, true},
                    ResizeCase{{"clipInHand"}, [](const World& w) { return w.clipHand != 0; }, false},
                    ResizeCase{{"cleaningReach"}, [](const World& w) { return w.cleanPending != 0; }, false},
                    ResizeCase{{"mustRest"}, [](const World& w) { return w.mustRest != 0; }, false},
                    ResizeCase{{"seconding"}, [](const World& w) { return w.seconding != 0; }, true}),
    rowName);

TEST(Session, ASizeThatDoesNotChangeRestartsNothing)
{
    SessionFixture f;
    ASSERT_TRUE(f.session.create(800, 600, 1.0));
    f.session.sizeChanged(800, 600, 1.0);
    ASSERT_TRUE(f.host.fire(SessionTimer::Settle));
    EXPECT_EQ(f.session.world().routeNumber, 1);
}

TEST(Session, AScreenTooLargeOrOutOfMemoryEndsItWithStatusOne)
{
    for (const auto& [width, height, ratio, noMemory] :
         {std::tuple{16385, 10, 1.0, false}, std::tuple{10000, 10, 2.0, false}, std::tuple{640, 480, 1.0, true}}) {
        SessionFixture f;
        f.host.noMemory = noMemory;
        memoryfiles::reset();
        EXPECT_FALSE(f.session.create(width, height, ratio));
        const std::string said = memoryfiles::standardError();
        EXPECT_EQ(f.host.endedWith, 1) << width << "x" << height;
        EXPECT_TRUE(f.host.running.empty());
        EXPECT_EQ(said.rfind("vellomar: ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    // Growing past the limit later ends it the same way.
    SessionFixture f;
    ASSERT_TRUE(f.session.create(640, 480, 1.0));
    memoryfiles::reset();
    f.session.resize(20000, 300, 1.0);
    EXPECT_NE(memoryfiles::standardError().find("too large to draw in: 20000x300 pixels"), std::string::npos);
    EXPECT_EQ(f.host.endedWith, 1);
    EXPECT_TRUE(f.host.running.empty());
}

TEST(Session, DestroyStopsEverything)
{
    SessionFixture f(11, true);
    ASSERT_TRUE(f.session.create(800, 600, 1.0));
    ASSERT_TRUE(f.host.fire(SessionTimer::Turn));
    f.session.sizeChanged(100, 100, 1.0);
    f.session.destroy();
    EXPECT_TRUE(f.host.running.empty());
    EXPECT_FALSE(f.session.turnRunning());
    EXPECT_FALSE(f.session.world().holds);
}

// The trace handed to a session mid-route (on several monitors, when its wall becomes number 0) starts with the
// route as it stands, then the turns from the next one on; handed away, it gets nothing more.
TEST(Session, ATraceHandedOverMidRouteStartsWithTheRouteAsItStands)
{
    SessionFixture f;
    ASSERT_TRUE(f.session.create(800, 600, 1.0));
    ASSERT_TRUE(f.host.playTurn());
    ASSERT_TRUE(f.host.playTurn());
    memoryfiles::reset();
    memoryfiles::makeFolder("/traces");
    const std::string path = "/traces/handed-over.jsonl";
    std::string lines;
    {
        TraceWriter trace;
        std::string reason;
        ASSERT_EQ(trace.open(path, reason), TraceOpening::Ready) << reason;
        f.session.setTrace(&trace);
        ASSERT_TRUE(f.host.playTurn());
        f.session.setTrace(nullptr);
        ASSERT_TRUE(f.host.playTurn());
        ASSERT_TRUE(trace.close());
    }
    std::istringstream file(memoryfiles::file(path).value_or(""));
    std::vector<std::string> records;
    for (std::string line; std::getline(file, line);)
        records.push_back(line);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].rfind("{\"event\":\"route\",\"route\":1,\"seed\":11,\"width\":800,", 0), 0u) << records[0];
    EXPECT_EQ(records[1].rfind("{\"event\":\"turn\",\"turn\":3,\"route\":1,", 0), 0u) << records[1];
    EXPECT_FALSE(f.host.endedWith.has_value());
}

struct MiniatureCase : NamedRow {
    int32_t width, height;
    std::optional<int32_t> factor;
    double pixelRatio = 1.0;
};
class MiniatureFactorTest : public testing::TestWithParam<MiniatureCase> {};

// The smallest whole factor that makes the screen at least 640 by 480, held down so that the screen fits in
// 16384 a side; none where the screen's short side would then be under 16 pixels.
TEST_P(MiniatureFactorTest, ReachesAScreenOf640By480WithinTheLimits)
{
    const MiniatureCase& row = GetParam();
    const std::optional<int32_t> factor = miniatureFactor(row.width, row.height, row.pixelRatio);
    EXPECT_EQ(factor, row.factor);
    if (factor && row.width <= kMaxClientSide && row.height <= kMaxClientSide)
        for (const int32_t side : {row.width, row.height}) {
            EXPECT_LE(std::ceil(double(side) * *factor * row.pixelRatio), kMaxClientSide);
            EXPECT_GE(side * *factor, kMiniatureLeastSide);
        }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MiniatureFactorTest,
    testing::Values(MiniatureCase{{"windowsPreviewPane"}, 152, 112, 5},
                    MiniatureCase{{"daemonsSettingsPane"}, 565, 317, 2},
                    MiniatureCase{{"exactly640By480"}, 640, 480, 1}, MiniatureCase{{"onePixelNarrower"}, 639, 480, 2},
                    MiniatureCase{{"wideButLow"}, 1920, 200, 3}, MiniatureCase{{"onePixel"}, 1, 1, 640},
                    MiniatureCase{{"large"}, 1920, 1080, 1},
                    // Long and thin: the long side caps the factor (600 x 27 = 16200).
                    MiniatureCase{{"narrowAndTall"}, 20, 600, 27}, MiniatureCase{{"narrowAndTaller"}, 40, 1418, 11},
                    MiniatureCase{{"narrowAndTallAtTwiceTheRatio"}, 20, 600, 13, 2.0},
                    MiniatureCase{{"shortSideJustReachesSixteen"}, 4, 4000, 4},
                    // No factor gives a screen with both sides from 16 to 16384: nothing is drawn.
                    MiniatureCase{{"shortSideUnderSixteen"}, 3, 4000, std::nullopt},
                    MiniatureCase{{"onePixelWide"}, 1, 4000, std::nullopt},
                    MiniatureCase{{"onePixelHigh"}, 16384, 1, std::nullopt},
                    // Too large at a factor of 1 is the window's own size: too large to draw in.
                    MiniatureCase{{"longSideAtTheLimit"}, 16384, 100, 1},
                    MiniatureCase{{"tooLargeItself"}, 20000, 300, 1}, MiniatureCase{{"tooLargeAndThin"}, 20000, 1, 1}),
    rowName);

// A pane of extreme proportions shows a miniature it can draw, or nothing at all until it gets a size that can
// be drawn; it never ends the saver.
TEST(Session, APreviewOfExtremeProportionsDrawsWhatItCanAndNeverEnds)
{
    SessionFixture f(11, true, true);
    ASSERT_TRUE(f.session.create(20, 600, 1.0));
    EXPECT_EQ(f.session.world().client, (Rect{0, 0, 540, 16200}));
    EXPECT_EQ(f.session.screen()->area(), (Rect{0, 0, 20, 600}));
    ASSERT_TRUE(f.host.playTurn());

    f.session.resize(1, 4000, 1.0);
    EXPECT_EQ(f.session.screen(), nullptr);
    EXPECT_FALSE(f.host.runs(SessionTimer::Turn));
    EXPECT_FALSE(f.host.runs(SessionTimer::Frame));
    EXPECT_FALSE(f.session.world().holds);
    // The frame-rate timer finds no screen to draw its box on.
    ASSERT_TRUE(f.host.fire(SessionTimer::FrameRate));
    const int32_t repaints = f.host.repaints;
    f.session.resize(16384, 1, 1.0);
    EXPECT_EQ(f.host.repaints, repaints + 1) << "the window is not painted black";

    f.session.resize(152, 112, 1.0);
    ASSERT_NE(f.session.screen(), nullptr);
    EXPECT_EQ(f.session.world().client, (Rect{0, 0, 760, 560}));
    EXPECT_TRUE(f.host.runs(SessionTimer::Turn));
    ASSERT_TRUE(f.host.playTurn());
    EXPECT_FALSE(f.host.endedWith.has_value());
    EXPECT_FALSE(f.session.failed());

    // Started at a size that cannot be drawn: nothing until one that can.
    SessionFixture thin(11, false, true);
    ASSERT_TRUE(thin.session.create(1, 4000, 1.0));
    EXPECT_EQ(thin.session.screen(), nullptr);
    EXPECT_TRUE(thin.host.running.empty());
    thin.session.sizeChanged(320, 240, 1.0);
    ASSERT_TRUE(thin.host.fire(SessionTimer::Settle));
    ASSERT_NE(thin.session.screen(), nullptr);
    EXPECT_EQ(thin.session.world().client, (Rect{0, 0, 640, 480}));
    ASSERT_TRUE(thin.host.playTurn());
    EXPECT_FALSE(thin.host.endedWith.has_value());
}

// A preview pane simulates a screen five times its size and shows it reduced, in the pane's own pixels; an
// ordinary window of the same size does not.
TEST(Session, APreviewPaneShowsAScreenFiveTimesItsSizeReduced)
{
    SessionFixture preview(11, true, true);
    ASSERT_TRUE(preview.session.create(152, 112, 1.0));
    EXPECT_EQ(preview.session.world().client, (Rect{0, 0, 760, 560}));
    EXPECT_EQ(preview.session.screen()->area(), (Rect{0, 0, 152, 112}));
    EXPECT_EQ(preview.session.shownClient(), (Rect{0, 0, 152, 112}));
    for (int turn = 0; turn < 5; ++turn) {
        ASSERT_TRUE(preview.host.playTurn());
    }
    ASSERT_TRUE(preview.host.fire(SessionTimer::FrameRate));
    ASSERT_FALSE(preview.host.shown.empty());
    for (const Rect& r : preview.host.shown)
        EXPECT_EQ(intersectRects(r, {0, 0, 152, 112}), r) << "shown outside the pane";

    // Resized to a pane of another size: a new factor, a new route on the screen it simulates.
    preview.session.resize(320, 240, 1.0);
    EXPECT_EQ(preview.session.world().client, (Rect{0, 0, 640, 480}));
    EXPECT_EQ(preview.session.screen()->area(), (Rect{0, 0, 320, 240}));
    preview.session.resize(800, 600, 1.0);
    EXPECT_EQ(preview.session.world().client, (Rect{0, 0, 800, 600}));

    SessionFixture window;
    ASSERT_TRUE(window.session.create(152, 112, 1.0));
    EXPECT_EQ(window.session.world().client, (Rect{0, 0, 152, 112}));
}

} // namespace

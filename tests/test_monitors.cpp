// A saver on several monitors: which walls the monitors get, how a change of monitors keeps the walls that stay,
// and the one input rule that ends them all.
#include "printers.h"
#include "runner/inputrule.h"
#include "runner/monitors.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Rect at(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return {left, top, left + width, top + height};
}

struct LayoutCase : NamedRow {
    std::vector<Rect> monitors;
    std::vector<Rect> walls;
    size_t refusals;
};

class LayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, OneWallPerMonitorInReadingOrder)
{
    const MonitorLayout layout = layoutWalls(GetParam().monitors);
    EXPECT_EQ(layout.walls, GetParam().walls);
    EXPECT_EQ(layout.refusals.size(), GetParam().refusals);
    for (const std::string& line : layout.refusals)
        EXPECT_NE(line.find("stays black"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LayoutTest,
    testing::Values(
        LayoutCase{{"oneMonitor"}, {at(0, 0, 1920, 1080)}, {at(0, 0, 1920, 1080)}, 0},
        LayoutCase{{"twoSizesSideBySide"},
                   {at(1920, 0, 1280, 1024), at(0, 0, 1920, 1080)},
                   {at(0, 0, 1920, 1080), at(1920, 0, 1280, 1024)},
                   0},
        LayoutCase{{"leftToRightThenTopToBottom"},
                   {at(1000, 0, 1000, 500), at(0, 500, 1000, 500), at(0, 0, 1000, 500)},
                   {at(0, 0, 1000, 500), at(0, 500, 1000, 500), at(1000, 0, 1000, 500)},
                   0},
        LayoutCase{{"negativePlaces"},
                   {at(0, 0, 800, 600), at(-1024, 0, 1024, 768)},
                   {at(-1024, 0, 1024, 768), at(0, 0, 800, 600)},
                   0},
        LayoutCase{{"mirroredPairIsOneWall"}, {at(0, 0, 1920, 1080), at(0, 0, 1920, 1080)}, {at(0, 0, 1920, 1080)}, 0},
        LayoutCase{
            {"overlapIsOneBoundingWall"}, {at(0, 0, 1000, 800), at(900, 0, 1000, 800)}, {at(0, 0, 1900, 800)}, 0},
        // Two walls that meet only once a third joins them are merged too.
        LayoutCase{{"mergesThatChain"},
                   {at(0, 0, 100, 100), at(300, 0, 100, 100), at(50, 50, 300, 20)},
                   {at(0, 0, 400, 100)},
                   0},
        LayoutCase{{"touchingIsNotOverlapping"},
                   {at(0, 0, 100, 100), at(100, 0, 100, 100)},
                   {at(0, 0, 100, 100), at(100, 0, 100, 100)},
                   0},
        LayoutCase{{"tinyMonitorStaysBlack"}, {at(0, 0, 1, 1), at(1, 0, 800, 600)}, {at(1, 0, 800, 600)}, 1},
        LayoutCase{
            {"hugeMonitorStaysBlack"}, {at(0, 0, 16385, 1000), at(16385, 0, 800, 600)}, {at(16385, 0, 800, 600)}, 1},
        LayoutCase{{"largestAllowed"}, {at(0, 0, 16384, 16384)}, {at(0, 0, 16384, 16384)}, 0},
        LayoutCase{{"mergedTooLarge"}, {at(0, 0, 10000, 100), at(9000, 50, 10000, 100)}, {}, 1},
        LayoutCase{{"noMonitors"}, {}, {}, 0}),
    rowName);

TEST(LayoutChange, KeepsTheWallsThatStay)
{
    const std::vector<Rect> running{at(0, 0, 1920, 1080), at(1920, 0, 1280, 1024)};
    // A third monitor plugged in to the right: only it starts.
    LayoutChange plugged =
        changeOfLayout(running, {at(0, 0, 1920, 1080), at(1920, 0, 1280, 1024), at(3200, 0, 800, 600)});
    EXPECT_TRUE(plugged.ending.empty());
    ASSERT_EQ(plugged.starting.size(), 1u);
    EXPECT_EQ(plugged.starting[0].first, at(3200, 0, 800, 600));
    EXPECT_EQ(plugged.starting[0].second, 2);
    // The first unplugged: only it ends.
    LayoutChange unplugged = changeOfLayout(running, {at(1920, 0, 1280, 1024)});
    EXPECT_EQ(unplugged.ending, std::vector<size_t>{0});
    EXPECT_TRUE(unplugged.starting.empty());
    // A monitor set to another size is a new wall in place of the old.
    LayoutChange resized = changeOfLayout(running, {at(0, 0, 1280, 720), at(1920, 0, 1280, 1024)});
    EXPECT_EQ(resized.ending, std::vector<size_t>{0});
    ASSERT_EQ(resized.starting.size(), 1u);
    EXPECT_EQ(resized.starting[0].first, at(0, 0, 1280, 720));
    EXPECT_FALSE(resized.resized);
}

// The only monitor set to another size or place is a saver's one window resized: the wall stays.
TEST(LayoutChange, TheOnlyMonitorChangedResizesItsWall)
{
    const LayoutChange change = changeOfLayout({at(0, 0, 1920, 1080)}, {at(0, 0, 1280, 720)});
    EXPECT_EQ(change.resized, at(0, 0, 1280, 720));
    EXPECT_TRUE(change.ending.empty());
    EXPECT_TRUE(change.starting.empty());
    const LayoutChange same = changeOfLayout({at(0, 0, 1920, 1080)}, {at(0, 0, 1920, 1080)});
    EXPECT_FALSE(same.resized);
    EXPECT_TRUE(same.ending.empty() && same.starting.empty());
}

TEST(WallAt, FindsTheWallUnderAPoint)
{
    const std::vector<Rect> walls{at(0, 0, 1920, 1080), at(1920, 0, 1280, 1024)};
    EXPECT_EQ(wallAt(walls, {0, 0}), 0);
    EXPECT_EQ(wallAt(walls, {1919, 1079}), 0);
    EXPECT_EQ(wallAt(walls, {1920, 0}), 1);
    EXPECT_EQ(wallAt(walls, {2000, 1050}), -1);
}

// The one rule of what input ends a saver, on every front end and every monitor.
struct InputCase : NamedRow {
    std::vector<InputEvent> events;
    bool ends; // whether the last event ends the saver
};

class InputRuleTest : public testing::TestWithParam<InputCase> {};

TEST_P(InputRuleTest, EndsOnRealInputOnly)
{
    InputRule rule;
    const std::vector<InputEvent>& events = GetParam().events;
    for (size_t i = 0; i + 1 < events.size(); ++i)
        ASSERT_FALSE(rule.endsTheSaver(events[i])) << "event " << i;
    EXPECT_EQ(rule.endsTheSaver(events.back()), GetParam().ends);
}

constexpr InputEvent pointerAt(int32_t x, int32_t y)
{
    return {InputKind::PointerAt, x, y};
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputRuleTest,
    testing::Values(InputCase{{"key"}, {{InputKind::Key}}, true}, InputCase{{"button"}, {{InputKind::Button}}, true},
                    InputCase{{"wheel"}, {{InputKind::Wheel}}, true},
                    InputCase{{"firstPlaceSeen"}, {pointerAt(500, 500)}, false},
                    InputCase{{"jitterOfFourPixels"},
                              {pointerAt(500, 500), pointerAt(504, 500), pointerAt(500, 496), pointerAt(504, 504)},
                              false},
                    InputCase{{"diagonalWithinSlack"}, {pointerAt(500, 500), pointerAt(503, 503)}, false},
                    InputCase{{"fivePixelsAcross"}, {pointerAt(500, 500), pointerAt(505, 500)}, true},
                    InputCase{{"fivePixelsUp"}, {pointerAt(500, 500), pointerAt(500, 495)}, true},
                    InputCase{{"creepingStillCountsFromTheFirstPlace"},
                              {pointerAt(500, 500), pointerAt(503, 500), pointerAt(505, 500)},
                              true},
                    InputCase{{"deactivatedBeforeActive"}, {{InputKind::Deactivated}}, false},
                    InputCase{{"deactivatedAfterActive"}, {{InputKind::Activated}, {InputKind::Deactivated}}, true}),
    rowName);

// A monitor that goes takes the pointer with it, often in several steps (onto the monitor left, then onto the
// screen as it shrinks): no place it is put while the monitors change counts, where it rests once they are laid
// out is seen anew, and only a real move from there counts.
TEST(InputRule, PointerMovedByAChangeOfMonitorsIsNotInput)
{
    InputRule rule;
    ASSERT_FALSE(rule.endsTheSaver(pointerAt(500, 500)));
    EXPECT_TRUE(rule.movedAway(1920, 500));
    rule.monitorsChanging();
    EXPECT_FALSE(rule.movedAway(1920, 500));
    for (const InputEvent& step : {pointerAt(1920, 500), pointerAt(1279, 500), pointerAt(63, 63)})
        EXPECT_FALSE(rule.endsTheSaver(step)) << step.x << "," << step.y;
    rule.monitorsLaidOut();
    EXPECT_FALSE(rule.movedAway(1279, 500)) << "no place seen yet since the change";
    EXPECT_FALSE(rule.endsTheSaver(pointerAt(1279, 500)));
    EXPECT_FALSE(rule.endsTheSaver(pointerAt(1275, 504)));
    EXPECT_TRUE(rule.movedAway(1270, 500));
    EXPECT_TRUE(rule.endsTheSaver(pointerAt(1270, 500)));

    // Keys and buttons count while the monitors change.
    rule.monitorsChanging();
    EXPECT_TRUE(rule.endsTheSaver({InputKind::Key}));
    EXPECT_TRUE(rule.endsTheSaver({InputKind::Button}));
}

// A monitor that goes ends the window that had the activation; the window system may tell of the loss only after
// the change is laid out, before the window given the keyboard has it. Once that one has it, a loss counts again.
TEST(InputRule, ActivationPassedBetweenTheSaversWindowsIsNoLoss)
{
    InputRule rule;
    ASSERT_FALSE(rule.endsTheSaver({InputKind::Activated}));
    rule.monitorsChanging();
    rule.monitorsLaidOut();
    EXPECT_FALSE(rule.endsTheSaver({InputKind::Deactivated}));
    EXPECT_FALSE(rule.endsTheSaver({InputKind::Activated}));
    EXPECT_TRUE(rule.endsTheSaver({InputKind::Deactivated}));
}

} // namespace

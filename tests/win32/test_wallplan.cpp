// The full-screen saver's walls, each in its window: the timers each wall's slot names, and how a change of the
// monitors keeps the walls that stay in their slots.
#include "platform/win32/wallplan.h"
#include "printers.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Rect holds edges, not a size: at(1920, 0, 1280, 1024) is {1920, 0, 3200, 1024}, so a monitor
// placed at 3200 touches it without overlapping.
Rect at(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return {left, top, left + width, top + height};
}

constexpr SessionTimer kAllTimers[] = {SessionTimer::Turn, SessionTimer::Frame, SessionTimer::Settle,
                                       SessionTimer::FrameRate};

TEST(WallTimerTest, EachSlotsTimersComeBackToThatSlotAndNoOther)
{
    // Shared by all the slots, so that an identifier repeated in another slot fails as well as one
    // repeated within a slot.
    std::set<uintptr_t> seen;
    // The listed slots must differ from each other: a kWallSlots of 8 would make the last one 7
    // again, and its identifiers would be reported as reused.
    for (const int32_t slot : {0, 1, 2, 7, kWallSlots - 1})
        for (const SessionTimer which : kAllTimers) {
            const uintptr_t id = wallTimerId(slot, which);
            EXPECT_TRUE(seen.insert(id).second) << "slot " << slot << " timer " << int(which) << " reuses " << id;
            const std::optional<WallTimer> back = wallTimerOf(id);
            // Stops the test here when nothing comes back, since the next two lines dereference
            // the optional.
            ASSERT_TRUE(back) << id;
            EXPECT_EQ(back->slot, slot);
            EXPECT_EQ(back->which, which);
        }
}

TEST(WallTimerTest, TheFirstWallKeepsTheTimersOfASingleScreen)
{
    EXPECT_EQ(wallTimerId(0, SessionTimer::Turn), 1u);
    EXPECT_EQ(wallTimerId(0, SessionTimer::Frame), 2u);
    EXPECT_EQ(wallTimerId(0, SessionTimer::Settle), 3u);
    EXPECT_EQ(wallTimerId(0, SessionTimer::FrameRate), 4u);
}

TEST(WallTimerTest, OtherIdentifiersAreNoWallsTimers)
{
    // Zero, two numbers after the first slot's 1 to 4, two beyond kWallSlots slots of
    // kTimersPerSlot each, and the largest value. As 5 belongs to no wall, the second slot's
    // timers cannot simply follow on from 4.
    for (const uintptr_t id : {uintptr_t(0), uintptr_t(5), uintptr_t(8), kTimersPerSlot * kWallSlots + 1,
                               kTimersPerSlot * kWallSlots + 2, ~uintptr_t(0)})
        EXPECT_FALSE(wallTimerOf(id)) << id;
}

struct PlanCase : NamedRow {
    std::vector<PlacedWall> running;
    std::vector<Rect> wanted;
    // Expected only where a single running wall meets a single monitor of another size: the wall
    // then keeps its slot and is neither ended nor started. Beside a second monitor, a changed
    // rectangle ends its wall and starts a new one.
    std::optional<Rect> resized;
    // Slots, not positions in running: a lone wall in slot 3 ends as {3}.
    std::vector<int32_t> ending;
    // The walls started, each as its rectangle, number and slot.
    std::vector<std::tuple<Rect, int32_t, int32_t>> starting;
};

class WallPlanTest : public testing::TestWithParam<PlanCase> {};

TEST_P(WallPlanTest, KeepsTheWallsThatStay)
{
    const WallPlan plan = planWalls(GetParam().running, GetParam().wanted);
    EXPECT_EQ(plan.resized, GetParam().resized);
    EXPECT_EQ(plan.ending, GetParam().ending);
    // Tuples compare member by member and the vectors in order, so the sequence of the starts is
    // checked too.
    std::vector<std::tuple<Rect, int32_t, int32_t>> starting;
    for (const WallPlan::Start& start : plan.starting)
        starting.emplace_back(start.area, start.number, start.slot);
    EXPECT_EQ(starting, GetParam().starting);
}

const Rect kLeft = at(0, 0, 1920, 1080);
const Rect kRight = at(1920, 0, 1280, 1024);
const Rect kThird = at(3200, 0, 800, 600);

// Walls are matched by rectangle, not by position: with the left monitor gone, kRight stays in
// slot 1 and only slot 0 ends. In TheLowestFreeSlotFirst, kRight holds slot 1, so kLeft takes 0
// and kThird goes on to 2. A slot can be ended and started in the same plan, as slot 1 is when the
// right monitor changes to 1024 by 768.
INSTANTIATE_TEST_SUITE_P(
    Table, WallPlanTest,
    testing::Values(PlanCase{{"FirstMonitors"}, {}, {kLeft, kRight}, {}, {}, {{kLeft, 0, 0}, {kRight, 1, 1}}},
                    PlanCase{{"APreviewOrOneMonitor"}, {}, {at(0, 0, 320, 240)}, {}, {}, {{at(0, 0, 320, 240), 0, 0}}},
                    PlanCase{{"NothingChanged"}, {{0, kLeft}, {1, kRight}}, {kLeft, kRight}, {}, {}, {}},
                    PlanCase{{"OneMonitorResized"}, {{0, kLeft}}, {at(0, 0, 1280, 720)}, at(0, 0, 1280, 720), {}, {}},
                    PlanCase{{"OneMonitorUnchanged"}, {{0, kLeft}}, {kLeft}, {}, {}, {}},
                    PlanCase{{"RightUnplugged"}, {{0, kLeft}, {1, kRight}}, {kLeft}, {}, {1}, {}},
                    PlanCase{{"LeftUnplugged"}, {{0, kLeft}, {1, kRight}}, {kRight}, {}, {0}, {}},
                    PlanCase{{"PluggedBackIntoTheFreeSlot"}, {{0, kLeft}}, {kLeft, kRight}, {}, {}, {{kRight, 1, 1}}},
                    PlanCase{{"TheLowestFreeSlotFirst"},
                             {{1, kRight}},
                             {kLeft, kRight, kThird},
                             {},
                             {},
                             {{kLeft, 0, 0}, {kThird, 2, 2}}},
                    PlanCase{{"ASlotLeftByAnEndingWallIsTaken"},
                             {{0, kLeft}, {1, kRight}},
                             {kLeft, at(1920, 0, 1024, 768)},
                             {},
                             {1},
                             {{at(1920, 0, 1024, 768), 1, 1}}},
                    PlanCase{{"EveryMonitorGone"}, {{0, kLeft}, {1, kRight}}, {}, {}, {0, 1}, {}},
                    PlanCase{{"TheOnlyMonitorGone"}, {{3, kLeft}}, {}, {}, {3}, {}}),
    rowName);

} // namespace

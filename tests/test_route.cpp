// Route generation: the wall, the stances and the order of the random draws.
#include "printers.h"
#include "wall/random.h"
#include "wall/route.h"
#include "route_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The generator as its rules read, kept apart from the program's so that a change in the order of draws shows.
struct ReferenceGenerator {
    uint32_t state;
    int32_t draw()
    {
        // Unsigned arithmetic wraps modulo 2^32, which the rule relies on; a signed state would
        // overflow with undefined behaviour.
        state = state * 214013u + 2531011u;
        // Keeps bits 16 to 30, giving 0 to 32767. From state 1 the new state is 2745024, and
        // shifting it right by 16 gives 41.
        return (state >> 16) & 0x7FFF;
    }
    double unit() { return draw() * (1.0 / 32767); }
    // Truncates towards zero, also for a negative factor. The full factor comes out only when the
    // draw is 32767, so scaled(20) ranges from 0 to 20 inclusive.
    int32_t scaled(double factor) { return static_cast<int32_t>(unit() * factor); }
};

// Replays a whole generation at size 5 and hold spacing 5 and compares it with the program's tables.
void expectReferenceWall(const World& world, uint32_t seed)
{
    ReferenceGenerator g{seed};
    // The cell is the arm length at size 5, 30 + 25 = 55, times the spacing 5 and divided by 5.
    // The wall starts 200 pixels above the screen.
    const int32_t width = world.client.right, height = world.client.bottom, top = -200, cell = 55;
    // The first draw is thrown away but has to be taken, or every later value would shift by one
    // draw.
    g.unit();
    // At width 1024 this gives 100 to 904. Below width 220 the factor is negative and pulls the
    // foot left of 100, and the lower bound of 1 keeps its negated code below zero.
    const int32_t leftFoot = std::max(g.scaled(width - 20 - 200) + 100, 1);
    const int32_t rightFoot = g.scaled(20) + leftFoot + 20;
    // Feet on the ground are stored as their negated x. Both hands carry -1.
    EXPECT_EQ(world.limbs, (LimbAssignment{-1, -1, -leftFoot, -rightFoot}));
    EXPECT_EQ(world.anchors[0].x, (leftFoot + rightFoot) / 2);

    std::vector<Hold> holds;
    // Columns are the outer loop, so the table fills from top to bottom within each column.
    // Swapping the loops would give the same draws to different cells.
    for (int32_t x = 0; x < width; x += cell)
        for (int32_t y = top; y < height; y += cell) {
            // Drawn before either hold of the cell, and true for about seven cells in ten.
            const bool two = g.unit() > 0.3;
            for (int k = 0; k < 2; ++k) {
                if (k == 1 && !two) {
                    // The placeholder keeps two entries per cell and takes no draws, so the next
                    // cell's draws follow directly.
                    holds.push_back({-100, -100, 1000, 0});
                    continue;
                }
                Hold h;
                // Picture, x and y are drawn in this order, in separate statements so that the
                // order is fixed.
                h.iconId = 1000 + g.draw() % 10;
                h.x = x + g.scaled(cell);
                h.y = y + g.scaled(cell);
                holds.push_back(h);
            }
        }
    // The table may be longer than the walk, so only the visited entries are compared here.
    ASSERT_LE(static_cast<int32_t>(holds.size()), world.holdCount);
    for (size_t i = 0; i < holds.size(); ++i)
        ASSERT_EQ(world.holds[i], holds[i]) << "hold " << i;

    std::vector<Crack> cracks;
    // One crack for each 5 pixels of wall height: (768 + 200) / 5 = 193 on the standard screen.
    const int32_t count = (height - top) / 5;
    while (static_cast<int32_t>(cracks.size()) < count) {
        // Chains alternate between running right and running up, and each takes a fresh starting
        // point, x before y.
        for (int vertical = 0; vertical < 2; ++vertical) {
            int32_t x = g.scaled(width), y = top + g.scaled(height - top);
            // The order of the conditions matters: when the table is full or the chain has risen
            // above the wall, evaluation stops before the draw and no random number is spent.
            while (static_cast<int32_t>(cracks.size()) < count && y >= top && g.unit() > 0.25) {
                Crack c{x, y, 0, 0};
                if (vertical) {
                    // The sideways drift is 5 minus 0 to 10, so from -5 to 5, while the segment
                    // rises by 0 to 25.
                    c.x2 = x + 5 - g.scaled(10);
                    c.y2 = y - g.scaled(25);
                } else {
                    c.x2 = x + g.scaled(25);
                    c.y2 = y + 5 - g.scaled(10);
                }
                cracks.push_back(c);
                // The end of this segment becomes the start of the next, which makes the chain
                // continuous.
                x = c.x2;
                y = c.y2;
            }
        }
    }
    ASSERT_EQ(world.crackCount, count);
    for (int32_t i = 0; i < count; ++i)
        ASSERT_EQ(world.cracks[i], cracks[i]) << "crack " << i;
}

TEST(Random, FollowsTheLinearCongruentialRule)
{
    // These are fixed expected values, independent of ReferenceGenerator, so an error shared by
    // both generators would still show.
    seedRandom(1);
    EXPECT_EQ(nextRandom(), 41);
    EXPECT_EQ(nextRandom(), 18467);
    EXPECT_EQ(nextRandom(), 6334);
    seedRandom(0);
    EXPECT_EQ(nextRandom(), 38);
    // Both ends of the range are allowed, because the largest draw maps to 1.
    for (int i = 0; i < 100000; ++i) {
        const double r = random01();
        ASSERT_GE(r, 0.0);
        ASSERT_LE(r, 1.0);
    }
}

struct ReferenceCase : NamedRow {
    int32_t width, height;
    int64_t seed;
};

class ReferenceWallTest : public testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceWallTest, MatchesTheRulesDrawForDraw)
{
    const ReferenceCase& c = GetParam();
    RouteFixture f(c.width, c.height, c.seed);
    ASSERT_EQ(startRoute(f.world), 1);
    // The first route uses the seed modulo 32767: 32766 stays as it is, and 40000 becomes 7233.
    EXPECT_EQ(f.world.routeSeed, c.seed % 32767);
    expectReferenceWall(f.world, static_cast<uint32_t>(f.world.routeSeed));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReferenceWallTest,
    testing::Values(ReferenceCase{{"standardScreen"}, 1024, 768, 4242}, ReferenceCase{{"fullHd"}, 1920, 1080, 1},
                    ReferenceCase{{"previewPane"}, 152, 112, 777}, ReferenceCase{{"topSeed"}, 640, 480, 32766},
                    ReferenceCase{{"seedPastTheTop"}, 800, 600, 40000}, ReferenceCase{{"ultraHd"}, 3840, 2160, 99}),
    rowName);

TEST(StartRoute, StandardScreenHasTheDocumentedCounts)
{
    RouteFixture f(1024, 768, 7);
    ASSERT_EQ(startRoute(f.world), 1);
    // 1024 / 55 + 1 = 19 columns and 968 / 55 + 1 = 18 rows, with two entries per cell: 19 * 18 *
    // 2 = 684.
    EXPECT_EQ(f.world.holdCount, 684);
    EXPECT_EQ(f.world.crackCount, 193);
    EXPECT_EQ(f.world.routeNumber, 1);
    EXPECT_EQ(f.world.stamina, 200);
    EXPECT_EQ(f.world.anchorCount, 1);
    EXPECT_EQ(f.world.anchors[0].y, 768);
    EXPECT_EQ(f.world.startAssignment, f.world.limbs);
    // The scratch slots lie directly behind the counted holds in the same table and start out
    // empty.
    for (int32_t slot = 0; slot < kScratchSlots; ++slot)
        EXPECT_EQ(f.world.holds[f.world.holdCount + slot], Hold{});
    const int32_t leftFoot = -f.world.limbs.leftFoot, rightFoot = -f.world.limbs.rightFoot;
    // The belayer stands on the side with more room. Feet at 600 and 630 add up to more than 1024,
    // so he goes left to 435, with his other foot at 475.
    const int32_t belayerLeft = leftFoot + rightFoot > 1024 ? leftFoot - 165 : leftFoot + 165;
    EXPECT_EQ(f.world.belayerAssignment,
              (LimbAssignment{-1, -1, -std::max(belayerLeft, 1), -std::max(belayerLeft + 40, 1)}));
}

TEST(StartRoute, SameSeedSameWallAndNextRouteTakesTheNextSeed)
{
    RouteFixture a(1024, 768, 500), b(1024, 768, 500);
    ASSERT_EQ(startRoute(a.world), 1);
    ASSERT_EQ(startRoute(b.world), 1);
    // Must hold before the tables are compared, since std::equal reads as many entries from b as
    // from a. The hold comparison also runs eight entries past the count, into the scratch slots.
    ASSERT_EQ(a.world.holdCount, b.world.holdCount);
    EXPECT_TRUE(std::equal(a.world.holds.get(), a.world.holds.get() + a.world.holdCount + 8, b.world.holds.get()));
    EXPECT_TRUE(std::equal(a.world.cracks.get(), a.world.cracks.get() + a.world.crackCount, b.world.cracks.get()));
    EXPECT_EQ(a.world.limbs, b.world.limbs);
    EXPECT_EQ(a.world.belayerAssignment, b.world.belayerAssignment);

    endRoute(a.world);
    EXPECT_FALSE(a.world.holds);
    EXPECT_FALSE(a.world.cracks);
    // Starting again on the same world advances the route number, and the seed moves with it from
    // 500 to 501.
    ASSERT_EQ(startRoute(a.world), 1);
    EXPECT_EQ(a.world.routeNumber, 2);
    EXPECT_EQ(a.world.routeSeed, 501);
    RouteFixture c(1024, 768, 32766);
    // Makes the next start the second route, so the seed becomes (32766 + 1) % 32767 = 0 and the
    // wrap is covered.
    c.world.routeNumber = 1;
    ASSERT_EQ(startRoute(c.world), 1);
    EXPECT_EQ(c.world.routeSeed, 0);
}

TEST(StartRoute, NarrowWindowPutsTheLeftFootBetween32And100)
{
    for (int64_t seed = 0; seed < 300; ++seed) {
        RouteFixture f(152, 112, seed);
        ASSERT_EQ(startRoute(f.world), 1);
        // The width of 152 gives a factor of 152 - 220 = -68, so the foot lies between 100 - 68 =
        // 32 and 100.
        const int32_t leftFoot = -f.world.limbs.leftFoot;
        ASSERT_GE(leftFoot, 32);
        ASSERT_LE(leftFoot, 100);
    }
}

TEST(StartRoute, ExactMultipleLeavesUnvisitedEntriesAsPlaceholders)
{
    RouteFixture f(1024, 768, 3);
    // Has to be set before startRoute, which sizes and fills the tables from the settings.
    f.source.settings.holdSpacing = 4;
    ASSERT_EQ(startRoute(f.world), 1);
    // Cells of 44: the 968-high wall has 22 rows but the count allows 23; 24 columns are walked.
    EXPECT_EQ(f.world.holdCount, 23 * 24 * 2);
    // The walk fills 1056 of the 1104 entries. The 48 left over are one row's worth, but they sit
    // together at the end of the table because the walk writes without gaps.
    const int32_t walked = 22 * 24 * 2;
    for (int32_t i = walked; i < f.world.holdCount; ++i)
        ASSERT_EQ(f.world.holds[i], (Hold{-100, -100, 1000, 0})) << i;
    // The first entry of the last visited cell, which is a real hold in every cell. The entry
    // after it may be a placeholder by chance.
    EXPECT_NE(f.world.holds[walked - 2], (Hold{-100, -100, 1000, 0}));
}

struct SizeCase : NamedRow {
    int32_t width, height;
};

class ClientSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(ClientSizeTest, EveryRectangleGivesAValidRoute)
{
    for (int64_t seed : {1, 12345}) {
        RouteFixture f(GetParam().width, GetParam().height, seed);
        ASSERT_EQ(startRoute(f.world), 1);
        const World& w = f.world;
        ASSERT_GT(w.holdCount, 0);
        ASSERT_EQ(w.crackCount, (GetParam().height + 200) / 5);
        for (int32_t i = 0; i < w.holdCount; ++i) {
            const Hold& h = w.holds[i];
            ASSERT_TRUE(h.iconId >= 1000 && h.iconId <= 1009);
            // The last column may start just inside the right edge, so a hold can lie up to one
            // cell of 55 pixels beyond it. Placeholders sit at -100.
            ASSERT_TRUE((h.x >= 0 && h.x <= GetParam().width + 55) || h.x == -100);
        }
        // Zero and above are indices into the hold table, so a foot at x 0 would be read as hold
        // 0. Keeping x at 1 or more rules that out.
        for (const LimbAssignment& a : {w.limbs, w.startAssignment, w.belayerAssignment})
            for (int32_t limb = LeftFoot; limb <= RightFoot; ++limb)
                ASSERT_LE(a[limb], -1) << "a ground code must never name a record";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ClientSizeTest,
                         testing::Values(SizeCase{{"onePixel"}, 1, 1}, SizeCase{{"twoPixelsWide"}, 2, 300},
                                         SizeCase{{"onePixelHigh"}, 300, 1}, SizeCase{{"previewPane"}, 152, 112},
                                         SizeCase{{"standardScreen"}, 1024, 768},
                                         SizeCase{{"largestSquare"}, 16384, 16384},
                                         SizeCase{{"widestOnePixelHigh"}, 16384, 1},
                                         SizeCase{{"onePixelWideTallest"}, 1, 16384}),
                         rowName);

// Fails the allocation numbered failAt (0 the hold table, 1 the crack table).
int allocationsLeft = 0;
void* failingAllocation(std::size_t bytes)
{
    // Counts down on each call: with 1 left, the first call succeeds and the second returns null.
    // Set allocationsLeft anew before each use.
    return allocationsLeft-- > 0 ? std::malloc(bytes) : nullptr;
}

TEST(StartRoute, FailedAllocationLeavesBothTablesAbsent)
{
    for (int failAt : {0, 1}) {
        RouteFixture f(1024, 768, 1);
        allocateTable = failingAllocation;
        allocationsLeft = failAt;
        // A non-fatal check on purpose of order: a fatal one would leave the test before the real
        // allocator is restored, and later tests would run with the failing one.
        EXPECT_EQ(startRoute(f.world), 0);
        allocateTable = std::malloc;
        EXPECT_FALSE(f.world.holds);
        // When the second allocation fails, the hold table already exists, so it has to be given
        // up as well.
        EXPECT_FALSE(f.world.cracks);
    }
}

TEST(StartRoute, TooLargeSettingsAreHeldToTheDialogRange)
{
    RouteFixture f(800, 600, 9);
    // Size 0 is raised to 3 and spacing 1000 is lowered to 7, as the expected counts below show.
    f.source.settings.size = 0;
    f.source.settings.holdSpacing = 1000;
    ASSERT_EQ(startRoute(f.world), 1);
    EXPECT_EQ(f.world.body, scaledBody(3));
    // Size 3 at spacing 7: cells of (18 + 15) * 7 / 5 = 46 pixels.
    EXPECT_EQ(f.world.holdCount, (800 / 46 + 1) * (800 / 46 + 1) * 2);
    EXPECT_EQ(f.world.crackCount, 800 / 3);
}

// The wall's shape as the generation rules describe it, checked on its own terms rather than draw for draw.
struct WallCase : NamedRow {
    int32_t width, height;
    int64_t seed;
    int32_t size, holdSpacing;
};

class RouteWallPropertiesTest : public testing::TestWithParam<WallCase> {
protected:
    // Built from the row's parameters when the test object is constructed; SetUp then changes the
    // settings before it starts the route.
    RouteFixture f{GetParam().width, GetParam().height, GetParam().seed};
    int32_t wallTop = -200, wallHeight = 0, cellSize = 0;

    void SetUp() override
    {
        f.source.settings.size = GetParam().size;
        f.source.settings.holdSpacing = GetParam().holdSpacing;
        // A fatal failure in SetUp skips the test body, so the tests below can rely on filled
        // tables.
        ASSERT_EQ(startRoute(f.world), 1);
        wallHeight = GetParam().height - wallTop;
        // Multiplies before dividing to lose less to truncation. Size 3 at spacing 4 gives 33 * 4
        // / 5 = 26, the smallest cell in the table of cases.
        cellSize = (f.world.body.upperArm + f.world.body.forearm) * GetParam().holdSpacing / 5;
        ASSERT_GE(cellSize, 26);
    }
    // Cells the walk visits across and down: every cell that starts inside the wall.
    int32_t columnsWalked() const { return (GetParam().width + cellSize - 1) / cellSize; }
    // Rounds up, whereas the table size rounds down and adds one. They differ only for an exact
    // multiple: 968 / 44 gives 22 rows walked but room for 23.
    int32_t rowsWalked() const { return (wallHeight + cellSize - 1) / cellSize; }
};

bool isPlaceholder(const Hold& h)
{
    return h == Hold{-100, -100, 1000, 0};
}

// A real hold lies in its cell, or on the first pixel past it when a draw is exactly 1.
testing::AssertionResult liesInCell(const Hold& h, int32_t cellX, int32_t cellY, int32_t cellSize)
{
    // Both ends are inclusive, so a hold on a shared border is accepted for either neighbouring
    // cell.
    const bool inside = h.x >= cellX && h.x <= cellX + cellSize && h.y >= cellY && h.y <= cellY + cellSize;
    const bool picture = h.iconId >= 1000 && h.iconId <= 1009 && h.chalked == 0;
    if (inside && picture)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << h << " is not a hold of the cell at (" << cellX << ", " << cellY << ")";
}

TEST_P(RouteWallPropertiesTest, TablesHaveRoomForTwoHoldsPerCellAndACrackPerSizeOfHeight)
{
    const int32_t columns = GetParam().width / cellSize + 1, rows = wallHeight / cellSize + 1;
    EXPECT_EQ(f.world.holdCount, columns * rows * 2);
    EXPECT_EQ(f.world.crackCount, wallHeight / GetParam().size);
    for (int32_t slot = 0; slot < kScratchSlots; ++slot)
        EXPECT_EQ(f.world.holds[f.world.holdCount + slot], Hold{}) << "scratch slot " << slot;
}

TEST_P(RouteWallPropertiesTest, EachCellHoldsOneOrTwoHoldsInsideItColumnByColumn)
{
    const Hold* holds = f.world.holds.get();
    // Counts table entries, two per cell. It advances in the loop header, so the continue below
    // still moves on to the next cell.
    int32_t entry = 0, cellsWithTwo = 0;
    for (int32_t column = 0; column < columnsWalked(); ++column)
        for (int32_t row = 0; row < rowsWalked(); ++row, entry += 2) {
            const int32_t cellX = column * cellSize, cellY = wallTop + row * cellSize;
            // The first entry of a visited cell must be real; a placeholder fails here because its
            // x of -100 lies left of every cell.
            ASSERT_TRUE(liesInCell(holds[entry], cellX, cellY, cellSize)) << "entry " << entry;
            if (isPlaceholder(holds[entry + 1]))
                continue;
            ASSERT_TRUE(liesInCell(holds[entry + 1], cellX, cellY, cellSize)) << "entry " << entry + 1;
            ++cellsWithTwo;
        }
    // About seven cells in ten carry a second hold; only a wall of many cells says so reliably.
    if (entry / 2 >= 200) {
        // Scaled by ten to stay in integers. The standard wall has 342 cells, so between 206 and
        // 273 of them may carry a second hold.
        EXPECT_GT(cellsWithTwo * 10, entry / 2 * 6);
        EXPECT_LT(cellsWithTwo * 10, entry / 2 * 8);
    }
}

TEST_P(RouteWallPropertiesTest, EntriesTheWalkNeverReachesArePlaceholders)
{
    const int32_t walked = columnsWalked() * rowsWalked() * 2;
    // Keeps the walk within the table; if this failed, the loop below would pass without checking
    // anything.
    ASSERT_LE(walked, f.world.holdCount);
    for (int32_t entry = walked; entry < f.world.holdCount; ++entry)
        ASSERT_TRUE(isPlaceholder(f.world.holds[entry])) << "entry " << entry << ": " << f.world.holds[entry];
}

// A crack goes right and a little up or down, or up and a little left or right.
bool hasACrackShape(const Crack& c, int32_t size)
{
    // y grows downwards, so a negative dy means that the crack rises.
    const int32_t dx = c.x2 - c.x1, dy = c.y2 - c.y1;
    // At size 5 this allows 0 to 25 pixels to the right and 5 up or down, matching the ranges the
    // reference generator draws from.
    const bool alongTheWall = dx >= 0 && dx <= 5 * size && dy >= -size && dy <= size;
    const bool upTheWall = dy <= 0 && dy >= -5 * size && dx >= -size && dx <= size;
    return alongTheWall || upTheWall;
}

bool startsInsideTheWall(const Crack& c, int32_t width, int32_t wallTop, int32_t height)
{
    return c.x1 >= 0 && c.x1 < width && c.y1 >= wallTop && c.y1 < height;
}

TEST_P(RouteWallPropertiesTest, CracksAreChainsOfShortSegmentsStartingOnTheWall)
{
    const Crack* cracks = f.world.cracks.get();
    int32_t continued = 0;
    for (int32_t i = 0; i < f.world.crackCount; ++i) {
        const Crack& c = cracks[i];
        ASSERT_TRUE(hasACrackShape(c, GetParam().size)) << "crack " << i << ": " << c;
        // Holds for continued segments too: a chain stops once it rises above the wall, so only a
        // segment's end may lie there.
        ASSERT_GE(c.y1, wallTop) << "crack " << i << " starts above the wall: " << c;
        // The test on i comes first, since crack 0 has no predecessor to read.
        const bool continuesChain = i > 0 && c.x1 == cracks[i - 1].x2 && c.y1 == cracks[i - 1].y2;
        continued += continuesChain ? 1 : 0;
        // Only the start of a new chain must lie within the screen's width; a continued chain may
        // run past the right or left edge.
        ASSERT_TRUE(continuesChain || startsInsideTheWall(c, GetParam().width, wallTop, GetParam().height))
            << "crack " << i << " neither continues its chain nor starts a new one on the wall: " << c;
    }
    // A chain goes on three times in four, so most segments start where the one before ended.
    if (f.world.crackCount >= 100) {
        EXPECT_GT(continued * 2, f.world.crackCount) << continued << " of " << f.world.crackCount << " continue";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RouteWallPropertiesTest,
                         testing::Values(WallCase{{"tiny_size3_spacing4"}, 152, 112, 777, 3, 4},
                                         WallCase{{"vga_size4_spacing7"}, 640, 480, 32766, 4, 7},
                                         WallCase{{"exact_multiple_size5_spacing4"}, 1024, 768, 3, 5, 4},
                                         WallCase{{"standard_size5_spacing5"}, 1024, 768, 4242, 5, 5},
                                         WallCase{{"full_hd_size6_spacing6"}, 1920, 1080, 1, 6, 6},
                                         WallCase{{"uhd_size3_spacing7"}, 3840, 2160, 99, 3, 7},
                                         WallCase{{"uhd_size6_spacing4"}, 3840, 2160, 12345, 6, 4}),
                         rowName);

} // namespace

/*
 * Builds a random wall and the starting stances for one route. startRoute loads the settings,
 * seeds the shared generator, then draws the feet, the holds and the cracks in that order. Since
 * all of them take from one stream of draws, adding, removing or reordering a draw changes
 * everything after it for the same seed. The tables belong to the World and stay until endRoute or
 * the next startRoute replaces them.
 */
#include "wall/route.h"

#include "wall/random.h"

#include <algorithm>
#include <ctime>

void* (*allocateTable)(std::size_t bytes) = std::malloc;

namespace {

constexpr int32_t kWallAboveScreen = 200;
constexpr Hold kPlaceholderHold = {-100, -100, 1000, 0};

// Allocates a table of count records; an empty table is present all the same.
template <typename Record>
Record* allocateRecords(int32_t count)
{
    // A count of 0 still asks for one record, because malloc(0) may return null and startRoute
    // takes null as failure.
    const std::size_t bytes = sizeof(Record) * static_cast<std::size_t>(std::max(count, 1));
    return static_cast<Record*>(allocateTable(bytes));
}

// A hold somewhere in its cell, with one of the ten hold pictures.
Hold makeRealHold(int32_t cellX, int32_t cellY, int32_t cellSize)
{
    Hold hold;
    hold.chalked = 0;
    // Separate statements fix the order of the draws: picture, x, y.
    hold.iconId = 1000 + nextRandom() % 10;
    hold.x = cellX + truncToInt(random01() * cellSize);
    hold.y = cellY + truncToInt(random01() * cellSize);
    return hold;
}

// Fills the real holds cell by cell, column by column from the left; each cell gives one or two holds.
void fillHolds(World& world, int32_t wallTop, int32_t cellSize)
{
    Hold* holds = world.holds.get();
    // Cells that the loops never reach keep the placeholder: a width of 1000 with cells of 100
    // visits 10 columns, but startRoute reserves 11.
    std::fill(holds, holds + world.holdCount, kPlaceholderHold);
    std::fill(holds + world.holdCount, holds + world.holdCount + kScratchSlots, Hold{});
    int32_t i = 0;
    for (int32_t cellX = world.client.left; cellX < world.client.right && i < world.holdCount; cellX += cellSize) {
        for (int32_t cellY = wallTop; cellY < world.client.bottom && i < world.holdCount; cellY += cellSize) {
            const double twoHolds = random01();
            holds[i] = makeRealHold(cellX, cellY, cellSize);
            // Each cell owns two neighbouring slots, so a single hold is padded with the
            // placeholder. holdCount is even, which keeps i + 1 inside the real holds.
            holds[i + 1] = twoHolds > 0.3 ? makeRealHold(cellX, cellY, cellSize) : kPlaceholderHold;
            i += 2;
        }
    }
}

// Fills the crack table with chains of segments, a mostly horizontal chain and a mostly vertical one in turn.
void fillCracks(World& world, int32_t wallTop, int32_t wallWidth, int32_t wallHeight, int32_t size)
{
    Crack* cracks = world.cracks.get();
    const int32_t crackCount = world.crackCount;
    int32_t i = 0;
    while (i < crackCount) {
        int32_t x = world.client.left + truncToInt(random01() * wallWidth);
        int32_t y = wallTop + truncToInt(random01() * wallHeight);
        // A chain ends when the table is full, when it climbs above the wall top, or on about one
        // draw in four, so it may have no segments at all. With size 10, a segment here runs 0 to
        // 50 right and up to 10 up or down.
        while (i < crackCount && y >= wallTop && random01() > 0.25) {
            const int32_t endX = x + truncToInt(random01() * 5 * size);
            const int32_t endY = y + size - truncToInt(random01() * 2 * size);
            cracks[i++] = {x, y, endX, endY};
            x = endX;
            y = endY;
        }
        x = world.client.left + truncToInt(random01() * wallWidth);
        y = wallTop + truncToInt(random01() * wallHeight);
        while (i < crackCount && y >= wallTop && random01() > 0.25) {
            const int32_t endX = x + size - truncToInt(random01() * 2 * size);
            const int32_t endY = y - truncToInt(random01() * 5 * size);
            cracks[i++] = {x, y, endX, endY};
            x = endX;
            y = endY;
        }
    }
}

} // namespace

int32_t cellSizeFor(const BodyDimensions& body, int32_t holdSpacing)
{
    // Multiplies before dividing to lose less to truncation: arm parts of 30 and 20 with spacing 4
    // give 40. startRoute divides by the result, so it must not be 0.
    return (body.upperArm + body.forearm) * holdSpacing / 5;
}

RouteSettings loadSettings(World& world)
{
    const StoredSettings stored = world.routeSource ? world.routeSource->readSettings() : defaultSettings();
    const RouteSettings route = {std::clamp(stored.size, kMinSize, kMaxSize),
                                 std::clamp(stored.holdSpacing, kMinHoldSpacing, kMaxHoldSpacing)};
    std::copy(std::begin(stored.colours), std::end(stored.colours), world.colours);
    world.body = scaledBody(route.size);
    return route;
}

int32_t routeSeedFor(const World& world)
{
    if (world.routeSource)
        return world.routeSource->routeSeed(world.routeNumber);
    return static_cast<int32_t>(std::time(nullptr) % 32767);
}

int32_t startRoute(World& world)
{
    world.routeNumber += 1;
    const RouteSettings settings = loadSettings(world);
    world.routeSize = settings.size;
    world.routeHoldSpacing = settings.holdSpacing;
    const BodyDimensions& body = world.body;
    const Rect r = world.client;
    const int32_t wallTop = r.top - kWallAboveScreen;
    const int32_t wallWidth = r.right - r.left;
    const int32_t wallHeight = r.bottom - wallTop;

    world.routeSeed = routeSeedFor(world);
    seedRandom(static_cast<uint32_t>(world.routeSeed));
    // First draws of neighbouring seeds differ by only 3 or 4 steps (214013 / 65536 is about 3.3),
    // so this one is discarded.
    random01();
    world.limbs.leftHand = world.limbs.rightHand = kFreeHand;
    // A ground position is written as -x, so x must be at least 1 or it would name hold 0.
    const int32_t leftFootX = std::max(truncToInt(random01() * (wallWidth - body.hipWidth - 200)) + r.left + 100, 1);
    const int32_t rightFootX = truncToInt(random01() * body.hipWidth) + leftFootX + body.hipWidth;
    world.stamina = kFullStamina;
    world.seconding = 0;
    world.cleanIndex = 0;

    const int32_t cellSize = cellSizeFor(body, settings.holdSpacing);
    // Rounds up to whole cells, two holds each: 1000 by 900 with cells of 100 gives 10 * 11 * 2 =
    // 220.
    world.holdCount = (wallHeight / cellSize + 1) * (wallWidth / cellSize + 1) * 2;
    world.holds.reset(allocateRecords<Hold>(world.holdCount + kScratchSlots));
    if (!world.holds)
        return 0;
    fillHolds(world, wallTop, cellSize);

    world.crackCount = wallHeight / settings.size;
    world.cracks.reset(allocateRecords<Crack>(world.crackCount));
    if (!world.cracks) {
        world.holds.reset();
        return 0;
    }
    fillCracks(world, wallTop, wallWidth, wallHeight, settings.size);

    world.anchorCount = 1;
    world.anchors[0].x = (leftFootX + rightFootX) >> 1;
    world.anchors[0].y = r.bottom;

    // Puts the belayer three cells towards the roomier side: with left edge 0, right edge 1000 and
    // feet at 480 and 540, the sum 1020 exceeds 1000, so he stands to the left.
    const int32_t belayerLeftX = leftFootX + rightFootX > r.right ? leftFootX - 3 * cellSize : leftFootX + 3 * cellSize;
    world.belayerAssignment = {kFreeHand, kFreeHand, -std::max(belayerLeftX, 1),
                               -std::max(belayerLeftX + 2 * body.hipWidth, 1)};
    world.limbs.leftFoot = -leftFootX;
    world.limbs.rightFoot = -rightFootX;
    world.startAssignment = world.limbs;
    return 1;
}

void endRoute(World& world)
{
    world.holds.reset();
    world.cracks.reset();
}

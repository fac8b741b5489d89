// The one state record of the saver and the record types its parts share.
#pragma once

#include "core/settings.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

// Limb order, used everywhere a figure's four ends are listed.
enum Limb : int32_t { LeftHand = 0, RightHand = 1, LeftFoot = 2, RightFoot = 3 };

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A hold of the wall, a scratch slot behind the real holds, or (as a rope anchor) a copy of one.
struct Hold {
    int32_t x = 0;
    int32_t y = 0;
    int32_t iconId = 0;
    int32_t chalked = 0;
    friend bool operator==(const Hold&, const Hold&) = default;
};
using RopeAnchor = Hold;

struct Crack {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    friend bool operator==(const Crack&, const Crack&) = default;
};

// Where each limb is: a table index, a ground position written as -x, or -1 for a free hand.
struct LimbAssignment {
    int32_t leftHand = 0;
    int32_t rightHand = 0;
    int32_t leftFoot = 0;
    int32_t rightFoot = 0;

    int32_t& operator[](int32_t limb);
    int32_t operator[](int32_t limb) const;
    friend bool operator==(const LimbAssignment&, const LimbAssignment&) = default;
};

// The contact point of each limb, in limb order.
struct ContactSet {
    Point leftHand;
    Point rightHand;
    Point leftFoot;
    Point rightFoot;

    Point& operator[](int32_t limb);
    Point operator[](int32_t limb) const;
    friend bool operator==(const ContactSet&, const ContactSet&) = default;
};

// The sixteen points of a jointed stick figure.
struct Pose {
    Point leftHand;
    Point rightHand;
    Point leftElbow;
    Point rightElbow;
    Point leftShoulder;
    Point rightShoulder;
    Point leftFoot;
    Point rightFoot;
    Point leftKnee;
    Point rightKnee;
    Point leftHip;
    Point rightHip;
    Point neckBase;
    Point waist;
    Point neckTop;
    Point headCentre;
    friend bool operator==(const Pose&, const Pose&) = default;
};

// The figure's lengths in pixels, scaled from the size setting.
// Tables live from startRoute to endRoute; an absent table is a null pointer, an empty one is not.
struct TableFree {
    void operator()(void* table) const { std::free(table); }
};
using HoldTable = std::unique_ptr<Hold[], TableFree>;
using CrackTable = std::unique_ptr<Crack[], TableFree>;

constexpr int32_t kScratchSlots = 8;
constexpr int32_t kAnchorRoom = 12;
// The gain history's value for "no move yet": large enough that a fresh history never looks stalled.
constexpr int32_t kNoGainYet = 10000;
constexpr int32_t kFreeHand = -1;
// The climbing figure's stamina at the start of a route and of the second.
constexpr int32_t kFullStamina = 200;

struct World {
    HoldTable holds;
    int32_t holdCount = 0;
    CrackTable cracks;
    int32_t crackCount = 0;

    LimbAssignment limbs;
    LimbAssignment startAssignment;
    int32_t stamina = 0;
    int32_t mustRest = 0;
    int32_t fallCount = 0;
    ContactSet prevContacts;
    int32_t prevContactsValid = 0;
    int32_t clipHand = 0;
    int32_t clippedLastTurn = 0;
    int32_t recentMoves[6] = {};
    int32_t gainHistory[5] = {kNoGainYet, kNoGainYet, kNoGainYet, kNoGainYet, kNoGainYet};
    int32_t gainHistoryIndex = 0;

    LimbAssignment belayerAssignment;
    Pose belayerPose;
    RopeAnchor anchors[kAnchorRoom] = {};
    int32_t anchorCount = 0;
    int32_t seconding = 0;
    int32_t cleanIndex = 0;
    int32_t cleanPending = 0;

    BodyDimensions body;
    uint32_t colours[kColourCount] = {};
    int32_t routeNumber = 0;
    Rect dirtyRect;

    // The saver window's client rectangle (left and top are 0): the wall's extent and the ground line.
    Rect client;
    // Where route starts read the stored settings and the seed: the front end's store and options, or a test's
    // values. Without one every setting takes its default and the seed comes from the clock.
    RouteSource* routeSource = nullptr;
    // The seed, size and hold spacing the latest route was generated with, as the trace reports them.
    int32_t routeSeed = 0;
    int32_t routeSize = 0;
    int32_t routeHoldSpacing = 0;
};

// Converts a real to an integer, truncating toward zero; not-a-number gives 0 and huge values saturate.
inline int32_t truncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// True when an assignment value names a record of the hold table (a real hold or a scratch slot).
inline bool namesRecord(const World& world, int32_t value)
{
    return value >= 0 && value < world.holdCount + kScratchSlots;
}

inline int32_t scratchSlot(const World& world, int32_t slot)
{
    return world.holdCount + slot;
}

// The anchor the climbing figure's rope runs to: the lowest one still in place while seconding (the last one
// in use once all are cleaned), otherwise the last one clipped.
inline int32_t ropeAnchorIndex(const World& world)
{
    if (world.seconding)
        return world.cleanIndex < world.anchorCount ? world.cleanIndex : world.anchorCount - 1;
    return world.anchorCount - 1;
}

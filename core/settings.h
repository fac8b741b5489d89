// The eleven stored settings: their names, the defaults the saver uses, the ranges it holds them to, the body
// lengths derived from the size, and the seam through which a route start reads them.
#pragma once

#include <cstdint>

// The figure's lengths in pixels, scaled from the size setting.
struct BodyDimensions {
    int32_t shin = 0;
    int32_t thigh = 0;
    int32_t hipWidth = 0;
    int32_t torso = 0;
    int32_t shoulderWidth = 0;
    int32_t upperArm = 0;
    int32_t forearm = 0;
    int32_t neck = 0;
    int32_t headWidth = 0;
    int32_t headHeight = 0;
    friend bool operator==(const BodyDimensions&, const BodyDimensions&) = default;
};

// The nine body colours, in the order the world keeps them (COLORREF values, 0x00BBGGRR).
enum class BodyColour : int32_t { Head, Torso, UpperArm, LowerArm, UpperLeg, LowerLeg, Rope, ChalkBag, Boots };
inline constexpr int32_t kColourCount = 9;
constexpr int32_t colourIndex(BodyColour colour)
{
    return static_cast<int32_t>(colour);
}

// One stored value: its name and the default the saver uses when it is missing.
struct SettingDefault {
    const char* name;
    int32_t value;
};

// The eleven values in the order the saver reads them: size, hold spacing, then the nine colours.
inline constexpr SettingDefault kSettingDefaults[11] = {
    {"size", 5},
    {"holdspacing", 5},
    {"head", 0x000000},
    {"torso", 0x00FFFF},
    {"upperarm", 0x00FFFF},
    {"lowerarm", 0x408080},
    {"upperleg", 0x800000},
    {"lowerleg", 0x800000},
    {"rope", 0x0000FF},
    {"chalkbag", 0x000080},
    {"boots", 0x000080},
};
inline constexpr int32_t kSizeSetting = 0;
inline constexpr int32_t kHoldSpacingSetting = 1;
inline constexpr int32_t kFirstColourSetting = 2;

// The sizes the configuration dialog offers; the saver holds stored values to them too.
inline constexpr int32_t kMinSize = 3, kMaxSize = 6;
inline constexpr int32_t kMinHoldSpacing = 4, kMaxHoldSpacing = 7;

// The figure's lengths at size 5.
inline constexpr BodyDimensions baseDimensions = {35, 35, 20, 45, 30, 30, 25, 14, 15, 20};

// The values as a store holds them, not yet held to their ranges.
struct StoredSettings {
    int32_t size = kSettingDefaults[kSizeSetting].value;
    int32_t holdSpacing = kSettingDefaults[kHoldSpacingSetting].value;
    uint32_t colours[kColourCount] = {};
};

// The defaults, as a store with nothing in it gives them.
StoredSettings defaultSettings();

// What a route start asks of the world outside the simulation: the stored settings, read afresh at every route
// start, and the seed of the route's generator. The front end provides it (the INI store on Linux, the registry
// on Windows, each with the command line's options); a test fills in its own values.
class RouteSource {
public:
    virtual ~RouteSource() = default;
    // Called by startRoute at every route start, before anything is generated: the eleven values, each one
    // missing or unreadable taking its default (startRoute holds the size and spacing to their ranges). Never
    // waits: a store that cannot be read gives the defaults.
    virtual StoredSettings readSettings() = 0;
    // Called by startRoute right after readSettings: the seed of route number routeNumber (the first route is
    // 1), 0 to 32766.
    virtual int32_t routeSeed(int32_t routeNumber) = 0;
};

// Each base length scaled by size / 5, truncating.
BodyDimensions scaledBody(int32_t size);

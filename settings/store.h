// The settings store: eleven 32-bit values with their defaults, and the body lengths derived from the size.
#pragma once

#include "shell/world.h"

#include <QString>
#include <memory>

class QSettings;

// One stored value: its name and the default the saver uses when it is missing.
struct SettingDefault {
    const char* name;
    int32_t value;
};

// The eleven values in the order the saver reads them: size, hold spacing, then the nine colours.
inline constexpr SettingDefault kSettingDefaults[11] = {
    {"size", 5},        {"holdspacing", 5}, {"head", 0x000000},     {"torso", 0x00FFFF},
    {"upperarm", 0x00FFFF}, {"lowerarm", 0x408080}, {"upperleg", 0x800000}, {"lowerleg", 0x800000},
    {"rope", 0x0000FF}, {"chalkbag", 0x000080}, {"boots", 0x000080},
};
inline constexpr int32_t kFirstColourSetting = 2;

// The sizes the configuration dialog offers; the saver holds stored values to them too.
inline constexpr int32_t kMinSize = 3, kMaxSize = 6;
inline constexpr int32_t kMinHoldSpacing = 4, kMaxHoldSpacing = 7;

// The figure's lengths at size 5.
inline constexpr BodyDimensions baseDimensions = {35, 35, 20, 45, 30, 30, 25, 14, 15, 20};

// What route generation needs from the store.
struct RouteSettings {
    int32_t size;
    int32_t holdSpacing;
};

// Opens the store: the given file, or the per-user store when the name is empty.
// Gives no store when the file exists but is not a plain file; reads then take their defaults.
std::unique_ptr<QSettings> openSettingsStore(const std::string& file);

// Where the store lives, for messages.
QString settingsStoreLocation(const std::string& file);

// The stored value, or the default when it is missing or not a 32-bit number.
int32_t readSetting(QSettings* store, const char* name, int32_t defaultValue);

// Stores the value as a decimal number; true when the store accepted it.
bool writeSetting(QSettings* store, const char* name, int32_t value);

// Parses stored text that counts as a 32-bit number: signed decimal up to 4294967295, or 0x and 1 to 8 hex digits.
bool parseStoredNumber(const QString& text, int32_t& value);

// Each base length scaled by size / 5, truncating.
BodyDimensions scaledBody(int32_t size);

// Reads the store into the world's colours and body, and returns the size and hold spacing held to their ranges.
RouteSettings loadSettings(World& world);

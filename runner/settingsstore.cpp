/*
 * Turns the values a store holds into the settings the saver and the dialog use, and turns the
 * dialog's settings back into named values to write. Reading fills each missing value with a
 * default; the dialog's path also clamps the size and hold spacing, while the saver's path takes
 * them as stored. The route source runs the saver's path afresh on every read and then lays the
 * command line's options over the result.
 */
#include "runner/settingsstore.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// A stored value, or its default.
int32_t valueOr(const StoredValues& stored, int32_t setting, int32_t fallback)
{
    return stored.values[setting].value_or(fallback);
}

StoredSettings withColours(const StoredValues& stored)
{
    StoredSettings settings;
    for (int32_t i = 0; i < kColourCount; ++i) {
        const int32_t setting = kFirstColourSetting + i;
        settings.colours[i] = static_cast<uint32_t>(valueOr(stored, setting, kSettingDefaults[setting].value));
    }
    return settings;
}

// The colours in the order the dialog's OK writes them, as indices into kSettingDefaults.
constexpr int32_t kColourWriteOrder[kColourCount] = {2, 3, 5, 4, 7, 6, 8, 9, 10};

int32_t digitValue(char c, int32_t base)
{
    // 99 is above both bases, so a character that is no digit fails the same test as a digit too
    // large for the base, such as 'a' in decimal.
    int32_t digit = 99;
    if (c >= '0' && c <= '9')
        digit = c - '0';
    else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
    return digit < base ? digit : -1;
}

} // namespace

bool parseStoredNumber(std::string_view text, int32_t& value)
{
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    // A sign before 0x is not accepted: "-0x1" is taken as decimal and fails at the x.
    const bool negative = !hex && text.starts_with('-');
    const int32_t base = hex ? 16 : 10;
    const size_t first = hex ? 2 : (negative || text.starts_with('+')) ? 1 : 0;
    const size_t digits = text.size() - first;
    // Refuses empty text and a bare sign or prefix. The subtraction above cannot wrap, because
    // first counts only characters already matched.
    if (text.size() <= first || (hex && digits > 8))
        return false;
    int64_t magnitude = 0;
    for (size_t i = first; i < text.size(); ++i) {
        const int32_t digit = digitValue(text[i], base);
        if (digit < 0)
            return false;
        magnitude = magnitude * base + digit;
        // Checked after every digit, so that a long run of digits cannot overflow the 64-bit
        // magnitude.
        if (magnitude > 0xFFFFFFFFLL)
            return false;
    }
    const int64_t number = negative ? -magnitude : magnitude;
    if (number < INT32_MIN)
        return false;
    // Numbers above INT32_MAX keep their 32 bits and turn negative: 4294967295 is stored as -1. On
    // failure value is left untouched.
    value = static_cast<int32_t>(static_cast<uint32_t>(number));
    return true;
}

StoredSettings settingsOrDefaults(const StoredValues& stored)
{
    StoredSettings settings = withColours(stored);
    settings.size = valueOr(stored, kSizeSetting, kSettingDefaults[kSizeSetting].value);
    settings.holdSpacing = valueOr(stored, kHoldSpacingSetting, kSettingDefaults[kHoldSpacingSetting].value);
    return settings;
}

StoredSettings dialogSettings(const StoredValues& stored)
{
    StoredSettings settings = withColours(stored);
    settings.size = std::clamp(valueOr(stored, kSizeSetting, kDialogDefaultSize), kMinSize, kMaxSize);
    settings.holdSpacing = std::clamp(valueOr(stored, kHoldSpacingSetting, kSettingDefaults[kHoldSpacingSetting].value),
                                      kMinHoldSpacing, kMaxHoldSpacing);
    return settings;
}

std::vector<SettingValue> dialogWrites(const StoredSettings& shown)
{
    std::vector<SettingValue> values = {{kSettingDefaults[kSizeSetting].name, shown.size},
                                        {kSettingDefaults[kHoldSpacingSetting].name, shown.holdSpacing}};
    // The table holds setting indices, so the first colour's index is subtracted to reach the
    // matching entry in colours.
    for (const int32_t setting : kColourWriteOrder)
        values.push_back(
            {kSettingDefaults[setting].name, static_cast<int32_t>(shown.colours[setting - kFirstColourSetting])});
    return values;
}

StoreRouteSource::StoreRouteSource(std::unique_ptr<SettingsStore> store, const Options& options, int32_t monitor)
    : store_(std::move(store)), seed_(options.seed), monitor_(monitor), size_(options.size),
      holdSpacing_(options.holdSpacing)
{
}

// The store is read every time, for the colours at least; an option stands in for its value.
StoredSettings StoreRouteSource::readSettings()
{
    StoredSettings settings = settingsOrDefaults(store_->read());
    // The options replace the stored values as given, with no clamping here.
    settings.size = size_.value_or(settings.size);
    settings.holdSpacing = holdSpacing_.value_or(settings.holdSpacing);
    return settings;
}

int32_t StoreRouteSource::routeSeed(int32_t routeNumber)
{
    return routeSeedFromOption(seed_, routeNumber, monitor_);
}

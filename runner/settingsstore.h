// The stored settings as the saver and the configuration dialog use them, whatever keeps them. A platform's store
// (the INI file on Linux, the registry on Windows, memory in the tests) only reads and writes the eleven values;
// the rules both front ends follow over it are here, once: the defaults the saver takes, what the dialog shows,
// the order its OK writes in, and the route source of the running saver.
#pragma once

#include "core/settings.h"
#include "runner/cmdline.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int32_t kSettingCount = static_cast<int32_t>(std::size(kSettingDefaults));

// The eleven values as a store holds them now, in kSettingDefaults' order: none for a value that is missing or
// that the store cannot read as a 32-bit number.
struct StoredValues {
    std::optional<int32_t> values[kSettingCount];
};

// One value to write, by name.
struct SettingValue {
    const char* name;
    int32_t value;
};

// A platform's store of the eleven values.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Called at every route start and when the dialog opens: every value as the store holds it now, read in one
    // go. Never waits and never writes: a store that cannot be read holds nothing.
    virtual StoredValues read() = 0;
    // Called by the dialog's OK: stores the values, in the order given. False when not all of them were stored,
    // with the reason in a few words for the dialog's message.
    virtual bool write(const std::vector<SettingValue>& values, std::string& reason) = 0;
};

// Called by a store that keeps its values as text (the INI file, the browser's storage) for each value it reads:
// whether the text counts as a 32-bit number (signed decimal up to 4294967295, or 0x and 1 to 8 hex digits), and
// then its value; anything else is no value, which takes its default.
bool parseStoredNumber(std::string_view text, int32_t& value);

// The saver's settings: each value the store does not hold takes its default.
StoredSettings settingsOrDefaults(const StoredValues& stored);

// With no size stored the dialog offers 4, one step smaller than the figure the saver draws then.
inline constexpr int32_t kDialogDefaultSize = 4;

// What the dialog shows when it opens: the stored values, the size kDialogDefaultSize when none is stored, the
// others their defaults; the size and the hold spacing held to the sliders' ranges.
StoredSettings dialogSettings(const StoredValues& stored);

// What the dialog's OK writes, in this order: the size, the hold spacing, then the colours of the head, torso,
// lower arm, upper arm, lower leg, upper leg, rope, chalk bag and boots.
std::vector<SettingValue> dialogWrites(const StoredSettings& shown);

// Where the running saver's routes come from: the store, read at every route start, with the size and hold
// spacing of the command line in place of the stored ones; and the seed option (else the clock).
class StoreRouteSource final : public RouteSource {
public:
    // Over the platform's store, with the command line's seed (see routeSeedFromOption: monitor number
    // `monitor`'s route n) and the size and hold spacing given.
    StoreRouteSource(std::unique_ptr<SettingsStore> store, const Options& options, int32_t monitor = 0);
    StoredSettings readSettings() override;
    int32_t routeSeed(int32_t routeNumber) override;

private:
    std::unique_ptr<SettingsStore> store_;
    int64_t seed_;
    int32_t monitor_;
    std::optional<int32_t> size_;
    std::optional<int32_t> holdSpacing_;
};

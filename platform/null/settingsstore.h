// The null platform's settings store: a SettingsStore (runner/settingsstore.h) in memory.
//   [x] read: the values put in, by name; a name that is not one of the eleven is kept but never read
//   [x] write: every value taken, in order; or refused with the reason a test gives
//   [x] counts of reads and writes, to show that a reader never writes
#pragma once

#include "runner/settingsstore.h"

#include <map>
#include <string>
#include <vector>

// What the store holds, kept by the test: it outlives the stores over it and changes under them.
struct MemorySettings {
    std::map<std::string, int32_t> values;
    // Every value written, in the order written.
    std::vector<std::pair<std::string, int32_t>> written;
    int32_t reads = 0;
    // When not empty, a write stores nothing and fails with this reason.
    std::string refusal;
};

class MemorySettingsStore final : public SettingsStore {
public:
    explicit MemorySettingsStore(MemorySettings& settings) : settings_(settings) {}
    StoredValues read() override;
    bool write(const std::vector<SettingValue>& values, std::string& reason) override;

private:
    MemorySettings& settings_;
};

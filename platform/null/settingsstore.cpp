// The null platform's settings store (settingsstore.h):
//   [x] read and write by name, in memory
#include "platform/null/settingsstore.h"

StoredValues MemorySettingsStore::read()
{
    ++settings_.reads;
    StoredValues stored;
    for (int32_t i = 0; i < kSettingCount; ++i) {
        const auto value = settings_.values.find(kSettingDefaults[i].name);
        // A name with no value leaves its slot as StoredValues made it.
        if (value != settings_.values.end())
            stored.values[i] = value->second;
    }
    return stored;
}

bool MemorySettingsStore::write(const std::vector<SettingValue>& values, std::string& reason)
{
    // Checked before the loop, so a refused write changes neither map nor log.
    if (!settings_.refusal.empty()) {
        reason = settings_.refusal;
        return false;
    }
    for (const SettingValue& value : values) {
        // A name given twice keeps its last value here, while written records both.
        settings_.values[value.name] = value.value;
        settings_.written.emplace_back(value.name, value.value);
    }
    return true;
}

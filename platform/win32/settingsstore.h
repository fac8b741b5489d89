// The settings store on Windows: eleven REG_DWORD values by name under HKEY_CURRENT_USER\Software\Orlenk\Vellomar.
// The rules over them are runner/settingsstore.h's.
#pragma once

#include "runner/settingsstore.h"

class RegistrySettingsStore final : public SettingsStore {
public:
    // The key opened for reading: a value that is not a REG_DWORD of 4 bytes (missing, another type, more data,
    // no key) is not held.
    StoredValues read() override;
    // The key opened for writing (created empty when missing) and every value stored as a REG_DWORD, each tried
    // even after one was refused. False when the key could not be opened for writing (as a key an administrator
    // made read-only) or a value was refused.
    bool write(const std::vector<SettingValue>& values, std::string& reason) override;
};

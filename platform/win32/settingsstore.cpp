#include "platform/win32/settingsstore.h"

#include <windows.h>

namespace {

constexpr const char* kSettingsKey = "Software\\Orlenk\\Vellomar";

// What a caller does with the key: the saver and the dialog read it, only the dialog's OK writes it.
enum class KeyAccess { Read, Write };

// The per-user key: for reading (null when it is missing or cannot be read), or for writing (created empty when
// missing; null when it cannot be written). A read-only key is read.
HKEY openSettingsKey(KeyAccess access)
{
    HKEY key = nullptr;
    const LONG opened = access == KeyAccess::Read
        ? RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key)
        : RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
    return opened == ERROR_SUCCESS ? key : nullptr;
}

std::optional<int32_t> readValue(HKEY key, const char* name)
{
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof data;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data)
        return std::nullopt;
    return static_cast<int32_t>(data);
}

bool writeValue(HKEY key, const char* name, int32_t value)
{
    const DWORD data = static_cast<DWORD>(value);
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) == ERROR_SUCCESS;
}

} // namespace

StoredValues RegistrySettingsStore::read()
{
    StoredValues stored;
    const HKEY key = openSettingsKey(KeyAccess::Read);
    if (!key)
        return stored;
    for (int32_t i = 0; i < kSettingCount; ++i)
        stored.values[i] = readValue(key, kSettingDefaults[i].name);
    RegCloseKey(key);
    return stored;
}

bool RegistrySettingsStore::write(const std::vector<SettingValue>& values, std::string& reason)
{
    const HKEY key = openSettingsKey(KeyAccess::Write);
    if (!key) {
        reason = "the registry refused them";
        return false;
    }
    bool saved = true;
    for (const SettingValue& value : values)
        saved = writeValue(key, value.name, value.value) && saved;
    RegCloseKey(key);
    if (!saved)
        reason = "the registry refused them";
    return saved;
}

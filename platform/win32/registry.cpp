/*
 * Keeps the settings as 32-bit values in the current user's registry and supplies a route's
 * settings and seed from them. A caller opens the key, passes it to the read or write functions
 * and closes it. A null key may go through all of these: reads then give defaults and writes
 * return false.
 */
#include "platform/win32/registry.h"

#include "runner/cmdline.h"

namespace {

constexpr const char* kSettingsKey = "Software\\Orlenk\\Vellomar";

} // namespace

HKEY openSettingsKey(KeyAccess access)
{
    HKEY key = nullptr;
    // Reading asks for query rights alone and leaves a missing key missing; writing creates it
    // with any missing parent keys.
    const LONG opened = access == KeyAccess::Read
        ? RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key)
        : RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
    return opened == ERROR_SUCCESS ? key : nullptr;
}

void closeSettingsKey(HKEY key)
{
    if (key)
        RegCloseKey(key);
}

int32_t readSetting(HKEY key, const char* name, int32_t defaultValue)
{
    if (!key)
        return defaultValue;
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof data;
    // The size goes in as the buffer's capacity and comes back as the stored length, so longer
    // data fails the call and shorter data fails the size check.
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data)
        return defaultValue;
    return static_cast<int32_t>(data);
}

bool writeSetting(HKEY key, const char* name, int32_t value)
{
    if (!key)
        return false;
    // The cast keeps the bits: -1 is stored as 0xFFFFFFFF and readSetting returns it as -1.
    const DWORD data = static_cast<DWORD>(value);
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) == ERROR_SUCCESS;
}

StoredSettings readRegistrySettings()
{
    StoredSettings settings = defaultSettings();
    const HKEY key = openSettingsKey(KeyAccess::Read);
    settings.size = readSetting(key, kSettingDefaults[kSizeSetting].name, kSettingDefaults[kSizeSetting].value);
    settings.holdSpacing =
        readSetting(key, kSettingDefaults[kHoldSpacingSetting].name, kSettingDefaults[kHoldSpacingSetting].value);
    for (int32_t i = 0; i < kColourCount; ++i) {
        // The colours' entries must stay consecutive in the table, in the order of
        // settings.colours.
        const SettingDefault& value = kSettingDefaults[kFirstColourSetting + i];
        settings.colours[i] = static_cast<uint32_t>(readSetting(key, value.name, value.value));
    }
    closeSettingsKey(key);
    return settings;
}

StoredSettings RegistryRouteSource::readSettings()
{
    StoredSettings settings = readRegistrySettings();
    // An option given as 0 still wins, since value_or tests presence.
    settings.size = size_.value_or(settings.size);
    settings.holdSpacing = holdSpacing_.value_or(settings.holdSpacing);
    return settings;
}

int32_t RegistryRouteSource::routeSeed(int32_t routeNumber)
{
    return routeSeedFromOption(seed_, routeNumber, monitor_);
}

// The settings store on the Windows registry: eleven REG_DWORD values under
// HKEY_CURRENT_USER\Software\Orlenk\Vellomar, read and written by name.
#pragma once

#include "core/settings.h"

#include <windows.h>

#include <optional>

// What a caller does with the key: the saver and the dialog read it, only the dialog's OK writes it.
enum class KeyAccess { Read, Write };

// The per-user key: for reading (null when it is missing or cannot be read), or for writing (created empty when
// missing; null when it cannot be written, as a key an administrator made read-only). A read-only key is read.
HKEY openSettingsKey(KeyAccess access);

// Releases a key that openSettingsKey gave; nothing for a null one.
void closeSettingsKey(HKEY key);

// The stored value when it is a REG_DWORD of 4 bytes; the default for anything else (missing, another type,
// more data, no key).
int32_t readSetting(HKEY key, const char* name, int32_t defaultValue);

// Stores the value as a REG_DWORD; true when the registry took it.
bool writeSetting(HKEY key, const char* name, int32_t value);

// All eleven values of the key, each missing or unreadable one taking its default.
StoredSettings readRegistrySettings();

// Where the saver's routes come from on Windows: the registry, read at every route start (the --size and
// --holdspacing options standing in for its values when given), and the seed option (else the clock).
class RegistryRouteSource : public RouteSource {
public:
    // Monitor number `monitor`'s routes (see routeSeedFromOption).
    explicit RegistryRouteSource(int64_t seed, std::optional<int32_t> size = {},
                                 std::optional<int32_t> holdSpacing = {}, int32_t monitor = 0)
        : seed_(seed), size_(size), holdSpacing_(holdSpacing), monitor_(monitor)
    {
    }
    StoredSettings readSettings() override;
    int32_t routeSeed(int32_t routeNumber) override;

private:
    int64_t seed_;
    std::optional<int32_t> size_;
    std::optional<int32_t> holdSpacing_;
    int32_t monitor_;
};

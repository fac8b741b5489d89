/*
 * Gives each route its settings and seed from the two constructor values. No settings are kept
 * here between calls: each request goes to the store again.
 */
#include "shell/routesource.h"

#include "settings/store.h"
#include "shell/cmdline.h"

#include <utility>

StoreRouteSource::StoreRouteSource(std::string settingsFile, int64_t seed)
    : settingsFile_(std::move(settingsFile)), seed_(seed)
{
}

StoredSettings StoreRouteSource::readSettings()
{
    return readStoredSettings(settingsFile_);
}

int32_t StoreRouteSource::routeSeed(int32_t routeNumber)
{
    return routeSeedFromOption(seed_, routeNumber);
}

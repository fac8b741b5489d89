#include "shell/routesource.h"

#include "settings/store.h"

#include <ctime>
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
    if (seed_ >= 0)
        return static_cast<int32_t>((seed_ + routeNumber - 1) % 32767);
    return static_cast<int32_t>(std::time(nullptr) % 32767);
}

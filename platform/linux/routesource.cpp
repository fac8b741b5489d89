#include "platform/linux/routesource.h"

#include "platform/linux/store.h"
#include "runner/cmdline.h"

#include <ctime>
#include <utility>

StoreRouteSource::StoreRouteSource(const Options& options, int32_t monitor)
    : settingsFile_(options.settingsFile), seed_(options.seed), monitor_(monitor), size_(options.size),
      holdSpacing_(options.holdSpacing)
{
}

// The store is read every time, for the colours at least; an option stands in for its value.
StoredSettings StoreRouteSource::readSettings()
{
    StoredSettings settings = readStoredSettings(settingsFile_);
    settings.size = size_.value_or(settings.size);
    settings.holdSpacing = holdSpacing_.value_or(settings.holdSpacing);
    return settings;
}

int32_t StoreRouteSource::routeSeed(int32_t routeNumber)
{
    return routeSeedFromOption(seed_, routeNumber, monitor_);
}

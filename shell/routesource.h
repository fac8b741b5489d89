// Where the running saver's routes come from: the settings store, read at every route start, and the seed
// option (else the clock).
#pragma once

#include "core/settings.h"

#include <string>

class StoreRouteSource : public RouteSource {
public:
    // settingsFile: empty for the per-user store. seed: route n is seeded with (seed + n - 1) mod 32767 when it
    // is 0 or more, else from the clock.
    StoreRouteSource(std::string settingsFile, int64_t seed);
    StoredSettings readSettings() override;
    int32_t routeSeed(int32_t routeNumber) override;

private:
    std::string settingsFile_;
    int64_t seed_;
};

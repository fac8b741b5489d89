// Where the running saver's routes come from: the settings store, read at every route start, with the size and
// hold spacing of the command line in place of the stored ones; and the seed option (else the clock).
#pragma once

#include "core/settings.h"
#include "runner/cmdline.h"

#include <optional>
#include <string>

class StoreRouteSource : public RouteSource {
public:
    // From the command line: the settings file (empty for the per-user store), the seed (see
    // routeSeedFromOption: monitor number `monitor`'s route n) and the size and hold spacing given.
    explicit StoreRouteSource(const Options& options, int32_t monitor = 0);
    StoredSettings readSettings() override;
    int32_t routeSeed(int32_t routeNumber) override;

private:
    std::string settingsFile_;
    int64_t seed_;
    int32_t monitor_;
    std::optional<int32_t> size_;
    std::optional<int32_t> holdSpacing_;
};

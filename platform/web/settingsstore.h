// The browser's settings store: a SettingsStore (runner/settingsstore.h) on the page's local storage, one entry a
// value under the value's own name ("size", "holdspacing", "head" ...), as decimal text.
//   [x] read: each entry that counts as a 32-bit number, as the INI file's values do; any other is no value
//   [x] write: every value in order; refused, with the reason, when the browser keeps none (storage off or full)
#pragma once

#include "runner/settingsstore.h"

class WebSettingsStore final : public SettingsStore {
public:
    StoredValues read() override;
    bool write(const std::vector<SettingValue>& values, std::string& reason) override;
};

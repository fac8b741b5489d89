/*
 * Reads and writes settings entry by entry through the page's storage calls, so an unreadable
 * entry costs only its own value.
 */
#include "platform/web/settingsstore.h"

#include "platform/web/page.h"

#include <cstdlib>

StoredValues WebSettingsStore::read()
{
    StoredValues stored;
    for (int32_t i = 0; i < kSettingCount; ++i) {
        char* text = vellomar_storage_read(kSettingDefaults[i].name);
        int32_t value = 0;
        if (text && parseStoredNumber(text, value))
            stored.values[i] = value;
        std::free(text);
    }
    return stored;
}

bool WebSettingsStore::write(const std::vector<SettingValue>& values, std::string& reason)
{
    for (const SettingValue& value : values) {
        // The first refusal ends the loop: if the third value is refused, the first two stay
        // stored.
        if (!vellomar_storage_write(value.name, std::to_string(value.value).c_str())) {
            reason = "the browser keeps no settings for this page";
            return false;
        }
    }
    return true;
}

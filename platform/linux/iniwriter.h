// Writing the settings file: the values put in as the toolkit writes them, every other line kept, and the file
// replaced whole.
#pragma once

#include "runner/settingsstore.h"

#include <cstdint>
#include <string>
#include <vector>

class QSettings;

// Stores the values as decimal numbers in the settings file at path, every other line kept as the toolkit keeps
// it. The new file is written whole beside the old one under a name nobody else can have taken, then renamed over
// it: a reader sees the old or the new file, never part of one. Temporaries of earlier saves that were cut short
// are removed. False with the reason, in errorText's words.
bool writeSettingsFile(const std::string& path, const std::vector<SettingValue>& values, std::string& reason);

// Stores the value as a decimal number through the toolkit's own writer; true when the store accepted it.
bool writeSetting(QSettings* store, const char* name, int32_t value);

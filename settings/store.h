// The settings store on Qt: eleven 32-bit values in an INI file, read and written by name.
#pragma once

#include "core/settings.h"

#include <QString>
#include <memory>
#include <string>

class QSettings;

// Opens the store: the given file, or the per-user store when the name is empty.
// Gives no store when the file exists but is not a plain file; reads then take their defaults.
std::unique_ptr<QSettings> openSettingsStore(const std::string& file);

// Where the store lives, for messages.
QString settingsStoreLocation(const std::string& file);

// The stored value, or the default when it is missing or not a 32-bit number.
int32_t readSetting(QSettings* store, const char* name, int32_t defaultValue);

// Stores the value as a decimal number; true when the store accepted it.
bool writeSetting(QSettings* store, const char* name, int32_t value);

// Parses stored text that counts as a 32-bit number: signed decimal up to 4294967295, or 0x and 1 to 8 hex digits.
bool parseStoredNumber(const QString& text, int32_t& value);

// All eleven values of the store (the given file, or the per-user store when the name is empty), each one
// missing or unreadable taking its default.
StoredSettings readStoredSettings(const std::string& file);

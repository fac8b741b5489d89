// The settings store on Qt: eleven 32-bit values in an INI file, read and written by name.
#pragma once

#include "core/settings.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <string>
#include <vector>

class QSettings;

// Opens the store: the given file, or the per-user store when the name is empty.
// Gives no store when the file exists but is not a plain file; reads then take their defaults.
std::unique_ptr<QSettings> openSettingsStore(const std::string& file);

// Where the store lives, as the bytes of its path: the given file as given, or the per-user store,
// $XDG_CONFIG_HOME/Orlenk/Vellomar.conf ($HOME/.config when that is not set), where the toolkit keeps it.
std::string settingsStorePath(const std::string& file);

// Where the store lives, for messages.
QString settingsStoreLocation(const std::string& file);

// One value to store, by name.
struct SettingValue {
    const char* name;
    int32_t value;
};

// Stores the values as decimal numbers in the settings file (the given one, or the per-user store), every other
// line kept as the toolkit keeps it. The new file is written whole beside the old one under a name nobody else
// can have taken, then renamed over it: a reader sees the old or the new file, never part of one. Temporaries
// of earlier saves that were cut short are removed. False with the reason, in errorText's words.
bool writeStoredSettings(const std::string& file, const std::vector<SettingValue>& values, QString& reason);

// The stored value, or the default when it is missing or not a 32-bit number.
int32_t readSetting(QSettings* store, const char* name, int32_t defaultValue);

// Stores the value as a decimal number; true when the store accepted it.
bool writeSetting(QSettings* store, const char* name, int32_t value);

// Parses stored text that counts as a 32-bit number: signed decimal up to 4294967295, or 0x and 1 to 8 hex digits.
bool parseStoredNumber(const QString& text, int32_t& value);

// The most a settings file may hold; a larger one counts as unreadable.
inline constexpr qsizetype kMostSettingsBytes = 1 << 20;

// Reads a settings file: opened once without waiting (a pipe or device in its place is not read), checked on
// the open descriptor to be a plain file of at most kMostSettingsBytes, and read whole. False, with no text,
// when it is missing, not a plain file, too large or cannot be read.
bool readSettingsText(const std::string& path, QByteArray& text);

// The top-level values of an INI file ([General], or before any section), by key, as the toolkit's INI
// format reads them: strings, lists for unquoted commas, and the typed values its @ forms name.
using IniValues = QHash<QString, QVariant>;
IniValues parseSettingsText(QByteArrayView text);

// The value under name when it is a 32-bit number, else the default.
int32_t readSetting(const IniValues& values, const char* name, int32_t defaultValue);

// All eleven values of the store (the given file, or the per-user store when the name is empty), each one
// missing or unreadable taking its default. The file is read with readSettingsText.
StoredSettings readStoredSettings(const std::string& file);

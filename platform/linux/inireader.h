// Reading the settings file: its text read whole and bounded, the INI format read as the toolkit reads it, and
// the text that counts as a stored number.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <string>

class QSettings;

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

// The value under name when it is a 32-bit number, else none.
std::optional<int32_t> storedNumber(const IniValues& values, const char* name);

// The value under name when it is a 32-bit number, else the default.
int32_t readSetting(const IniValues& values, const char* name, int32_t defaultValue);

// The same through the toolkit's own reader: the stored value, or the default when it is missing or not a
// 32-bit number (or there is no store).
int32_t readSetting(QSettings* store, const char* name, int32_t defaultValue);

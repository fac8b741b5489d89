/*
 * Reads and writes 32-bit settings by name through QSettings, treating what is stored as text that
 * may be missing or malformed. readStoredSettings opens the store once and lends it to readSetting
 * for each value; a null store gives every value its default. parseStoredNumber decides which
 * texts count as numbers and leaves its output untouched when it refuses one.
 */
#include "settings/store.h"

#include <QFileInfo>
#include <QSettings>
#include <algorithm>

std::unique_ptr<QSettings> openSettingsStore(const std::string& file)
{
    if (file.empty())
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Orlenk", "Vellomar");
    const QString path = QString::fromStdString(file);
    const QFileInfo info(path);
    // A device or a pipe could block the reader or never end; only a plain file, a directory or nothing is opened.
    if (info.exists() && !info.isFile() && !info.isDir())
        return nullptr;
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QString settingsStoreLocation(const std::string& file)
{
    if (!file.empty())
        return QString::fromStdString(file);
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orlenk", "Vellomar").fileName();
}

bool parseStoredNumber(const QString& text, int32_t& value)
{
    auto digitValue = [](QChar c, int32_t base) -> int32_t {
        const char16_t u = c.unicode();
        // 99 is above both bases, so a character that is no digit fails the same test as a digit
        // too large: 'a' gives 10, which passes in base 16 but not in base 10.
        int32_t digit = 99;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        return digit < base ? digit : -1;
    };
    const bool hex = text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X"));
    const bool negative = !hex && text.startsWith(QLatin1Char('-'));
    const int32_t base = hex ? 16 : 10;
    qsizetype first = hex ? 2 : (negative || text.startsWith(QLatin1Char('+'))) ? 1 : 0;
    const qsizetype digits = text.size() - first;
    if (digits < 1 || (hex && digits > 8))
        return false;
    int64_t magnitude = 0;
    for (qsizetype i = first; i < text.size(); ++i) {
        const int32_t digit = digitValue(text[i], base);
        if (digit < 0)
            return false;
        magnitude = magnitude * base + digit;
        // Checked after each digit, so the next multiplication starts from at most 0xFFFFFFFF and
        // cannot overflow int64_t, however long the text is.
        if (magnitude > 0xFFFFFFFFLL)
            return false;
    }
    const int64_t number = negative ? -magnitude : magnitude;
    if (number < INT32_MIN)
        return false;
    // Numbers above INT32_MAX keep their bits and turn negative: 4294967295 and 0xFFFFFFFF both
    // give -1. The cast to uint32_t in readStoredSettings restores such colours.
    value = static_cast<int32_t>(static_cast<uint32_t>(number));
    return true;
}

int32_t readSetting(QSettings* store, const char* name, int32_t defaultValue)
{
    if (!store)
        return defaultValue;
    const QVariant stored = store->value(QLatin1String(name));
    // Qt returns an INI value with unquoted commas as a string list, for example; such a value
    // takes the default and is not converted.
    if (stored.typeId() != QMetaType::QString)
        return defaultValue;
    int32_t value = 0;
    return parseStoredNumber(stored.toString(), value) ? value : defaultValue;
}

bool writeSetting(QSettings* store, const char* name, int32_t value)
{
    if (!store || !store->isWritable())
        return false;
    store->setValue(QLatin1String(name), QString::number(value));
    return true;
}

StoredSettings readStoredSettings(const std::string& file)
{
    const std::unique_ptr<QSettings> store = openSettingsStore(file);
    auto read = [&](int32_t setting) {
        return readSetting(store.get(), kSettingDefaults[setting].name, kSettingDefaults[setting].value);
    };
    StoredSettings settings;
    settings.size = read(kSizeSetting);
    settings.holdSpacing = read(kHoldSpacingSetting);
    for (int32_t i = 0; i < kColourCount; ++i)
        settings.colours[i] = static_cast<uint32_t>(read(kFirstColourSetting + i));
    return settings;
}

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
        if (magnitude > 0xFFFFFFFFLL)
            return false;
    }
    const int64_t number = negative ? -magnitude : magnitude;
    if (number < INT32_MIN)
        return false;
    value = static_cast<int32_t>(static_cast<uint32_t>(number));
    return true;
}

int32_t readSetting(QSettings* store, const char* name, int32_t defaultValue)
{
    if (!store)
        return defaultValue;
    const QVariant stored = store->value(QLatin1String(name));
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

BodyDimensions scaledBody(int32_t size)
{
    auto scale = [size](int32_t base) { return base * size / 5; };
    const BodyDimensions& b = baseDimensions;
    return {scale(b.shin),     scale(b.thigh),   scale(b.hipWidth), scale(b.torso),     scale(b.shoulderWidth),
            scale(b.upperArm), scale(b.forearm), scale(b.neck),     scale(b.headWidth), scale(b.headHeight)};
}

RouteSettings loadSettings(World& world)
{
    const std::unique_ptr<QSettings> store = openSettingsStore(world.settingsFile);
    RouteSettings route;
    route.size = std::clamp(readSetting(store.get(), kSettingDefaults[0].name, kSettingDefaults[0].value),
                            kMinSize, kMaxSize);
    route.holdSpacing = std::clamp(readSetting(store.get(), kSettingDefaults[1].name, kSettingDefaults[1].value),
                                   kMinHoldSpacing, kMaxHoldSpacing);
    for (int32_t i = 0; i < 9; ++i) {
        const SettingDefault& colour = kSettingDefaults[kFirstColourSetting + i];
        world.colours[i] = static_cast<uint32_t>(readSetting(store.get(), colour.name, colour.value));
    }
    world.body = scaledBody(route.size);
    return route;
}

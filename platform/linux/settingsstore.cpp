/*
 * Ties the stored settings to one INI file: reads turn its text into numbers by setting, writes
 * check the path first, and each works out the path anew from the given name or the environment.
 */
#include "platform/linux/settingsstore.h"

#include "platform/linux/inireader.h"
#include "platform/linux/iniwriter.h"
#include "runner/fileops.h"

#include <QFile>
#include <cstdlib>

std::string settingsStorePath(const std::string& file)
{
    if (!file.empty())
        return file;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_CONFIG_HOME counts as unset; with HOME unset too, the folder is /.config at the
    // root.
    const std::string folder = configHome && *configHome ? configHome : std::string(home ? home : "") + "/.config";
    return folder + "/Orlenk/Vellomar.conf";
}

QString settingsStoreLocation(const std::string& file)
{
    return QFile::decodeName(QByteArray::fromStdString(settingsStorePath(file)));
}

StoredValues IniSettingsStore::read()
{
    QByteArray text;
    const IniValues values = readSettingsText(settingsStorePath(file_), text) ? parseSettingsText(text) : IniValues();
    StoredValues stored;
    // Slot i belongs to the name in row i of kSettingDefaults.
    for (int32_t i = 0; i < kSettingCount; ++i)
        stored.values[i] = storedNumber(values, kSettingDefaults[i].name);
    return stored;
}

bool IniSettingsStore::write(const std::vector<SettingValue>& values, std::string& reason)
{
    const std::string path = settingsStorePath(file_);
    reason = whyNotWritable(path, FileKind::PlainOnly, MissingFolders::Made);
    // A non-empty reason stops here, before the file is touched.
    return reason.empty() && writeSettingsFile(path, values, reason);
}

StoredSettings readStoredSettings(const std::string& file)
{
    return settingsOrDefaults(IniSettingsStore(file).read());
}

// The settings store on Linux: eleven 32-bit values by name in an INI file, the one --settings names or the
// per-user one. Read with inireader.h, written with iniwriter.h; the rules over them are runner/settingsstore.h's.
#pragma once

#include "runner/settingsstore.h"

#include <QString>
#include <string>

// Where the store lives, as the bytes of its path: the given file as given, or the per-user store,
// $XDG_CONFIG_HOME/Orlenk/Vellomar.conf ($HOME/.config when that is not set), where the toolkit keeps it.
std::string settingsStorePath(const std::string& file);

// Where the store lives, for messages.
QString settingsStoreLocation(const std::string& file);

// The store in the given file, or the per-user store when the name is empty.
class IniSettingsStore final : public SettingsStore {
public:
    explicit IniSettingsStore(std::string file) : file_(std::move(file)) {}
    // The file read with readSettingsText: a missing or unreadable one holds nothing.
    StoredValues read() override;
    // Refused, with the reason, when a file could not be written at the store's path (a folder, a device, no
    // permission); else written with writeSettingsFile.
    bool write(const std::vector<SettingValue>& values, std::string& reason) override;

private:
    std::string file_;
};

// All eleven values of the store (the given file, or the per-user store when the name is empty), each one
// missing or unreadable taking its default.
StoredSettings readStoredSettings(const std::string& file);

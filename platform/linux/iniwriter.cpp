#include "platform/linux/iniwriter.h"

#include "platform/linux/inireader.h"
#include "platform/linux/wholefile.h"
#include "runner/fileops.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An earlier save's temporary lives at most this long; an older one was left by a save that was cut short.
constexpr int kStaleTemporarySeconds = 60;

// The folder and the name of a path.
std::pair<std::string, std::string> splitPath(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The temporaries of our saves of `name` are ".name." and six characters; those left by a save that was cut
// short (a kill during the write) are removed.
void removeStaleTemporaries(const std::string& folder, const std::string& name)
{
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return;
    const std::string prefix = "." + name + ".";
    const time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(listing)) {
        const std::string entryName = entry->d_name;
        struct stat info {};
        if (entryName.size() == prefix.size() + 6 && entryName.rfind(prefix, 0) == 0 &&
            fstatat(dirfd(listing), entryName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == getuid() && now - info.st_mtime > kStaleTemporarySeconds)
            unlinkat(dirfd(listing), entryName.c_str(), 0);
    }
    closedir(listing);
}

// Writes the bytes as the file at path, placed whole, synced, with the old file's permissions. A link at path is
// followed, so that a settings file kept elsewhere stays where it is. 0, or the error.
int replaceFile(const std::string& path, const QByteArray& bytes)
{
    std::string target = path;
    if (char* resolved = realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    const auto [folder, name] = splitPath(target);
    if (const int error = makeFolders(folder))
        return error;
    removeStaleTemporaries(folder, name);
    return placeWholeFile(target, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                          {.keepPermissions = true, .sync = true});
}

} // namespace

bool writeSettingsFile(const std::string& path, const std::vector<SettingValue>& values, std::string& reason)
{
    QByteArray old;
    struct stat info {};
    if (!readSettingsText(path, old) && stat(path.c_str(), &info) == 0) {
        reason = S_ISREG(info.st_mode) && info.st_size > kMostSettingsBytes
            ? "it is larger than " + std::to_string(kMostSettingsBytes) + " bytes"
            : "it cannot be read";
        return false;
    }
    // The toolkit writes the new text from the old, in a private folder of the program's own.
    const QTemporaryDir scratch;
    const QString scratchFile = scratch.filePath(QStringLiteral("settings.conf"));
    QFile copy(scratchFile);
    if (!scratch.isValid() || !copy.open(QIODevice::WriteOnly) || copy.write(old) != old.size() || !copy.flush()) {
        reason = "no temporary file could be written";
        return false;
    }
    copy.close();
    {
        QSettings store(scratchFile, QSettings::IniFormat);
        for (const SettingValue& setting : values)
            store.setValue(QLatin1String(setting.name), QString::number(setting.value));
        store.sync();
        // A line of the old file that could not be read leaves FormatError behind; the new file is written.
        if (store.status() == QSettings::AccessError) {
            reason = "no temporary file could be written";
            return false;
        }
    }
    QFile written(scratchFile);
    if (!written.open(QIODevice::ReadOnly)) {
        reason = "no temporary file could be written";
        return false;
    }
    if (const int error = replaceFile(path, written.readAll())) {
        reason = errorText(error);
        return false;
    }
    return true;
}

bool writeSetting(QSettings* store, const char* name, int32_t value)
{
    if (!store || !store->isWritable())
        return false;
    store->setValue(QLatin1String(name), QString::number(value));
    return true;
}

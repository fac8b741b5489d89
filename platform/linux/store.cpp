#include "platform/linux/store.h"

#include "platform/linux/wholefile.h"
#include "runner/fileops.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isIniSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isIniSpecial(char c)
{
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

int digitOf(char c, int base)
{
    const int digit = c >= '0' && c <= '9' ? c - '0'
        : c >= 'a' && c <= 'f'             ? c - 'a' + 10
        : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                           : 99;
    return digit < base ? digit : -1;
}

// One logical line of the file: where it starts, how long it is and where its first unquoted '=' lies (-1 for
// none). A backslash escapes the next character (a line end too), quotes may span lines, and ';' at the start
// of a line makes it a comment and elsewhere ends the line. False at the end of the text.
struct IniLine {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;
};

bool nextIniLine(QByteArrayView data, qsizetype& pos, IniLine& line)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    qsizetype start = pos;
    line.equals = -1;
    while (start < size && isIniSpace(data[start]))
        ++start;
    qsizetype i = start;
    while (i < size) {
        const char ch = data[i++];
        if (!isIniSpecial(ch))
            continue;
        if (ch == '=') {
            if (!inQuotes && line.equals == -1)
                line.equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char escaped = data[i++];
                if (i < size && ((escaped == '\n' && data[i] == '\r') || (escaped == '\r' && data[i] == '\n')))
                    ++i;
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (i == start + 1) { // ';' starting a line: a comment to the end of it
            while (i < size && data[i] != '\n' && data[i] != '\r')
                ++i;
            while (i < size && isIniSpace(data[i]))
                ++i;
            start = i;
        } else if (!inQuotes) {
            --i;
            break;
        }
    }
    pos = i;
    line.start = start;
    line.length = i - start;
    return line.length > 0;
}

// A key as it is written in the file: '\' stands for '/', %XX and %UXXXX for a character.
QString unescapedIniKey(QByteArrayView key)
{
    const QString text = QString::fromUtf8(key);
    QString result;
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (text[i] != u'%' || i == text.size() - 1) {
            result += text[i++];
            continue;
        }
        const bool wide = text[i + 1] == u'U';
        const qsizetype first = i + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        bool ok = false;
        const ushort code =
            first + digits > text.size() ? 0 : QStringView(text).sliced(first, digits).toUShort(&ok, 16);
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

// A stored string that names a typed value (@String(...), @ByteArray(...), @Variant(...)) as that value. Other
// forms that begin with '@' are kept as text: no stored number begins with '@'.
QVariant typedIniValue(const QString& text)
{
    if (!text.startsWith(u'@') || !text.endsWith(u')'))
        return text;
    if (text.startsWith(QLatin1String("@ByteArray(")))
        return QStringView(text).sliced(11).chopped(1).toLatin1();
    if (text.startsWith(QLatin1String("@String(")))
        return QStringView(text).sliced(8).chopped(1).toString();
    const bool dateTime = text.startsWith(QLatin1String("@DateTime("));
    if (!dateTime && !text.startsWith(QLatin1String("@Variant(")))
        return text;
    QByteArray bytes = QStringView(text).sliced(dateTime ? 10 : 9).toLatin1();
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
    // Only a stored string can hold a number: any other type is left unread (and unwarned about).
    quint32 type = 0;
    stream >> type;
    if (type != QMetaType::QString)
        return QVariant();
    stream.device()->seek(0);
    QVariant value;
    stream >> value;
    return value;
}

// The text after '=': leading blanks skipped, trailing ones dropped unless quoted, C escapes (\n, \x41, \101)
// decoded, quotes removed; an unquoted comma makes a list.
QVariant unescapedIniValue(QByteArrayView text)
{
    static const char escapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                      {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    const qsizetype size = text.size();
    QString current;
    QStringList list;
    bool isList = false, inQuotes = false, quoted = false, chopAtEnd = true;
    qsizetype i = 0;
    qsizetype keep = 0; // blanks before this length of the current value are never dropped
    auto skipBlanks = [&] {
        while (i < size && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        keep = current.size();
    };
    auto dropTrailingBlanks = [&] {
        while (current.size() > keep && (current.back() == u' ' || current.back() == u'\t'))
            current.chop(1);
    };
    // A numeric escape's digits from i on, in the given base; false when the text ends with them.
    auto numericEscape = [&](uint32_t value, int base) {
        while (i < size && digitOf(text[i], base) >= 0)
            value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digitOf(text[i++], base));
        current += QChar(static_cast<char16_t>(value));
        keep = current.size();
        return i < size;
    };
    skipBlanks();
    while (i < size) {
        const char ch = text[i];
        if (ch == '\\') {
            if (++i >= size) {
                chopAtEnd = false;
                break;
            }
            const char code = text[i++];
            const auto simple =
                std::find_if(std::begin(escapes), std::end(escapes), [&](const char(&e)[2]) { return e[0] == code; });
            if (simple != std::end(escapes)) {
                current += QLatin1Char((*simple)[1]);
            } else if (code == 'x' && i >= size) {
                chopAtEnd = false;
                break;
            } else if (code == 'x' && digitOf(text[i], 16) >= 0) {
                if (!numericEscape(0, 16)) {
                    chopAtEnd = false;
                    break;
                }
            } else if (digitOf(code, 8) >= 0) {
                if (!numericEscape(static_cast<uint32_t>(digitOf(code, 8)), 8)) {
                    chopAtEnd = false;
                    break;
                }
            } else if ((code == '\n' || code == '\r') && i < size && (text[i] == '\n' || text[i] == '\r') &&
                       text[i] != code) {
                ++i;
            }
            keep = current.size();
        } else if (ch == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
        } else if (ch == ',' && !inQuotes) {
            if (!quoted)
                dropTrailingBlanks();
            isList = true;
            list.append(current);
            current.clear();
            quoted = false;
            ++i;
            skipBlanks();
        } else {
            qsizetype j = i + 1;
            while (j < size && text[j] != '\\' && text[j] != '"' && text[j] != ',')
                ++j;
            current += QString::fromUtf8(text.sliced(i, j - i));
            i = j;
        }
    }
    if (chopAtEnd && !quoted)
        dropTrailingBlanks();
    if (isList) {
        list.append(current);
        return list;
    }
    return typedIniValue(current);
}

// Whether a section header ([General], or none yet) holds the top-level keys.
bool isTopLevelSection(QByteArrayView header)
{
    qsizetype end = header.indexOf(']');
    if (end < 0)
        end = header.size();
    return header.first(end).sliced(1).trimmed().compare("general", Qt::CaseInsensitive) == 0;
}

} // namespace

IniValues parseSettingsText(QByteArrayView text)
{
    if (text.startsWith("\xef\xbb\xbf"))
        text = text.sliced(3);
    IniValues values;
    bool topLevel = true;
    qsizetype pos = 0;
    IniLine line;
    while (nextIniLine(text, pos, line)) {
        const QByteArrayView content = text.sliced(line.start, line.length);
        if (content.startsWith('[')) {
            topLevel = isTopLevelSection(content);
            continue;
        }
        if (!topLevel || line.equals < 0)
            continue;
        const qsizetype equals = line.equals - line.start;
        values.insert(unescapedIniKey(content.first(equals).trimmed()), unescapedIniValue(content.sliced(equals + 1)));
    }
    return values;
}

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

std::string settingsStorePath(const std::string& file)
{
    if (!file.empty())
        return file;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const std::string folder = configHome && *configHome ? configHome : std::string(home ? home : "") + "/.config";
    return folder + "/Orlenk/Vellomar.conf";
}

QString settingsStoreLocation(const std::string& file)
{
    return QFile::decodeName(QByteArray::fromStdString(settingsStorePath(file)));
}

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

bool writeStoredSettings(const std::string& file, const std::vector<SettingValue>& values, QString& reason)
{
    const std::string path = settingsStorePath(file);
    QByteArray old;
    struct stat info {};
    if (!readSettingsText(path, old) && stat(path.c_str(), &info) == 0) {
        reason = S_ISREG(info.st_mode) && info.st_size > kMostSettingsBytes
            ? QStringLiteral("it is larger than %1 bytes").arg(kMostSettingsBytes)
            : QStringLiteral("it cannot be read");
        return false;
    }
    // The toolkit writes the new text from the old, in a private folder of the program's own.
    const QTemporaryDir scratch;
    const QString scratchFile = scratch.filePath(QStringLiteral("settings.conf"));
    QFile copy(scratchFile);
    if (!scratch.isValid() || !copy.open(QIODevice::WriteOnly) || copy.write(old) != old.size() || !copy.flush()) {
        reason = QStringLiteral("no temporary file could be written");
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
            reason = QStringLiteral("no temporary file could be written");
            return false;
        }
    }
    QFile written(scratchFile);
    if (!written.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("no temporary file could be written");
        return false;
    }
    if (const int error = replaceFile(path, written.readAll())) {
        reason = QString::fromStdString(errorText(error));
        return false;
    }
    return true;
}

bool readSettingsText(const std::string& path, QByteArray& text)
{
    text.clear();
    // Opened once and never waited on: a pipe or device put in the file's place is seen on the open descriptor.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool readable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMostSettingsBytes;
    if (readable) {
        // Room for the size the file has now and one byte more, to see it grow; never more than the limit allows.
        text.resize(static_cast<qsizetype>(info.st_size) + 1);
        qsizetype filled = 0;
        while (filled < text.size()) {
            const ssize_t n = ::read(fd, text.data() + filled, static_cast<size_t>(text.size() - filled));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                readable = n == 0;
                break;
            }
            filled += n;
            if (filled == text.size() && text.size() <= kMostSettingsBytes)
                text.resize(static_cast<qsizetype>(kMostSettingsBytes) + 1);
        }
        // A file that grew past the limit while it was read counts as too large.
        readable = readable && filled <= kMostSettingsBytes;
        text.resize(readable ? filled : 0);
    }
    ::close(fd);
    return readable;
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

int32_t readSetting(const IniValues& values, const char* name, int32_t defaultValue)
{
    const QVariant stored = values.value(QLatin1String(name));
    int32_t value = 0;
    return stored.typeId() == QMetaType::QString && parseStoredNumber(stored.toString(), value) ? value : defaultValue;
}

StoredSettings readStoredSettings(const std::string& file)
{
    QByteArray text;
    const IniValues values = readSettingsText(settingsStorePath(file), text) ? parseSettingsText(text) : IniValues();
    auto read = [&](int32_t setting) {
        return readSetting(values, kSettingDefaults[setting].name, kSettingDefaults[setting].value);
    };
    StoredSettings settings;
    settings.size = read(kSizeSetting);
    settings.holdSpacing = read(kHoldSpacingSetting);
    for (int32_t i = 0; i < kColourCount; ++i)
        settings.colours[i] = static_cast<uint32_t>(read(kFirstColourSetting + i));
    return settings;
}

#include "platform/linux/inireader.h"

#include "runner/settingsstore.h"

#include <QDataStream>
#include <QIODevice>
#include <QSettings>
#include <algorithm>
#include <cerrno>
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

int32_t readSetting(QSettings* store, const char* name, int32_t defaultValue)
{
    if (!store)
        return defaultValue;
    const QVariant stored = store->value(QLatin1String(name));
    if (stored.typeId() != QMetaType::QString)
        return defaultValue;
    int32_t value = 0;
    return parseStoredNumber(stored.toString().toStdString(), value) ? value : defaultValue;
}

std::optional<int32_t> storedNumber(const IniValues& values, const char* name)
{
    const QVariant stored = values.value(QLatin1String(name));
    int32_t value = 0;
    if (stored.typeId() != QMetaType::QString || !parseStoredNumber(stored.toString().toStdString(), value))
        return std::nullopt;
    return value;
}

int32_t readSetting(const IniValues& values, const char* name, int32_t defaultValue)
{
    return storedNumber(values, name).value_or(defaultValue);
}

#include "runner/message.h"

#include "runner/fileops.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

void appendHexEscape(std::string& out, unsigned char byte)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
}

// The length of the valid UTF-8 sequence at text[i] that is safe to print as it is (no C1 control, line
// separator or bidirectional format character), or 0.
size_t printableSequenceAt(std::string_view text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    uint32_t code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(i + k) & 0x3F);
    }
    const uint32_t shortest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Line separators and the bidirectional formatting characters, which could turn a message around.
    const bool bidi = code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
        (code >= 0x2066 && code <= 0x2069);
    const bool control = code <= 0x9F || code == 0x2028 || code == 0x2029 || bidi;
    const bool valid = code >= shortest[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    return valid && !control ? length : 0;
}

enum class Escape { Controls, ControlsAndQuotes };

// Appends text with control characters and bytes that are not UTF-8 as escapes; with ControlsAndQuotes,
// backslashes and single quotes too. Appending to a string the caller started (rather than concatenating the
// result) also keeps GCC 12 at -O3 from a false -Wrestrict inside std::string's operator+.
void appendEscaped(std::string& out, std::string_view text, Escape escape)
{
    out.reserve(out.size() + text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t length = printableSequenceAt(text, i);
            if (length == 0) {
                appendHexEscape(out, c);
                i += 1;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c == 0x7F)
            appendHexEscape(out, c);
        else if (escape == Escape::ControlsAndQuotes && (c == '\\' || c == '\''))
            (out += '\\') += static_cast<char>(c);
        else
            out += static_cast<char>(c);
        i += 1;
    }
}

} // namespace

std::string quotedText(std::string_view text)
{
    std::string quoted = "'";
    appendEscaped(quoted, text, Escape::ControlsAndQuotes);
    quoted += '\'';
    return quoted;
}

namespace {

bool progressShown = false;

// The progress line, if one shows, goes: what is written next starts on a clear line.
void clearProgress()
{
    if (progressShown)
        writeWhole(kStandardError, "\r\033[K");
    progressShown = false;
}

} // namespace

void showProgress(std::string_view line)
{
    if (!isProgressTerminal(kStandardError))
        return;
    std::string shown = "\r";
    appendEscaped(shown, line, Escape::Controls);
    writeWhole(kStandardError, shown + "\033[K");
    progressShown = true;
}

void reportError(std::string_view message)
{
    clearProgress();
    // One write, so that the line never interleaves with another process's output on the same terminal.
    std::string line = "vellomar: ";
    appendEscaped(line, message, Escape::Controls);
    line += '\n';
    writeWhole(kStandardError, line);
}

int refuse(std::string_view message)
{
    reportError(message);
    return 2;
}

bool writeLine(int fd, const std::string& line, std::string& reason)
{
    clearProgress();
    if (standardStreamWasClosed(fd)) {
        reason = std::strerror(EBADF);
        return false;
    }
    if (const int error = writeWhole(fd, line + "\n")) {
        reason = std::strerror(error);
        return false;
    }
    return true;
}

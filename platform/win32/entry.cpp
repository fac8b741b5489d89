#include "platform/win32/entry.h"

#include <cctype>
#include <charconv>

namespace {

// A window handle as the system writes it on the command line: a decimal number (some write it signed).
bool parseWindowNumber(const std::string& text, uintptr_t& window)
{
    if (text.empty())
        return false;
    const bool negative = text[0] == '-';
    const char* first = text.data() + (negative ? 1 : 0);
    const char* last = text.data() + text.size();
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value, 10);
    if (error != std::errc() || end != last || first == last || value == 0)
        return false;
    window = static_cast<uintptr_t>(negative ? 0 - value : value);
    return true;
}

} // namespace

SaverCommand parseSaverCommand(const std::vector<std::string>& args)
{
    SaverCommand command;
    if (args.empty())
        return command;
    const std::string& first = args[0];
    if (first.rfind("--", 0) == 0)
        return {SaverMode::Options, 0};
    if (first.size() < 2 || (first[0] != '/' && first[0] != '-'))
        return {SaverMode::Ignore, 0};
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(first[1])));
    // The window number follows the letter after a colon or a space, or as the next argument.
    std::string rest = first.substr(2);
    if (!rest.empty() && (rest[0] == ':' || rest[0] == ' '))
        rest = rest.substr(1);
    else if (!rest.empty())
        return {SaverMode::Ignore, 0};
    if (rest.empty() && args.size() > 1)
        rest = args[1];
    switch (letter) {
    case 's':
        return {SaverMode::FullScreen, 0};
    case 'c': {
        uintptr_t owner = 0;
        parseWindowNumber(rest, owner);
        return {SaverMode::Configure, owner};
    }
    case 'p':
    case 'l': {
        uintptr_t parent = 0;
        if (!parseWindowNumber(rest, parent))
            return {SaverMode::BadPreview, 0};
        return {SaverMode::Preview, parent};
    }
    default:
        return {SaverMode::Ignore, 0};
    }
}

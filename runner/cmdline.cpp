/*
 * Turns the program's arguments into an Options record, writes the help text, and derives the
 * random seed of each route. The table kOptions drives both parsing and help, so a row added there
 * is recognised and listed at once, while a new OptionKind also needs its case in takeValue.
 * parseCommandLine splits each argument, looks its name up, passes values to takeValue, and judges
 * conflicts between options only after the last argument, so their order on the line does not
 * matter there. The parsers of single values write their result only on success.
 */
#include "runner/cmdline.h"

#include "core/settings.h"
#include "runner/fileops.h"
#include "runner/message.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <iterator>
#include <optional>

namespace {

// A whole number from first to last with nothing else around it.
bool parseWhole(const std::string& text, int64_t lowest, int64_t highest, int base, int64_t& value)
{
    // A leading sign is refused here because from_chars would accept a minus by itself. Blanks
    // need no check: from_chars does not skip them, so " 5" fails below.
    if (text.empty() || text.size() > 20 || text[0] == '+' || text[0] == '-')
        return false;
    int64_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, base);
    // Three ways to fail: no digits or a number beyond 64 bits (error), text left over as in
    // "12px" (end stops at the p), and a number outside the bounds, which are both allowed
    // themselves.
    if (error != std::errc() || end != text.data() + text.size() || parsed < lowest || parsed > highest)
        return false;
    value = parsed;
    return true;
}

// Splits at the first small x, so "1024x768" gives 1024 and 768, while "1024x768x2" fails because
// "768x2" is not a whole number. Both sides are parsed before either is stored, so a bad value
// leaves width and height as they were.
bool parseGeometry(const std::string& text, int32_t& width, int32_t& height)
{
    const size_t x = text.find('x');
    int64_t w = 0, h = 0;
    if (x == std::string::npos || !parseWhole(text.substr(0, x), 1, kMaxClientSide, 10, w) ||
        !parseWhole(text.substr(x + 1), 1, kMaxClientSide, 10, h))
        return false;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

// The video format a recording's file name asks for by its extension (of any case), if any.
std::optional<VideoFormat> videoFormatOf(const std::string& file)
{
    // Compares backwards from the last character. The file name must be longer than the extension,
    // which keeps the comparison inside the name and refuses a bare ".mp4". Only the given name is
    // lowered, so the extensions passed in must be lower case.
    const auto endsWith = [&](std::string_view extension) {
        return file.size() > extension.size() &&
            std::equal(extension.rbegin(), extension.rend(), file.rbegin(), [](char wanted, char given) {
                   // The cast matters for non-ASCII names: tolower is undefined for a negative
                   // char.
                   return wanted == std::tolower(static_cast<unsigned char>(given));
               });
    };
    if (endsWith(".mp4"))
        return VideoFormat::H264InMp4;
    if (endsWith(".webm"))
        return VideoFormat::Vp9InWebm;
    return std::nullopt;
}

// What an option is, and what it sets.
enum class OptionKind {
    Mode,
    ShowFrameRate,
    // Carries a value and also chooses a mode: parseCommandLine adds Mode::Embedded itself when it
    // has seen one.
    WindowId,
    Seed,
    Settings,
    Trace,
    Turns,
    Geometry,
    Frames,
    Record,
    Size,
    HoldSpacing
};
// Where an option has a place: in a run of its own, with the headless runner only, or only where the saver draws.
enum class Belongs { Anywhere, HeadlessOnly, DrawingOnly };

// One row of the option table. A new row must agree with its kind: rows of kind Mode and
// ShowFrameRate have no value name, and the other kinds have one, because takeValue has work to do
// only for those.
struct OptionSpec {
    const char* name;
    OptionKind kind;
    Mode mode; // what a mode option chooses
    // Also decides the parsing: with a null pointer the option refuses "=value", otherwise it
    // takes an inline value or the next argument.
    const char* value; // the value's name in --help, or none
    const char* help;
    Belongs belongs;
    // An option not accepted on the platform is refused by parseCommandLine and left out of the
    // help.
    bool onLinux;
    bool onWindows;
};

// Every option of the program, in the order --help lists them.
constexpr OptionSpec kOptions[] = {
    {"window", OptionKind::Mode, Mode::Window, nullptr, "an ordinary resizable window (Esc closes it)",
     Belongs::Anywhere, true, false},
    {"fullscreen", OptionKind::Mode, Mode::Fullscreen, nullptr,
     "a wall on every monitor; any key, click or mouse movement closes it", Belongs::Anywhere, true, false},
    {"window-id", OptionKind::WindowId, Mode::Embedded, "ID", "draw inside an existing X11 window (decimal or 0x hex)",
     Belongs::Anywhere, true, false},
    {"root", OptionKind::Mode, Mode::Root, nullptr,
     "draw into $XSCREENSAVER_WINDOW, or on the root window, a wall per monitor", Belongs::Anywhere, true, false},
    {"config", OptionKind::Mode, Mode::Config, nullptr, "the configuration dialog", Belongs::Anywhere, true, false},
    {"headless", OptionKind::Mode, Mode::Headless, nullptr, "no display: run turns back to back and print a summary",
     Belongs::Anywhere, true, true},
    {"seed", OptionKind::Seed, Mode::Window, "S",
     "seed route n with (S + 1000 m + n - 1) mod 32767 on monitor m, not the clock", Belongs::Anywhere, true, true},
    {"settings", OptionKind::Settings, Mode::Window, "FILE", "read (and for --config write) this settings file",
     Belongs::Anywhere, true, false},
    {"trace", OptionKind::Trace, Mode::Window, "FILE",
     "write a JSON Lines trace of every route and turn (- for standard output;\n"
     "appended to a file with >>, a failed write can end it mid-record)",
     Belongs::Anywhere, true, true},
    {"size", OptionKind::Size, Mode::Window, "N",
     "the figure's size, 3 (small) to 6 (large), instead of the stored one", Belongs::DrawingOnly, true, true},
    {"holdspacing", OptionKind::HoldSpacing, Mode::Window, "N",
     "the hold spacing, 4 (easy) to 7 (hard), instead of the stored one", Belongs::DrawingOnly, true, true},
    {"fps", OptionKind::ShowFrameRate, Mode::Window, nullptr,
     "show the frame rate and the CPU load in the bottom-left corner", Belongs::DrawingOnly, true, false},
    {"turns", OptionKind::Turns, Mode::Window, "N", "headless: number of turns (default 100)", Belongs::HeadlessOnly,
     true, true},
    {"geometry", OptionKind::Geometry, Mode::Window, "WxH", "headless: the client rectangle (default 1024x768)",
     Belongs::HeadlessOnly, true, true},
    {"frames", OptionKind::Frames, Mode::Window, "DIR",
     "headless: write every frame as DIR/frame-NNNNNN.png (an earlier run's\n"
     "frames there are replaced; a folder with other files is refused)",
     Belongs::HeadlessOnly, true, false},
    {"record", OptionKind::Record, Mode::Window, "FILE",
     "headless: record the climb as a video in real time, 20 frames a second:\n"
     "H.264 in a FILE ending in .mp4, VP9 in one ending in .webm",
     Belongs::HeadlessOnly, true, false},
    {"help", OptionKind::Mode, Mode::Help, nullptr, "this text", Belongs::Anywhere, true, true},
    {"version", OptionKind::Mode, Mode::Version, nullptr, "the version", Belongs::Anywhere, true, true},
};

bool acceptedOn(const OptionSpec& option, Platform platform)
{
    return platform == Platform::Linux ? option.onLinux : option.onWindows;
}

const char* platformName(Platform platform)
{
    return platform == Platform::Linux ? "Linux" : "Windows";
}

// Splits "--name=value", "-name" and "--name" into the name and an inline value; false for a bare word.
bool splitOption(const std::string& arg, std::string& name, std::optional<std::string>& inlineValue)
{
    // The number of leading dashes to drop. A lone "-" counts as a bare word, which lets it serve
    // as a value but not as an option; a lone "--" gives an empty name, which matches no row.
    const size_t dashes = arg.rfind("--", 0) == 0 ? 2 : (arg.size() > 1 && arg[0] == '-') ? 1 : 0;
    if (dashes == 0)
        return false;
    name = arg.substr(dashes);
    inlineValue.reset();
    // Cuts at the first equals sign, so "--trace=a=b" gives the name "trace" and the value "a=b".
    // "--trace=" gives an empty value, which is not the same as none: the next argument is then
    // not consumed.
    if (const size_t eq = name.find('='); eq != std::string::npos) {
        inlineValue = name.substr(eq + 1);
        name = name.substr(0, eq);
    }
    return true;
}

// Takes an option's value into the options; false with the message naming the option when it is bad.
bool takeValue(const OptionSpec& option, const std::string& value, Options& options, std::string& error)
{
    int64_t number = 0;
    const std::string named = std::string("--") + option.name;
    switch (option.kind) {
    case OptionKind::WindowId:
        if (parseWindowId(value, options.windowId))
            return true;
        error = "bad window id " + quotedText(value) + ": give a decimal number or 0x and hex digits";
        return false;
    case OptionKind::Seed:
    case OptionKind::Turns:
        // Zero is refused, so a seed taken from the command line always leads to the repeatable
        // branch of routeSeedFromOption.
        if (parseWhole(value, 1, INT32_MAX, 10, number)) {
            (option.kind == OptionKind::Seed ? options.seed : options.turns) = number;
            return true;
        }
        error = std::string(option.kind == OptionKind::Seed ? "bad seed " : "bad number of turns ") +
            quotedText(value) + ": give a whole number from 1 to 2147483647";
        return false;
    case OptionKind::Geometry:
        if (parseGeometry(value, options.width, options.height))
            return true;
        // The upper limit is spelled out in this text and does not follow kMaxClientSide.
        error = "bad geometry " + quotedText(value) + ": give WIDTHxHEIGHT, each from 1 to 16384";
        return false;
    case OptionKind::Size:
    case OptionKind::HoldSpacing: {
        const bool size = option.kind == OptionKind::Size;
        const int32_t lowest = size ? kMinSize : kMinHoldSpacing, highest = size ? kMaxSize : kMaxHoldSpacing;
        if (parseWhole(value, lowest, highest, 10, number)) {
            (size ? options.size : options.holdSpacing) = static_cast<int32_t>(number);
            return true;
        }
        error = "bad " + named + " " + quotedText(value) + ": give a whole number from " + std::to_string(lowest) +
            " to " + std::to_string(highest);
        return false;
    }
    case OptionKind::Settings:
    case OptionKind::Trace:
    case OptionKind::Frames:
        // Only an empty name is refused here; whether the file or folder can be used is not
        // tested. A "-" passes through unchanged.
        if (value.empty()) {
            error = "option '" + named + "' needs a file or folder name";
            return false;
        }
        (option.kind == OptionKind::Settings    ? options.settingsFile
             : option.kind == OptionKind::Trace ? options.traceFile
                                                : options.framesDir) = value;
        return true;
    case OptionKind::Record:
        // Name and format are set together, so they always match. An empty value has no extension
        // and is refused by the same test.
        if (const std::optional<VideoFormat> format = videoFormatOf(value)) {
            options.recordFile = value;
            options.recordFormat = *format;
            return true;
        }
        error = "bad --record file " + quotedText(value) + ": give a name ending in .mp4 (H.264) or .webm (VP9)";
        return false;
    // parseCommandLine does not come here with these kinds, since their rows have no value name.
    case OptionKind::Mode:
    case OptionKind::ShowFrameRate:
        break;
    }
    return true;
}

} // namespace

bool parseWindowId(const std::string& text, uint32_t& id)
{
    // More than two characters are required, so a bare "0x" is read as decimal and fails at the x.
    // The prefix must be cut off because from_chars does not understand it: "0x1A" is parsed as
    // "1A" and gives 26.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    int64_t value = 0;
    // The upper bound is the largest 32-bit number, so the cast below loses nothing; zero is
    // refused.
    if (!parseWhole(hex ? text.substr(2) : text, 1, 0xFFFFFFFFLL, hex ? 16 : 10, value))
        return false;
    id = static_cast<uint32_t>(value);
    return true;
}

// Reads the arguments from left to right, a later value replacing an earlier one. On failure error
// holds the message, but options may already contain values from the arguments before the bad one.
// Apart from the mode, which is always set on success, fields no argument names keep what the
// caller put there.
bool parseCommandLine(const std::vector<std::string>& args, Options& options, std::string& error, Platform platform)
{
    // The distinct modes named so far. Help and Version are modes too, so "--help --headless" is
    // refused as two.
    std::vector<Mode> modes;
    bool windowIdGiven = false;
    bool headlessOnlyGiven = false;
    bool drawingOnlyGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name;
        std::optional<std::string> inlineValue;
        if (!splitOption(args[i], name, inlineValue)) {
            error = "unexpected argument " + quotedText(args[i]);
            return false;
        }
        // The whole name must match, in the same case; abbreviations are unknown options.
        const auto found =
            std::find_if(std::begin(kOptions), std::end(kOptions), [&](const OptionSpec& o) { return name == o.name; });
        if (found == std::end(kOptions)) {
            error = "unknown option " + quotedText(args[i]) + " (see --help)";
            return false;
        }
        const OptionSpec& option = *found;
        if (!acceptedOn(option, platform)) {
            error = "option '--" + name + "' is not available on " + platformName(platform) + " (see --help)";
            return false;
        }
        // Only noted here, because the mode may still follow: "--turns 5 --headless" is valid.
        headlessOnlyGiven = headlessOnlyGiven || option.belongs == Belongs::HeadlessOnly;
        drawingOnlyGiven = drawingOnlyGiven || option.belongs == Belongs::DrawingOnly;
        if (!option.value) {
            if (inlineValue) {
                error = "option '--" + name + "' takes no value";
                return false;
            }
            // A mode named twice is still one mode.
            if (option.kind == OptionKind::Mode && std::find(modes.begin(), modes.end(), option.mode) == modes.end())
                modes.push_back(option.mode);
            options.showFrameRate = options.showFrameRate || option.kind == OptionKind::ShowFrameRate;
            continue;
        }
        if (!inlineValue && i + 1 >= args.size()) {
            error = "option '--" + name + "' needs a value";
            return false;
        }
        // Without an inline value the next argument is taken whatever it looks like, so "--trace
        // --fps" traces to a file called "--fps". The increment keeps the loop from reading that
        // value as an option.
        if (!takeValue(option, inlineValue ? *inlineValue : args[++i], options, error))
            return false;
        windowIdGiven = windowIdGiven || option.kind == OptionKind::WindowId;
    }

    // XScreenSaver's preview passes -root and -window-id together: the window id wins.
    if (windowIdGiven) {
        // Only Root gives way. With "--window --window-id 5" both Window and Embedded remain, and
        // the check below refuses them.
        std::erase(modes, Mode::Root);
        modes.push_back(Mode::Embedded);
    }
    if (modes.size() > 1) {
        error = platform == Platform::Linux
            ? "choose one mode: --window, --fullscreen, --window-id, --root, --config or --headless"
            : "choose one of --headless, --help and --version";
        return false;
    }
    options.mode = modes.empty() ? Mode::Window : modes.front();
    // Tested against the final mode, so "--turns 5" alone fails: without a mode option it is
    // Window.
    if (headlessOnlyGiven && options.mode != Mode::Headless) {
        error = "--turns, --geometry, --frames and --record belong to --headless";
        return false;
    }
    // An empty name means the option was not given, which holds because takeValue accepts no empty
    // name for either.
    if (!options.framesDir.empty() && !options.recordFile.empty()) {
        error = "choose --frames or --record, not both";
        return false;
    }
    // The dialog edits the stored settings; options that change one run's picture have no place there.
    if (drawingOnlyGiven && options.mode == Mode::Config) {
        error = "--size, --holdspacing and --fps change what the saver draws: not with --config";
        return false;
    }
    return true;
}

std::string usageText(Platform platform)
{
    std::string text = platform == Platform::Linux
        ? "Usage: vellomar [mode] [options]\n"
          "A climber leads a random wall, clips the rope, dynos and falls; the belayer seconds "
          "and cleans.\n\nModes (one at most; a window is the default):\n"
        : "Usage: vellomar.scr /s | /p HWND | /c | --headless [options] | --help | --version\n"
          "A climber leads a random wall, clips the rope, dynos and falls; the belayer seconds "
          "and cleans.\n\n"
          "  /s                    full screen; a key, a click, the wheel or a mouse move ends it\n"
          "  /p HWND               a preview inside the window numbered HWND\n"
          "  /c, or no argument    the settings dialog\n\nOptions:\n";
    // The Windows introduction already ends with its own heading.
    bool optionsHeading = platform != Platform::Linux;
    for (const OptionSpec& option : kOptions) {
        if (!acceptedOn(option, platform))
            continue;
        // Puts the heading before the first row that chooses no mode. This relies on kOptions
        // listing the modes first; help and version, at its end, therefore appear under the
        // options.
        if (!optionsHeading && option.kind != OptionKind::Mode && option.kind != OptionKind::WindowId) {
            text += "\nOptions:\n";
            optionsHeading = true;
        }
        std::string left = std::string("  --") + option.name + (option.value ? std::string(" ") + option.value : "");
        // Help starts in column 24, or one blank after a longer name: "  --size N" has 10
        // characters and gets 14 blanks.
        left.resize(std::max<size_t>(left.size() + 1, 24), ' ');
        std::string help = option.help;
        // Indents continuation lines to the same column. The search resumes 25 characters on, past
        // the line feed and the 24 blanks just inserted.
        for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 25))
            help.insert(at + 1, 24, ' ');
        text += left + help + "\n";
    }
    text += platform == Platform::Linux
        ? "Single-dash forms such as -root, -window-id and -size 5 are accepted too; of a repeated option\n"
          "the last one counts. Without --size or --holdspacing the stored value holds (see --config),\n"
          "else the default 5.\n"
        : "Of a repeated option the last one counts. Without --size or --holdspacing the value stored in\n"
          "HKEY_CURRENT_USER\\Software\\Orlenk\\Vellomar holds (see /c), else the default 5.\n";
    return text;
}

// Returns the exit code: 0 when the text was written, 1 when it was not. Any mode but Help prints
// the version.
int printHelpOrVersion(Mode mode, Platform platform)
{
    const std::string text = mode == Mode::Help ? usageText(platform) : "vellomar " VELLOMAR_VERSION "\n";
    std::string reason;
    // The text ends in a line feed, which writeLine adds.
    if (writeLine(kStandardOutput, text.substr(0, text.size() - 1), reason))
        return 0;
    reportError("cannot write to standard output: " + reason);
    return 1;
}

int32_t routeSeedFromOption(int64_t seed, int32_t routeNumber, int32_t monitor)
{
    const int64_t offset = kMonitorSeedStride * monitor;
    // With seed 32766 on monitor 0, route 1 gets 32766 and route 2 wraps around to 0.
    if (seed >= 0)
        return static_cast<int32_t>((seed + offset + routeNumber - 1) % 32767);
    // A negative seed means the clock decides. The route number plays no part then, but the
    // monitor's offset still separates walls started in the same second.
    return static_cast<int32_t>((int64_t(std::time(nullptr)) + offset) % 32767);
}

/*
 * Turns the argument list into Options, or into one error message at the first thing it cannot
 * accept. parseCommandLine walks the arguments once, storing values and noting which kinds of
 * option appeared; whether they fit the mode is judged after the loop, so their order does not
 * matter. Plain numbers go through parseWhole, which enforces the bounds. After a failure the
 * options may already hold earlier values, so the caller should not use them. The help text and
 * the rule for a route's seed are here as well.
 */
#include "shell/cmdline.h"

#include "core/settings.h"
#include "shell/message.h"

#include <algorithm>
#include <charconv>
#include <ctime>

namespace {

// A whole number from first to last with nothing else around it.
bool parseWhole(const std::string& text, int64_t lowest, int64_t highest, int base, int64_t& value)
{
    // from_chars accepts a leading minus by itself, so signs are turned away first. The length
    // limit counts leading zeros too.
    if (text.empty() || text.size() > 20 || text[0] == '+' || text[0] == '-')
        return false;
    int64_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, base);
    // from_chars stops at the first character that is no digit without reporting an error: "12ab"
    // parses as 12, and only the comparison of end catches the rest.
    if (error != std::errc() || end != text.data() + text.size() || parsed < lowest || parsed > highest)
        return false;
    value = parsed;
    return true;
}

bool parseGeometry(const std::string& text, int32_t& width, int32_t& height)
{
    // Splits at the first x, so in "800x600x2" the height part is "600x2", which parseWhole
    // refuses, as it does the empty part of "800x". Neither output changes unless both sides pass.
    const size_t x = text.find('x');
    int64_t w = 0, h = 0;
    if (x == std::string::npos || !parseWhole(text.substr(0, x), 1, kMaxClientSide, 10, w) ||
        !parseWhole(text.substr(x + 1), 1, kMaxClientSide, 10, h))
        return false;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

struct ModeFlag {
    const char* name;
    Mode mode;
};

// Embedded has no entry because it comes from --window-id, which takes a value; parseCommandLine
// adds it after the loop.
constexpr ModeFlag kModeFlags[] = {
    {"window", Mode::Window}, {"fullscreen", Mode::Fullscreen}, {"root", Mode::Root}, {"config", Mode::Config},
    {"headless", Mode::Headless}, {"help", Mode::Help}, {"version", Mode::Version},
};

} // namespace

bool parseWindowId(const std::string& text, uint32_t& id)
{
    // A bare "0x" is too short to count as hex and then fails as a decimal number at the x. "0x1F"
    // loses its prefix and gives 31. The range starts at 1 because 0 means no window in X11.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    int64_t value = 0;
    if (!parseWhole(hex ? text.substr(2) : text, 1, 0xFFFFFFFFLL, hex ? 16 : 10, value))
        return false;
    id = static_cast<uint32_t>(value);
    return true;
}

bool parseCommandLine(const std::vector<std::string>& args, Options& options, std::string& error)
{
    std::vector<Mode> modes;
    bool windowIdGiven = false;
    bool headlessOnlyGiven = false;
    bool drawingOnlyGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasInlineValue = false;
        // The double dash is tested first, since the single-dash test would match it too and leave
        // one dash in the name. A lone "-" is refused here, but as the value of --trace it is
        // consumed together with its option.
        if (name.rfind("--", 0) == 0)
            name = name.substr(2);
        else if (name.size() > 1 && name[0] == '-')
            name = name.substr(1);
        else {
            error = "unexpected argument " + quotedText(args[i]);
            return false;
        }
        // Only the first = splits, so "--trace=a=b" gives the value "a=b". The separate flag tells
        // "--trace=", an empty value to be reported, from "--trace", which takes the next
        // argument.
        if (const size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasInlineValue = true;
        }

        bool isModeFlag = false;
        for (const ModeFlag& flag : kModeFlags)
            if (name == flag.name) {
                if (hasInlineValue) {
                    error = "option '--" + name + "' takes no value";
                    return false;
                }
                // A mode named twice is still one mode.
                if (std::find(modes.begin(), modes.end(), flag.mode) == modes.end())
                    modes.push_back(flag.mode);
                isModeFlag = true;
            }
        // A continue inside the inner loop would only move on to the next mode name, so the match
        // is carried out here in a flag.
        if (isModeFlag)
            continue;
        if (name == "fps") {
            if (hasInlineValue) {
                error = "option '--fps' takes no value";
                return false;
            }
            options.showFrameRate = true;
            drawingOnlyGiven = true;
            continue;
        }

        // Checked before a value is looked for, so a mistyped option is reported as unknown and
        // not as lacking a value.
        const bool takesValue = name == "window-id" || name == "seed" || name == "settings" || name == "trace" ||
                                name == "turns" || name == "geometry" || name == "frames" || name == "size" ||
                                name == "holdspacing";
        if (!takesValue) {
            error = "unknown option " + quotedText(args[i]) + " (see --help)";
            return false;
        }
        if (!hasInlineValue) {
            if (i + 1 >= args.size()) {
                error = "option '--" + name + "' needs a value";
                return false;
            }
            // The next argument is taken as it stands, even with a leading dash: "--seed --fps"
            // fails as a bad seed. The increment keeps the loop from reading it again as an
            // option.
            value = args[++i];
        }
        int64_t number = 0;
        if (name == "window-id") {
            if (!parseWindowId(value, options.windowId)) {
                error = "bad window id " + quotedText(value) + ": give a decimal number or 0x and hex digits";
                return false;
            }
            windowIdGiven = true;
        } else if (name == "seed") {
            if (!parseWhole(value, 1, INT32_MAX, 10, number)) {
                error = "bad seed " + quotedText(value) + ": give a whole number from 1 to 2147483647";
                return false;
            }
            options.seed = number;
        } else if (name == "turns") {
            if (!parseWhole(value, 1, INT32_MAX, 10, number)) {
                error = "bad number of turns " + quotedText(value) + ": give a whole number from 1 to 2147483647";
                return false;
            }
            options.turns = number;
            headlessOnlyGiven = true;
        } else if (name == "geometry") {
            if (!parseGeometry(value, options.width, options.height)) {
                error = "bad geometry " + quotedText(value) + ": give WIDTHxHEIGHT, each from 1 to 16384";
                return false;
            }
            headlessOnlyGiven = true;
        } else if (name == "size") {
            if (!parseWhole(value, kMinSize, kMaxSize, 10, number)) {
                error = "bad --size " + quotedText(value) + ": give a whole number from 3 to 6";
                return false;
            }
            options.size = static_cast<int32_t>(number);
            drawingOnlyGiven = true;
        } else if (name == "holdspacing") {
            if (!parseWhole(value, kMinHoldSpacing, kMaxHoldSpacing, 10, number)) {
                error = "bad --holdspacing " + quotedText(value) + ": give a whole number from 4 to 7";
                return false;
            }
            options.holdSpacing = static_cast<int32_t>(number);
            drawingOnlyGiven = true;
        } else if (value.empty()) {
            // Only settings, trace and frames get this far with an empty value; the numeric
            // options and the geometry have already refused it in their parsers.
            error = "option '--" + name + "' needs a file or folder name";
            return false;
        } else if (name == "settings") {
            options.settingsFile = value;
        } else if (name == "trace") {
            options.traceFile = value;
        } else {
            // Only frames is left of the names that takesValue lets through. A new option with a
            // value needs its own branch above, or its value would land here as the frames folder.
            options.framesDir = value;
            headlessOnlyGiven = true;
        }
    }

    // XScreenSaver's preview passes -root and -window-id together: the window id wins.
    if (windowIdGiven) {
        // Only Root gives way to the window id: --window-id with --fullscreen still leaves two
        // modes and is refused below. Since this runs after the loop, a repeated --window-id adds
        // Embedded just once.
        std::erase(modes, Mode::Root);
        modes.push_back(Mode::Embedded);
    }
    // --help and --version are modes in the table as well, so either of them beside another mode
    // is refused too.
    if (modes.size() > 1) {
        error = "choose one mode: --window, --fullscreen, --window-id, --root, --config or --headless";
        return false;
    }
    options.mode = modes.empty() ? Mode::Window : modes.front();
    if (headlessOnlyGiven && options.mode != Mode::Headless) {
        error = "--turns, --geometry and --frames belong to --headless";
        return false;
    }
    // The dialog edits the stored settings; options that change one run's picture have no place there.
    if (drawingOnlyGiven && options.mode == Mode::Config) {
        error = "--size, --holdspacing and --fps change what the saver draws: not with --config";
        return false;
    }
    return true;
}

// The ranges and defaults here, like those in the error messages above, are typed out and not
// built from constants such as kMinSize, so a changed limit has to be changed in the text too.
std::string usageText()
{
    return "Usage: vellomar [mode] [options]\n"
           "A climber leads a random wall, clips the rope, dynos and falls; the belayer seconds and cleans.\n"
           "\n"
           "Modes (one at most; a window is the default):\n"
           "  --window              an ordinary resizable window (Esc closes it)\n"
           "  --fullscreen          cover every screen; any key, click or mouse movement closes it\n"
           "  --window-id ID        draw inside an existing X11 window (decimal or 0x hex)\n"
           "  --root                draw into $XSCREENSAVER_WINDOW, or on the root window\n"
           "  --config              the configuration dialog\n"
           "  --headless            no display: run turns back to back and print a summary\n"
           "\n"
           "Options:\n"
           "  --seed S              seed route n with (S + n - 1) mod 32767 instead of the clock\n"
           "  --settings FILE       read (and for --config write) this settings file\n"
           "  --trace FILE          write a JSON Lines trace of every route and turn (- for standard output;\n"
           "                        appended to a file with >>, a failed write can end it mid-record)\n"
           "  --size N              the figure's size, 3 (small) to 6 (large), instead of the stored one\n"
           "  --holdspacing N       the hold spacing, 4 (easy) to 7 (hard), instead of the stored one\n"
           "  --fps                 show the frame rate and the CPU load in the bottom-left corner\n"
           "  --turns N             headless: number of turns (default 100)\n"
           "  --geometry WxH        headless: the client rectangle (default 1024x768)\n"
           "  --frames DIR          headless: write every frame as DIR/frame-NNNNNN.png (an earlier run's\n"
           "                        frames there are replaced; a folder with other files is refused)\n"
           "  --help, --version\n"
           "Single-dash forms such as -root, -window-id and -size 5 are accepted too; of a repeated option\n"
           "the last one counts. Without --size or --holdspacing the stored value holds (see --config),\n"
           "else the default 5.\n";
}

int32_t routeSeedFromOption(int64_t seed, int32_t routeNumber)
{
    // The sum is taken in 64 bits, so the largest seed plus a route number cannot overflow before
    // the remainder. Seed 5 gives route 3 the value 7, and seed 32767 gives route 1 the value 0. A
    // negative seed selects the clock; --seed cannot supply one, as it starts at 1.
    if (seed >= 0)
        return static_cast<int32_t>((seed + routeNumber - 1) % 32767);
    return static_cast<int32_t>(std::time(nullptr) % 32767);
}

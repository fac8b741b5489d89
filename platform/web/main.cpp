// The browser's entry. The page's script (page/page.js) loads the program, asks it which pictures to load
// (vellomar_art_files), loads them, and starts the climb on the canvas with the address's query
// (vellomar_start); from then on it passes on the window's size, the page's visibility, input in full screen and
// the settings form. Every call below comes from the page's script, between the browser's events.
//
// What this front end implements, in a browser on WebAssembly:
//   [x] runner/fileops.h in memory, as the null platform keeps files: the trace and the messages stay in the page
//   [x] the session host (platform/web/saver.h): the browser's timers, none while the page is hidden
//   [x] the surface (platform/web/canvassurface.h): canvases' 2D contexts at the device's pixel ratio
//   [x] the art (platform/web/art.cpp): the generator's PNG files, which the page loads
//   [x] the route source (runner/settingsstore.h) over the browser's storage (platform/web/settingsstore.h)
//   [x] the settings form's values by the dialog's rules: what it shows, the defaults, what OK writes
//   [x] full screen ended by input as a saver is (runner/inputrule.h)
//   [x] seed, size and holdspacing from the address, checked as the command line's options are
//   [x] traces: a headless run's (vellomar_trace), and with "trace" in the address the page's own climb's
//   [ ] several monitors, screen locking, a desktop's screen saver: a page has none of them
#include "platform/null/files.h"
#include "platform/web/page.h"
#include "platform/web/saver.h"
#include "platform/web/settingsstore.h"
#include "resources/catalogue.h"
#include "runner/cmdline.h"
#include "runner/headlessrun.h"
#include "runner/inputrule.h"
#include "runner/trace.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <vector>

namespace {

// Where the page's own climb writes its trace, in memory, when the address asks for one.
constexpr const char* kPageTracePath = "/page.trace";
constexpr const char* kHeadlessTracePath = "/headless.trace";

struct Page {
    Options options;
    bool traced = false;
    std::unique_ptr<StoreRouteSource> routeSource;
    TraceWriter trace;
    std::unique_ptr<WebSaver> saver;
    InputRule fullScreenInput;
    // What the last call that answers with text answered; the page copies it before its next call.
    std::string answer;
};

Page& page()
{
    static Page thePage;
    return thePage;
}

const char* answer(std::string text)
{
    page().answer = std::move(text);
    return page().answer.c_str();
}

// A part of the address's query as it was meant: %XX escapes and '+' for a space decoded.
std::string decoded(const std::string& part)
{
    std::string text;
    for (size_t i = 0; i < part.size(); ++i) {
        unsigned escaped = 0;
        if (part[i] == '+') {
            text += ' ';
        } else if (part[i] == '%' && i + 2 < part.size() &&
                   std::from_chars(&part[i + 1], &part[i + 3], escaped, 16).ptr == &part[i + 3]) {
            text += static_cast<char>(escaped);
            i += 2;
        } else {
            text += part[i];
        }
    }
    return text;
}

// The query's seed, size and holdspacing as the command line's options ("?seed=7" as "--seed 7"), and whether it
// asks for the page's trace; any other name in it is left to whoever put it there. False with the one line of
// the command line's checks for a value they refuse.
bool readQuery(const std::string& query, Options& options, bool& traced, std::string& error)
{
    std::vector<std::string> args;
    size_t start = query.starts_with('?') ? 1 : 0;
    while (start < query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string part = query.substr(start, end - start);
        const size_t equals = part.find('=');
        const std::string name = decoded(part.substr(0, equals));
        const std::string value = equals == std::string::npos ? "" : decoded(part.substr(equals + 1));
        if (name == "seed" || name == "size" || name == "holdspacing")
            args.insert(args.end(), {"--" + name, value});
        else if (name == "trace")
            traced = true;
        start = end + 1;
    }
    return parseCommandLine(args, options, error);
}

// The last line the program wrote on standard error, without its end.
std::string lastMessage()
{
    std::string messages = memoryfiles::standardError();
    while (!messages.empty() && messages.back() == '\n')
        messages.pop_back();
    return messages.substr(messages.rfind('\n') == std::string::npos ? 0 : messages.rfind('\n') + 1);
}

std::string settingsJson(const StoredSettings& shown)
{
    std::string json =
        "{\"size\":" + std::to_string(shown.size) + ",\"holdspacing\":" + std::to_string(shown.holdSpacing);
    for (int32_t i = 0; i < kColourCount; ++i)
        json += ",\"" + std::string(kSettingDefaults[kFirstColourSetting + i].name) +
            "\":" + std::to_string(shown.colours[i]);
    return json + ",\"ranges\":{\"size\":[" + std::to_string(kMinSize) + "," + std::to_string(kMaxSize) +
        "],\"holdspacing\":[" + std::to_string(kMinHoldSpacing) + "," + std::to_string(kMaxHoldSpacing) + "]}}";
}

} // namespace

extern "C" {

// The files of the art the climb draws with, as a JSON array of names in the site's art/ folder.
EMSCRIPTEN_KEEPALIVE const char* vellomar_art_files()
{
    std::string list;
    for (const art::Entry& entry : art::entries())
        if (entry.kind != art::Kind::LargeIcon)
            list += (list.empty() ? "[\"" : ",\"") + entry.file + "\"";
    return answer(list + "]");
}

// Starts the climb on a window of width by height CSS pixels at pixelRatio, with the address's query: the empty
// text, or the one line that says why it cannot start (a value of the query refused, a window too large).
EMSCRIPTEN_KEEPALIVE const char* vellomar_start(const char* query, int32_t width, int32_t height, double pixelRatio)
{
    Page& p = page();
    if (p.saver)
        return answer("the climb has started already");
    std::string error;
    if (!readQuery(query ? query : "", p.options, p.traced, error))
        return answer("vellomar: " + error);
    p.routeSource = std::make_unique<StoreRouteSource>(std::make_unique<WebSettingsStore>(), p.options);
    if (p.traced) {
        std::string reason;
        p.trace.open(kPageTracePath, reason);
        p.trace.setWaiting(TraceWaiting::Never);
    }
    p.saver = std::make_unique<WebSaver>(SessionSettings{p.routeSource.get(), p.traced ? &p.trace : nullptr});
    if (!p.saver->create(width, height, pixelRatio))
        return answer(lastMessage());
    return answer("");
}

// The window's size or pixel ratio is changing; a size that settles starts a new route.
EMSCRIPTEN_KEEPALIVE void vellomar_size_changed(int32_t width, int32_t height, double pixelRatio)
{
    if (page().saver)
        page().saver->sizeChanged(width, height, pixelRatio);
}

EMSCRIPTEN_KEEPALIVE void vellomar_hidden(int32_t hidden)
{
    if (page().saver)
        page().saver->setHidden(hidden != 0);
}

// The one line that says why the climb ended, or the empty text while it goes on.
EMSCRIPTEN_KEEPALIVE const char* vellomar_ended()
{
    return answer(page().saver && page().saver->ended() ? lastMessage() : "");
}

// Full screen has begun: the pointer is seen anew.
EMSCRIPTEN_KEEPALIVE void vellomar_full_screen_began()
{
    page().fullScreenInput = InputRule();
}

// An input event in full screen (an InputKind, the pointer's place in screen pixels): whether it ends it.
EMSCRIPTEN_KEEPALIVE int32_t vellomar_input(int32_t kind, int32_t x, int32_t y)
{
    if (kind < 0 || kind > static_cast<int32_t>(InputKind::Deactivated))
        return 0;
    return page().fullScreenInput.endsTheSaver({static_cast<InputKind>(kind), x, y}) ? 1 : 0;
}

// What the settings form shows, as JSON: the stored values as the dialog shows them, or with `defaults` the
// values a store with nothing in it gives; and the sliders' ranges.
EMSCRIPTEN_KEEPALIVE const char* vellomar_settings(int32_t defaults)
{
    return answer(settingsJson(dialogSettings(defaults ? StoredValues() : WebSettingsStore().read())));
}

// The form's OK: the size, the hold spacing and the nine colours (0x00BBGGRR, in the stored order) written as the
// dialog writes them, and a new route on them. The empty text, or why they could not be kept.
EMSCRIPTEN_KEEPALIVE const char* vellomar_save_settings(int32_t size, int32_t holdSpacing, int32_t head, int32_t torso,
                                                        int32_t upperArm, int32_t lowerArm, int32_t upperLeg,
                                                        int32_t lowerLeg, int32_t rope, int32_t chalkBag, int32_t boots)
{
    StoredSettings shown;
    shown.size = std::clamp(size, kMinSize, kMaxSize);
    shown.holdSpacing = std::clamp(holdSpacing, kMinHoldSpacing, kMaxHoldSpacing);
    const int32_t colours[kColourCount] = {head, torso, upperArm, lowerArm, upperLeg, lowerLeg, rope, chalkBag, boots};
    for (int32_t i = 0; i < kColourCount; ++i)
        shown.colours[i] = static_cast<uint32_t>(colours[i]) & 0xFFFFFF;
    std::string reason;
    if (!WebSettingsStore().write(dialogWrites(shown), reason))
        return answer("The settings could not be saved: " + reason + ".");
    if (page().saver)
        page().saver->restart();
    return answer("");
}

// A headless run of `turns` turns on a window of width by height with the address's seed, size and hold spacing
// and the stored settings, as the Linux program's --headless --trace runs it: its status (0 when it ran); the
// trace, or the one line that says why it failed, is vellomar_trace_text's.
EMSCRIPTEN_KEEPALIVE int32_t vellomar_trace(int32_t turns, int32_t width, int32_t height)
{
    Options options = page().options;
    options.mode = Mode::Headless;
    options.turns = turns;
    options.width = width;
    options.height = height;
    options.traceFile = kHeadlessTracePath;
    StoreRouteSource routeSource(std::make_unique<WebSettingsStore>(), options);
    const int status = runHeadlessEntry(options, routeSource);
    page().answer = status == 0 ? memoryfiles::file(kHeadlessTracePath).value_or("") : lastMessage();
    return status;
}

EMSCRIPTEN_KEEPALIVE const char* vellomar_trace_text()
{
    return page().answer.c_str();
}

// The trace of the page's own climb so far, when the address asked for it (else the empty text).
EMSCRIPTEN_KEEPALIVE const char* vellomar_page_trace()
{
    return answer(memoryfiles::file(kPageTracePath).value_or(""));
}

} // extern "C"

int main()
{
    // The climb starts when the page has loaded the art and calls vellomar_start; until then there is nothing
    // to do, and the program stays loaded after main returns.
    return 0;
}

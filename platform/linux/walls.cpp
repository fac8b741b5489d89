#include "platform/linux/walls.h"

#include "platform/linux/x11output.h"
#include "platform/linux/x11window.h"
#include "runner/message.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <malloc.h>
#include <xcb/randr.h>

namespace {

// Whether the X server lists its monitors (RandR 1.5), asked for by name first: a request of an extension the
// server lacks closes the connection.
bool serverListsMonitors(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!randr || !randr->present)
        return false;
    xcb_randr_query_version_reply_t* version =
        xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr);
    const bool lists = version && (version->major_version > 1 || version->minor_version >= 5);
    std::free(version);
    return lists;
}

// The X server's active monitors as it lists them now; none where the program is not on X11 or the server
// cannot list them.
std::optional<std::vector<Rect>> serverMonitors()
{
    xcb_connection_t* connection = X11Output::toolkitConnection();
    const xcb_window_t root = connection ? rootWindowOfDisplay() : 0;
    if (!root || !serverListsMonitors(connection))
        return std::nullopt;
    xcb_randr_get_monitors_reply_t* reply =
        xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, root, 1), nullptr);
    if (!reply)
        return std::nullopt;
    std::vector<Rect> monitors;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem; xcb_randr_monitor_info_next(&it))
        monitors.push_back({it.data->x, it.data->y, it.data->x + it.data->width, it.data->y + it.data->height});
    std::free(reply);
    return monitors;
}

// An ended wall frees its art and its turn's buffers, megabytes in all, in holes among the memory of the walls
// that go on; the allocator would keep those pages, and the program would grow with each monitor unplugged and
// plugged in again. A sanitizer's allocator is not glibc's: there this does nothing.
void giveBackFreedMemory()
{
    malloc_trim(0);
}

} // namespace

Walls::Walls(const Options& options, TraceWriter* trace, Calls calls)
    : options_(options), trace_(trace), calls_(std::move(calls))
{
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, &Walls::followScreens);
}

Walls::~Walls()
{
    for (const auto& wall : walls_)
        wall->saver->destroy();
}

void Walls::layOut(const std::vector<Rect>& monitors)
{
    serverMonitorsLaidOut_ = serverMonitors();
    const MonitorLayout layout = layoutWalls(monitors);
    refusals_.sayNew(layout.refusals);

    std::vector<Rect> running;
    for (const auto& wall : walls_)
        running.push_back(wall->area);
    const LayoutChange change = changeOfLayout(running, layout.walls);
    // One monitor that changes is the one window of a saver resized: its route restarts, its trace goes on.
    if (change.resized) {
        walls_[0]->area = *change.resized;
        calls_.moved(*walls_[0]);
    }
    for (auto index = change.ending.rbegin(); index != change.ending.rend(); ++index) {
        std::unique_ptr<Wall> wall = std::move(walls_[*index]);
        walls_.erase(walls_.begin() + std::ptrdiff_t(*index));
        end(std::move(wall));
    }
    if (!change.ending.empty())
        giveBackFreedMemory();
    for (const auto& wall : walls_)
        if (!layout.walls.empty() && wall->area == layout.walls.front())
            passTraceTo(*wall);
    for (const auto& [area, number] : change.starting) {
        auto wall = std::make_unique<Wall>();
        wall->area = area;
        wall->number = number;
        wall->source = std::make_unique<StoreRouteSource>(std::make_unique<IniSettingsStore>(options_.settingsFile),
                                                          options_, number);
        wall->saver = std::make_unique<Saver>(SessionSettings{wall->source.get(), nullptr, options_.showFrameRate});
        Wall& made = *wall;
        walls_.push_back(std::move(wall));
        if (number == 0)
            passTraceTo(made);
        calls_.started(made);
    }
    calls_.laidOut();
}

// The screens have kept still since they changed: the walls follow them, and without one the saver ends. The
// toolkit keeps the last monitor on X11 when every output goes: the server's own list tells.
void Walls::followScreens()
{
    const std::optional<std::vector<Rect>> server = serverMonitors();
    layOut(server && server->empty() ? std::vector<Rect>{} : monitorsNow_());
    if (walls_.empty()) {
        reportError("no monitor can be drawn on");
        endEventLoopSoon(1);
    }
}

// The trace follows the wall numbered 0 in the layout, so that it is one route's as with one monitor. The first
// takes it as a single monitor's wall would; when a change gives that number to another wall, a record names the
// wall's monitor before its route follows (at once for a wall already climbing, at its start for a new one).
void Walls::passTraceTo(Wall& wall)
{
    if (!trace_ || &wall == traced_)
        return;
    if (traced_)
        traced_->saver->setTrace(nullptr);
    if (traceGiven_)
        trace_->writeMonitor(wall.area);
    traceGiven_ = true;
    traced_ = &wall;
    wall.saver->setTrace(trace_);
}

// What shows the wall goes first, while the saver still runs.
void Walls::end(std::unique_ptr<Wall> wall)
{
    if (wall.get() == traced_)
        traced_ = nullptr;
    calls_.ending(*wall);
    wall->saver->destroy();
}

bool Walls::start(std::function<std::vector<Rect>()> monitorsNow)
{
    monitorsNow_ = std::move(monitorsNow);
    layOut(monitorsNow_());
    if (walls_.empty()) {
        reportError("no monitor can be drawn on");
        return false;
    }
    auto* app = qGuiApp;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        screensChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &Walls::screensChanged);
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    return true;
}

void Walls::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &Walls::screensChanged);
}

void Walls::screensChanged()
{
    calls_.screensChanging();
    settle_.start();
}

void Walls::lookForUntoldChange()
{
    if (serverMonitorsLaidOut_ && serverMonitors() != serverMonitorsLaidOut_)
        screensChanged();
}

void Walls::endAll()
{
    settle_.stop();
    while (!walls_.empty()) {
        std::unique_ptr<Wall> wall = std::move(walls_.back());
        walls_.pop_back();
        end(std::move(wall));
    }
}

std::vector<Rect> screenRectangles()
{
    std::vector<Rect> rects;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect r = screen->geometry();
        rects.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    }
    return rects;
}

// On X11 the toolkit may keep a screen at its old place after the server moved its monitor (xrandr moves the
// monitors left to the top-left corner when one goes), so the server's own list is taken where it has one. It is
// in device pixels: the toolkit's coordinates only at a pixel ratio of 1.
std::vector<Rect> fullScreenRectangles()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const bool devicePixels =
        std::all_of(screens.begin(), screens.end(), [](const QScreen* s) { return s->devicePixelRatio() == 1.0; });
    const std::optional<std::vector<Rect>> server = serverMonitors();
    return server && !server->empty() && devicePixels ? *server : screenRectangles();
}

std::vector<Rect> rootRectangles()
{
    const std::optional<std::vector<Rect>> server = serverMonitors();
    return server && !server->empty() ? *server : screenDeviceRectangles();
}

std::vector<Rect> screenDeviceRectangles()
{
    std::vector<Rect> rects;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect r = screen->geometry();
        const double ratio = screen->devicePixelRatio();
        rects.push_back({r.left(), r.top(), r.left() + int32_t(std::lround(r.width() * ratio)),
                         r.top() + int32_t(std::lround(r.height() * ratio))});
    }
    return rects;
}

#include "platform/linux/walls.h"

#include "runner/message.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <malloc.h>

namespace {

// How long the screens must keep still before a change of them is laid out.
constexpr int kScreensSettleMs = 250;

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
    settle_.setInterval(kScreensSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] { layOut(monitorsNow_()); });
}

Walls::~Walls()
{
    for (const auto& wall : walls_)
        wall->saver->destroy();
}

void Walls::layOut(const std::vector<Rect>& monitors)
{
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
    for (const auto& [area, number] : change.starting) {
        auto wall = std::make_unique<Wall>();
        wall->area = area;
        wall->number = number;
        wall->source = std::make_unique<StoreRouteSource>(options_, number);
        // Only the first wall of all traces, so that the trace is one route's as with one monitor.
        const bool traced = trace_ && !traceGiven_ && number == 0;
        traceGiven_ = traceGiven_ || traced;
        wall->saver = std::make_unique<Saver>(
            SessionSettings{wall->source.get(), traced ? trace_ : nullptr, options_.showFrameRate});
        Wall& made = *wall;
        walls_.push_back(std::move(wall));
        calls_.started(made);
    }
}

// What shows the wall goes first, while the saver still runs.
void Walls::end(std::unique_ptr<Wall> wall)
{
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

#include "runner/session.h"

#include "climbing/turn.h"
#include "runner/cmdline.h"
#include "runner/message.h"
#include "wall/route.h"

#include <algorithm>
#include <cmath>
#include <tuple>

Session::Session(SessionHost& host, const SessionSettings& settings, Art art)
    : host_(host), settings_(settings), art_(std::move(art))
{
    world_.routeSource = settings.routeSource;
    if (settings.showFrameRate)
        frameRate_ = std::make_unique<FrameRateMeter>();
}

Session::~Session() = default;

std::optional<int32_t> miniatureFactor(int32_t width, int32_t height, double pixelRatio)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    const auto timesToReach = [](int32_t side, int32_t least) { return side >= least ? 1 : (least + side - 1) / side; };
    const auto fitsAt = [&](int32_t factor) {
        for (const int64_t side : {int64_t(width) * factor, int64_t(height) * factor})
            if (side > kMaxClientSide || std::ceil(double(side) * pixelRatio) > kMaxClientSide)
                return false;
        return true;
    };
    // A long, thin window would otherwise make the long side of its screen far too large.
    int32_t factor = std::max(timesToReach(width, kMiniatureLeastWidth), timesToReach(height, kMiniatureLeastHeight));
    while (factor > 1 && !fitsAt(factor))
        --factor;
    if (fitsAt(factor) && int64_t(std::min(width, height)) * factor < kMiniatureLeastSide)
        return std::nullopt;
    return factor;
}

Rect Session::shownClient() const
{
    return {0, 0, world_.client.right / reduction_, world_.client.bottom / reduction_};
}

// The screen of the client rectangle. A window larger than the saver draws on (the headless runner's largest
// side, in client pixels or device pixels), or whose picture does not fit in memory, ends the saver with one
// line: it is never left black.
bool Session::makeScreen(int32_t width, int32_t height, double pixelRatio)
{
    const double deviceWidth = std::ceil(width * pixelRatio), deviceHeight = std::ceil(height * pixelRatio);
    screen_.reset();
    // The wall is as large as the client rectangle, which a tiny scale factor makes far larger than the picture.
    // A miniature's factor keeps its screen within the limit: only a window too large in itself comes here.
    for (const auto& [what, w, h] :
         {std::tuple{"", double(width), double(height)}, std::tuple{" device", deviceWidth, deviceHeight}})
        if (w > kMaxClientSide || h > kMaxClientSide) {
            fail("the window is too large to draw in: " + std::to_string(int64_t(w)) + "x" +
                 std::to_string(int64_t(h)) + what + " pixels, and each side can be at most " +
                 std::to_string(kMaxClientSide));
            return false;
        }
    screen_ = host_.makeScreen(world_.client, pixelRatio);
    shown_ = reduction_ > 1 ? host_.makeScreen(shownClient(), pixelRatio) : nullptr;
    if (!screen_ || isEmptyRect(screen_->area()) || (reduction_ > 1 && (!shown_ || isEmptyRect(shown_->area())))) {
        screen_.reset();
        shown_.reset();
        fail("not enough memory for the picture of a " + std::to_string(int64_t(deviceWidth)) + "x" +
             std::to_string(int64_t(deviceHeight)) + " window");
        return false;
    }
    return true;
}

// How many times the screen is reduced to show in a window of this size; none for a miniature that cannot be
// drawn at it.
std::optional<int32_t> Session::reductionFor(int32_t width, int32_t height, double pixelRatio) const
{
    return settings_.miniature ? miniatureFactor(width, height, pixelRatio) : 1;
}

// A miniature of a size that cannot be drawn: no screen, no route and no turns, and the window black, until a
// resize brings a size that can be. The saver goes on.
void Session::showNothing(int32_t width, int32_t height)
{
    animation_.end();
    host_.stopTimer(SessionTimer::Frame);
    host_.stopTimer(SessionTimer::Turn);
    endRoute(world_);
    screen_.reset();
    shown_.reset();
    reduction_ = 1;
    world_.client = {0, 0, width, height};
    host_.repaintAll();
}

bool Session::create(int32_t width, int32_t height, double pixelRatio)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (frameRate_)
        host_.startTimer(SessionTimer::FrameRate, kFrameRateMilliseconds);
    const std::optional<int32_t> reduction = reductionFor(width, height, pixelRatio);
    if (!reduction) {
        showNothing(width, height);
        return true;
    }
    reduction_ = *reduction;
    world_.client = {0, 0, width * reduction_, height * reduction_};
    if (!makeScreen(world_.client.right, world_.client.bottom, pixelRatio))
        return false;
    if (!startRoute(world_)) {
        fail("not enough memory for a " + std::to_string(world_.client.right) + "x" +
             std::to_string(world_.client.bottom) + " wall");
        return false;
    }
    if (settings_.trace)
        settings_.trace->writeRoute(world_);
    if (!traceHolds())
        return false;
    followNewRoute();
    return true;
}

// A trace that can no longer be written ends the saver, as it ends a headless run.
bool Session::traceHolds()
{
    if (!settings_.trace || !settings_.trace->failed())
        return true;
    fail(settings_.trace->failure());
    return false;
}

// One line, the session stopped, and the host ends the program with status 1.
void Session::fail(const std::string& message)
{
    if (failed_)
        return;
    failed_ = true;
    reportError(message);
    destroy();
    host_.end(1);
}

void Session::sizeChanged(int32_t width, int32_t height, double pixelRatio)
{
    pendingWidth_ = width;
    pendingHeight_ = height;
    pendingRatio_ = pixelRatio;
    host_.startTimer(SessionTimer::Settle, kSettleMilliseconds);
}

void Session::resize(int32_t width, int32_t height, double pixelRatio)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (failed_)
        return;
    const std::optional<int32_t> wanted = reductionFor(width, height, pixelRatio);
    if (!wanted) {
        showNothing(width, height);
        return;
    }
    const int32_t reduction = *wanted;
    if (screen_ && width * reduction == world_.client.right && height * reduction == world_.client.bottom &&
        pixelRatio == screen_->pixelRatio())
        return;
    animation_.end();
    host_.stopTimer(SessionTimer::Frame);
    reduction_ = reduction;
    world_.client = {0, 0, width * reduction, height * reduction};
    if (!makeScreen(world_.client.right, world_.client.bottom, pixelRatio))
        return;
    startAfresh();
}

void Session::restart()
{
    if (failed_ || !screen_)
        return;
    animation_.end();
    host_.stopTimer(SessionTimer::Frame);
    startAfresh();
}

// The route restarts, with nothing left pending from the turn before.
void Session::startAfresh()
{
    if (restartRouteAfresh(world_) && settings_.trace)
        settings_.trace->writeRoute(world_);
    if (traceHolds())
        followNewRoute();
}

void Session::timerFired(SessionTimer which)
{
    switch (which) {
    case SessionTimer::Turn:
        tick();
        break;
    case SessionTimer::Frame:
        nextFrame();
        break;
    case SessionTimer::Settle:
        resize(pendingWidth_, pendingHeight_, pendingRatio_);
        break;
    case SessionTimer::FrameRate:
        updateFrameRate();
        break;
    }
}

void Session::destroy()
{
    for (const SessionTimer timer :
         {SessionTimer::Settle, SessionTimer::Frame, SessionTimer::Turn, SessionTimer::FrameRate})
        host_.stopTimer(timer);
    animation_.end();
    endRoute(world_);
}

void Session::setTrace(TraceWriter* trace)
{
    settings_.trace = trace;
    if (!trace || failed_ || !world_.holds)
        return;
    trace->writeRoute(world_);
    traceHolds();
}

// A new route whose record is in the trace: its belayer is placed, the turn timer starts afresh (or stays stopped
// without a route) and the new wall is painted.
void Session::followNewRoute()
{
    if (world_.holds) {
        placeBelayer(world_);
        host_.startTimer(SessionTimer::Turn, kTurnMilliseconds);
    } else {
        host_.stopTimer(SessionTimer::Turn);
    }
    host_.repaintAll();
}

bool Session::paintFull()
{
    if (!screen_ || !world_.holds)
        return false;
    ::paintFull(world_, *screen_, art_);
    if (reduction_ > 1)
        shown_->reduceFrom(*screen_, shownClient(), reduction_);
    showFrameRate({shownClient()});
    return true;
}

// The rectangles of the window that show these changed rectangles of a miniature's screen, reduced into them.
std::vector<Rect> Session::reduceChanged(const std::vector<Rect>& changed)
{
    std::vector<Rect> shown;
    for (const Rect& r : changed) {
        const Rect area =
            intersectRects({r.left / reduction_, r.top / reduction_, (r.right + reduction_ - 1) / reduction_,
                            (r.bottom + reduction_ - 1) / reduction_},
                           shownClient());
        if (isEmptyRect(area))
            continue;
        shown_->reduceFrom(*screen_, area, reduction_);
        shown.push_back(area);
    }
    return shown;
}

// What changed on the screen, shown: for a miniature, reduced first, in the window's pixels.
void Session::present(const std::vector<Rect>& changed)
{
    const std::vector<Rect> shown = reduction_ > 1 ? reduceChanged(changed) : changed;
    showFrameRate(shown);
    host_.show(shown);
}

// A new picture was drawn: it counts as a frame, and the display is drawn again where the picture covered it.
// It is drawn over what the window shows, at the window's own size, also on a miniature.
void Session::showFrameRate(const std::vector<Rect>& shown)
{
    if (!frameRate_)
        return;
    frameRate_->countFrame();
    const Rect area = frameRateArea(shownClient());
    for (const Rect& r : shown)
        if (!isEmptyRect(intersectRects(r, area))) {
            drawFrameRate(shownSurface(), shownClient(), lastRate_);
            return;
        }
}

void Session::updateFrameRate()
{
    lastRate_ = frameRate_->read();
    if (!screen_)
        return;
    drawFrameRate(shownSurface(), shownClient(), lastRate_);
    host_.show({frameRateArea(shownClient())});
}

// A tick that finds the last turn still animating is dropped: ticks never pile up.
void Session::tick()
{
    if (animation_.running() || !screen_)
        return;
    ++turnNumber_;
    if (!startTurn(world_, turn_))
        return;
    animation_.begin(world_, turn_, art_, *screen_);
    nextFrame();
    animation_.drawAhead(world_, *screen_);
    host_.startTimer(SessionTimer::Frame, kFrameMilliseconds);
}

void Session::nextFrame()
{
    if (!animation_.running()) {
        host_.stopTimer(SessionTimer::Frame);
        return;
    }
    std::vector<Rect> changed;
    animation_.drawNextFrame(world_, art_, *screen_, changed);
    present(changed);
    if (!animation_.allFramesDrawn())
        return;
    host_.stopTimer(SessionTimer::Frame);
    animation_.end();
    const TurnResult result = finishTurn(world_, turn_);
    if (settings_.trace)
        settings_.trace->writeAfterTurn(world_, turnNumber_, turn_.move, result);
    if (!traceHolds())
        return;
    if (result.outcome == Outcome::Restart)
        followNewRoute();
}

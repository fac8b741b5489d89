#include "shell/saver.h"

#include "climbing/turn.h"
#include "render/fps.h"
#include "shell/cmdline.h"
#include "shell/message.h"
#include "wall/route.h"

#include <QCoreApplication>
#include <cmath>
#include <tuple>

namespace {

constexpr int kTurnMilliseconds = 1000;
constexpr int kFrameMilliseconds = 50;
// A resize counts once the size has stayed the same this long.
constexpr int kSettleMilliseconds = 250;
constexpr int kFrameRateMilliseconds = 1000;

QRect qrectOf(const Rect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

Saver::Saver(const SaverSettings& settings, QObject* parent) : QObject(parent), settings_(settings), art_(loadArt())
{
    world_.routeSource = settings.routeSource;
    turnTimer_.setInterval(kTurnMilliseconds);
    frameTimer_.setInterval(kFrameMilliseconds);
    connect(&turnTimer_, &QTimer::timeout, this, &Saver::tick);
    connect(&frameTimer_, &QTimer::timeout, this, &Saver::nextFrame);
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, [this] { resize(pendingWidth_, pendingHeight_, pendingRatio_); });
    if (settings.showFrameRate) {
        frameRate_ = std::make_unique<FrameRateMeter>();
        frameRateTimer_.setInterval(kFrameRateMilliseconds);
        connect(&frameRateTimer_, &QTimer::timeout, this, &Saver::updateFrameRate);
    }
}

Saver::~Saver() = default;

const QImage& Saver::screen() const
{
    static const QImage none;
    return screen_ ? screen_->image() : none;
}

// The saver's picture of the client rectangle. A window larger than the saver draws on (the headless runner's
// largest side), or whose picture does not fit in memory, ends the saver with one line: it is never left black.
bool Saver::makeScreen(int32_t width, int32_t height, double pixelRatio)
{
    const double deviceWidth = std::ceil(width * pixelRatio), deviceHeight = std::ceil(height * pixelRatio);
    const std::string size = std::to_string(int64_t(deviceWidth)) + "x" + std::to_string(int64_t(deviceHeight));
    screen_.reset();
    // The wall is as large as the client rectangle, which a tiny scale factor makes far larger than the picture.
    for (const auto& [what, w, h] : {std::tuple{"", double(width), double(height)},
                                      std::tuple{" device", deviceWidth, deviceHeight}})
        if (w > kMaxClientSide || h > kMaxClientSide) {
            endForFailure("the window is too large to draw in: " + std::to_string(int64_t(w)) + "x" +
                          std::to_string(int64_t(h)) + what + " pixels, and each side can be at most " +
                          std::to_string(kMaxClientSide));
            return false;
        }
    screen_ = std::make_unique<QtSurface>(world_.client, pixelRatio);
    if (screen_->image().isNull()) {
        screen_.reset();
        endForFailure("not enough memory for the picture of a " + size + " window");
        return false;
    }
    return true;
}

bool Saver::create(int32_t width, int32_t height, double pixelRatio)
{
    world_.client = {0, 0, std::max(width, 1), std::max(height, 1)};
    if (!makeScreen(world_.client.right, world_.client.bottom, pixelRatio))
        return false;
    if (!startRoute(world_)) {
        endForFailure("not enough memory for a " + std::to_string(world_.client.right) + "x" +
                      std::to_string(world_.client.bottom) + " wall");
        return false;
    }
    if (settings_.trace)
        settings_.trace->writeRoute(world_);
    if (!traceHolds())
        return false;
    turnTimer_.start();
    if (frameRate_)
        frameRateTimer_.start();
    repaintFully();
    return true;
}

// A trace that can no longer be written ends the saver, as it ends a headless run.
bool Saver::traceHolds()
{
    if (!settings_.trace || !settings_.trace->failed())
        return true;
    endForFailure(settings_.trace->failure());
    return false;
}

// One line, the saver stopped, and the program ends with status 1 as soon as its event loop runs.
void Saver::endForFailure(const std::string& message)
{
    if (failed_)
        return;
    failed_ = true;
    reportError(message);
    destroy();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

void Saver::sizeChanged(int32_t width, int32_t height, double pixelRatio)
{
    pendingWidth_ = width;
    pendingHeight_ = height;
    pendingRatio_ = pixelRatio;
    settle_.start();
}

void Saver::resize(int32_t width, int32_t height, double pixelRatio)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (failed_ || (screen_ && width == world_.client.right && height == world_.client.bottom &&
                    pixelRatio == screen_->pixelRatio()))
        return;
    turn_.abandon();
    frameTimer_.stop();
    world_.client = {0, 0, width, height};
    if (!makeScreen(width, height, pixelRatio))
        return;
    // The route restarts on the new size, with nothing left pending from the turn before.
    if (restartRouteAfresh(world_) && settings_.trace)
        settings_.trace->writeRoute(world_);
    if (traceHolds())
        followNewRoute();
}

void Saver::destroy()
{
    settle_.stop();
    turn_.abandon();
    frameTimer_.stop();
    turnTimer_.stop();
    frameRateTimer_.stop();
    endRoute(world_);
}

// After a restart: the turn timer starts afresh (or stays stopped without a route) and the new wall is painted.
void Saver::followNewRoute()
{
    if (world_.holds)
        turnTimer_.start();
    else
        turnTimer_.stop();
    repaintFully();
}

void Saver::repaintFully()
{
    if (!screen_)
        return;
    paintFull(world_, *screen_, art_);
    showFrameRate({world_.client});
    emit screenChanged(qrectOf(world_.client));
}

// A new picture was drawn: it counts as a frame, and the display is drawn again where the picture covered it.
void Saver::showFrameRate(const std::vector<Rect>& changed)
{
    if (!frameRate_)
        return;
    frameRate_->countFrame();
    const Rect area = frameRateArea(world_.client);
    for (const Rect& r : changed)
        if (!isEmptyRect(intersectRects(r, area))) {
            drawFrameRate(*screen_, world_.client, lastRate_);
            return;
        }
}

void Saver::updateFrameRate()
{
    lastRate_ = frameRate_->read();
    if (!screen_)
        return;
    drawFrameRate(*screen_, world_.client, lastRate_);
    emit screenChanged(qrectOf(frameRateArea(world_.client)));
}

// A tick that finds the last turn still animating is dropped: ticks never pile up.
void Saver::tick()
{
    if (turn_.running() || !screen_)
        return;
    ++turnNumber_;
    if (!turn_.begin(world_, art_, screen_->pixelRatio()))
        return;
    nextFrame();
    frameTimer_.start();
}

void Saver::nextFrame()
{
    if (!turn_.running()) {
        frameTimer_.stop();
        return;
    }
    std::vector<Rect> changed;
    turn_.drawNextFrame(world_, art_, *screen_, changed);
    showFrameRate(changed);
    for (const Rect& r : changed)
        emit screenChanged(qrectOf(r));
    if (!turn_.allFramesDrawn())
        return;
    frameTimer_.stop();
    const TurnMove move = turn_.move();
    const TurnResult result = turn_.finish(world_);
    if (settings_.trace)
        settings_.trace->writeAfterTurn(world_, turnNumber_, move, result);
    if (!traceHolds())
        return;
    if (result.outcome == Outcome::Restart)
        followNewRoute();
}

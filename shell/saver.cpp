#include "shell/saver.h"

#include "climbing/turn.h"
#include "wall/route.h"

namespace {

constexpr int kTurnMilliseconds = 1000;
constexpr int kFrameMilliseconds = 50;
// A resize counts once the size has stayed the same this long.
constexpr int kSettleMilliseconds = 250;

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
}

Saver::~Saver() = default;

const QImage& Saver::screen() const
{
    static const QImage none;
    return screen_ ? screen_->image() : none;
}

bool Saver::create(int32_t width, int32_t height, double pixelRatio)
{
    world_.client = {0, 0, std::max(width, 1), std::max(height, 1)};
    screen_ = std::make_unique<QtSurface>(world_.client, pixelRatio);
    if (!startRoute(world_))
        return false;
    if (settings_.trace)
        settings_.trace->writeRoute(world_);
    turnTimer_.start();
    repaintFully();
    return true;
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
    if (screen_ && width == world_.client.right && height == world_.client.bottom &&
        pixelRatio == screen_->pixelRatio())
        return;
    turn_.abandon();
    frameTimer_.stop();
    world_.client = {0, 0, width, height};
    screen_ = std::make_unique<QtSurface>(world_.client, pixelRatio);
    // The route restarts as a turn's restart does.
    if (restartRoute(world_) && settings_.trace)
        settings_.trace->writeRoute(world_);
    followNewRoute();
}

void Saver::destroy()
{
    settle_.stop();
    turn_.abandon();
    frameTimer_.stop();
    turnTimer_.stop();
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
    paintFull(world_, *screen_, art_);
    emit screenChanged(qrectOf(world_.client));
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
    for (const Rect& r : changed)
        emit screenChanged(qrectOf(r));
    if (!turn_.allFramesDrawn())
        return;
    frameTimer_.stop();
    const TurnMove move = turn_.move();
    const TurnResult result = turn_.finish(world_);
    if (settings_.trace)
        settings_.trace->writeAfterTurn(world_, turnNumber_, move, result);
    if (result.outcome == Outcome::Restart)
        followNewRoute();
}

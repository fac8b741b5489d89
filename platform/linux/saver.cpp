/*
 * Connects the session to Qt's event loop in both directions. A QTimer that runs out calls the
 * session's timerFired; the session in turn calls the host methods here to start and stop timers,
 * make its screen, announce changed rectangles and end the program.
 */
#include "platform/linux/saver.h"

#include <QCoreApplication>

QRect qrectOf(const Rect& r)
{
    // The right and bottom edges are exclusive: 10, 20, 30, 50 gives 20 by 30 pixels at (10, 20).
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

Saver::Saver(const SessionSettings& settings, QObject* parent) : QObject(parent), session_(*this, settings, loadArt())
{
    for (const SessionTimer which :
         {SessionTimer::Turn, SessionTimer::Frame, SessionTimer::Settle, SessionTimer::FrameRate}) {
        // Created in place by the map, whose entries never move, so the connection stays valid.
        QTimer& timer = timers_[which];
        // Settle fires once for each start; the others repeat until stopped.
        timer.setSingleShot(which == SessionTimer::Settle);
        connect(&timer, &QTimer::timeout, this, [this, which] { session_.timerFired(which); });
    }
}

Saver::~Saver() = default;

// Every screen of the session is one that makeScreen made: a QtSurface.
const QImage& Saver::screen() const
{
    static const QImage none;
    const auto* screen = static_cast<const QtSurface*>(session_.screen());
    return screen ? screen->image() : none;
}

std::unique_ptr<Surface> Saver::makeScreen(Rect client, double pixelRatio)
{
    auto screen = std::make_unique<QtSurface>(client, pixelRatio, screenMaker_);
    return screen->image().isNull() ? nullptr : std::move(screen);
}

void Saver::startTimer(SessionTimer which, int32_t milliseconds)
{
    timers_[which].start(milliseconds);
}

void Saver::stopTimer(SessionTimer which)
{
    timers_[which].stop();
}

void Saver::show(const std::vector<Rect>& areas)
{
    for (const Rect& r : areas)
        emit screenChanged(qrectOf(r));
}

// Where nothing is painted (no screen) the window shows black.
void Saver::repaintAll()
{
    // Painted before it is announced, so that whoever handles the signal finds the new pixels.
    session_.paintFull();
    emit screenChanged(qrectOf(session_.shownClient()));
}

void endEventLoopSoon(int status)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [status] { QCoreApplication::exit(status); }, Qt::QueuedConnection);
}

void Saver::end(int status)
{
    endEventLoopSoon(status);
}

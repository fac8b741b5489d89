// The saver session hosted on Qt: its timers are QTimers, its screen is a QtSurface, and what it shows is
// announced with screenChanged, which the window that shows it (an ordinary or full-screen window, or another
// program's X11 window) turns into repaints of those rectangles.
#pragma once

#include "platform/linux/qtsurface.h"
#include "runner/session.h"

#include <QObject>
#include <QRect>
#include <QTimer>
#include <map>

// A rectangle of the program's own as the toolkit's.
QRect qrectOf(const Rect& r);

// Ends the event loop with `status` once the event being handled is done, never from inside it: Qt's Wayland
// platform, left halfway through reading the compositor's events, cannot be taken down.
void endEventLoopSoon(int status);

class Saver : public QObject, private SessionHost {
    Q_OBJECT
public:
    explicit Saver(const SessionSettings& settings, QObject* parent = nullptr);
    ~Saver() override;

    // As Session's.
    bool create(int32_t width, int32_t height, double pixelRatio) { return session_.create(width, height, pixelRatio); }
    void sizeChanged(int32_t width, int32_t height, double pixelRatio)
    {
        session_.sizeChanged(width, height, pixelRatio);
    }
    void resize(int32_t width, int32_t height, double pixelRatio) { session_.resize(width, height, pixelRatio); }
    void destroy() { session_.destroy(); }
    void setTrace(TraceWriter* trace) { session_.setTrace(trace); }

    // Where the images of later screens are made (the memory a window shares with its X server); ordinary
    // images when not set.
    void setScreenMaker(QtSurface::ImageMaker maker) { screenMaker_ = std::move(maker); }

    // What the screen shows now, device pixels; a null image before the first route.
    const QImage& screen() const;
    Rect client() const { return session_.shownClient(); }
    const World& world() const { return session_.world(); }
    bool turnRunning() const { return session_.turnRunning(); }

signals:
    // A part of the screen (client pixels) has new pixels to show.
    void screenChanged(const QRect& area);

private:
    std::unique_ptr<Surface> makeScreen(Rect client, double pixelRatio) override;
    void startTimer(SessionTimer which, int32_t milliseconds) override;
    void stopTimer(SessionTimer which) override;
    void show(const std::vector<Rect>& areas) override;
    void repaintAll() override;
    void end(int status) override;

    std::map<SessionTimer, QTimer> timers_;
    QtSurface::ImageMaker screenMaker_;
    Session session_;
};

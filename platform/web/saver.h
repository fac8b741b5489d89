// The saver session hosted in the browser: its timers are the browser's, its screen a CanvasSurface, and what it
// shows is copied to the canvas on the page at once (all of a frame is drawn in one task, so the browser never
// shows half of it). While the page is hidden nothing is scheduled: the timers are taken off and put back as they
// were when it shows again, and the route goes on where it was.
#pragma once

#include "runner/session.h"

#include <map>

class WebSaver final : private SessionHost {
public:
    explicit WebSaver(const SessionSettings& settings);
    ~WebSaver() override;
    WebSaver(const WebSaver&) = delete;
    WebSaver& operator=(const WebSaver&) = delete;

    // As Session's.
    bool create(int32_t width, int32_t height, double pixelRatio) { return session_.create(width, height, pixelRatio); }
    void sizeChanged(int32_t width, int32_t height, double pixelRatio)
    {
        session_.sizeChanged(width, height, pixelRatio);
    }
    void restart() { session_.restart(); }
    void setTrace(TraceWriter* trace) { session_.setTrace(trace); }
    const World& world() const { return session_.world(); }

    // Called when the page is hidden (true) or shown again (false).
    void setHidden(bool hidden);
    // Whether the session has ended (it said why in one line, on standard error).
    bool ended() const { return ended_; }

private:
    struct BrowserTimer {
        WebSaver* saver = nullptr;
        SessionTimer which = SessionTimer::Turn;
        int32_t milliseconds = 0;
        // The browser's number for it while it is scheduled, else 0.
        long scheduled = 0;
    };

    std::unique_ptr<Surface> makeScreen(Rect client, double pixelRatio) override;
    void startTimer(SessionTimer which, int32_t milliseconds) override;
    void stopTimer(SessionTimer which) override;
    void show(const std::vector<Rect>& areas) override;
    void repaintAll() override;
    void end(int status) override;

    static void schedule(BrowserTimer& timer);
    static void unschedule(BrowserTimer& timer);
    static void fired(void* browserTimer);

    // The running timers, scheduled or (while hidden) not.
    std::map<SessionTimer, BrowserTimer> timers_;
    bool hidden_ = false;
    bool ended_ = false;
    Session session_;
};

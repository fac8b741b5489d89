// The null platform's session host: a SessionHost (runner/session.h) on a clock of the test's own.
//   [x] screens: a NullSurface of the client rectangle asked for, or none when told memory has run out
//   [x] timers: started (restarted when running), stopped, their periods kept; the Settle timer fires once
//   [x] the clock: elapse() moves it on and fires every timer whose time comes, in time order
//   [x] fire(): one timer event at once, as a test picks it
//   [x] the areas shown, the full repaints (painted through the session at once) and the end status kept
//   [ ] pixels: nothing is shown anywhere
#pragma once

#include "runner/session.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

class NullHost : public SessionHost {
public:
    // The running timers and their periods in milliseconds.
    std::map<SessionTimer, int32_t> running;
    // Every area the session asked to show, in order.
    std::vector<Rect> shown;
    int32_t repaints = 0;
    std::optional<int> endedWith;
    // makeScreen fails, as when there is no memory for the screen.
    bool noMemory = false;
    // The session the timer events and repaints go to; set once it is made.
    Session* session = nullptr;

    std::unique_ptr<Surface> makeScreen(Rect client, double pixelRatio) override;
    void startTimer(SessionTimer which, int32_t milliseconds) override;
    void stopTimer(SessionTimer which) override;
    void show(const std::vector<Rect>& areas) override;
    void repaintAll() override;
    void end(int status) override;

    bool runs(SessionTimer which) const { return running.count(which) != 0; }
    // Fires a running timer at once, as the host's event loop would; a one-shot timer stops. False (and nothing
    // happens) when the timer does not run.
    bool fire(SessionTimer which);
    // One whole turn: the tick, then the frame timer until it stops; false when the tick could not fire or the
    // frames did not stop within 20.
    bool playTurn();
    // The clock moves on by this many milliseconds; each timer fires as its time comes (the first one due first,
    // timers due together in SessionTimer's order), those its events start or stop included.
    void elapse(int64_t milliseconds);
    // The milliseconds elapse() has moved the clock on since the host was made.
    int64_t now() const { return now_; }

private:
    // When each running timer fires next, on the clock.
    std::map<SessionTimer, int64_t> due_;
    int64_t now_ = 0;
};

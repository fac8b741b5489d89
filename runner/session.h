// The saver session: one screen's climb as a screen saver runs it, whatever shows it. It owns the World, the art,
// the screen surface, the turn in hand and its animation, the turn counter, the trace and the frame-rate box, and it
// holds the rules every front end follows alike:
//   - a turn starts every second; a tick that finds the last turn still animating is dropped, never queued;
//   - a turn's ten frames are shown 50 ms apart, one per timer event, so that input is answered between frames;
//     the first is drawn as the turn starts and the other nine are drawn ahead right after it;
//   - a size change counts once it has settled for 250 ms, and then a new route starts from a clean state.
// A platform hosts it through SessionHost: it gives it timers, a screen surface and a way to show pixels, and it
// passes on the timer events and the size changes. A saver on several monitors runs one session on each
// (runner/monitors.h); what input ends them all is runner/inputrule.h's one rule.
#pragma once

#include "render/animation.h"
#include "render/art.h"
#include "render/fps.h"
#include "runner/framerate.h"
#include "runner/trace.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The timers of a session; a host keeps one of each.
enum class SessionTimer { Turn, Frame, Settle, FrameRate };

inline constexpr int32_t kTurnMilliseconds = 1000;
inline constexpr int32_t kFrameMilliseconds = 50;
// A size change counts once the size has stayed the same this long; so does a change of the monitors, in both
// front ends' monitor layouts.
inline constexpr int32_t kSettleMilliseconds = 250;
inline constexpr int32_t kFrameRateMilliseconds = 1000;
// The platform's side of a session. Every call comes from the session, on the thread that runs it, from inside
// one of the session's own calls; none may call back into the session before it returns, except repaintAll.
class SessionHost {
public:
    virtual ~SessionHost() = default;

    // Called when a route starts on a new size (create, a settled resize): the screen surface for the client
    // rectangle `client` at pixelRatio device pixels per client pixel, of the platform's kind, black. Null, or
    // one whose area is empty, when it cannot be made.
    virtual std::unique_ptr<Surface> makeScreen(Rect client, double pixelRatio) = 0;
    // Starts the timer (restarting it if it runs) so that the host calls Session::timerFired(which) every
    // `milliseconds` until stopTimer; the Settle timer fires once. Events of a timer never pile up: one that is
    // late is delivered once.
    virtual void startTimer(SessionTimer which, int32_t milliseconds) = 0;
    // Stops the timer; nothing happens if it is not running.
    virtual void stopTimer(SessionTimer which) = 0;
    // These rectangles of the screen (client pixels) have new pixels: copy them to the display, without waiting.
    virtual void show(const std::vector<Rect>& areas) = 0;
    // A new wall: call Session::paintFull now or when the window system next asks for a full repaint (as Windows'
    // erase-background does), then show the whole screen; black where paintFull painted nothing (no screen).
    virtual void repaintAll() = 0;
    // The session cannot go on and has said why in one line; it has stopped. End the program with `status` once
    // control is back in the event loop.
    virtual void end(int status) = 0;
};

// What a session is started with.
struct SessionSettings {
    // Where route starts read the settings and the seed.
    RouteSource* routeSource = nullptr;
    // The trace, or none.
    TraceWriter* trace = nullptr;
    // The frame rate and CPU load shown over the picture, updated every second.
    bool showFrameRate = false;
    // A preview: a window smaller than 640 by 480 shows the climb as on a screen k times its size, reduced k
    // times (miniatureFactor).
    bool miniature = false;
};

inline constexpr int32_t kMiniatureLeastWidth = 640;
inline constexpr int32_t kMiniatureLeastHeight = 480;
// A miniature's screen with a side shorter than this holds no climb worth showing, as a monitor's would not.
inline constexpr int32_t kMiniatureLeastSide = 16;

// How many times larger than a window of width by height client pixels the screen of a miniature is: the
// smallest whole number that makes that screen at least 640 by 480 (1 for a window at least that large), held
// down so that neither side of the screen passes kMaxClientSide in client or in device pixels. None when even
// that factor leaves a side of the screen below kMiniatureLeastSide (a window of 1 by 4000): such a window
// shows nothing until it gets a size that can be drawn. A window too large at 1 gets 1, and is too large.
std::optional<int32_t> miniatureFactor(int32_t width, int32_t height, double pixelRatio = 1.0);

class Session {
public:
    Session(SessionHost& host, const SessionSettings& settings, Art art);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Window creation: the first route on a client rectangle of width by height client pixels. False when the
    // screen or the route could not be made; the session has then said why and asked the host to end (status 1).
    // A miniature of a size that cannot be drawn shows nothing until a resize gives it one that can.
    bool create(int32_t width, int32_t height, double pixelRatio);
    // The client rectangle is changing: once it has kept one size for a moment, the route restarts on it.
    void sizeChanged(int32_t width, int32_t height, double pixelRatio);
    // A settled change of the client rectangle: the route restarts on the new one, from a clean state.
    void resize(int32_t width, int32_t height, double pixelRatio);
    // The stored settings have changed (a settings form in the same program): a new route starts on them at the
    // same size, from a clean state, as after a resize. Nothing happens before the first route or after a failure.
    void restart();
    // The host's timer `which` has fired.
    void timerFired(SessionTimer which);
    // The whole scene with the climber and the gauges, painted into the screen; false when there is no route.
    bool paintFull();
    // Window destruction: the route ends and the timers stop.
    void destroy();
    // The trace passes to this session (or away from it, null): its route starts and turns go there from now on,
    // and a route already under way is written at once, as it stands, so that the turns that follow can be read.
    void setTrace(TraceWriter* trace);

    // What the window shows now, or null before the first route and after a failure: the screen, or for a
    // miniature its reduced picture.
    const Surface* screen() const { return reduction_ > 1 ? shown_.get() : screen_.get(); }
    // The window's client rectangle, in the pixels of screen(); the World's client rectangle is `reduction`
    // times as large.
    Rect shownClient() const;
    int32_t reduction() const { return reduction_; }
    const World& world() const { return world_; }
    bool turnRunning() const { return animation_.running(); }
    bool failed() const { return failed_; }

private:
    std::optional<int32_t> reductionFor(int32_t width, int32_t height, double pixelRatio) const;
    void showNothing(int32_t width, int32_t height);
    bool makeScreen(int32_t width, int32_t height, double pixelRatio);
    void startAfresh();
    std::vector<Rect> reduceChanged(const std::vector<Rect>& changed);
    void present(const std::vector<Rect>& changed);
    Surface& shownSurface() { return reduction_ > 1 ? *shown_ : *screen_; }
    bool traceHolds();
    void fail(const std::string& message);
    void tick();
    void nextFrame();
    void followNewRoute();
    void showFrameRate(const std::vector<Rect>& changed);
    void updateFrameRate();

    SessionHost& host_;
    SessionSettings settings_;
    World world_;
    Art art_;
    std::unique_ptr<Surface> screen_;
    // A miniature's picture, the screen reduced, and how many times.
    std::unique_ptr<Surface> shown_;
    int32_t reduction_ = 1;
    // The turn in hand, worked out as it started, and its drawing.
    Turn turn_;
    TurnAnimation animation_;
    int64_t turnNumber_ = 0;
    int32_t pendingWidth_ = 0;
    int32_t pendingHeight_ = 0;
    double pendingRatio_ = 1.0;
    // Only with the frame-rate display; without it nothing of it runs.
    std::unique_ptr<FrameRateMeter> frameRate_;
    FrameRate lastRate_;
    bool failed_ = false;
};

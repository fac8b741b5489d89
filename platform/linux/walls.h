// The walls of a saver on several monitors, one Saver each, kept in step with the monitors: a monitor plugged
// in gets a wall of its own, an unplugged one's wall ends, and the others go on undisturbed. Monitors are
// numbered as runner/monitors.h says; a wall's routes are seeded for its number, fixed when it starts. The
// trace follows the wall numbered 0 in the layout of the moment: when a change gives that number to another
// wall, a monitor record says so and that wall's route follows. When the last monitor goes, the saver ends with one
// line and status 1, as it does when it starts with none.
#pragma once

#include "platform/linux/saver.h"
#include "platform/linux/settingsstore.h"
#include "runner/monitors.h"

#include <QObject>
#include <QRect>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QScreen;

// One monitor's wall: where it is (in the coordinates its caller laid it out in) and its saver.
struct Wall {
    Rect area;
    int32_t number = 0;
    std::unique_ptr<StoreRouteSource> source;
    std::unique_ptr<Saver> saver;
};

class Walls : public QObject {
public:
    // Called with a wall just made (its saver not created yet), with a wall about to end (its saver still
    // running), and with the one wall of a single monitor that changed its place or size (its area already the
    // new one: the route restarts on it as on any window's resize). What the caller shows a wall in (a window of
    // its own, or a part of one) lives from the first call to the second.
    using WallCall = std::function<void(Wall&)>;
    struct Calls {
        WallCall started;
        WallCall ending;
        WallCall moved;
        // Called at once when the screens change, before the change is laid out, and once it is.
        std::function<void()> screensChanging = [] {};
        std::function<void()> laidOut = [] {};
    };
    Walls(const Options& options, TraceWriter* trace, Calls calls);
    // The walls end without calls: their owner calls endAll first while what it shows them in still exists.
    ~Walls() override;

    // Lays out the walls on the monitors `monitorsNow` reads, and from then on follows the toolkit's screens: a
    // change of screens is laid out once they have kept still for a moment, so that a monitor flickering in and
    // out is not given a wall on each flicker. False, with one line, when no monitor can be drawn on.
    bool start(std::function<std::vector<Rect>()> monitorsNow);
    // Ends every wall; called when the saver closes.
    void endAll();
    // Called before a move of the pointer counts as input. On X11 the server may have changed its monitors, and
    // moved the pointer with them, before the toolkit tells of it: when they are no longer those last laid out,
    // the change is taken as one the toolkit told of (screensChanging now, laid out once the screens keep still).
    void lookForUntoldChange();

    const std::vector<std::unique_ptr<Wall>>& walls() const { return walls_; }

private:
    void layOut(const std::vector<Rect>& monitors);
    void end(std::unique_ptr<Wall> wall);
    void passTraceTo(Wall& wall);
    void watch(QScreen* screen);
    void screensChanged();
    void followScreens();

    const Options& options_;
    TraceWriter* trace_;
    bool traceGiven_ = false;
    Wall* traced_ = nullptr;
    Calls calls_;
    std::vector<std::unique_ptr<Wall>> walls_;
    RefusalsSaid refusals_;
    std::function<std::vector<Rect>()> monitorsNow_;
    QTimer settle_;
    // The X server's own list of its monitors when the walls were last laid out; none where it has none to give.
    std::optional<std::vector<Rect>> serverMonitorsLaidOut_;
};

// The toolkit's screens as monitor rectangles, in the toolkit's (device-independent) coordinates.
std::vector<Rect> screenRectangles();
// The same in device pixels: each screen's place as the window system gives it, its size times its pixel ratio.
std::vector<Rect> screenDeviceRectangles();
// The monitors that full-screen windows cover (the toolkit's coordinates), and the parts of the root window that
// walls cover (device pixels), as the X server lists them where it can.
std::vector<Rect> fullScreenRectangles();
std::vector<Rect> rootRectangles();

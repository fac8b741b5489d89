// The saver drawn into a window that another program owns, through platform/linux/x11output.h. The window is
// watched for size changes (the route restarts once a new size has settled), exposure (the exposed area is sent
// again) and destruction (the program ends with status 0). Nothing here selects input: input never ends this
// mode. Should the connection itself break (the X server went away), the toolkit ends the program with a line
// saying so and status 1.
#include "platform/linux/x11window.h"

#include "platform/linux/walls.h"
#include "platform/linux/x11output.h"
#include "runner/cmdline.h"
#include "runner/message.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>

namespace {

constexpr uint8_t kBadWindow = 3;
constexpr uint8_t kBadDrawable = 9;

std::string hexId(uint32_t id)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", id);
    return text;
}

void say(const std::string& message)
{
    reportError(message);
}

// The window this program draws in, for as long as the toolkit's event loop runs: one saver over all of it,
// or one over each monitor's part of it.
class ForeignWindow : public QObject, public QAbstractNativeEventFilter {
public:
    ForeignWindow(xcb_connection_t* connection, xcb_window_t window, const PixelLayout& layout, QSize size)
        : size_(size), output_(connection, window, layout, size, screenPixelRatio())
    {
        QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
    }

    ~ForeignWindow() override
    {
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->removeNativeEventFilter(this);
    }

    double pixelRatio() const { return output_.pixelRatio(); }
    QSize size() const { return size_; }
    QSize clientSizeOf(QSize pixels) const
    {
        const double ratio = pixelRatio();
        return QSize(std::max(1, qRound(pixels.width() / ratio)), std::max(1, qRound(pixels.height() / ratio)));
    }

    // The saver fills the whole window and follows its size.
    void showWhole(Saver& saver)
    {
        followsSize_ = true;
        addPart(saver, QRect(QPoint(0, 0), size_));
    }

    void addPart(Saver& saver, const QRect& area) { output_.addPart(saver, area); }

    void movePart(Saver& saver, const QRect& area)
    {
        output_.movePart(saver, area);
        const QSize client = clientSizeOf(area.size());
        saver.sizeChanged(client.width(), client.height(), pixelRatio());
    }

    void removePart(Saver& saver) { output_.removePart(saver); }

    // The toolkit's connection reads every event; those about the window come here first.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const xcb_window_t window = output_.window();
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case 0: {
            // Requests to a window that has just gone fail; those errors are expected and not the toolkit's.
            const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
            return error->resource_id == window || error->resource_id == output_.gc();
        }
        case XCB_EXPOSE: {
            const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
            if (expose->window == window)
                output_.addDeviceArea(QRect(expose->x, expose->y, expose->width, expose->height));
            return false;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (configure->window == window && QSize(configure->width, configure->height) != size_)
                resized(QSize(configure->width, configure->height));
            return false;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window)
                finish(0);
            return false;
        default:
            return false;
        }
    }

private:
    static double screenPixelRatio()
    {
        return QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    }

    void resized(QSize size)
    {
        size_ = size;
        output_.setSize(size);
        const std::vector<Saver*> savers = output_.savers();
        if (followsSize_ && !savers.empty())
            movePart(*savers.front(), QRect(QPoint(0, 0), size_));
    }

    void finish(int status)
    {
        if (finished_)
            return;
        finished_ = true;
        output_.stop();
        for (Saver* saver : output_.savers())
            saver->destroy();
        QCoreApplication::exit(status);
    }

    QSize size_; // the window's size in device pixels, as last reported
    X11Output output_;
    bool followsSize_ = false;
    bool finished_ = false;
};

// Where a window named by XSCREENSAVER_WINDOW lies: on which monitor (the one that shows its centre), and whether
// it covers that monitor, as the window a daemon makes for each monitor does. MATE's and Xfce's settings programs
// run the saver as their daemons do, XSCREENSAVER_WINDOW naming their preview pane, a smaller window.
struct DaemonWindowPlace {
    int32_t monitor = 0;
    bool coversMonitor = true;
};
DaemonWindowPlace placeOfDaemonWindow(xcb_connection_t* connection, xcb_window_t window, QSize size)
{
    const xcb_window_t root = rootWindowOfDisplay();
    xcb_translate_coordinates_reply_t* place =
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
    if (!place)
        return {};
    const Point centre{place->dst_x + size.width() / 2, place->dst_y + size.height() / 2};
    std::free(place);
    const std::vector<Rect> walls = layoutWalls(screenDeviceRectangles()).walls;
    const int32_t wall = wallAt(walls, centre);
    if (wall < 0)
        return {};
    const Rect& monitor = walls[size_t(wall)];
    return {wall, size.width() >= monitor.right - monitor.left && size.height() >= monitor.bottom - monitor.top};
}

// The saver over the whole window, as another program's window (a preview: a miniature when it is small) or
// the daemon's shows it.
int runWhole(ForeignWindow& target, const Options& options, TraceWriter* trace, int32_t monitor, bool miniature)
{
    StoreRouteSource source(std::make_unique<IniSettingsStore>(options.settingsFile), options, monitor);
    Saver saver({&source, trace, options.showFrameRate, miniature});
    target.showWhole(saver);
    const QSize client = target.clientSizeOf(target.size());
    if (!saver.create(client.width(), client.height(), target.pixelRatio()))
        return 1;
    return QCoreApplication::exec();
}

// A saver on each monitor's part of the root window.
int runOnMonitors(ForeignWindow& target, const Options& options, TraceWriter* trace)
{
    const auto createOn = [&target](Wall& wall) {
        const QRect area = qrectOf(wall.area);
        target.addPart(*wall.saver, area);
        const QSize client = target.clientSizeOf(area.size());
        // A saver that cannot start has said why, and ends the program.
        wall.saver->create(client.width(), client.height(), target.pixelRatio());
    };
    Walls walls(options, trace,
                {createOn, [&target](Wall& wall) { target.removePart(*wall.saver); },
                 [&target](Wall& wall) { target.movePart(*wall.saver, qrectOf(wall.area)); }});
    if (!walls.start(rootRectangles))
        return 1;
    const int status = QCoreApplication::exec();
    walls.endAll();
    return status;
}

} // namespace

bool namedRootTarget(uint32_t& windowId, std::string& reason)
{
    windowId = 0;
    const char* named = std::getenv("XSCREENSAVER_WINDOW");
    // Set but empty names no window, as if it were not set.
    if (!named || !*named || parseWindowId(named, windowId))
        return true;
    reason = "XSCREENSAVER_WINDOW is not a window id: " + quotedText(named);
    return false;
}

uint32_t rootWindowOfDisplay()
{
    xcb_connection_t* connection = X11Output::toolkitConnection();
    if (!connection)
        return 0;
    // The screen DISPLAY names, read from the name alone.
    int screenNumber = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber) == 0)
        screenNumber = 0;
    std::free(host);
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    return screens.rem ? screens.data->root : 0;
}

int runInX11Window(const Options& options, TraceWriter* trace, uint32_t windowId, X11Target target)
{
    xcb_connection_t* connection = X11Output::toolkitConnection();
    if (!connection) {
        say("no X11 connection to draw into another window");
        return 1;
    }
    const std::string noWindow = "no window " + hexId(windowId) + " on this display";

    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, windowId), &error);
    if (!attributes) {
        const bool gone = !error || error->error_code == kBadWindow || error->error_code == kBadDrawable;
        std::free(error);
        say(gone ? noWindow : "cannot read the attributes of window " + hexId(windowId));
        return gone ? 2 : 1;
    }
    const xcb_visualid_t visual = attributes->visual;
    const bool inputOutput = attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
    const uint32_t ownMask = attributes->your_event_mask;
    std::free(attributes);
    if (!inputOutput) {
        say("window " + hexId(windowId) + " is input-only: nothing can be drawn in it");
        return 1;
    }

    // Size changes, exposure and destruction; never input, and the masks this connection already had on the
    // window (the toolkit's own, on the root window) are kept. Checked, so that a window that vanished just now
    // is reported rather than waited on for ever; from here on its destruction is always reported.
    const uint32_t mask = ownMask | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
    if (xcb_generic_error_t* selectError = xcb_request_check(
            connection, xcb_change_window_attributes_checked(connection, windowId, XCB_CW_EVENT_MASK, &mask))) {
        std::free(selectError);
        say(noWindow);
        return 2;
    }
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, windowId), nullptr);
    if (!geometry) {
        say(noWindow);
        return 2;
    }
    const QSize size(geometry->width, geometry->height);
    const uint8_t depth = geometry->depth;
    std::free(geometry);

    PixelLayout layout;
    std::string reason;
    if (!pixelLayoutOf(connection, windowId, visual, depth, layout, reason)) {
        say(reason);
        return 1;
    }

    ForeignWindow window(connection, windowId, layout, size);
    switch (target) {
    case X11Target::MonitorsOfRoot:
        return runOnMonitors(window, options, trace);
    case X11Target::DaemonWindow: {
        // The daemon starts one saver for each monitor's window in the same second: without a seed of the user's
        // own, each takes its monitor's routes, so that the monitors differ. A smaller window is a preview pane,
        // which shows a miniature.
        const DaemonWindowPlace place = placeOfDaemonWindow(connection, windowId, size);
        if (!place.coversMonitor)
            break;
        return runWhole(window, options, trace, options.seed < 0 ? place.monitor : 0, false);
    }
    case X11Target::WholeWindow:
        break;
    }
    return runWhole(window, options, trace, 0, true);
}

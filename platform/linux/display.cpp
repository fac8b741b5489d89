#include "platform/linux/display.h"

#include "runner/message.h"

#include <QDir>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QLibraryInfo>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

bool waylandSupported()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty();
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool isSet(const char* variable)
{
    return !environment(variable).empty();
}

} // namespace

bool canOpenX11Display(std::string& reason)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        reason = isSet("WAYLAND_DISPLAY")
            ? "--window-id and --root draw into X11 windows, and this Wayland session has no X display "
              "(DISPLAY is not set)"
            : "no display (DISPLAY is not set); --headless runs without one";
        return false;
    }
    // Whether the display can be reached is the toolkit's first connection to tell: see holdToolkitMessages.
    return true;
}

namespace {

bool x11Refused = false;
bool waylandRefused = false;

std::string x11DisplayName()
{
    return "display " + quotedText(environment("DISPLAY"));
}

std::string waylandDisplayName()
{
    return "Wayland display " + quotedText(environment("WAYLAND_DISPLAY"));
}

// The toolkit's messages while it starts: held back; its fatal error (usually that it could not reach the
// display, or any of those it tried) becomes the program's one line and status 1.
void startupMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    x11Refused = x11Refused || message.contains(QLatin1String("connect to display"));
    waylandRefused = waylandRefused || message.contains(QLatin1String("wl_display"));
    if (type != QtFatalMsg)
        return;
    // Where no X display is named, the toolkit's try of one is not worth a word.
    x11Refused = x11Refused && (!waylandRefused || isSet("DISPLAY"));
    if (waylandRefused && x11Refused)
        reportError("cannot open " + waylandDisplayName() + " nor " + x11DisplayName());
    else if (waylandRefused || x11Refused)
        reportError("cannot open " + (waylandRefused ? waylandDisplayName() : x11DisplayName()));
    else
        reportError("the toolkit cannot start: " + message.section(QLatin1Char('\n'), 0, 0).toStdString());
    _exit(1);
}

QtMessageHandler toolkitsOwnHandler = nullptr;

// The toolkit's X connection; null where it runs on another platform.
xcb_connection_t* toolkitX11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Whether the toolkit's X connection has broken.
bool connectionBroken()
{
    xcb_connection_t* connection = toolkitX11Connection();
    return connection && xcb_connection_has_error(connection);
}

// Once it runs: the toolkit says that its connection broke just before it ends the program with status 1;
// that becomes the program's own line, and the end. Its other messages pass as they are.
// Says that the connection is lost, once, and ends the program. The toolkit's threads may both find the
// connection broken: the one that comes second waits for the first to end the program.
[[noreturn]] void endForLostConnection(const std::string& display)
{
    static std::atomic<bool> said{false};
    if (said.exchange(true))
        for (;;)
            pause();
    reportError("lost the connection to the " + display);
    _exit(1);
}

// Events that the Wayland protocol allows and newer toolkits warn about anyway: a seat whose last keyboard went
// away (sway 1.10 sends "no keymap" when a virtual keyboard leaves), and a full-screen configure that leaves the
// size to the client. The toolkit goes on as it should; the line would only look like a fault.
bool isNoticeOfAllowedEvent(const QMessageLogContext& context, const QString& message)
{
    if (QByteArrayView(context.category ? context.category : "") != "qt.qpa.wayland")
        return false;
    return message.startsWith(QLatin1String("unknown keymap format: 0")) ||
        message.startsWith(QLatin1String("Configure event with maximized or fullscreen state contains invalid"));
}

// How long the toolkit's event loop has to notice a broken connection before the program ends without it.
constexpr std::chrono::seconds kEventLoopGrace{2};

// The toolkit finds a broken connection from its event loop, which may be held up where it cannot see it: its
// accessibility bridge waits on the session bus as it starts, without end where the bus goes as the display
// goes (a bus started for this display). A thread of its own, asleep on a copy of the connection's socket
// until the server's end closes, then ends the program all the same.
void watchForServerGoing(xcb_connection_t* connection)
{
    const int socket = fcntl(xcb_get_file_descriptor(connection), F_DUPFD_CLOEXEC, 0);
    if (socket < 0)
        return;
    std::thread([socket] {
        pollfd serverEnd{socket, POLLRDHUP, 0};
        while (poll(&serverEnd, 1, -1) < 0 && errno == EINTR) {}
        std::this_thread::sleep_for(kEventLoopGrace);
        endForLostConnection(x11DisplayName());
    }).detach();
}

void runningMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The program ends here, as the toolkit would next, before the X library adds a fatal line of its own.
    if (message.contains(QLatin1String("X11 connection broke")))
        endForLostConnection(x11DisplayName());
    if (message.contains(QLatin1String("Wayland connection")))
        endForLostConnection(waylandDisplayName());
    // What the platform says while its connection is going down (a repaint that failed on the way) is
    // said by the line above.
    if (connectionBroken() && QByteArrayView(context.category ? context.category : "").startsWith("qt.qpa"))
        return;
    if (type == QtWarningMsg && isNoticeOfAllowedEvent(context, message))
        return;
    if (toolkitsOwnHandler)
        toolkitsOwnHandler(type, context, message);
}

} // namespace

void holdToolkitMessages(bool hold)
{
    const QtMessageHandler previous = qInstallMessageHandler(hold ? startupMessage : runningMessage);
    if (hold) {
        toolkitsOwnHandler = previous;
        return;
    }
    if (xcb_connection_t* connection = toolkitX11Connection())
        watchForServerGoing(connection);
}

bool canOpenDisplay(std::string& reason)
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::string(platform).rfind("xcb", 0) != 0)
        return true;
    // With no X display named, the toolkit takes the session's Wayland display.
    if (!platform && !isSet("DISPLAY") && isSet("WAYLAND_DISPLAY")) {
        if (waylandSupported())
            return true;
        reason = "no X display (DISPLAY is not set) and the toolkit's Wayland platform is not installed";
        return false;
    }
    return canOpenX11Display(reason);
}

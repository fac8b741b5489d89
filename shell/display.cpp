#include "shell/display.h"

#include "shell/message.h"

#include <QDir>
#include <QLibraryInfo>
#include <cstdlib>
#include <unistd.h>

namespace {

bool waylandSupported()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty();
}

bool isSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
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

bool displayRefused = false;

// The toolkit's messages while it starts: held back; its fatal error (usually that it could not reach the
// display) becomes the program's one line and status 1.
void startupMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (message.contains(QLatin1String("connect to display")))
        displayRefused = true;
    if (type != QtFatalMsg)
        return;
    const char* display = std::getenv("DISPLAY");
    if (displayRefused)
        reportError("cannot open display " + quotedText(display ? display : ""));
    else
        reportError("the toolkit cannot start: " + message.section(QLatin1Char('\n'), 0, 0).toStdString());
    _exit(1);
}

} // namespace

void holdToolkitMessages(bool hold)
{
    qInstallMessageHandler(hold ? startupMessage : nullptr);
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

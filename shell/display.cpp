#include "shell/display.h"

#include <QDir>
#include <QLibraryInfo>
#include <cstdlib>
#include <xcb/xcb.h>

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
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool opened = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!opened)
        reason = std::string("cannot open display '") + display + "'";
    return opened;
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

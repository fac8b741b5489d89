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

} // namespace

bool canOpenDisplay(std::string& reason)
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::string(platform).rfind("xcb", 0) != 0)
        return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && wayland && *wayland && !platform && waylandSupported())
        return true;
    if (!display || !*display) {
        reason = "no display (DISPLAY is not set); --headless runs without one";
        return false;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool opened = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!opened)
        reason = std::string("cannot open display '") + display + "'";
    return opened;
}

// The saver drawn into an X11 window that another program owns: a settings preview, or the daemon's window.
#pragma once

#include "runner/cmdline.h"
#include "runner/trace.h"

#include <cstdint>
#include <string>

// The window a saver started with --root draws into: the one named by XSCREENSAVER_WINDOW when it is set (0 when
// it is not: then the root window). False with a one-line reason when the variable does not name a window id.
bool namedRootTarget(uint32_t& windowId, std::string& reason);

// The root window of the screen DISPLAY names, found on the toolkit's own connection (0 when there is none):
// the program never opens a second one. Needs a QGuiApplication on the xcb platform.
uint32_t rootWindowOfDisplay();

// How a saver shows in the window.
enum class X11Target {
    // One wall over the whole window, following its size: a settings preview's window, where a window smaller
    // than 640 by 480 shows a miniature (runner/session.h).
    WholeWindow,
    // The same in the window a daemon made for one monitor (XSCREENSAVER_WINDOW), never reduced; a window smaller
    // than its monitor there is a settings program's preview pane (MATE's, Xfce's) and shows as WholeWindow does.
    DaemonWindow,
    // A wall on each monitor's part of the root window (platform/linux/walls.h); the rest is black.
    MonitorsOfRoot,
};

// Runs the saver inside the window until that window is destroyed (status 0); a window that does not exist
// gives a one-line message and status 2. Needs a QGuiApplication on the xcb platform.
int runInX11Window(const Options& options, TraceWriter* trace, uint32_t windowId, X11Target target);

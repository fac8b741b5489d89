// The saver drawn into an X11 window that another program owns: a settings preview, or the daemon's window.
#pragma once

#include "shell/saver.h"

#include <cstdint>
#include <string>

// The window a saver started with --root draws into: the one named by XSCREENSAVER_WINDOW when it is set,
// else the root window. False with a one-line reason when the variable does not name a window id.
bool rootTargetWindow(uint32_t& windowId, std::string& reason);

// Runs the saver inside the window until that window is destroyed (status 0); a window that does not exist
// gives a one-line message and status 2. Needs a QGuiApplication on the xcb platform.
int runInX11Window(Saver& saver, uint32_t windowId);

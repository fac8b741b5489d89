// The walls of the full-screen saver, one on each monitor, kept in step with the monitors: a monitor plugged in
// gets a wall of its own, an unplugged one's wall ends, and the others go on undisturbed in their slots
// (platform/win32/wallplan.h). The saver window's procedure (platform/win32/saverwindow.cpp) calls these.
#pragma once

#include "runner/session.h"

#include <windows.h>

// A change of the monitors is laid out once they have kept still this long, not on each step of it.
inline constexpr UINT kMonitorSettleMilliseconds = kSettleMilliseconds;

// WM_CREATE: the first walls with their turn timers: one over a preview's window, one on each monitor full
// screen.
LRESULT createWalls(HWND window);

// The monitor timer: a change of the monitors is laid out once they have kept still a moment.
void checkMonitors();

// The monitors have changed and kept still: the window covers the virtual screen again and the walls follow
// the monitors.
void followMonitors();

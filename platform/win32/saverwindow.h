// The running saver on Windows: the framework's share (the saver's windows, closing on input, the message loop)
// and the program's window procedure over the walls, each in a window of its own: one session over a preview's
// window, one per monitor full screen (platform/win32/walls.h).
#pragma once

#include <windows.h>

#include <cstdint>

enum class SaverWindowKind { FullScreen, Preview };

class WallHost;

// Creates the saver's windows (full screen, a topmost window covering each monitor with its wall, or a child
// filling `parent`) and runs their messages until the saver ends: input on any of its windows ends them all. The
// process's exit status: 0, or 1 when a window or a wall's first route could not be made or no monitor can be
// drawn on, with a line saying so.
int runSaverWindow(HINSTANCE instance, SaverWindowKind kind, HWND parent);

// Called by the walls (platform/win32/walls.h) for each wall they start: its window, over the wall's area,
// shown, with the wall's session created in it. False, and no window, when the window or the wall's first route
// could not be made.
bool openWallWindow(WallHost& wall);

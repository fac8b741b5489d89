// The running saver on Windows: the framework's share (the saver window, closing on input, the message loop)
// and the program's window procedure over the walls: one session over a preview's window, one per monitor full
// screen (platform/win32/walls.h).
#pragma once

#include <windows.h>

#include <cstdint>

enum class SaverWindowKind { FullScreen, Preview };

// Creates the saver window (full screen and topmost over the virtual screen with a wall on each monitor, or a
// child filling `parent`) and runs its messages until it is destroyed. The process's exit status: 0, or 1 when
// the window or a wall's first route could not be made or no monitor can be drawn on, with a line saying so.
int runSaverWindow(HINSTANCE instance, SaverWindowKind kind, HWND parent);

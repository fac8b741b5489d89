// The running saver on Windows: the framework's share (the saver window, closing on input, the message loop)
// and the program's window procedure over one World.
#pragma once

#include <windows.h>

#include <cstdint>

enum class SaverWindowKind { FullScreen, Preview };

// Creates the saver window (full screen and topmost over the virtual screen, or a child filling `parent`) and
// runs its messages until it is destroyed. The process's exit status: 0, or 1 when the window or its first
// route could not be made.
int runSaverWindow(HINSTANCE instance, SaverWindowKind kind, HWND parent);

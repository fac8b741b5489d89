// Whether there is a display to show the saver on, asked before the toolkit would abort for want of one.
#pragma once

#include <string>

// True when there is a display for the toolkit to find, X11 or Wayland; otherwise false with the reason.
// Nothing connects to it here: the toolkit's connection is the program's only one.
bool canOpenDisplay(std::string& reason);

// True when an X display is named (the embedded and root modes draw into X11 windows); otherwise false with the
// reason.
bool canOpenX11Display(std::string& reason);

// While the toolkit starts (hold true, until hold false), its messages are held back, and its failure to reach
// the display ends the program with one line and status 1. After that, a connection that breaks ends the
// program with its own line and status 1, on X11 even while the toolkit's event loop is held up.
void holdToolkitMessages(bool hold);

// Whether there is a display to show the saver on, asked before the toolkit would abort for want of one.
#pragma once

#include <string>

// True when the toolkit will find a display, X11 or Wayland; otherwise false with the reason.
bool canOpenDisplay(std::string& reason);

// True when an X display can be opened (the embedded and root modes draw into X11 windows); otherwise false
// with the reason.
bool canOpenX11Display(std::string& reason);

// Whether there is a display to show the saver on, asked before the toolkit would abort for want of one.
#pragma once

#include <string>

// True when the toolkit will find a display; otherwise false with the reason.
bool canOpenDisplay(std::string& reason);

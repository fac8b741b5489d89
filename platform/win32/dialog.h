// The configuration dialog (resource 2003) and what the framework calls before showing it.
#pragma once

#include <windows.h>

#include <scrnsave.h>

// The colour chooser's custom colours, kept for the life of the process.
COLORREF* customColours();

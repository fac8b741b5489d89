// What the screen saver's command line asks for. Windows starts a saver with /s (run full screen), /p HWND
// (preview inside that window), /c or /c:HWND (configure) or nothing (configure); the long options of the
// Linux build (--headless and its friends) are understood too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SaverMode { Configure, FullScreen, Preview, Options, Ignore, BadPreview };

struct SaverCommand {
    SaverMode mode = SaverMode::Configure;
    // The window a preview draws into, or the dialog's owner (0 for none).
    uintptr_t window = 0;
};

// Reads the arguments after the program name. Arguments that begin with two dashes go to the Linux-style
// parser (SaverMode::Options). A /p without a usable window number gives BadPreview; other switches the
// program does not serve (/a, the password change of old systems) give Ignore.
SaverCommand parseSaverCommand(const std::vector<std::string>& args);

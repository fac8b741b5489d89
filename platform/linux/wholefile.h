// Whole files put in place at once on POSIX, for the frames of a headless run and the settings the dialog
// saves; implemented with the runner's file operations (platform/linux/fileops.cpp).
#pragma once

#include <string>
#include <string_view>

// How a new file takes the place of what stands at its path.
struct FilePlacing {
    // The permissions of the file it replaces; else (and where there was none) the user's default for a new file.
    bool keepPermissions = false;
    // Put on the disk before it takes the name, so that a crash leaves the old file or the new one.
    bool sync = false;
};

// Writes the bytes into a temporary created exclusively beside path (".NAME.XXXXXX", an unpredictable name, never
// through a link), then renames it to path: what stood there (a link itself, not its target) is replaced, and no
// reader ever sees part of the file. 0, or the error; the temporary is gone either way.
int placeWholeFile(const std::string& path, std::string_view bytes, const FilePlacing& placing);

// Whole files put in place at once on POSIX, for the frames and the recording of a headless run and the settings
// the dialog saves; implemented with the runner's file operations (platform/linux/fileops.cpp).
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

// A file written in pieces that takes its name only once whole (a recording): its temporary, made as
// placeWholeFile makes it.
struct PartFile {
    int fd = -1;
    std::string temporary;
};
// Makes the temporary beside path; 0, or the error.
int beginWholeFile(const std::string& path, PartFile& part);
// Closes the temporary and renames it to path; 0, or the error (the temporary is gone either way).
int placePartFile(PartFile& part, const std::string& path, const FilePlacing& placing);
// Closes the temporary and removes it: nothing is left of it.
void abandonPartFile(PartFile& part);

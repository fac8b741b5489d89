// What the runner asks of the platform: files, standard streams, signals and the processor clock. The runner
// includes no system header; each platform implements every declaration here once, in the library
// vellomar_fileops (platform/linux/fileops.cpp on POSIX, platform/win32/fileops.cpp on the C runtime).
// A descriptor is the C runtime's file number; errors are errno values.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Called by the entry first thing, before any file is opened: standard input, output or error closed when the
// program starts is opened on the null device, so that no file or connection the program opens later takes its
// number; the program remembers which were closed.
void guardStandardStreams();
// Called before writing to a standard stream (the trace's "-", the summary): whether it was closed at start.
bool standardStreamWasClosed(int fd);

// Called by the entry before anything else runs: from now on SIGTERM and SIGINT call onStop with the signal's
// number (it must be safe in a signal handler), and a closed pipe or a file past its size limit fails the write
// that met it (EPIPE, EFBIG) instead of ending the program. On Windows the console's Ctrl+C and Ctrl+Break, which
// reach a program attached to the console, call it with SIGINT.
void takeOverSignals(void (*onStop)(int signal));

// What may stand at a path that is written: a plain file only (the settings), or also a device or a pipe (the
// trace).
enum class FileKind { PlainOnly, AnyKind };
// Whether the folders above a file that are missing are made when it is written (the settings) or must be there
// (the trace).
enum class MissingFolders { Made, Refused };

// Called before a file is created or replaced (the trace when it is named, the settings when the dialog saves):
// why it could not be written at path, in a few words for a message ("it is a directory", "permission denied",
// "the folder cannot be created: ..."), found without creating or changing anything; empty when it can be.
std::string whyNotWritable(const std::string& path, FileKind kind, MissingFolders folders);
// Called for a message about a file: an error number in a few words ("permission denied", "the disk is full",
// else the C library's own text, starting in lower case). The same on every platform.
inline std::string errorText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return "permission denied";
    case EROFS:
        return "the file system is read-only";
    case ENOSPC:
        return "the disk is full";
    default: {
        std::string text = std::strerror(error);
        if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
            text[0] = static_cast<char>(text[0] - 'A' + 'a');
        return text;
    }
    }
}

// Called before the frames of a headless run and a settings file are written: makes the folder and those above
// it that are missing; 0, or the error that stopped it (ENOTDIR where a file stands in the way).
int makeFolders(const std::string& folder);

// Called at the trace's first record (and at once for a FIFO): creates or empties the file for writing bytes as
// they are, never waiting on it: a FIFO that no program reads is refused with ENXIO. The descriptor, or -1.
int openOutputFile(const std::string& path);
// Called when the trace is named: whether the path names a FIFO, which is then opened at once.
bool namesFifo(const std::string& path);
// Called when the trace ends: closes a descriptor openOutputFile gave; 0, or the error that lost data.
int closeFile(int fd);

// Called for every trace record: writes what the descriptor takes within waitMilliseconds (0: only what it takes
// at once): the number of bytes written, 0 when none went in that time or a signal came first, or -1 with errno
// set. A plain file takes everything; a pipe, FIFO or terminal never holds the caller longer than the wait.
int64_t writeWithin(int fd, const char* data, size_t size, int waitMilliseconds);
// Called for a message, the summary line, a frame and a settings file: writes all of it, however long that
// takes; 0, or the error.
int writeWhole(int fd, std::string_view bytes);

// Called when the trace opens: whether what is written to the descriptor can be cut back to an earlier length
// (a plain file not opened for appending).
bool canCutBack(int fd);
// Called before each trace record on such a file: the descriptor's position, or -1.
int64_t outputPosition(int fd);
// Called when a record could not be written whole: cuts the file back to `length` bytes and moves its position
// there; false when it cannot.
bool cutBackTo(int fd, int64_t length);

// Called before a progress line is shown: whether the standard stream (fd 2) is a terminal that takes one,
// written over in place. A Windows console is not asked: no run there shows progress.
bool isProgressTerminal(int fd);

// Called by the frame-rate meter once a second: the processor time of every thread of this process so far, in
// seconds.
double processorSeconds();

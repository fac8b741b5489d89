// The runner's file operations on Windows: files are written in binary mode, so that a trace's lines end in
// one byte as on Linux.
#include "runner/fileops.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <direct.h>
#include <io.h>
#include <sys/stat.h>

void guardStandardStreams()
{
}

bool standardStreamWasClosed(int)
{
    return false;
}

std::string whyNotWritable(const std::string& path, FileKind kind, MissingFolders folders)
{
    struct _stat64 info {};
    if (_stat64(path.c_str(), &info) == 0) {
        if (info.st_mode & _S_IFDIR)
            return "it is a directory";
        if (kind == FileKind::PlainOnly && !(info.st_mode & _S_IFREG))
            return "it is not a regular file";
        return _access(path.c_str(), 2) == 0 ? "" : errorText(errno);
    }
    if (errno != ENOENT)
        return errorText(errno);
    const size_t slash = path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "."
        : slash == 0                                      ? path.substr(0, 1)
                                                          : path.substr(0, slash);
    if (_stat64(folder.c_str(), &info) != 0)
        return folders == MissingFolders::Refused ? "its folder '" + folder + "' does not exist" : "";
    return (info.st_mode & _S_IFDIR) ? "" : "'" + folder + "' is not a folder";
}

int makeFolders(const std::string& folder)
{
    for (size_t slash = folder.find_first_of("/\\", 1);; slash = folder.find_first_of("/\\", slash + 1)) {
        if (_mkdir(folder.substr(0, slash).c_str()) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            break;
    }
    struct _stat64 info {};
    if (_stat64(folder.c_str(), &info) != 0)
        return errno;
    return (info.st_mode & _S_IFDIR) ? 0 : ENOTDIR;
}

int openOutputFile(const std::string& path)
{
    return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

bool namesFifo(const std::string&)
{
    return false;
}

// Windows' pipes cannot be polled: everything is written, waiting as long as the reader takes.
int64_t writeWithin(int fd, const char* data, size_t size, int)
{
    const int n = _write(fd, data, static_cast<unsigned>(std::min<size_t>(size, 1u << 30)));
    return n < 0 && errno == EINTR ? 0 : n;
}

bool canCutBack(int fd)
{
    struct _stat64 info {};
    return _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFREG);
}

int64_t outputPosition(int fd)
{
    return _lseeki64(fd, 0, SEEK_CUR);
}

bool cutBackTo(int fd, int64_t length)
{
    return _chsize_s(fd, length) == 0 && _lseeki64(fd, length, SEEK_SET) == length;
}

namespace {

void (*stopHandler)(int signal) = nullptr;

// Called by the console on a thread of its own. Ctrl+C and Ctrl+Break ask the same as SIGINT does on Linux; the
// handler stays for the next one, where the C runtime's signal() would let a second Ctrl+C end the program at
// once. The console's other events (its window closed, the user logged off) end the program as they would.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    stopHandler(SIGINT);
    return TRUE;
}

} // namespace

void takeOverSignals(void (*onStop)(int signal))
{
    stopHandler = onStop;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    std::signal(SIGTERM, onStop);
}

int closeFile(int fd)
{
    return _close(fd) == 0 ? 0 : errno;
}

int writeWhole(int fd, std::string_view bytes)
{
    for (size_t written = 0; written < bytes.size();) {
        const int n = _write(fd, bytes.data() + written,
                             static_cast<unsigned>(std::min<size_t>(bytes.size() - written, 1u << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        written += static_cast<size_t>(n);
    }
    return 0;
}

bool isProgressTerminal(int)
{
    return false;
}

double processorSeconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    const auto seconds = [](const FILETIME& t) {
        return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

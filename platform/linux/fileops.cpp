#include "runner/fileops.h"

#include "platform/linux/wholefile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool closedAtStart[3] = {false, false, false};
} // namespace

void guardStandardStreams()
{
    for (int fd = 0; fd < 3; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        closedAtStart[fd] = true;
        // The lowest free number is this one.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened >= 0)
            close(opened);
    }
}

bool standardStreamWasClosed(int fd)
{
    return fd >= 0 && fd < 3 && closedAtStart[fd];
}

namespace {

// The folder that holds a path ("." for a bare name).
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::string whyNotWritable(const std::string& path, FileKind kind, MissingFolders folders)
{
    struct stat info {};
    const bool exists = stat(path.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode))
        return "it is a directory";
    if (exists && kind == FileKind::PlainOnly && !S_ISREG(info.st_mode))
        return "it is not a regular file";
    if (exists)
        return access(path.c_str(), W_OK) == 0 ? "" : errorText(errno);

    // The nearest part of the folder path that exists must be a folder that we may write into.
    std::string folder = folderOf(path);
    bool folderMissing = false;
    while (stat(folder.c_str(), &info) != 0 && errno == ENOENT && folder != "/" && folder != ".") {
        if (folders == MissingFolders::Refused)
            return "its folder '" + folder + "' does not exist";
        folderMissing = true;
        folder = folderOf(folder);
    }
    if (stat(folder.c_str(), &info) != 0)
        return errorText(errno);
    if (!S_ISDIR(info.st_mode))
        return folders == MissingFolders::Made ? "the folder cannot be created, since '" + folder + "' is not a folder"
                                               : "'" + folder + "' is not a folder";
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        const std::string why = errorText(errno);
        return folderMissing ? "the folder cannot be created: " + why : why;
    }
    return "";
}

int makeFolders(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        if (mkdir(folder.substr(0, slash).c_str(), 0777) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            break;
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

int openOutputFile(const std::string& path)
{
    // Without O_NONBLOCK, opening a FIFO waits until a reader comes, and no signal ends that wait.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
}

bool namesFifo(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

int64_t writeWithin(int fd, const char* data, size_t size, int waitMilliseconds)
{
    struct stat info {};
    const bool plainFile = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!plainFile) {
        pollfd ready{fd, POLLOUT, 0};
        const int answer = poll(&ready, 1, waitMilliseconds);
        if (answer < 0 && errno != EINTR)
            return -1;
        if (answer <= 0)
            return 0;
        // A pipe that polls writable has room for PIPE_BUF bytes at least: that much never blocks, even on a
        // descriptor that was not opened without blocking (standard output).
        size = std::min<size_t>(size, PIPE_BUF);
    }
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    return n;
}

bool canCutBack(int fd)
{
    struct stat info {};
    // A plain file opened for appending cannot be cut back safely: its start is not ours to know.
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && !(fcntl(fd, F_GETFL) & O_APPEND);
}

int64_t outputPosition(int fd)
{
    return lseek(fd, 0, SEEK_CUR);
}

bool cutBackTo(int fd, int64_t length)
{
    return ftruncate(fd, length) == 0 && lseek(fd, length, SEEK_SET) == length;
}

void takeOverSignals(void (*onStop)(int signal))
{
    struct sigaction action {};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A closed pipe and a file grown past the size limit fail the write that met them (EPIPE, EFBIG), which is
    // reported, instead of ending the program without a word.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

int closeFile(int fd)
{
    return ::close(fd) == 0 ? 0 : errno;
}

int writeWhole(int fd, std::string_view bytes)
{
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        written += static_cast<size_t>(n);
    }
    return 0;
}

bool isProgressTerminal(int fd)
{
    const char* terminal = std::getenv("TERM");
    return isatty(fd) == 1 && terminal && std::string_view(terminal) != "dumb";
}

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int beginWholeFile(const std::string& path, PartFile& part)
{
    const size_t slash = path.find_last_of('/');
    part.temporary = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".XXXXXX";
    part.fd = mkostemp(part.temporary.data(), O_CLOEXEC);
    return part.fd < 0 ? errno : 0;
}

int placePartFile(PartFile& part, const std::string& path, const FilePlacing& placing)
{
    // mkostemp makes a private file; the new one is as readable as the old one, or as any file the user makes.
    static const mode_t userMask = [] {
        const mode_t mask = umask(0);
        umask(mask);
        return mask;
    }();
    struct stat old {};
    const bool keep = placing.keepPermissions && stat(path.c_str(), &old) == 0;
    fchmod(part.fd, keep ? old.st_mode & 07777 : 0666 & ~userMask);
    int error = 0;
    if (placing.sync && fsync(part.fd) != 0)
        error = errno;
    if (::close(part.fd) != 0 && error == 0)
        error = errno;
    part.fd = -1;
    if (error == 0 && std::rename(part.temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(part.temporary.c_str());
    part.temporary.clear();
    return error;
}

void abandonPartFile(PartFile& part)
{
    if (part.fd >= 0)
        ::close(part.fd);
    if (!part.temporary.empty())
        unlink(part.temporary.c_str());
    part = PartFile{};
}

int placeWholeFile(const std::string& path, std::string_view bytes, const FilePlacing& placing)
{
    PartFile part;
    if (const int error = beginWholeFile(path, part))
        return error;
    if (const int error = writeWhole(part.fd, bytes)) {
        abandonPartFile(part);
        return error;
    }
    return placePartFile(part, path, placing);
}

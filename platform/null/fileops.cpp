// runner/fileops.h in memory (files.h):
//   [x] guardStandardStreams, standardStreamWasClosed, takeOverSignals
//   [x] whyNotWritable, makeFolders, openOutputFile, namesFifo (never), closeFile
//   [x] writeWithin, writeWhole, canCutBack, outputPosition, cutBackTo
//   [x] processorSeconds
//   [x] isProgressTerminal: never, so that no test's output holds a progress line
#include "runner/fileops.h"

#include "platform/null/files.h"

#include <map>
#include <set>

namespace {

// Everything the in-memory platform keeps sits in one value, so reset can clear it with a single
// assignment. Paths are plain keys compared as text and nothing is normalised: "a" and "./a" are
// two different entries. The folders "/" and "." are there from the start, and the upward walk in
// whyNotWritable relies on them to end.
struct MemoryFiles {
    std::set<std::string> folders = {"/", "."};
    std::map<std::string, std::string> files;
    // Open descriptors, from 3 on, and the file each writes.
    std::map<int, std::string> open;
    // Counts upward only, so a closed descriptor stays unknown until reset starts the numbers
    // again at 3.
    int nextDescriptor = 3;
    std::string standardOutput;
    std::string standardError;
    std::set<int> closedAtStart;
    double processorSeconds = 0;
    void (*onStop)(int) = nullptr;
};

MemoryFiles& memory()
{
    static MemoryFiles files;
    return files;
}

// The folder that holds a path ("." for a bare name).
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // "a/b.txt" gives "a", "/x" gives "/", and "/" gives itself.
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool isFile(const std::string& path)
{
    return memory().files.count(path) != 0;
}

// The bytes a descriptor writes to, or null for one that is not open.
std::string* target(int fd)
{
    if (fd == kStandardOutput)
        return &memory().standardOutput;
    if (fd == kStandardError)
        return &memory().standardError;
    const auto open = memory().open.find(fd);
    // An open descriptor leads to a path and the bytes are looked up anew at each call, so after
    // putFile on an open path later writes go on behind the new bytes.
    return open == memory().open.end() ? nullptr : &memory().files[open->second];
}

} // namespace

namespace memoryfiles {

void reset()
{
    memory() = MemoryFiles();
}

void makeFolder(const std::string& path)
{
    ::makeFolders(path);
}

void putFile(const std::string& path, const std::string& bytes)
{
    memory().files[path] = bytes;
}

std::optional<std::string> file(const std::string& path)
{
    const auto found = memory().files.find(path);
    return found == memory().files.end() ? std::nullopt : std::optional(found->second);
}

bool isFolder(const std::string& path)
{
    return memory().folders.count(path) != 0;
}

std::string standardOutput()
{
    return memory().standardOutput;
}

std::string standardError()
{
    return memory().standardError;
}

void closeAtStart(int fd)
{
    memory().closedAtStart.insert(fd);
}

void setProcessorSeconds(double seconds)
{
    memory().processorSeconds = seconds;
}

void raiseStop(int signal)
{
    if (memory().onStop)
        memory().onStop(signal);
}

} // namespace memoryfiles

void guardStandardStreams()
{
}

bool standardStreamWasClosed(int fd)
{
    return memory().closedAtStart.count(fd) != 0;
}

void takeOverSignals(void (*onStop)(int signal))
{
    memory().onStop = onStop;
}

std::string whyNotWritable(const std::string& path, FileKind, MissingFolders folders)
{
    if (memoryfiles::isFolder(path))
        return "it is a directory";
    if (isFile(path))
        return "";
    std::string folder = folderOf(path);
    // Climbs to the nearest entry that exists. For "a/b/c.txt" with nothing made yet, Refused
    // stops at once and names "a/b", while any other choice goes on through "a" to ".".
    while (!memoryfiles::isFolder(folder) && !isFile(folder)) {
        if (folders == MissingFolders::Refused)
            return "its folder '" + folder + "' does not exist";
        folder = folderOf(folder);
    }
    // A plain file among the ancestors also ends the climb, because no folder can be made beneath
    // it.
    if (isFile(folder))
        return folders == MissingFolders::Made ? "the folder cannot be created, since '" + folder + "' is not a folder"
                                               : "'" + folder + "' is not a folder";
    return "";
}

int makeFolders(const std::string& folder)
{
    // The search starts at 1 so that a leading slash is not taken for the end of a part: "/a/b"
    // makes "/a" and then "/a/b". The last round finds no slash, and substr then takes the whole
    // path.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        // Folders made in earlier rounds stay when a later part turns out to be a plain file.
        if (isFile(part))
            return ENOTDIR;
        memory().folders.insert(part);
        if (slash == std::string::npos)
            return 0;
    }
}

int openOutputFile(const std::string& path)
{
    // The folder must exist already: unlike whyNotWritable, which can accept folders still to be
    // made, this makes none, so makeFolders has to come first.
    const int error = memoryfiles::isFolder(path) ? EISDIR : !memoryfiles::isFolder(folderOf(path)) ? ENOENT : 0;
    if (error) {
        errno = error;
        return -1;
    }
    // Creates the file or empties the one there, so opening alone already loses the old bytes.
    memory().files[path].clear();
    memory().open[memory().nextDescriptor] = path;
    return memory().nextDescriptor++;
}

bool namesFifo(const std::string&)
{
    return false;
}

int closeFile(int fd)
{
    // Only the descriptor goes; the file and its bytes stay for memoryfiles::file to read. The
    // error is returned, not put in errno.
    return memory().open.erase(fd) != 0 ? 0 : EBADF;
}

int64_t writeWithin(int fd, const char* data, size_t size, int)
{
    std::string* bytes = target(fd);
    if (!bytes) {
        errno = EBADF;
        return -1;
    }
    bytes->append(data, size);
    return static_cast<int64_t>(size);
}

// Returns the error number itself, where writeWithin returns -1 and sets errno.
int writeWhole(int fd, std::string_view bytes)
{
    std::string* written = target(fd);
    if (!written)
        return EBADF;
    written->append(bytes);
    return 0;
}

bool canCutBack(int fd)
{
    // The standard streams are never in the open map, so they can be written through target but
    // not cut back.
    return memory().open.count(fd) != 0;
}

int64_t outputPosition(int fd)
{
    // Writes only ever append, so the position is the file's size.
    return canCutBack(fd) ? static_cast<int64_t>(target(fd)->size()) : -1;
}

bool cutBackTo(int fd, int64_t length)
{
    if (!canCutBack(fd) || length < 0)
        return false;
    // A length beyond the end fills the gap with zero bytes.
    target(fd)->resize(static_cast<size_t>(length));
    return true;
}

bool isProgressTerminal(int)
{
    return false;
}

double processorSeconds()
{
    return memory().processorSeconds;
}

// The few operations on files and standard streams that the runner and its trace need, which each platform
// provides: the Linux one in shell/platformio_posix.cpp, the Windows one in platform/win32/platformio.cpp.
#pragma once

#include <cstdint>
#include <string>

// Standard input, output or error closed when the program starts is opened on the null device, so that no file
// or connection the program opens later takes its number; the program remembers which were closed.
void guardStandardStreams();
bool standardStreamWasClosed(int fd);

// Why a file could not be created or written at path, found without creating or changing anything; empty when
// it can be.
std::string whyNotWritable(const std::string& path);

// Creates or empties the file for writing bytes as they are, never waiting on it: a FIFO that no program reads
// is refused with ENXIO. The descriptor, or -1 with errno set.
int openOutputFile(const std::string& path);

// Whether the path names a FIFO, which is opened at once (openOutputFile) to learn whether anyone reads it.
bool namesFifo(const std::string& path);

// Writes what the descriptor takes within waitMilliseconds (0: only what it takes at once): the number of
// bytes written, 0 when none went in that time or a signal came first, or -1 with errno set. A plain file
// takes everything; a pipe, FIFO or terminal is never left to block the caller longer than the wait.
int64_t writeWithin(int fd, const char* data, size_t size, int waitMilliseconds);

// Whether what was written to the descriptor can be cut back to an earlier length: a plain file not opened for
// appending.
bool canCutBack(int fd);

// The descriptor's position, or -1.
int64_t outputPosition(int fd);

// Cuts the file back to `length` bytes and moves its position there; false when it cannot.
bool cutBackTo(int fd, int64_t length);

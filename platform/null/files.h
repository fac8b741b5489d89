// The null platform's files: runner/fileops.h on a file system in memory (fileops.cpp), and what a test sets up
// and reads back of it.
//   [x] folders and plain files by path ('/' between names; "/" and "." always there)
//   [x] whyNotWritable, makeFolders, openOutputFile, closeFile, writeWithin, writeWhole, canCutBack,
//       outputPosition, cutBackTo over them, with the errors a POSIX system gives
//   [x] standard output and error kept in memory; a standard stream can be marked closed at start
//   [x] processorSeconds: the time a test sets
//   [x] takeOverSignals: the stop handler kept, called by raiseStop
//   [ ] FIFOs, devices, permissions and full disks: there are none
#pragma once

#include <optional>
#include <string>

namespace memoryfiles {

// Empties the file system, the standard streams and the processor time, and forgets closed streams and the
// stop handler.
void reset();
// Makes the folder and those above it.
void makeFolder(const std::string& path);
// Puts a plain file with these bytes at path, in place of one there; its folder must exist.
void putFile(const std::string& path, const std::string& bytes);
// The bytes of the plain file at path, or none when there is none.
std::optional<std::string> file(const std::string& path);
bool isFolder(const std::string& path);
// What was written to standard output and standard error.
std::string standardOutput();
std::string standardError();
// Standard output (1) or error (2) counts as closed when the program started.
void closeAtStart(int fd);
void setProcessorSeconds(double seconds);
// Calls the handler takeOverSignals was given with the signal's number, as a signal would.
void raiseStop(int signal);

} // namespace memoryfiles

// The trace: one JSON object per line for every route start and every turn, and on several monitors a record
// for each change of the monitor whose wall it follows.
#pragma once

#include "climbing/turn.h"

#include <string>

enum class TraceOpening { Ready, Unwritable, NoReader };

// How long a record may wait for a pipe, FIFO or terminal to take it.
enum class TraceWaiting {
    // Until it is written, or until the run is asked to stop (a headless run: the reader sets the pace).
    UntilWritten,
    // Never: what the reader has not taken yet waits in a queue, so that the screen and its input never wait
    // for the trace; a reader that falls too far behind fails the trace.
    Never,
};

// Every record is one line written whole: when a line cannot be written completely, a plain file is cut back
// to the end of the line before it, the writer fails and writes nothing more. Standard output opened for
// appending (>>) cannot be cut back: there a failed record can end mid-line.
class TraceWriter {
public:
    // Takes the file ("-" is standard output) after checking that it can be written, without creating or
    // changing it: it is created, or emptied, at the first record. A FIFO is opened at once, without waiting:
    // NoReader when no program reads it. The reason says why it cannot be used.
    TraceOpening open(const std::string& path, std::string& reason);
    // How records wait for a slow reader (UntilWritten unless told); stopRequested, when given, ends a wait.
    void setWaiting(TraceWaiting waiting, bool (*stopRequested)() = nullptr);
    // A trace was asked for.
    bool isOpen() const { return !path_.empty(); }
    bool toStandardOutput() const { return path_ == "-"; }
    // True once a record could not be written; failure() is the one-line message naming the file and why.
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }
    // Writes what is still queued (waiting at most a second when records never wait), then closes the file;
    // false, failed, when what was written could not be kept or the reader did not take it all.
    bool close();
    void writeRoute(const World& world);
    // The trace follows the wall on another monitor from here on (its rectangle, in the coordinates the
    // monitors are laid out in); that wall's route record comes next.
    void writeMonitor(const Rect& monitor);
    void writeTurn(const World& world, int64_t turn, const TurnMove& move, const TurnResult& result);
    // What follows a turn that ran: the new route's record after a restart that made one, then the turn's.
    void writeAfterTurn(const World& world, int64_t turn, const TurnMove& move, const TurnResult& result);
    ~TraceWriter();

private:
    bool writing() const { return isOpen() && !failed(); }
    bool ensureOpen();
    void fail(int error);
    void failWith(const std::string& reason);
    void flushLine();
    void writeToPlainFile();
    // Writes queued records for as long as waitMilliseconds allows, in slices that a stop request can end.
    void writeQueued(int64_t waitMilliseconds);
    std::string path_;
    int fd_ = -1;
    bool ownsFd_ = false;
    bool plainFile_ = false;
    TraceWaiting waiting_ = TraceWaiting::UntilWritten;
    bool (*stopRequested_)() = nullptr;
    std::string failure_;
    std::string line_;
    // Records a pipe has not taken yet; queuedFrom_ is where the untaken part starts.
    std::string queued_;
    size_t queuedFrom_ = 0;
};

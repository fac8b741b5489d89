// The trace: one JSON object per line for every route start and every turn.
#pragma once

#include "climbing/turn.h"

#include <string>

// Every record is one line written whole: when a line cannot be written completely, a plain file is cut back
// to the end of the line before it, the writer fails and writes nothing more.
class TraceWriter {
public:
    // Takes the file ("-" is standard output) after checking that it can be written, without creating or
    // changing it: it is created, or emptied, at the first record. False with a reason when it cannot be.
    bool open(const std::string& path, std::string& reason);
    // A trace was asked for.
    bool isOpen() const { return !path_.empty(); }
    bool toStandardOutput() const { return path_ == "-"; }
    // True once a record could not be written; failure() is the one-line message naming the file and why.
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }
    // Closes the file; false, failed, when what was written could not be kept.
    bool close();
    void writeRoute(const World& world);
    void writeTurn(const World& world, int64_t turn, const TurnMove& move, const TurnResult& result);
    // What follows a turn that ran: the new route's record after a restart that made one, then the turn's.
    void writeAfterTurn(const World& world, int64_t turn, const TurnMove& move, const TurnResult& result);
    ~TraceWriter();

private:
    bool writing() const { return isOpen() && !failed(); }
    bool ensureOpen();
    void fail(int error);
    void flushLine();
    std::string path_;
    int fd_ = -1;
    bool ownsFd_ = false;
    bool plainFile_ = false;
    std::string failure_;
    std::string line_;
};

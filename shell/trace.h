// The trace: one JSON object per line for every route start and every turn.
#pragma once

#include "climbing/turn.h"

#include <cstdio>
#include <string>

class TraceWriter {
public:
    // Opens the file ("-" is standard output); false with a reason when it cannot be written.
    bool open(const std::string& path, std::string& reason);
    bool isOpen() const { return file_ != nullptr; }
    void writeRoute(const World& world);
    void writeTurn(const World& world, int64_t turn, const TurnMove& move, const TurnResult& result);
    // What follows a turn that ran: the new route's record after a restart that made one, then the turn's.
    void writeAfterTurn(const World& world, int64_t turn, const TurnMove& move, const TurnResult& result);
    ~TraceWriter();

private:
    void flushLine();
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    std::string line_;
};

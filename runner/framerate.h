// The bookkeeping of the frame-rate display: frames counted as they are shown, and the process's CPU time,
// turned into a reading over the time since the last one.
#pragma once

#include "render/fps.h"

#include <chrono>

class FrameRateMeter {
public:
    using Clock = std::chrono::steady_clock;
    // How long a reading covers, at least, where the caller asks whether one is due.
    static constexpr Clock::duration kInterval = std::chrono::seconds(1);

    FrameRateMeter();
    void countFrame() { ++frames_; }
    bool due() const { return Clock::now() - since_ >= kInterval; }
    // A reading over the time since the last one (or since the start), which starts the next interval.
    FrameRate read();

private:
    Clock::time_point since_;
    double cpuSecondsSince_;
    int64_t frames_ = 0;
};

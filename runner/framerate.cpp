/*
 * Averages frames and processor time over the span between two reads, each read starting the next
 * span.
 */
#include "runner/framerate.h"

#include "runner/fileops.h"

FrameRateMeter::FrameRateMeter() : since_(Clock::now()), cpuSecondsSince_(processorSeconds())
{
}

FrameRate FrameRateMeter::read()
{
    const Clock::time_point now = Clock::now();
    const double cpu = processorSeconds();
    const double elapsed = std::chrono::duration<double>(now - since_).count();
    FrameRate rate;
    if (elapsed > 0) {
        rate.framesPerSecond = double(frames_) / elapsed;
        // Threads add up: 3 CPU seconds over 2 elapsed give 150.
        rate.cpuPercent = 100.0 * (cpu - cpuSecondsSince_) / elapsed;
    }
    since_ = now;
    cpuSecondsSince_ = cpu;
    frames_ = 0;
    return rate;
}

/*
 * Measures the frame rate and CPU load between two calls of read(). Each read() starts the next
 * interval, so two readers of one meter would shorten each other's intervals.
 */
#include "shell/framerate.h"

#include <sys/resource.h>

namespace {

// User and system time of every thread of this process so far.
double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

FrameRateMeter::FrameRateMeter() : since_(Clock::now()), cpuSecondsSince_(cpuSeconds()) {}

FrameRate FrameRateMeter::read()
{
    const Clock::time_point now = Clock::now();
    const double cpu = cpuSeconds();
    const double elapsed = std::chrono::duration<double>(now - since_).count();
    FrameRate rate;
    // With no time elapsed there is nothing to divide by, and the result keeps its initial values.
    if (elapsed > 0) {
        rate.framesPerSecond = double(frames_) / elapsed;
        // Relative to one core: two threads busy throughout give 200.
        rate.cpuPercent = 100.0 * (cpu - cpuSecondsSince_) / elapsed;
    }
    since_ = now;
    cpuSecondsSince_ = cpu;
    frames_ = 0;
    return rate;
}

/*
 * Plays turns back to back on one World, sending each to the trace and, when present, to the
 * drawing callbacks. A turn is worked out and drawn first, then finished, counted and recorded,
 * and an output failure at either stage ends the run with 1. A signal handler and the loop share
 * one flag, which is read between turns, so a turn in hand is completed.
 */
#include "runner/headless.h"

#include "climbing/turn.h"
#include "runner/message.h"
#include "wall/route.h"

#include <chrono>
#include <csignal>
#include <cstdio>

namespace {

// A handler may interrupt the loop at any point, so the flag has a type the language lets a
// handler write.
volatile std::sig_atomic_t stopSignalSeen = 0;

const char* signalName(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

// The first output failure of the run, printed; true when there was one.
bool reportedOutputFailure(const TraceWriter& trace, const FrameDrawing* drawing)
{
    // The trace's failure wins over the drawing's, so a single line is printed even when both
    // failed.
    std::string failure = trace.failed() ? trace.failure() : "";
    if (failure.empty() && drawing && drawing->failure)
        failure = drawing->failure();
    if (!failure.empty())
        reportError(failure);
    return !failure.empty();
}

} // namespace

void requestStop(int signal)
{
    // A later signal overwrites an earlier one: SIGINT then SIGTERM within one turn is reported as
    // SIGTERM.
    stopSignalSeen = signal;
}

int stopSignal()
{
    return stopSignalSeen;
}

bool stopRequested()
{
    return stopSignalSeen != 0;
}

std::string summaryLine(const RunSummary& s)
{
    char line[160];
    std::snprintf(line, sizeof line, "turns %lld routes %d tops %lld seconds %lld falls %lld elapsed %.2f s",
                  static_cast<long long>(s.turns), s.routes, static_cast<long long>(s.tops),
                  static_cast<long long>(s.seconds), static_cast<long long>(s.falls), s.elapsedSeconds);
    if (s.interruptedBy)
        return std::string(line) + ", interrupted by " + signalName(s.interruptedBy);
    return line;
}

int runHeadless(const Options& options, RouteSource& routeSource, TraceWriter& trace, const FrameDrawing* drawing,
                RunSummary& summary)
{
    const auto started = std::chrono::steady_clock::now();
    World world;
    world.routeSource = &routeSource;
    world.client = {0, 0, options.width, options.height};
    if (!startRoute(world)) {
        reportError("not enough memory for a " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                    " wall");
        return 1;
    }
    // A new route's belayer is placed once its record is in the trace, which gives the belay point as the route
    // made it.
    auto showNewRoute = [&] {
        placeBelayer(world);
        if (drawing)
            drawing->paintFull(world);
    };
    trace.writeRoute(world);
    showNewRoute();
    if (reportedOutputFailure(trace, drawing))
        return 1;

    int64_t turn = 1;
    for (; turn <= options.turns && !stopRequested(); ++turn) {
        Turn worked;
        const bool started = startTurn(world, worked);
        if (started && drawing)
            drawing->drawTurn(world, worked);
        if (reportedOutputFailure(trace, drawing))
            return 1;
        // A turn that did not start leaves no record but still uses up its number, so it counts
        // towards options.turns.
        if (!started)
            continue;
        const TurnResult result = finishTurn(world, worked);
        summary.falls += result.falls;
        if (result.outcome == Outcome::Second)
            summary.tops += 1;
        if (result.outcome == Outcome::Restart)
            summary.seconds += result.feetAbove ? 1 : 0;
        trace.writeAfterTurn(world, turn, worked.move, result);
        if (result.outcome == Outcome::Restart && world.holds)
            showNewRoute();
        if (reportedOutputFailure(trace, drawing))
            return 1;
    }
    // The loop leaves turn one past the last one made: 100 full turns end at 101, and a signal
    // during turn 7 ends at 8, giving 7.
    summary.turns = turn - 1;
    summary.interruptedBy = stopSignal();
    summary.routes = world.routeNumber;
    summary.elapsedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return 0;
}

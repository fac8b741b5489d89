/*
 * Plays the requested number of turns in a plain loop, with no timers. Each turn goes through the
 * drawing's animateTurn or straight through runTurn; its result is then added to the summary and
 * handed to the trace. A restart within a turn leaves the new route in the same World, so the loop
 * simply carries on with it.
 */
#include "shell/headless.h"

#include "climbing/turn.h"
#include "wall/route.h"

#include <chrono>
#include <cstdio>

std::string summaryLine(const RunSummary& s)
{
    char line[160];
    std::snprintf(line, sizeof line, "turns %lld routes %d tops %lld seconds %lld falls %lld elapsed %.2f s",
                  static_cast<long long>(s.turns), s.routes, static_cast<long long>(s.tops),
                  static_cast<long long>(s.seconds), static_cast<long long>(s.falls), s.elapsedSeconds);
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
        std::fprintf(stderr, "vellomar: not enough memory for a %dx%d wall\n", options.width, options.height);
        return 1;
    }
    // A full paint of the new wall; without drawing, only what it does to the world.
    auto paintFull = [&] {
        if (drawing)
            drawing->paintFull(world);
        else
            placeBelayer(world);
    };
    // The trace comes before the paint, here and after a restart, because the paint also changes
    // the world: the route line shows the state before that.
    trace.writeRoute(world);
    paintFull();

    for (int64_t turn = 1; turn <= options.turns; ++turn) {
        TurnMove move;
        TurnResult result;
        const bool ran = drawing ? drawing->animateTurn(world, move, result) : runTurn(world, move, result);
        // A turn that did not run adds nothing to the counts and writes no trace line, but uses up
        // its number, so turn numbers in the trace can have gaps.
        if (!ran)
            continue;
        summary.falls += result.falls;
        if (result.outcome == Outcome::Second)
            summary.tops += 1;
        if (result.outcome == Outcome::Restart)
            summary.seconds += result.feetAbove ? 1 : 0;
        trace.writeAfterTurn(world, turn, move, result);
        // Without holds the restart produced no wall, and there is nothing to paint.
        if (result.outcome == Outcome::Restart && world.holds)
            paintFull();
    }
    summary.turns = options.turns;
    summary.routes = world.routeNumber;
    summary.elapsedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return 0;
}

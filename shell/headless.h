// The headless runner: turns back to back on a client rectangle, with no display and no pauses.
#pragma once

#include "shell/cmdline.h"
#include "shell/trace.h"

#include <functional>

// Counts of one run, for the summary line.
struct RunSummary {
    int64_t turns = 0;
    int32_t routes = 0;
    int64_t tops = 0;
    int64_t seconds = 0;
    int64_t falls = 0;
    double elapsedSeconds = 0;
};

std::string summaryLine(const RunSummary& summary);

// Called for every picture the screen shows: the full paint of a route, then each animation frame.
// It draws nothing when it is not given; a run without it never touches the drawing code.
struct FrameDrawing {
    std::function<void(World&)> paintFull;
    std::function<bool(World&, TurnMove&, TurnResult&)> animateTurn;
};

// Runs the turns, each route reading its settings and seed from routeSource (the platform's store); 0 on
// success, 1 when a route could not be made.
int runHeadless(const Options& options, RouteSource& routeSource, TraceWriter& trace, const FrameDrawing* drawing,
                RunSummary& summary);

// The headless runner: turns back to back on a client rectangle, with no display and no pauses.
#pragma once

#include "runner/cmdline.h"
#include "runner/trace.h"

#include <functional>

// Counts of one run, for the summary line.
struct RunSummary {
    int64_t turns = 0;
    int32_t routes = 0;
    int64_t tops = 0;
    int64_t seconds = 0;
    int64_t falls = 0;
    double elapsedSeconds = 0;
    // The signal that cut the run short, or 0.
    int interruptedBy = 0;
};

std::string summaryLine(const RunSummary& summary);

// Called for every picture the screen shows: the full paint of a route, then each animation frame. It only draws
// what the run worked out: the turns are the same with it or without it, and a run without it never touches the
// drawing code.
struct FrameDrawing {
    // A new route, its belayer placed.
    std::function<void(const World&)> paintFull;
    // A turn startTurn worked out, before the run finishes it.
    std::function<void(const World&, const Turn&)> drawTurn;
    // Empty while every picture was written; else the one-line message saying which could not be and why.
    std::function<std::string()> failure;
    // Called once after the last turn the run made (all of them, or those before a signal), unless an output
    // failed: what the pictures need to be whole (a video's end). Empty, or the one-line failure.
    std::function<std::string()> finish;
};

// Asks the run in progress to stop after the turn in hand, naming the signal that asked; safe in a signal handler.
// The entry hands it to takeOverSignals (runner/fileops.h).
void requestStop(int signal);
// The signal that asked the run to stop, or 0.
int stopSignal();
// Whether a signal asked the run to stop: what ends a wait for a slow trace reader.
bool stopRequested();

// Runs the turns, each route reading its settings and seed from routeSource (the platform's store); 0 when they
// ran (all of them, or those before a signal: summary.interruptedBy says), 1 when a route could not be made or a
// record or picture could not be written (the one line is printed).
int runHeadless(const Options& options, RouteSource& routeSource, TraceWriter& trace, const FrameDrawing* drawing,
                RunSummary& summary);

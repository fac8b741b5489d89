// A headless run from the command line to the exit status, the same on every platform: the trace checked and
// opened, the turns run, the trace closed, the summary printed and the status given. The platform's share comes
// through its seams: files, standard streams and signals through runner/fileops.h, pictures through FrameDrawing.
#pragma once

#include "runner/cmdline.h"
#include "runner/headless.h"

#include <functional>
#include <memory>

// What the front end readies for a run once its trace is checked.
struct HeadlessDrawing {
    // 0, or the status the run ends with at once, after the one line saying why was reported.
    int status = 0;
    // Draws every picture of the run; null for a run without pictures.
    std::unique_ptr<FrameDrawing> frames;
};

// Called by runHeadlessEntry once the trace is checked and before the first route: readies what the run draws
// with (the toolkit, the frames folder), which stays until the run has ended.
using PrepareDrawing = std::function<HeadlessDrawing(const Options& options)>;

// Called by an entry whose mode may write a trace, before anything is drawn: checks the named trace (see
// TraceWriter::open) and reports why it cannot be written; 0, else the status (1 for a FIFO that no program
// reads, 2 for a path refused).
int openTrace(const Options& options, TraceWriter& trace);

// Called by the entry for --headless, with the route source the platform stores its settings in and, where the
// platform draws pictures, what readies them (none: no pictures). Ends the run as the summary says: 0 when the
// turns ran, 128 plus the signal when one cut the run short, 1 when an output failed (the trace, a picture, the
// summary itself) and 2 when an output path was refused, each failure with its one line on standard error.
int runHeadlessEntry(const Options& options, RouteSource& routeSource, const PrepareDrawing& prepareDrawing = {});

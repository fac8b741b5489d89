#include "runner/headlessrun.h"

#include "runner/fileops.h"
#include "runner/message.h"

#include <algorithm>

namespace {

std::string traceName(const Options& options)
{
    return options.traceFile == "-" ? "standard output" : quotedText(options.traceFile);
}

// A path's parts, with "." and empty parts dropped: "./a//b/" and "a/b" are the same path.
std::vector<std::string> pathParts(const std::string& path)
{
    std::vector<std::string> parts{path.rfind('/', 0) == 0 ? "/" : "."};
    for (size_t from = 0; from <= path.size();) {
        const size_t slash = std::min(path.find('/', from), path.size());
        const std::string part = path.substr(from, slash - from);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        from = slash + 1;
    }
    return parts;
}

// The frames folder, or a folder the frames would be made in, cannot also be the trace file; nor can the
// recording.
bool traceInThePicturesWay(const Options& options)
{
    if (options.traceFile.empty() || options.traceFile == "-")
        return false;
    const std::vector<std::string> trace = pathParts(options.traceFile);
    if (!options.recordFile.empty())
        return trace == pathParts(options.recordFile);
    if (options.framesDir.empty())
        return false;
    const std::vector<std::string> frames = pathParts(options.framesDir);
    return trace.size() <= frames.size() && std::equal(trace.begin(), trace.end(), frames.begin());
}

// The end of a run whose turns ran: the trace closed, the summary on standard output (standard error when the
// trace is standard output), and the status: 128 plus the signal for a run cut short.
int finishHeadless(TraceWriter& trace, const RunSummary& summary)
{
    if (!trace.close()) {
        reportError(trace.failure());
        return 1;
    }
    const int out = trace.toStandardOutput() ? kStandardError : kStandardOutput;
    std::string reason;
    if (!writeLine(out, summaryLine(summary), reason)) {
        reportError(std::string("cannot write the summary to ") +
                    (out == kStandardOutput ? "standard output: " : "standard error: ") + reason);
        return 1;
    }
    return summary.interruptedBy ? 128 + summary.interruptedBy : 0;
}

} // namespace

int openTrace(const Options& options, TraceWriter& trace)
{
    if (options.traceFile.empty())
        return 0;
    std::string error;
    const TraceOpening opening = trace.open(options.traceFile, error);
    if (opening == TraceOpening::Ready)
        return 0;
    reportError("cannot write the trace to " + traceName(options) + ": " + error);
    return opening == TraceOpening::NoReader ? 1 : 2;
}

int runHeadlessEntry(const Options& options, RouteSource& routeSource, const PrepareDrawing& prepareDrawing)
{
    // Every output path is checked before anything is created: the trace file at its first record, the frames
    // folder when the drawing is readied.
    if (traceInThePicturesWay(options)) {
        const bool recording = !options.recordFile.empty();
        reportError("the trace " + traceName(options) + " cannot be where the " +
                    (recording ? "recording goes, " : "frames go, ") +
                    quotedText(recording ? options.recordFile : options.framesDir));
        return 2;
    }
    TraceWriter trace;
    if (const int status = openTrace(options, trace); status != 0)
        return status;
    const HeadlessDrawing drawing = prepareDrawing ? prepareDrawing(options) : HeadlessDrawing{};
    if (drawing.status != 0)
        return drawing.status;
    // A slow reader of the trace sets the pace, until a signal asks the run to stop.
    trace.setWaiting(TraceWaiting::UntilWritten, stopRequested);
    RunSummary summary;
    const int status = runHeadless(options, routeSource, trace, drawing.frames.get(), summary);
    if (status != 0)
        return status;
    if (drawing.frames && drawing.frames->finish)
        if (const std::string failure = drawing.frames->finish(); !failure.empty()) {
            reportError(failure);
            return 1;
        }
    return finishHeadless(trace, summary);
}

/*
 * Builds each JSON record by hand in one reused line buffer and passes the finished line to
 * flushLine, which writes it straight to a plain file or queues it for a pipe, FIFO or terminal.
 * Opening only checks the target; except for a FIFO, the descriptor is obtained when the first
 * record is flushed. An error is kept as text in failure_, and from then on the record methods
 * return before building anything. Closing drains the queue and resets the descriptor, so the
 * destructor can safely repeat it.
 */
#include "runner/trace.h"

#include "runner/message.h"
#include "runner/fileops.h"
#include "wall/route.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <charconv>
#include <cstring>

namespace {

// A pipe's reader may fall this far behind a saver's screen before the trace gives up on it.
constexpr size_t kMostQueuedBytes = 16 << 20;
// How long closing waits for a slow reader to take the last records, when records never wait.
constexpr int64_t kMostCloseWaitMilliseconds = 1000;
// A wait for the reader is cut into slices this long, so that a stop request ends it soon.
constexpr int64_t kWaitSliceMilliseconds = 100;

void appendInt(std::string& out, int64_t value)
{
    // The longest int64_t, -9223372036854775808, takes 20 characters, so to_chars always has room
    // and its error code needs no check.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// The leading comma means the caller must already have written the object's first member. The name
// goes out unescaped, so it has to be free of quotes and backslashes.
void appendField(std::string& out, const char* name, int64_t value)
{
    out += ",\"";
    out += name;
    out += "\":";
    appendInt(out, value);
}

void appendPoint(std::string& out, Point p)
{
    out += '[';
    appendInt(out, p.x);
    out += ',';
    appendInt(out, p.y);
    out += ']';
}

// A named list of the x and y of records, each as [x,y].
void appendPoints(std::string& out, const char* name, const Hold* first, const Hold* last)
{
    out += ",\"";
    out += name;
    out += "\":[";
    for (const Hold* h = first; h != last; ++h) {
        if (h != first)
            out += ',';
        appendPoint(out, {h->x, h->y});
    }
    out += ']';
}

// Unlike appendPoints, this writes one flat array of alternating x and y in limb order. The comma
// test counts on LeftHand being 0.
void appendContacts(std::string& out, const char* name, const ContactSet& c)
{
    out += ",\"";
    out += name;
    out += "\":[";
    for (int32_t limb = LeftHand; limb <= RightFoot; ++limb) {
        if (limb > 0)
            out += ',';
        appendInt(out, c[limb].x);
        out += ',';
        appendInt(out, c[limb].y);
    }
    out += ']';
}

template <typename Range>
void appendInts(std::string& out, const char* name, const Range& values)
{
    out += ",\"";
    out += name;
    out += "\":[";
    bool first = true;
    for (const int64_t v : values) {
        if (!first)
            out += ',';
        first = false;
        appendInt(out, v);
    }
    out += ']';
}

void appendLimbs(std::string& out, const char* name, const LimbAssignment& a)
{
    const int32_t values[4] = {a.leftHand, a.rightHand, a.leftFoot, a.rightFoot};
    appendInts(out, name, values);
}

// The last name is the fallback: a value added to the enum would be traced as "move" until it gets
// a case here.
const char* decisionName(Decision d)
{
    return d == Decision::Clip ? "clip" : d == Decision::Clean ? "clean" : "move";
}

const char* outcomeName(Outcome o)
{
    return o == Outcome::Second ? "second" : o == Outcome::Restart ? "restart" : "climb";
}

} // namespace

TraceOpening TraceWriter::open(const std::string& path, std::string& reason)
{
    reason = path == "-" ? (standardStreamWasClosed(kStandardOutput) ? std::strerror(EBADF) : "")
                         : whyNotWritable(path, FileKind::AnyKind, MissingFolders::Refused);
    if (!reason.empty())
        return TraceOpening::Unwritable;
    // The FIFO's descriptor is kept, so ensureOpen later finds fd_ set and returns early.
    // plainFile_ then stays false and the records go through the queue.
    if (path != "-" && namesFifo(path)) {
        fd_ = openOutputFile(path);
        if (fd_ < 0) {
            reason = errno == ENXIO ? "it is a FIFO that no program reads" : std::strerror(errno);
            return errno == ENXIO ? TraceOpening::NoReader : TraceOpening::Unwritable;
        }
        ownsFd_ = true;
    }
    // Set only after the checks have passed: on a new writer, a refused target leaves isOpen()
    // false and the record methods do nothing.
    path_ = path;
    return TraceOpening::Ready;
}

void TraceWriter::setWaiting(TraceWaiting waiting, bool (*stopRequested)())
{
    waiting_ = waiting;
    stopRequested_ = stopRequested;
}

bool TraceWriter::ensureOpen()
{
    if (fd_ >= 0)
        return true;
    if (toStandardOutput()) {
        // Borrowed, not owned: ownsFd_ stays false, so close() leaves standard output open for the
        // rest of the program.
        fd_ = kStandardOutput;
    } else {
        fd_ = openOutputFile(path_);
        if (fd_ < 0) {
            fail(errno);
            return false;
        }
        ownsFd_ = true;
    }
    // Asked of the descriptor and not of the path, so standard output redirected to a file can be
    // treated as a plain file too.
    plainFile_ = canCutBack(fd_);
    return true;
}

void TraceWriter::fail(int error)
{
    failWith(std::strerror(error));
}

// A non-empty failure_ is itself the failed state that writing() tests. The queue is dropped with
// it, because nothing more is sent after a failure.
void TraceWriter::failWith(const std::string& reason)
{
    const std::string name = toStandardOutput() ? "standard output" : quotedText(path_);
    failure_ = "cannot write the trace to " + name + ": " + reason;
    queued_.clear();
    queuedFrom_ = 0;
}

bool TraceWriter::close()
{
    if (fd_ >= 0 && !failed() && queuedFrom_ < queued_.size()) {
        // A negative wait has no deadline: only the reader, an error or a stop request ends it.
        // Records left over after a stop request do not count as a failure.
        writeQueued(waiting_ == TraceWaiting::Never ? kMostCloseWaitMilliseconds : -1);
        if (!failed() && queuedFrom_ < queued_.size() && !(stopRequested_ && stopRequested_()))
            failWith("its reader did not take the last records");
    }
    // Closing can report a write error that the system held back until then. It is recorded only
    // if nothing failed earlier, so the first cause keeps its message.
    if (const int error = ownsFd_ ? closeFile(fd_) : 0; error != 0 && !failed())
        fail(error);
    ownsFd_ = false;
    fd_ = -1;
    return !failed();
}

TraceWriter::~TraceWriter()
{
    close();
}

void TraceWriter::flushLine()
{
    line_ += '\n';
    if (ensureOpen()) {
        if (plainFile_) {
            writeToPlainFile();
        } else {
            // The new line joins the bytes still untaken, which keeps the records in order even
            // when the reader lags.
            queued_ += line_;
            writeQueued(waiting_ == TraceWaiting::Never ? 0 : -1);
            // Only the untaken part is measured, against 16 << 20 = 16777216 bytes; the taken
            // prefix may still sit at the front of queued_.
            if (!failed() && queued_.size() - queuedFrom_ > kMostQueuedBytes)
                failWith("its reader does not keep up");
        }
    }
    // Cleared even when opening failed, because the record methods append to line_ and expect to
    // find it empty.
    line_.clear();
}

void TraceWriter::writeToPlainFile()
{
    // Read before writing, because a write that fails halfway may already have moved the position.
    const int64_t lineStart = outputPosition(fd_);
    if (const int error = writeWhole(fd_, line_)) {
        // The part of the line that went out is taken back: the trace ends with its last whole line.
        cutBackTo(fd_, lineStart);
        fail(error);
    }
}

void TraceWriter::writeQueued(int64_t waitMilliseconds)
{
    const auto started = std::chrono::steady_clock::now();
    while (queuedFrom_ < queued_.size()) {
        const int64_t waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        // With a wait of 1000 ms and 950 gone, 50 are left and the slice is 50 ms. With 1200 gone,
        // left is -200, which the clamp turns into a try without waiting.
        const int64_t left = waitMilliseconds < 0 ? kWaitSliceMilliseconds : waitMilliseconds - waited;
        const int64_t n = writeWithin(fd_, queued_.data() + queuedFrom_, queued_.size() - queuedFrom_,
                                      static_cast<int>(std::clamp<int64_t>(left, 0, kWaitSliceMilliseconds)));
        if (n < 0) {
            fail(errno);
            return;
        }
        queuedFrom_ += static_cast<size_t>(n);
        // The deadline and the stop request count only when a slice moved nothing; while the
        // reader keeps taking bytes, the loop goes on past both.
        if (n == 0 && (left <= 0 || (stopRequested_ && stopRequested_())))
            break;
    }
    // The taken part is dropped once it is most of the queue, so that the queue moves without copying often.
    if (queuedFrom_ * 2 >= queued_.size()) {
        // With 600 of 1000 bytes taken, the other 400 move to the front; with 300 taken, nothing
        // moves yet. An erase therefore never shifts more bytes than it drops.
        queued_.erase(0, queuedFrom_);
        queuedFrom_ = 0;
    }
}

void TraceWriter::writeRoute(const World& w)
{
    if (!writing())
        return;
    std::string& out = line_;
    out += "{\"event\":\"route\"";
    appendField(out, "route", w.routeNumber);
    appendField(out, "seed", w.routeSeed);
    appendField(out, "width", w.client.right - w.client.left);
    appendField(out, "height", w.client.bottom - w.client.top);
    appendField(out, "size", w.routeSize);
    appendField(out, "holdspacing", w.routeHoldSpacing);
    appendField(out, "cellSize", cellSizeFor(w.body, w.routeHoldSpacing));
    appendField(out, "holdCount", w.holdCount);
    appendField(out, "crackCount", w.crackCount);
    // An estimate of 18 bytes a hold and 24 a crack, which spares a large wall repeated regrowth;
    // longer numbers merely grow the string further.
    out.reserve(out.size() + static_cast<size_t>(w.holdCount) * 18 + static_cast<size_t>(w.crackCount) * 24);
    out += ",\"holds\":[";
    for (int32_t i = 0; i < w.holdCount; ++i) {
        if (i > 0)
            out += ',';
        appendInt(out, w.holds[i].x);
        out += ',';
        appendInt(out, w.holds[i].y);
        out += ',';
        appendInt(out, w.holds[i].iconId);
    }
    out += "],\"cracks\":[";
    for (int32_t i = 0; i < w.crackCount; ++i) {
        const Crack& c = w.cracks[i];
        const int32_t ends[4] = {c.x1, c.y1, c.x2, c.y2};
        for (int32_t k = 0; k < 4; ++k) {
            // Cracks share one flat array, four numbers each, so a comma precedes every number
            // except the first end of the first crack.
            if (i > 0 || k > 0)
                out += ',';
            appendInt(out, ends[k]);
        }
    }
    out += ']';
    appendLimbs(out, "limbs", w.limbs);
    appendLimbs(out, "belayer", w.belayerAssignment);
    out += ",\"anchor0\":";
    appendPoint(out, {w.anchors[0].x, w.anchors[0].y});
    out += '}';
    flushLine();
}

void TraceWriter::writeMonitor(const Rect& monitor)
{
    if (!writing())
        return;
    std::string& out = line_;
    out += "{\"event\":\"monitor\"";
    appendField(out, "x", monitor.left);
    appendField(out, "y", monitor.top);
    // Widened before subtracting, so the difference is computed in 64 bits and edges far apart
    // cannot overflow.
    appendField(out, "width", int64_t(monitor.right) - monitor.left);
    appendField(out, "height", int64_t(monitor.bottom) - monitor.top);
    out += '}';
    flushLine();
}

void TraceWriter::writeTurn(const World& w, int64_t turn, const TurnMove& move, const TurnResult& result)
{
    if (!writing())
        return;
    std::string& out = line_;
    out += "{\"event\":\"turn\"";
    appendField(out, "turn", turn);
    appendField(out, "route", w.routeNumber);
    appendField(out, "seconding", w.seconding);
    appendContacts(out, "from", move.from);
    appendContacts(out, "to", move.to);
    appendField(out, "strainSum", result.strainSum);
    out += ",\"decision\":\"";
    out += decisionName(result.decision);
    out += "\",\"outcome\":\"";
    out += outcomeName(result.outcome);
    out += '"';
    appendField(out, "stamina", w.stamina);
    appendField(out, "mustRest", w.mustRest);
    appendField(out, "fallCount", w.fallCount);
    appendLimbs(out, "limbs", w.limbs);
    appendField(out, "anchorCount", w.anchorCount);
    appendPoints(out, "anchors", w.anchors, w.anchors + w.anchorCount);
    appendField(out, "cleanIndex", w.cleanIndex);
    appendField(out, "cleanPending", w.cleanPending);
    appendField(out, "clipHand", w.clipHand);
    appendField(out, "clippedLastTurn", w.clippedLastTurn);
    appendInts(out, "recentMoves", w.recentMoves);
    appendInts(out, "gainHistory", w.gainHistory);
    appendField(out, "gainHistoryIndex", w.gainHistoryIndex);
    // With no route there is no table: the slots read as zeros.
    Hold scratch[6] = {};
    // Slot 5 is left out, so the sixth point in the record is slot 6; a reader must not take the
    // list position for the slot number.
    const int32_t slots[6] = {0, 1, 2, 3, 4, 6};
    for (int32_t k = 0; k < 6 && w.holds; ++k)
        scratch[k] = w.holds[scratchSlot(w, slots[k])];
    appendPoints(out, "scratch", scratch, scratch + 6);
    out += '}';
    flushLine();
}

void TraceWriter::writeAfterTurn(const World& w, int64_t turn, const TurnMove& move, const TurnResult& result)
{
    // The turn record takes its route number from the same world, so the route record goes first
    // to introduce it.
    if (result.outcome == Outcome::Restart && w.holds)
        writeRoute(w);
    writeTurn(w, turn, move, result);
}

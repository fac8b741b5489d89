/*
 * Writes the run as lines of JSON, one object per route or turn. The append helpers build the text
 * in line_, and flushLine() sends it out and empties the buffer, so each event must end with that
 * call before the next begins. Without an open file the write methods do nothing, so callers need
 * not check first. The object is put together by hand: names go out unescaped, and readers may
 * depend on the order within the lists.
 */
#include "shell/trace.h"

#include "wall/route.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

void appendInt(std::string& out, int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion always fits.
    // to_chars adds no terminating zero, hence the append up to end.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// Starts with a comma, so something must already stand in the object; both events open with
// "event" for that reason. Flags passed here come out as numbers, not as true or false.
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

// One flat list x,y,x,y in limb order, unlike the nested pairs of appendPoints. The comma test
// relies on LeftHand being 0.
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

// The order is left hand, right hand, left foot, right foot; the names are not in the output, so
// changing it would silently change what the trace says.
void appendLimbs(std::string& out, const char* name, const LimbAssignment& a)
{
    const int32_t values[4] = {a.leftHand, a.rightHand, a.leftFoot, a.rightFoot};
    appendInts(out, name, values);
}

const char* decisionName(Decision d)
{
    // Any value other than Clip and Clean is written as "move", so a new decision needs its own
    // case here.
    return d == Decision::Clip ? "clip" : d == Decision::Clean ? "clean" : "move";
}

const char* outcomeName(Outcome o)
{
    return o == Outcome::Second ? "second" : o == Outcome::Restart ? "restart" : "climb";
}

} // namespace

bool TraceWriter::open(const std::string& path, std::string& reason)
{
    if (path == "-") {
        file_ = stdout;
        return true;
    }
    // Binary mode keeps line ends as a single \n on each platform; an existing file is emptied.
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        reason = std::strerror(errno);
        return false;
    }
    ownsFile_ = true;
    return true;
}

TraceWriter::~TraceWriter()
{
    // ownsFile_ is set only after a successful fopen, so file_ is not null here. Standard output
    // belongs to the process and is flushed but not closed.
    if (ownsFile_)
        std::fclose(file_);
    else if (file_)
        std::fflush(file_);
}

void TraceWriter::flushLine()
{
    line_ += '\n';
    std::fwrite(line_.data(), 1, line_.size(), file_);
    // Flushed after each line because the program can end through _exit, which drops whatever
    // stdio still holds.
    std::fflush(file_);
    line_.clear();
}

void TraceWriter::writeRoute(const World& w)
{
    if (!file_)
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
    // A rough size for the two lists, to spare repeated growth on a large wall; the string still
    // grows if the numbers need more.
    out.reserve(out.size() + static_cast<size_t>(w.holdCount) * 18 + static_cast<size_t>(w.crackCount) * 24);
    out += ",\"holds\":[";
    // Three numbers per hold in one flat list: hold i starts at index 3 * i, so hold 2 is at 6, 7
    // and 8.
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
            // Four numbers per crack, also flat; only the very first number, i = 0 and k = 0, has
            // no comma before it.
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

// move and result describe the turn itself, while the fields taken from w show the world as it is
// after the turn.
void TraceWriter::writeTurn(const World& w, int64_t turn, const TurnMove& move, const TurnResult& result)
{
    if (!file_)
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
    // Slot 5 is left out, so the last of the six points written is slot 6, not 5.
    const int32_t slots[6] = {0, 1, 2, 3, 4, 6};
    for (int32_t k = 0; k < 6 && w.holds; ++k)
        scratch[k] = w.holds[scratchSlot(w, slots[k])];
    appendPoints(out, "scratch", scratch, scratch + 6);
    out += '}';
    flushLine();
}

void TraceWriter::writeAfterTurn(const World& w, int64_t turn, const TurnMove& move, const TurnResult& result)
{
    // The new route's line goes before the line of the turn that led to it. Both read the world
    // after the restart, so that turn carries the new route's number. If the restart left no
    // holds, only the turn is written.
    if (result.outcome == Outcome::Restart && w.holds)
        writeRoute(w);
    writeTurn(w, turn, move, result);
}

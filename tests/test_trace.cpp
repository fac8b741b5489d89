// The trace of a headless run: every record complete, consistent from turn to turn, and reproducible.
#include "json_record.h"
#include "platform/null/files.h"
#include "platform/null/settingsstore.h"
#include "runner/headless.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Traces written into the null platform's files, in a folder of their own, over an empty settings store.
class Trace : public testing::Test {
protected:
    MemorySettings store;

    void SetUp() override
    {
        // The files live in state shared by all tests of the program, so earlier traces are
        // dropped first. The folder has to be made here because opening a trace does not create
        // one.
        memoryfiles::reset();
        memoryfiles::makeFolder("/traces");
    }

    // Returns the text of the whole trace, or an empty string if no file was written, in which
    // case a failure has already been recorded.
    std::string runAndTrace(const std::string& name, int32_t width, int32_t height, int64_t turns, int64_t seed)
    {
        Options options;
        options.mode = Mode::Headless;
        options.width = width;
        options.height = height;
        options.turns = turns;
        options.seed = seed;
        const std::string path = "/traces/" + name;
        {
            // The block ends the writer's life before the file is read back, so the text is taken
            // from a finished trace.
            TraceWriter trace;
            std::string reason;
            // The checks in this function are EXPECT ones because it returns a value, and a fatal
            // ASSERT works only in functions that return void.
            EXPECT_EQ(trace.open(path, reason), TraceOpening::Ready) << reason;
            RunSummary summary;
            StoreRouteSource routeSource(std::make_unique<MemorySettingsStore>(store), options);
            EXPECT_EQ(runHeadless(options, routeSource, trace, nullptr, summary), 0);
            EXPECT_EQ(summary.turns, turns);
        }
        const std::optional<std::string> text = memoryfiles::file(path);
        EXPECT_TRUE(text.has_value()) << path;
        return text.value_or("");
    }
};

TEST_F(Trace, RecordsAreCompleteAndFollowOnFromEachOther)
{
    const std::string text = runAndTrace("trace.jsonl", 640, 480, 1500, 9);
    // Both key sets are compared exactly, so a field added to the trace fails here until it is
    // listed, just as a dropped one does.
    const std::set<std::string> routeKeys = {"event", "route",       "seed",     "width",     "height",
                                             "size",  "holdspacing", "cellSize", "holdCount", "crackCount",
                                             "holds", "cracks",      "limbs",    "belayer",   "anchor0"};
    const std::set<std::string> turnKeys = {
        "event",           "turn",        "route",       "seconding",        "from",         "to",
        "strainSum",       "decision",    "outcome",     "stamina",          "mustRest",     "fallCount",
        "limbs",           "anchorCount", "anchors",     "cleanIndex",       "cleanPending", "clipHand",
        "clippedLastTurn", "recentMoves", "gainHistory", "gainHistoryIndex", "scratch"};
    // Turns are counted across routes without starting again at a new one, while routes count up
    // from 1 with each route record.
    int64_t expectedTurn = 1, routes = 0, currentRoute = 0;
    std::vector<int64_t> previousTo;
    std::string previousOutcome = "climb";
    std::set<std::string> decisions, outcomes;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty())
            continue;
        const std::optional<JsonRecord> record = JsonReader(line).record();
        ASSERT_TRUE(record.has_value()) << line.substr(0, 200);
        const JsonRecord& r = *record;
        if (r.at("event").text == "route") {
            ASSERT_EQ(keysOf(r), routeKeys);
            ++routes;
            currentRoute = r.at("route").number;
            EXPECT_EQ(currentRoute, routes);
            // The seed rises by one with each route and wraps at 32767: route 1 has seed 9, route
            // 2 has 10.
            EXPECT_EQ(r.at("seed").number, (9 + currentRoute - 1) % 32767);
            EXPECT_EQ(r.at("width").number, 640);
            EXPECT_EQ(r.at("cellSize").number, 55);
            // Lists are flat: three numbers for each hold and four for each crack, so two holds
            // would give a list of six.
            EXPECT_EQ(int64_t(r.at("holds").size()), 3 * r.at("holdCount").number);
            EXPECT_EQ(int64_t(r.at("cracks").size()), 4 * r.at("crackCount").number);
            EXPECT_EQ(r.at("limbs").size(), 4u);
            EXPECT_EQ(r.at("anchor0").size(), 2u);
            continue;
        }
        ASSERT_EQ(r.at("event").text, "turn");
        ASSERT_EQ(keysOf(r), turnKeys);
        EXPECT_EQ(r.at("turn").number, expectedTurn++);
        EXPECT_EQ(r.at("route").number, currentRoute);
        const std::vector<int64_t> from = r.at("from").numbers(), to = r.at("to").numbers();
        // Four contacts of two coordinates each.
        ASSERT_EQ(from.size(), 8u);
        ASSERT_EQ(to.size(), 8u);
        // A turn starts where the last one ended only while the climb goes on. After a second or a
        // restart the climber is placed anew, and the first turn of the trace has nothing before
        // it.
        if (previousOutcome == "climb" && !previousTo.empty()) {
            EXPECT_EQ(from, previousTo) << "turn " << r.at("turn").number;
        }
        previousTo = to;
        previousOutcome = r.at("outcome").text;
        outcomes.insert(previousOutcome);
        decisions.insert(r.at("decision").text);
        EXPECT_EQ(int64_t(r.at("anchors").size()), r.at("anchorCount").number);
        EXPECT_EQ(r.at("scratch").size(), 6u);
        EXPECT_EQ(r.at("recentMoves").size(), 6u);
        EXPECT_EQ(r.at("gainHistory").size(), 5u);
        // A turn sums ten frames, each held to between 10 and 100, which gives 100 to 1000.
        EXPECT_GE(r.at("strainSum").number, 100);
        EXPECT_LE(r.at("strainSum").number, 1000);
    }
    // The counter is raised after each turn record, so 1500 turns leave it one higher.
    EXPECT_EQ(expectedTurn, 1501);
    // A long run shows every kind of decision and outcome.
    EXPECT_EQ(decisions, (std::set<std::string>{"move", "clip", "clean"}));
    EXPECT_EQ(outcomes, (std::set<std::string>{"climb", "second", "restart"}));
}

TEST_F(Trace, SameSeedSameTraceDifferentSeedAnother)
{
    // The first two runs differ only in the file's name, so a name or a time written into the
    // trace would break their equality.
    const std::string a = runAndTrace("a.jsonl", 1024, 768, 400, 4242);
    const std::string b = runAndTrace("b.jsonl", 1024, 768, 400, 4242);
    const std::string c = runAndTrace("c.jsonl", 1024, 768, 400, 4243);
    // Two failed runs would both return empty text and compare equal; this check rules that out.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(Trace, AnUnwritablePathIsRefused)
{
    TraceWriter trace;
    std::string reason;
    EXPECT_EQ(trace.open("/traces", reason), TraceOpening::Unwritable);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(trace.open("/traces/missing/sub/trace.jsonl", reason), TraceOpening::Unwritable);
    EXPECT_FALSE(memoryfiles::isFolder("/traces/missing")) << "a trace's folders are never made";
}

} // namespace

// The trace of a headless run: every record complete, consistent from turn to turn, and reproducible.
#include "runner/headless.h"
#include "platform/linux/routesource.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray runAndTrace(const QTemporaryDir& folder, const QString& name, int32_t width, int32_t height, int64_t turns,
                       int64_t seed)
{
    Options options;
    options.mode = Mode::Headless;
    options.width = width;
    options.height = height;
    options.turns = turns;
    options.seed = seed;
    options.settingsFile = folder.filePath("none.conf").toStdString();
    const QString path = folder.filePath(name);
    {
        TraceWriter trace;
        std::string reason;
        EXPECT_EQ(trace.open(path.toStdString(), reason), TraceOpening::Ready) << reason;
        RunSummary summary;
        StoreRouteSource routeSource(options);
        EXPECT_EQ(runHeadless(options, routeSource, trace, nullptr, summary), 0);
        EXPECT_EQ(summary.turns, turns);
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

QSet<QString> keysOf(const QJsonObject& o)
{
    const QStringList keys = o.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

QVector<int> intsOf(const QJsonValue& v)
{
    QVector<int> out;
    for (const QJsonValue& e : v.toArray())
        out.push_back(e.toInt());
    return out;
}

TEST(Trace, RecordsAreCompleteAndFollowOnFromEachOther)
{
    QTemporaryDir folder;
    const QByteArray text = runAndTrace(folder, "trace.jsonl", 640, 480, 1500, 9);
    const QSet<QString> routeKeys = {"event", "route",       "seed",     "width",     "height",
                                     "size",  "holdspacing", "cellSize", "holdCount", "crackCount",
                                     "holds", "cracks",      "limbs",    "belayer",   "anchor0"};
    const QSet<QString> turnKeys = {
        "event",           "turn",        "route",       "seconding",        "from",         "to",
        "strainSum",       "decision",    "outcome",     "stamina",          "mustRest",     "fallCount",
        "limbs",           "anchorCount", "anchors",     "cleanIndex",       "cleanPending", "clipHand",
        "clippedLastTurn", "recentMoves", "gainHistory", "gainHistoryIndex", "scratch"};
    int expectedTurn = 1, routes = 0, currentRoute = 0;
    QVector<int> previousTo;
    QString previousOutcome = "climb";
    QSet<QString> decisions, outcomes;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonObject r = QJsonDocument::fromJson(line, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.left(200).constData();
        if (r["event"] == "route") {
            ASSERT_EQ(keysOf(r), routeKeys);
            ++routes;
            currentRoute = r["route"].toInt();
            EXPECT_EQ(currentRoute, routes);
            EXPECT_EQ(r["seed"].toInt(), (9 + currentRoute - 1) % 32767);
            EXPECT_EQ(r["width"].toInt(), 640);
            EXPECT_EQ(r["cellSize"].toInt(), 55);
            EXPECT_EQ(r["holds"].toArray().size(), 3 * r["holdCount"].toInt());
            EXPECT_EQ(r["cracks"].toArray().size(), 4 * r["crackCount"].toInt());
            EXPECT_EQ(r["limbs"].toArray().size(), 4);
            EXPECT_EQ(r["anchor0"].toArray().size(), 2);
            continue;
        }
        ASSERT_EQ(r["event"], "turn");
        ASSERT_EQ(keysOf(r), turnKeys);
        EXPECT_EQ(r["turn"].toInt(), expectedTurn++);
        EXPECT_EQ(r["route"].toInt(), currentRoute);
        const QVector<int> from = intsOf(r["from"]), to = intsOf(r["to"]);
        ASSERT_EQ(from.size(), 8);
        ASSERT_EQ(to.size(), 8);
        if (previousOutcome == "climb" && !previousTo.isEmpty()) {
            EXPECT_EQ(from, previousTo) << "turn " << r["turn"].toInt();
        }
        previousTo = to;
        previousOutcome = r["outcome"].toString();
        outcomes.insert(previousOutcome);
        decisions.insert(r["decision"].toString());
        EXPECT_EQ(r["anchors"].toArray().size(), r["anchorCount"].toInt());
        EXPECT_EQ(r["scratch"].toArray().size(), 6);
        EXPECT_EQ(r["recentMoves"].toArray().size(), 6);
        EXPECT_EQ(r["gainHistory"].toArray().size(), 5);
        EXPECT_GE(r["strainSum"].toInt(), 100);
        EXPECT_LE(r["strainSum"].toInt(), 1000);
    }
    EXPECT_EQ(expectedTurn, 1501);
    // A long run shows every kind of decision and outcome.
    EXPECT_EQ(decisions, (QSet<QString>{"move", "clip", "clean"}));
    EXPECT_EQ(outcomes, (QSet<QString>{"climb", "second", "restart"}));
}

TEST(Trace, SameSeedSameTraceDifferentSeedAnother)
{
    QTemporaryDir folder;
    const QByteArray a = runAndTrace(folder, "a.jsonl", 1024, 768, 400, 4242);
    const QByteArray b = runAndTrace(folder, "b.jsonl", 1024, 768, 400, 4242);
    const QByteArray c = runAndTrace(folder, "c.jsonl", 1024, 768, 400, 4243);
    EXPECT_FALSE(a.isEmpty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(Trace, AnUnwritablePathIsRefused)
{
    QTemporaryDir folder;
    TraceWriter trace;
    std::string reason;
    EXPECT_EQ(trace.open(folder.path().toStdString(), reason), TraceOpening::Unwritable);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(trace.open(folder.filePath("missing/sub/trace.jsonl").toStdString(), reason), TraceOpening::Unwritable);
}

} // namespace

// The running saver's route source: the store read at every route start, the command line's size and hold
// spacing in place of the stored ones, and the store never written.
#include "platform/linux/routesource.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int kTorso = colourIndex(BodyColour::Torso);

void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(StoreRouteSource, OptionsStandInForTheStoredValuesAtEveryRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Vellomar.conf");
    const QByteArray stored = "[General]\nsize=4\nholdspacing=6\ntorso=255\n";
    writeFile(path, stored);

    Options plain;
    plain.settingsFile = path.toStdString();
    Options sized = plain;
    sized.size = 3;
    Options spaced = plain;
    spaced.holdSpacing = 7;
    StoreRouteSource fromStore(plain), withSize(sized), withSpacing(spaced);

    for (const auto& [source, size, holdSpacing] :
         {std::tuple{&fromStore, 4, 6}, std::tuple{&withSize, 3, 6}, std::tuple{&withSpacing, 4, 7}}) {
        const StoredSettings s = source->readSettings();
        EXPECT_EQ(s.size, size);
        EXPECT_EQ(s.holdSpacing, holdSpacing);
        EXPECT_EQ(s.colours[kTorso], 255u) << "the colours come from the store";
    }

    // A later route start reads the store afresh: its new colour and hold spacing count, the option still holds.
    writeFile(path, "[General]\nsize=6\nholdspacing=5\ntorso=65280\n");
    const StoredSettings later = withSize.readSettings();
    EXPECT_EQ(later.size, 3);
    EXPECT_EQ(later.holdSpacing, 5);
    EXPECT_EQ(later.colours[kTorso], 65280u);
    EXPECT_EQ(contentsOf(path), QByteArray("[General]\nsize=6\nholdspacing=5\ntorso=65280\n"))
        << "the store is never written";
}

TEST(StoreRouteSource, OptionsWithoutAStoreAndWithout)
{
    QTemporaryDir dir;
    Options o;
    o.settingsFile = dir.filePath("none.conf").toStdString();
    o.size = 6;
    o.holdSpacing = 4;
    const StoredSettings s = StoreRouteSource(o).readSettings();
    EXPECT_EQ(s.size, 6);
    EXPECT_EQ(s.holdSpacing, 4);
    EXPECT_EQ(s.colours[kTorso], defaultSettings().colours[kTorso]);
    EXPECT_FALSE(QFile::exists(dir.filePath("none.conf"))) << "no store is made";
}

TEST(StoreRouteSource, SeedOfRouteN)
{
    Options o;
    o.seed = 32766;
    StoreRouteSource source(o);
    EXPECT_EQ(source.routeSeed(1), 32766);
    EXPECT_EQ(source.routeSeed(2), 0);
}

// Each monitor's wall has routes of its own: monitor m starts 1000 m seeds on, so that a run can be repeated
// and neighbours never show one route.
TEST(StoreRouteSource, SeedOfEachMonitor)
{
    Options o;
    o.seed = 7;
    EXPECT_EQ(StoreRouteSource(o, 0).routeSeed(1), 7);
    EXPECT_EQ(StoreRouteSource(o, 1).routeSeed(1), 1007);
    EXPECT_EQ(StoreRouteSource(o, 2).routeSeed(3), 2009);
    o.seed = 32000;
    EXPECT_EQ(StoreRouteSource(o, 1).routeSeed(1), 33000 % 32767);
    // From the clock, two monitors read the same second yet differ by the stride.
    o.seed = -1;
    const int32_t first = StoreRouteSource(o, 0).routeSeed(1), second = StoreRouteSource(o, 1).routeSeed(1);
    EXPECT_TRUE(second == (first + 1000) % 32767 || second == (first + 1001) % 32767) << first << " " << second;
}

} // namespace

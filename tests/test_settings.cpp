// The settings store: what counts as a stored number, defaults, ranges, and that reading writes nothing.
#include "printers.h"
#include "settings/store.h"
#include "route_fixture.h"
#include "wall/route.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The settings of a store file, read at every route start as the saver reads them.
struct FileRouteSource : RouteSource {
    std::string file;
    explicit FileRouteSource(std::string path) : file(std::move(path)) {}
    StoredSettings readSettings() override { return readStoredSettings(file); }
    int32_t routeSeed(int32_t routeNumber) override { return routeNumber; }
};

struct ParseCase {
    const char* text;
    bool accepted;
    int32_t value;
};

std::ostream& operator<<(std::ostream& out, const ParseCase& c)
{
    return out << "\"" << c.text << "\"";
}

class StoredNumberTest : public testing::TestWithParam<ParseCase> {};

TEST_P(StoredNumberTest, ParsesOnlyThirtyTwoBitNumbers)
{
    const ParseCase& c = GetParam();
    int32_t value = 12345;
    EXPECT_EQ(parseStoredNumber(QString::fromLatin1(c.text), value), c.accepted) << c.text;
    if (c.accepted) {
        EXPECT_EQ(value, c.value) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredNumberTest,
    testing::Values(ParseCase{"5", true, 5}, ParseCase{"+7", true, 7}, ParseCase{"-3", true, -3},
                    ParseCase{"007", true, 7}, ParseCase{"0", true, 0}, ParseCase{"65535", true, 65535},
                    ParseCase{"2147483647", true, INT32_MAX}, ParseCase{"2147483648", true, INT32_MIN},
                    ParseCase{"4294967295", true, -1}, ParseCase{"-2147483648", true, INT32_MIN},
                    ParseCase{"0x1F", true, 31}, ParseCase{"0xffffffff", true, -1},
                    ParseCase{"0X00000010", true, 16}, ParseCase{"4294967296", false, 0},
                    ParseCase{"-2147483649", false, 0}, ParseCase{"99999999999999999999", false, 0},
                    ParseCase{"0x123456789", false, 0}, ParseCase{"0x", false, 0}, ParseCase{"0x-1", false, 0},
                    ParseCase{"0x0x5", false, 0}, ParseCase{"0xG", false, 0}, ParseCase{"", false, 0},
                    ParseCase{"-", false, 0}, ParseCase{"+", false, 0}, ParseCase{"1.5", false, 0},
                    ParseCase{"5abc", false, 0}, ParseCase{"abc", false, 0}, ParseCase{"1e3", false, 0},
                    ParseCase{"--5", false, 0}, ParseCase{"5 5", false, 0}));

struct BodyRow {
    int32_t size;
    BodyDimensions body;
};

std::ostream& operator<<(std::ostream& out, const BodyRow& c)
{
    return out << "size " << c.size;
}

class BodyDimensionTest : public testing::TestWithParam<BodyRow> {};

TEST_P(BodyDimensionTest, ScalesEveryLengthBySizeOverFive)
{
    EXPECT_EQ(scaledBody(GetParam().size), GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(Table, BodyDimensionTest,
                         testing::Values(BodyRow{3, {21, 21, 12, 27, 18, 18, 15, 8, 9, 12}},
                                         BodyRow{4, {28, 28, 16, 36, 24, 24, 20, 11, 12, 16}},
                                         BodyRow{5, {35, 35, 20, 45, 30, 30, 25, 14, 15, 20}},
                                         BodyRow{6, {42, 42, 24, 54, 36, 36, 30, 16, 18, 24}}));

// A settings file in a private folder.
class SettingsFileTest : public testing::Test {
protected:
    QTemporaryDir folder;
    QString path = folder.filePath("Vellomar.conf");

    void writeFile(const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    RouteSettings load(World& world)
    {
        FileRouteSource source(path.toStdString());
        world.routeSource = &source;
        const RouteSettings route = loadSettings(world);
        world.routeSource = nullptr;
        return route;
    }

    void expectDefaultColours(const World& world)
    {
        const uint32_t defaults[9] = {0x000000, 0x00FFFF, 0x00FFFF, 0x408080, 0x800000,
                                      0x800000, 0x0000FF, 0x000080, 0x000080};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(world.colours[i], defaults[i]) << "colour " << i;
    }
};

TEST_F(SettingsFileTest, NoSettingsAtAllGiveSizeFiveAndDefaultColoursAndWriteNothing)
{
    World world;
    const RouteSettings route = load(world);
    EXPECT_EQ(route.size, 5);
    EXPECT_EQ(route.holdSpacing, 5);
    EXPECT_EQ(world.body, baseDimensions);
    expectDefaultColours(world);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(SettingsFileTest, StoredValuesAreUsedAndColoursPassUnchecked)
{
    writeFile("[General]\nsize=4\nholdspacing=0x6\nhead=255\nrope=4294967295\nboots=-16777216\n");
    World world;
    const RouteSettings route = load(world);
    EXPECT_EQ(route.size, 4);
    EXPECT_EQ(route.holdSpacing, 6);
    EXPECT_EQ(world.body, scaledBody(4));
    EXPECT_EQ(world.colours[0], 255u);
    EXPECT_EQ(world.colours[6], 0xFFFFFFFFu);
    EXPECT_EQ(world.colours[8], 0xFF000000u);
    EXPECT_EQ(world.colours[1], 0x00FFFFu);
}

struct BadValueCase {
    const char* stored;
    int32_t size;
    int32_t holdSpacing;
};

std::ostream& operator<<(std::ostream& out, const BadValueCase& c)
{
    return out << "stored " << c.stored;
}

class BadValueTest : public SettingsFileTest, public testing::WithParamInterface<BadValueCase> {};

TEST_P(BadValueTest, TakesTheDefaultOrIsHeldToTheDialogRange)
{
    const BadValueCase& c = GetParam();
    writeFile(QByteArray("size=") + c.stored + "\nholdspacing=" + c.stored + "\nhead=" + c.stored + "\n");
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    World world;
    const RouteSettings route = load(world);
    EXPECT_EQ(route.size, c.size) << c.stored;
    EXPECT_EQ(route.holdSpacing, c.holdSpacing) << c.stored;
    EXPECT_EQ(world.body, scaledBody(c.size));
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, BadValueTest,
                         testing::Values(BadValueCase{"big", 5, 5}, BadValueCase{"\"4.5\"", 5, 5},
                                         BadValueCase{"0x1234567890", 5, 5}, BadValueCase{"-4", 3, 4},
                                         BadValueCase{"0", 3, 4}, BadValueCase{"2147483647", 6, 7},
                                         BadValueCase{"4294967295", 3, 4}, BadValueCase{"1, 2", 5, 5},
                                         BadValueCase{"@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x6)", 5, 5},
                                         BadValueCase{"", 5, 5}));

TEST_F(SettingsFileTest, UnusableFilesGiveEveryDefault)
{
    static const char bytes[] = "\x00\xff\xfe[[[=\x01\x02\n\x7f=\x80\x81size";
    const QByteArray garbage(bytes, sizeof bytes - 1);
    for (const QByteArray& content : {QByteArray(), garbage}) {
        writeFile(content);
        World world;
        EXPECT_EQ(load(world).size, 5);
        expectDefaultColours(world);
    }
    QFile::remove(path);
    ASSERT_TRUE(QDir(folder.path()).mkdir("Vellomar.conf"));
    World world;
    EXPECT_EQ(load(world).holdSpacing, 5);
    expectDefaultColours(world);

    EXPECT_EQ(readStoredSettings("/dev/zero").size, 5);
}

TEST_F(SettingsFileTest, WritesDecimalNumbersThatReadBack)
{
    {
        QSettings store(path, QSettings::IniFormat);
        EXPECT_TRUE(writeSetting(&store, "size", 6));
        EXPECT_TRUE(writeSetting(&store, "rope", -1));
        store.sync();
        EXPECT_EQ(store.status(), QSettings::NoError);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("size=6")) << text.constData();
    EXPECT_TRUE(text.contains("rope=-1")) << text.constData();
    World world;
    EXPECT_EQ(load(world).size, 6);
    EXPECT_EQ(world.colours[6], 0xFFFFFFFFu);
}

TEST(SettingsStore, AStoreThatIsNotOpenGivesTheDefault)
{
    EXPECT_EQ(readSetting(nullptr, "size", 42), 42);
    EXPECT_FALSE(writeSetting(nullptr, "size", 4));
}

} // namespace

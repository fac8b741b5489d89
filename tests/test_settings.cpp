// The Linux settings store: what counts as a stored number, defaults, ranges, and that reading writes nothing.
#include "printers.h"
#include "platform/linux/inireader.h"
#include "platform/linux/iniwriter.h"
#include "platform/linux/settingsstore.h"
#include "route_fixture.h"
#include "wall/route.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include "wall/random.h"

namespace {

// The settings of a store file, read at every route start as the saver reads them.
struct FileRouteSource : RouteSource {
    std::string file;
    explicit FileRouteSource(std::string path) : file(std::move(path)) {}
    // Opens the file anew on each call, so a test can rewrite it between two loads and the second
    // load sees the new content.
    StoredSettings readSettings() override { return readStoredSettings(file); }
    int32_t routeSeed(int32_t routeNumber) override { return routeNumber; }
};

// In a rejected row the value 0 is only filler: the test compares the value for accepted rows
// alone.
struct ParseCase {
    const char* text;
    bool accepted;
    int32_t value;
};

// The test library prints a failing parameter through this operator. It is found by the type's
// namespace, so it has to stay in the same one as ParseCase.
std::ostream& operator<<(std::ostream& out, const ParseCase& c)
{
    return out << "\"" << c.text << "\"";
}

class StoredNumberTest : public testing::TestWithParam<ParseCase> {};

TEST_P(StoredNumberTest, ParsesOnlyThirtyTwoBitNumbers)
{
    const ParseCase& c = GetParam();
    // No row expects 12345, so an accepted row passes only if the parser has really written its
    // result.
    int32_t value = 12345;
    EXPECT_EQ(parseStoredNumber(c.text, value), c.accepted) << c.text;
    if (c.accepted) {
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// Accepted numbers run from -2147483648 to 4294967295. Those above INT32_MAX keep their 32 bits
// and turn negative: 2147483648 gives INT32_MIN, and 4294967295, like 0xffffffff, gives -1. One
// step past either end is refused, not clamped. The whole text must be the number, so a trailing
// letter, an inner space or a sign after 0x rejects it.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredNumberTest,
    testing::Values(ParseCase{"5", true, 5}, ParseCase{"+7", true, 7}, ParseCase{"-3", true, -3},
                    ParseCase{"007", true, 7}, ParseCase{"0", true, 0}, ParseCase{"65535", true, 65535},
                    ParseCase{"2147483647", true, INT32_MAX}, ParseCase{"2147483648", true, INT32_MIN},
                    ParseCase{"4294967295", true, -1}, ParseCase{"-2147483648", true, INT32_MIN},
                    ParseCase{"0x1F", true, 31}, ParseCase{"0xffffffff", true, -1}, ParseCase{"0X00000010", true, 16},
                    ParseCase{"4294967296", false, 0}, ParseCase{"-2147483649", false, 0},
                    ParseCase{"99999999999999999999", false, 0}, ParseCase{"0x123456789", false, 0},
                    ParseCase{"0x", false, 0}, ParseCase{"0x-1", false, 0}, ParseCase{"0x0x5", false, 0},
                    ParseCase{"0xG", false, 0}, ParseCase{"", false, 0}, ParseCase{"-", false, 0},
                    ParseCase{"+", false, 0}, ParseCase{"1.5", false, 0}, ParseCase{"5abc", false, 0},
                    ParseCase{"abc", false, 0}, ParseCase{"1e3", false, 0}, ParseCase{"--5", false, 0},
                    ParseCase{"5 5", false, 0}));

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

// Each length is the one for size 5, times size, divided by 5 and cut to a whole number. The
// eighth shows the cutting: 14 * 3 / 5 = 8.4 gives 8, and 14 * 6 / 5 = 16.8 gives 16, not 17.
INSTANTIATE_TEST_SUITE_P(Table, BodyDimensionTest,
                         testing::Values(BodyRow{3, {21, 21, 12, 27, 18, 18, 15, 8, 9, 12}},
                                         BodyRow{4, {28, 28, 16, 36, 24, 24, 20, 11, 12, 16}},
                                         BodyRow{5, {35, 35, 20, 45, 30, 30, 25, 14, 15, 20}},
                                         BodyRow{6, {42, 42, 24, 54, 36, 36, 30, 16, 18, 24}}));

// A settings file in a private folder.
class SettingsFileTest : public testing::Test {
protected:
    // Declared before path, whose initializer uses it. The test library builds a new fixture for
    // each test, so each starts with an empty folder, which is deleted with the fixture.
    QTemporaryDir folder;
    QString path = folder.filePath("Vellomar.conf");

    // Replaces the whole content, since WriteOnly truncates. The file object closes on return, so
    // the bytes are on disk before anything loads them. A failed ASSERT leaves only this function,
    // not the calling test.
    void writeFile(const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Runs the loading used at a route start against the test's file. Size and hold spacing come
    // back in the result; colours and body dimensions are left in world.
    RouteSettings load(World& world)
    {
        FileRouteSource source(path.toStdString());
        world.routeSource = &source;
        const RouteSettings route = loadSettings(world);
        // The source is a local variable, so the pointer to it must be cleared before this
        // function returns.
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
    // Hidden entries are listed too, so a file whose name starts with a dot would also count as
    // something written.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(SettingsFileTest, StoredValuesAreUsedAndColoursPassUnchecked)
{
    // Colours take all 32 bits, without a range. The stored 4294967295 becomes -1 and then
    // 0xFFFFFFFF, and -16777216 becomes 0xFF000000. The second colour is not in the file and keeps
    // its default.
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

// One stored text is tried under several names; the two numbers are what size and hold spacing
// must come out as.
struct BadValueCase {
    const char* stored;
    int32_t size;
    int32_t holdSpacing;
};

std::ostream& operator<<(std::ostream& out, const BadValueCase& c)
{
    return out << "stored " << c.stored;
}

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class BadValueTest : public SettingsFileTest, public testing::WithParamInterface<BadValueCase> {};

TEST_P(BadValueTest, TakesTheDefaultOrIsHeldToTheDialogRange)
{
    const BadValueCase& c = GetParam();
    writeFile(QByteArray("size=") + c.stored + "\nholdspacing=" + c.stored + "\nhead=" + c.stored + "\n");
    // The bytes are taken before loading, to show afterwards that a bad value is not corrected in
    // the file.
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    World world;
    const RouteSettings route = load(world);
    EXPECT_EQ(route.size, c.size) << c.stored;
    EXPECT_EQ(route.holdSpacing, c.holdSpacing) << c.stored;
    EXPECT_EQ(world.body, scaledBody(c.size));
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

// A text that is not a number gives the default, 5 for both. A number out of range goes to the
// nearest end instead: size to 3 or 6, hold spacing to 4 or 7. Wrapping comes before the range
// check, so 4294967295 is -1 by then and lands at the low end, while 2147483647 lands at the high
// end.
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
    // The length is given because the first byte is zero: without it the array would be taken as
    // an empty string. The 1 taken off is the literal's own terminator.
    const QByteArray garbage(bytes, sizeof bytes - 1);
    for (const QByteArray& content : {QByteArray(), garbage}) {
        writeFile(content);
        World world;
        EXPECT_EQ(load(world).size, 5);
        expectDefaultColours(world);
    }
    // The file has to go first, since a folder cannot be made under a name that is in use.
    QFile::remove(path);
    ASSERT_TRUE(QDir(folder.path()).mkdir("Vellomar.conf"));
    World world;
    EXPECT_EQ(load(world).holdSpacing, 5);
    expectDefaultColours(world);

    // This device has no end, so the call returns only if the reader does not try to read it all.
    EXPECT_EQ(readStoredSettings("/dev/zero").size, 5);
}

TEST_F(SettingsFileTest, WritesDecimalNumbersThatReadBack)
{
    {
        // The inner block destroys the store before the file is read. The sync comes before the
        // status check, as it is what writes the pending values and meets any error in doing so.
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

// What the toolkit's own INI reader makes of a text, for the eleven names.
std::vector<int32_t> readByToolkit(const QString& path)
{
    QSettings store(path, QSettings::IniFormat);
    std::vector<int32_t> values;
    // Asks for the names in the order of kSettingDefaults, with -77 for one that gives no number.
    // readFromText does the same, so the two lists can be compared place by place.
    for (const SettingDefault& setting : kSettingDefaults)
        values.push_back(readSetting(&store, setting.name, -77));
    return values;
}

std::vector<int32_t> readFromText(const QByteArray& text)
{
    // Parses the text in memory; the file and its size limit play no part here.
    const IniValues parsed = parseSettingsText(text);
    std::vector<int32_t> values;
    for (const SettingDefault& setting : kSettingDefaults)
        values.push_back(readSetting(parsed, setting.name, -77));
    return values;
}

TEST_F(SettingsFileTest, TheTextIsReadAsTheToolkitReadsIt)
{
    // No expected values are listed: the toolkit's answer for the same text is the expectation. A
    // new case therefore needs only its text.
    const char* const texts[] = {
        "size=4\n",
        "[General]\nsize=4\n[other]\nsize=6\n",
        "[other]\nsize=6\n[general]\nholdspacing=7\n",
        "[ General ] trailing\nsize=3\n[%General]\nsize=6\n",
        "size = 4 \nhead=\t0x1F\t\n",
        "size=\"4\"\nholdspacing=\" 6\"\n",
        "size=4;comment\n;size=6\nhead=1;2\n",
        "size=\"4;5\"\nhead=\"7\n8\"\n",
        "size=\\x35\nholdspacing=\\66\nhead=\\x10035\n",
        "%73ize=4\nhold%73pacing=6\nSize=3\n",
        "size=@String(4)\nholdspacing=@ByteArray(6)\nhead=@Invalid()\nrope=@@5\n",
        "size=@Variant(\\0\\0\\0\\n\\0\\0\\0\\x2\\0\\x34)\nholdspacing=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x6)\n",
        "size=4,\nholdspacing=6, 7\nhead=\"1,2\"\n",
        "\xef\xbb\xbfsize=4\r\nholdspacing=6\rhead=9\n",
        "size=4\\\n5\nholdspacing=\\\n6\n",
        "size=4\nsize=3\n[x]\nsize=6\n[General]\nsize=5\n",
        "size\nholdspacing==6\n=4\n[\nhead=3\n",
        "size=\"4\" \nholdspacing=\"6\"7\nhead=4 \"\"\n",
        "size=\\\nholdspacing=4 \\\nhead=4\\\n",
        "size=4\\q\nholdspacing=6\\x\nhead=1\\x\n",
        "  size=4\n\t[General]\n\tholdspacing=6\n",
    };
    int32_t round = 0;
    for (const char* text : texts) {
        writeFile(text);
        // Goes on after a mismatch, so one run shows each listed text that differs. The random
        // loop below stops at its first.
        EXPECT_EQ(readFromText(text), readByToolkit(path)) << text;
        ++round;
    }

    // Texts made at random from the pieces that matter to the reader.
    static const char* const pieces[] = {
        "size",     "holdspacing", "head",      "=",     " ",    "\t",  "\"", "\\",      ",",   ";",
        "\n",       "\r",          "[General]", "[x]",   "[",    "]",   "5",  "0x1F",    "-3",  "4",
        "@String(", "@Variant(",   ")",         "\\x35", "\\65", "%73", "@@", "general", "\\0", "\\n"};
    // A fixed seed makes the same texts in each run, so a failing one comes up again.
    seedRandom(77);
    for (int32_t i = 0; i < 1500; ++i) {
        QByteArray text;
        const int32_t count = 1 + nextRandom() % 24;
        for (int32_t k = 0; k < count; ++k)
            text += pieces[nextRandom() % std::size(pieces)];
        writeFile(text);
        ASSERT_EQ(readFromText(text), readByToolkit(path)) << text.toStdString();
    }
}

TEST_F(SettingsFileTest, OnlyPlainFilesUpToTheLimitAreRead)
{
    QByteArray text;
    // A pipe with no writer, a device that never ends, a folder: nothing is read and nothing waits.
    ASSERT_EQ(mkfifo(folder.filePath("pipe").toLocal8Bit().constData(), 0600), 0);
    EXPECT_FALSE(readSettingsText(folder.filePath("pipe").toStdString(), text));
    EXPECT_FALSE(readSettingsText("/dev/zero", text));
    EXPECT_FALSE(readSettingsText(folder.path().toStdString(), text));
    // A missing file is reported as a failure, not as an empty text.
    EXPECT_FALSE(readSettingsText(folder.filePath("missing").toStdString(), text));

    // Exactly the limit is read; one byte more and the whole file counts as unreadable.
    QByteArray content = "size=3\n";
    // The padding forms one long comment line, so the file is exactly kMostSettingsBytes long and
    // its size=3 still counts.
    content += QByteArray(kMostSettingsBytes - content.size(), ';');
    writeFile(content);
    World world;
    EXPECT_EQ(load(world).size, 3);
    writeFile(content + "\n");
    // The default 5, not 3, shows that a file over the limit is dropped whole and not cut off at
    // the limit.
    EXPECT_EQ(load(world).size, 5);

    // A sparse file of gigabytes is turned away without reading it.
    QFile sparse(path);
    ASSERT_TRUE(sparse.open(QIODevice::ReadWrite));
    // 4 << 30 is 4294967296, too large for an int, hence the cast. It is also 0 in 32 bits, so a
    // length held in 32 bits would make this file look empty.
    ASSERT_TRUE(sparse.resize(qint64(4) << 30));
    EXPECT_FALSE(readSettingsText(path.toStdString(), text));
}

TEST(SettingsStore, ThePerUserStoreIsWhereTheToolkitKeepsIt)
{
    // The expected path is asked of the toolkit, not written out, because it depends on the user's
    // environment.
    EXPECT_EQ(settingsStoreLocation(""),
              QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orlenk", "Vellomar").fileName());
}

TEST(SettingsStore, AStoreThatIsNotOpenGivesTheDefault)
{
    // The fallback comes back as given, although 42 is outside the range of size: readSetting does
    // not apply ranges.
    EXPECT_EQ(readSetting(nullptr, "size", 42), 42);
    EXPECT_FALSE(writeSetting(nullptr, "size", 4));
}

} // namespace

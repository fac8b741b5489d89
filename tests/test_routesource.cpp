// The rules over the settings store, on the null platform's store: the running saver's route source (the store
// read at every route start, the command line's size and hold spacing in place of the stored ones, the store never
// written), what the dialog shows and the order its OK writes in.
#include "platform/null/settingsstore.h"
#include "printers.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace {

constexpr int kTorso = colourIndex(BodyColour::Torso);

StoreRouteSource sourceOver(MemorySettings& settings, const Options& options, int32_t monitor = 0)
{
    return StoreRouteSource(std::make_unique<MemorySettingsStore>(settings), options, monitor);
}

TEST(StoreRouteSource, OptionsStandInForTheStoredValuesAtEveryRead)
{
    MemorySettings store;
    store.values = {{"size", 4}, {"holdspacing", 6}, {"torso", 255}};

    Options plain;
    Options sized = plain;
    sized.size = 3;
    Options spaced = plain;
    spaced.holdSpacing = 7;
    StoreRouteSource fromStore = sourceOver(store, plain), withSize = sourceOver(store, sized),
                     withSpacing = sourceOver(store, spaced);

    for (const auto& [source, size, holdSpacing] :
         {std::tuple{&fromStore, 4, 6}, std::tuple{&withSize, 3, 6}, std::tuple{&withSpacing, 4, 7}}) {
        const StoredSettings s = source->readSettings();
        EXPECT_EQ(s.size, size);
        EXPECT_EQ(s.holdSpacing, holdSpacing);
        EXPECT_EQ(s.colours[kTorso], 255u) << "the colours come from the store";
    }

    // A later route start reads the store afresh: its new colour and hold spacing count, the option still holds.
    store.values = {{"size", 6}, {"holdspacing", 5}, {"torso", 65280}};
    const int32_t readsBefore = store.reads;
    const StoredSettings later = withSize.readSettings();
    EXPECT_EQ(store.reads, readsBefore + 1);
    EXPECT_EQ(later.size, 3);
    EXPECT_EQ(later.holdSpacing, 5);
    EXPECT_EQ(later.colours[kTorso], 65280u);
    EXPECT_TRUE(store.written.empty()) << "the store is never written";
}

TEST(StoreRouteSource, OptionsWithoutAStoreAndWithout)
{
    MemorySettings empty;
    Options o;
    o.size = 6;
    o.holdSpacing = 4;
    const StoredSettings s = sourceOver(empty, o).readSettings();
    EXPECT_EQ(s.size, 6);
    EXPECT_EQ(s.holdSpacing, 4);
    EXPECT_EQ(s.colours[kTorso], defaultSettings().colours[kTorso]);
    const StoredSettings plain = sourceOver(empty, Options()).readSettings();
    EXPECT_EQ(plain.size, 5);
    EXPECT_EQ(plain.holdSpacing, 5);
    EXPECT_TRUE(empty.values.empty()) << "nothing is stored";
}

TEST(StoreRouteSource, SeedOfRouteN)
{
    MemorySettings store;
    Options o;
    o.seed = 32766;
    StoreRouteSource source = sourceOver(store, o);
    EXPECT_EQ(source.routeSeed(1), 32766);
    EXPECT_EQ(source.routeSeed(2), 0);
}

// Each monitor's wall has routes of its own: monitor m starts 1000 m seeds on, so that a run can be repeated
// and neighbours never show one route.
TEST(StoreRouteSource, SeedOfEachMonitor)
{
    MemorySettings store;
    Options o;
    o.seed = 7;
    EXPECT_EQ(sourceOver(store, o, 0).routeSeed(1), 7);
    EXPECT_EQ(sourceOver(store, o, 1).routeSeed(1), 1007);
    EXPECT_EQ(sourceOver(store, o, 2).routeSeed(3), 2009);
    o.seed = 32000;
    EXPECT_EQ(sourceOver(store, o, 1).routeSeed(1), 33000 % 32767);
    // From the clock, two monitors read the same second yet differ by the stride.
    o.seed = -1;
    const int32_t first = sourceOver(store, o, 0).routeSeed(1), second = sourceOver(store, o, 1).routeSeed(1);
    EXPECT_TRUE(second == (first + 1000) % 32767 || second == (first + 1001) % 32767) << first << " " << second;
}

// What the dialog shows: the size 4 when none is stored (the saver would draw 5), the stored size and spacing
// held to the sliders' ranges, the colours as stored, bits and all.
struct ShownCase : NamedRow {
    std::map<std::string, int32_t> stored;
    int32_t size;
    int32_t holdSpacing;
    uint32_t torso;
};

class DialogShowsTest : public testing::TestWithParam<ShownCase> {};

TEST_P(DialogShowsTest, TheStoredValuesHeldToTheSliders)
{
    MemorySettings store;
    store.values = GetParam().stored;
    const StoredSettings shown = dialogSettings(MemorySettingsStore(store).read());
    EXPECT_EQ(shown.size, GetParam().size);
    EXPECT_EQ(shown.holdSpacing, GetParam().holdSpacing);
    EXPECT_EQ(shown.colours[kTorso], GetParam().torso);
    EXPECT_EQ(shown.colours[colourIndex(BodyColour::Head)], defaultSettings().colours[colourIndex(BodyColour::Head)]);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialogShowsTest,
    testing::Values(ShownCase{{"empty"}, {}, 4, 5, 0x00FFFF},
                    ShownCase{{"inRange"}, {{"size", 6}, {"holdspacing", 4}, {"torso", 255}}, 6, 4, 255},
                    ShownCase{{"below"}, {{"size", -4}, {"holdspacing", 0}}, 3, 4, 0x00FFFF},
                    ShownCase{{"above"}, {{"size", 9}, {"holdspacing", INT32_MAX}, {"torso", -1}}, 6, 7, 0xFFFFFFFF}),
    rowName);

TEST(DialogWrites, SizeSpacingThenTheColoursInTheirOwnOrder)
{
    StoredSettings shown = defaultSettings();
    shown.size = 3;
    shown.holdSpacing = 7;
    for (int32_t i = 0; i < kColourCount; ++i)
        shown.colours[i] = 100u + static_cast<uint32_t>(i);
    MemorySettings store;
    std::string reason;
    ASSERT_TRUE(MemorySettingsStore(store).write(dialogWrites(shown), reason));
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"size", 3},       {"holdspacing", 7}, {"head", 100}, {"torso", 101},    {"lowerarm", 103}, {"upperarm", 102},
        {"lowerleg", 105}, {"upperleg", 104},  {"rope", 106}, {"chalkbag", 107}, {"boots", 108}};
    EXPECT_EQ(store.written, expected);
    // What was written reads back as it was shown.
    const StoredSettings saver = settingsOrDefaults(MemorySettingsStore(store).read());
    EXPECT_EQ(saver.size, 3);
    EXPECT_EQ(saver.holdSpacing, 7);
    for (int32_t i = 0; i < kColourCount; ++i)
        EXPECT_EQ(saver.colours[i], shown.colours[i]) << "colour " << i;
}

} // namespace

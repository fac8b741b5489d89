// The screen saver's command line as Windows writes it.
#include "platform/win32/entry.h"

#include <gtest/gtest.h>

namespace {

// One command line and what it must parse to. The arguments leave out the program's name; window
// is 0 wherever no usable window number is given.
struct EntryCase {
    std::vector<std::string> args;
    SaverMode mode;
    uintptr_t window;
};

class SaverCommandTest : public testing::TestWithParam<EntryCase> {};

TEST_P(SaverCommandTest, ModeAndWindow)
{
    const SaverCommand command = parseSaverCommand(GetParam().args);
    EXPECT_EQ(command.mode, GetParam().mode);
    EXPECT_EQ(command.window, GetParam().window);
}

// The switch letter counts in either case, "-" serves for "/", and a window number may follow a
// colon or come as the next argument. A preview needs a number that is whole, nonzero and fits:
// "12x", "0" and the 23 nines give BadPreview with window 0. "/sx" is not taken for "/s".
INSTANTIATE_TEST_SUITE_P(
    Table, SaverCommandTest,
    testing::Values(
        EntryCase{{}, SaverMode::Configure, 0}, EntryCase{{"/s"}, SaverMode::FullScreen, 0},
        EntryCase{{"/S"}, SaverMode::FullScreen, 0}, EntryCase{{"-s"}, SaverMode::FullScreen, 0},
        EntryCase{{"/c"}, SaverMode::Configure, 0}, EntryCase{{"/c:4242"}, SaverMode::Configure, 4242},
        EntryCase{{"/p", "131140"}, SaverMode::Preview, 131140}, EntryCase{{"/P:65544"}, SaverMode::Preview, 65544},
        EntryCase{{"/p"}, SaverMode::BadPreview, 0}, EntryCase{{"/p", "abc"}, SaverMode::BadPreview, 0},
        EntryCase{{"/p", "12x"}, SaverMode::BadPreview, 0}, EntryCase{{"/p", "0"}, SaverMode::BadPreview, 0},
        EntryCase{{"/p", "99999999999999999999999"}, SaverMode::BadPreview, 0},
        EntryCase{{"/a", "123"}, SaverMode::Ignore, 0}, EntryCase{{"/sx"}, SaverMode::Ignore, 0},
        EntryCase{{"hello"}, SaverMode::Ignore, 0}, EntryCase{{"--headless", "--turns", "3"}, SaverMode::Options, 0}));

} // namespace

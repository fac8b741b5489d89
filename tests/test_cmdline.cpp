// The command line: modes, values and what is refused.
#include "printers.h"
#include "runner/cmdline.h"

#include <gtest/gtest.h>

namespace {

// One row of the table below: an argument list, whether the parser should take it, and the mode it
// should then select. The fields are filled by position, so their order must match the braces in
// the table.
struct ArgsCase {
    std::vector<std::string> args;
    bool accepted;
    // Compared only when the parser accepts the arguments; refused rows carry Mode::Window as a
    // filler.
    Mode mode;
};

// GoogleTest finds this through the namespace of ArgsCase and uses it to print a row; without it a
// failure would show the struct as raw bytes.
std::ostream& operator<<(std::ostream& out, const ArgsCase& c)
{
    for (const std::string& a : c.args)
        out << a << " ";
    return out;
}

class CommandLineTest : public testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLineTest, ModeOrRefusal)
{
    Options options;
    std::string error;
    // No platform is passed, so the parser's default applies. The table expects --root and
    // --record to be taken, so that default has to act like Platform::Linux.
    const bool accepted = parseCommandLine(GetParam().args, options, error);
    std::string line;
    for (const std::string& a : GetParam().args)
        line += a + " ";
    // An EXPECT, not an ASSERT, so the checks after it still run when the verdict is wrong, and
    // the parser's own message is printed with the failure.
    EXPECT_EQ(accepted, GetParam().accepted) << line << "-> " << error;
    // Branches on what the parser returned, not on what the row expects, because the mode means
    // something only after a successful parse.
    if (accepted) {
        EXPECT_EQ(options.mode, GetParam().mode) << line;
    } else {
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

// Refused rows check the refusal but not its cause, so a new one should break a single rule, or it
// may pass for the wrong reason. Limits are pinned from both sides: seed 2147483647 passes and
// 2147483648 fails, a side of 16384 passes and 16385 fails. A window id turns --root into
// Mode::Embedded whichever comes first, yet it does not rescue --window beside --root, which are
// two different modes.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTest,
    testing::Values(
        ArgsCase{{}, true, Mode::Window}, ArgsCase{{"--window"}, true, Mode::Window},
        ArgsCase{{"-root"}, true, Mode::Root}, ArgsCase{{"--root"}, true, Mode::Root},
        ArgsCase{{"--fullscreen"}, true, Mode::Fullscreen}, ArgsCase{{"--config"}, true, Mode::Config},
        ArgsCase{{"-window-id", "0x600008"}, true, Mode::Embedded},
        ArgsCase{{"--root", "--window-id", "0x400E22"}, true, Mode::Embedded},
        ArgsCase{{"--window-id=4194338", "-root"}, true, Mode::Embedded},
        ArgsCase{{"--headless", "--turns", "5", "--geometry", "1x1", "--seed", "1"}, true, Mode::Headless},
        ArgsCase{{"--headless", "--geometry=16384x16384", "--seed=2147483647"}, true, Mode::Headless},
        ArgsCase{{"--seed", "3", "--settings", "a.conf", "--trace", "-"}, true, Mode::Window},
        ArgsCase{{"--help"}, true, Mode::Help}, ArgsCase{{"--version"}, true, Mode::Version},
        ArgsCase{{"--frobnicate"}, false, Mode::Window}, ArgsCase{{"stray"}, false, Mode::Window},
        ArgsCase{{"--window-id"}, false, Mode::Window}, ArgsCase{{"--window-id", "0x"}, false, Mode::Window},
        ArgsCase{{"--window-id", "0x60000g"}, false, Mode::Window},
        ArgsCase{{"--window-id", "12ab"}, false, Mode::Window}, ArgsCase{{"--window-id", "0"}, false, Mode::Window},
        ArgsCase{{"--window-id", "-5"}, false, Mode::Window},
        ArgsCase{{"--window-id", "0x100000000"}, false, Mode::Window},
        ArgsCase{{"--window-id", " 42"}, false, Mode::Window},
        ArgsCase{{"--headless", "--turns", "0"}, false, Mode::Window},
        ArgsCase{{"--headless", "--turns", "-3"}, false, Mode::Window},
        ArgsCase{{"--headless", "--turns", "2.5"}, false, Mode::Window},
        ArgsCase{{"--headless", "--turns", "99999999999"}, false, Mode::Window},
        ArgsCase{{"--headless", "--seed", "abc"}, false, Mode::Window},
        ArgsCase{{"--headless", "--seed", "0"}, false, Mode::Window},
        ArgsCase{{"--headless", "--seed", "2147483648"}, false, Mode::Window},
        ArgsCase{{"--headless", "--geometry", "0x768"}, false, Mode::Window},
        ArgsCase{{"--headless", "--geometry", "16385x10"}, false, Mode::Window},
        ArgsCase{{"--headless", "--geometry", "1024"}, false, Mode::Window},
        ArgsCase{{"--headless", "--geometry", "1024x768x2"}, false, Mode::Window},
        ArgsCase{{"--headless", "--geometry", "x768"}, false, Mode::Window},
        ArgsCase{{"--headless", "--trace"}, false, Mode::Window},
        ArgsCase{{"--headless", "--settings="}, false, Mode::Window},
        ArgsCase{{"--headless", "--fullscreen"}, false, Mode::Window}, ArgsCase{{"--turns", "5"}, false, Mode::Window},
        ArgsCase{{"--root=1"}, false, Mode::Window},
        // A recording is a headless run's, alone, in a format its name asks for.
        ArgsCase{{"--headless", "--record", "climb.mp4"}, true, Mode::Headless},
        ArgsCase{{"--headless", "--record=Climb.WEBM"}, true, Mode::Headless},
        ArgsCase{{"--headless", "--record", "climb.avi"}, false, Mode::Window},
        ArgsCase{{"--headless", "--record", ".mp4"}, false, Mode::Window},
        ArgsCase{{"--headless", "--record", "mp4"}, false, Mode::Window},
        ArgsCase{{"--headless", "--record", "a.mp4", "--frames", "out"}, false, Mode::Window},
        ArgsCase{{"--window", "--record", "a.mp4"}, false, Mode::Window},
        // A mode named twice is one mode; two different modes are refused, in any order.
        ArgsCase{{"--window", "--window"}, true, Mode::Window},
        ArgsCase{{"-root", "--root", "--seed", "4"}, true, Mode::Root},
        ArgsCase{{"--headless", "--turns", "2", "--headless"}, true, Mode::Headless},
        ArgsCase{{"--fullscreen", "--window", "--fullscreen"}, false, Mode::Window},
        ArgsCase{{"--window", "--root", "--window-id", "7"}, false, Mode::Window},
        // What XScreenSaver's settings program writes, in both forms, and what it must not.
        ArgsCase{{"--root", "--size", "6", "--holdspacing", "4", "--fps"}, true, Mode::Root},
        ArgsCase{{"-root", "-size", "3", "-holdspacing", "7", "-fps"}, true, Mode::Root},
        ArgsCase{{"--root", "--fps", "--window-id", "0x400E22", "--size=4"}, true, Mode::Embedded},
        ArgsCase{{"--headless", "--fps", "--holdspacing=6"}, true, Mode::Headless},
        ArgsCase{{"--fullscreen", "--fps"}, true, Mode::Fullscreen},
        ArgsCase{{"--root", "--size", "5", "--count", "3"}, false, Mode::Window},
        ArgsCase{{"--config", "--fps"}, false, Mode::Window},
        ArgsCase{{"--config", "--size", "4"}, false, Mode::Window}, ArgsCase{{"--fps=1"}, false, Mode::Window}));

// Each front end takes its own options of the one table, and its --help lists those and no other.
TEST(CommandLine, EachPlatformTakesAndListsItsOwnOptions)
{
    struct Row {
        const char* option;
        bool linux, windows;
    };
    // No row is false for Linux: the Windows set is a subset of the Linux one. A new option needs
    // a row here and, if it takes a value, a branch in the chain below.
    const Row rows[] = {{"--window", true, false},     {"--fullscreen", true, false}, {"--root", true, false},
                        {"--config", true, false},     {"--fps", true, false},        {"--settings", true, false},
                        {"--frames", true, false},     {"--window-id", true, false},  {"--headless", true, true},
                        {"--trace", true, true},       {"--seed", true, true},        {"--size", true, true},
                        {"--holdspacing", true, true}, {"--turns", true, true},       {"--geometry", true, true},
                        {"--record", true, false}};
    for (const Row& row : rows)
        for (const Platform platform : {Platform::Linux, Platform::Windows}) {
            const bool taken = platform == Platform::Linux ? row.linux : row.windows;
            const std::string help = usageText(platform);
            // The trailing space keeps one option from matching inside a longer one: a bare
            // "--window" would also be found in "--window-id". The help text must therefore put a
            // space after every option, even one that takes no value.
            EXPECT_EQ(help.find(std::string(row.option) + " ") != std::string::npos, taken) << row.option;
            // The arguments built here must be valid apart from the platform, so that a refusal
            // can have no other cause. Options such as --turns are refused outside a headless run,
            // hence this start; branches that assign to args drop it again. The value 5 suits a
            // seed, a size and a hold spacing alike, and serves as a file name too.
            std::vector<std::string> args = {"--headless"};
            // A std::string, so that the comparisons below compare text and not pointers.
            const std::string option = row.option;
            // Goes without --headless because a window id alone already selects a mode,
            // Mode::Embedded.
            if (option == "--window-id")
                args = {option, "7"};
            else if (option == "--frames" || option == "--turns" || option == "--geometry")
                args.insert(args.end(), {option, option == "--geometry" ? "10x10" : "5"});
            else if (option == "--record")
                args.insert(args.end(), {option, "a.webm"});
            else if (option == "--settings" || option == "--trace" || option == "--seed")
                args.insert(args.end(), {option, "5"});
            else if (option == "--size" || option == "--holdspacing")
                args = {option, "5"};
            else
                args = {option};
            Options options;
            std::string error;
            EXPECT_EQ(parseCommandLine(args, options, error, platform), taken) << row.option << ": " << error;
            // Reached only for Windows, as every row is true for Linux, so the expected message
            // can name that platform outright.
            if (!taken) {
                EXPECT_NE(error.find("not available on Windows"), std::string::npos) << error;
            }
        }
}

// Every malformed or out-of-range value of --size or --holdspacing is refused with a line naming the option.
struct BadValueCase {
    // Held without dashes, so the test can write it with one or two.
    const char* option;
    const char* value;
};

class BadValueTest : public testing::TestWithParam<BadValueCase> {};

TEST_P(BadValueTest, RefusedNamingTheOption)
{
    const std::string option = GetParam().option;
    // The same bad value goes through three spellings: two dashes, one dash, and joined with an
    // equals sign. For an empty value these become an empty argument of its own and "--size=".
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--root", "--" + option, GetParam().value},
          std::vector<std::string>{"-root", "-" + option, GetParam().value},
          std::vector<std::string>{"--root", "--" + option + "=" + GetParam().value}}) {
        Options options;
        std::string error;
        EXPECT_FALSE(parseCommandLine(args, options, error)) << args[1] << " " << GetParam().value;
        // The message must use the two-dash form even when one dash was typed: "-size 2" has to be
        // answered with "--size".
        EXPECT_NE(error.find("--" + option), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// The accepted ranges are 3 to 6 for size and 4 to 7 for holdspacing, so 2, 7, 3 and 8 are the
// nearest misses. Forms such as "+5", " 5" and "\t6" are here because C's strtol would take them,
// and the 23-digit number because it overflows even 64 bits. Hex is refused, unlike for a window
// id.
INSTANTIATE_TEST_SUITE_P(
    Table, BadValueTest,
    testing::Values(BadValueCase{"size", "2"}, BadValueCase{"size", "7"}, BadValueCase{"size", "0"},
                    BadValueCase{"size", "-5"}, BadValueCase{"size", "+5"}, BadValueCase{"size", " 5"},
                    BadValueCase{"size", "5 "}, BadValueCase{"size", "0x5"}, BadValueCase{"size", "5.0"},
                    BadValueCase{"size", "4.5"}, BadValueCase{"size", "five"}, BadValueCase{"size", ""},
                    BadValueCase{"size", "99999999999999999999999"}, BadValueCase{"holdspacing", "3"},
                    BadValueCase{"holdspacing", "8"}, BadValueCase{"holdspacing", "-4"},
                    BadValueCase{"holdspacing", "0x6"}, BadValueCase{"holdspacing", "6.5"},
                    BadValueCase{"holdspacing", "1e1"}, BadValueCase{"holdspacing", "\t6"}));

TEST(CommandLine, SizeAndHoldSpacingWhenGivenAndWhenNot)
{
    Options o;
    std::string error;
    // An ASSERT, since the checks that follow describe the result of a successful parse.
    ASSERT_TRUE(parseCommandLine({"--root"}, o, error));
    // An option that was not given stays an empty optional rather than a default number, so a
    // caller can tell the two apart.
    EXPECT_FALSE(o.size.has_value());
    EXPECT_FALSE(o.holdSpacing.has_value());
    EXPECT_FALSE(o.showFrameRate);

    // Repeated, as a programs: line with options added twice has them: the last one counts.
    ASSERT_TRUE(parseCommandLine(
        {"-root", "-size", "3", "--holdspacing", "7", "--size=6", "-holdspacing", "04", "-fps", "--fps"}, o, error))
        << error;
    // Size is given as 3 and then 6. An empty optional never equals a number, so this also proves
    // that a value is present.
    EXPECT_EQ(o.size, 6);
    // Hold spacing goes from 7 to "04", which also shows that a leading zero is allowed and read
    // as decimal 4.
    EXPECT_EQ(o.holdSpacing, 4);
    EXPECT_TRUE(o.showFrameRate);
}

TEST(CommandLine, AMissingValueNamesTheOption)
{
    // The option comes last on the command line, so nothing follows that could be its value; one
    // name is tried with each dash style.
    for (const char* option : {"--size", "-holdspacing"}) {
        Options o;
        std::string error;
        EXPECT_FALSE(parseCommandLine({"--root", option}, o, error));
        // Strips the dashes first, two for "--size" and one for "-holdspacing", so the message may
        // write the option either way.
        EXPECT_NE(error.find(std::string(option).substr(option[1] == '-' ? 2 : 1)), std::string::npos) << error;
    }
}

TEST(CommandLine, ValuesArriveAsGiven)
{
    Options o;
    std::string error;
    ASSERT_TRUE(parseCommandLine({"--headless", "--turns", "250", "--geometry", "152x112", "--seed", "4242",
                                  "--settings", "/tmp/s.conf", "--trace", "t.jsonl", "--frames", "out"},
                                 o, error));
    EXPECT_EQ(o.turns, 250);
    // Width comes before the x. The two numbers differ, so swapping them would show.
    EXPECT_EQ(o.width, 152);
    EXPECT_EQ(o.height, 112);
    EXPECT_EQ(o.seed, 4242);
    EXPECT_EQ(o.settingsFile, "/tmp/s.conf");
    EXPECT_EQ(o.traceFile, "t.jsonl");
    EXPECT_EQ(o.framesDir, "out");

    // The format follows the file name's ending in any letter case. std::pair deduces const char*
    // for both names, which gives the list a single element type although the literals differ in
    // length.
    for (const auto& [file, format] :
         {std::pair{"climb.mp4", VideoFormat::H264InMp4}, std::pair{"dir.webm/Climb.WebM", VideoFormat::Vp9InWebm}}) {
        Options recording;
        ASSERT_TRUE(parseCommandLine({"--headless", "--record", file}, recording, error)) << error;
        // The name is kept letter for letter; ignoring case applies to choosing the format.
        EXPECT_EQ(recording.recordFile, file);
        EXPECT_EQ(recording.recordFormat, format) << file;
    }
}

TEST(WindowId, DecimalOrHexOfEitherCase)
{
    // Reused by all four calls; each expected value differs from the one before, so a call that
    // left it untouched would be caught.
    uint32_t id = 0;
    EXPECT_TRUE(parseWindowId("0x600008", id));
    EXPECT_EQ(id, 0x600008u);
    EXPECT_TRUE(parseWindowId("0X400E22", id));
    EXPECT_EQ(id, 0x400E22u);
    EXPECT_TRUE(parseWindowId("4194338", id));
    EXPECT_EQ(id, 4194338u);
    // The largest 32-bit value; the table above refuses 0x100000000, one more.
    EXPECT_TRUE(parseWindowId("0xffffffff", id));
    EXPECT_EQ(id, 0xFFFFFFFFu);
}

} // namespace

// What the user gave, quoted in a message: one line, nothing a terminal would act on, readable text kept.
#include "platform/null/files.h"
#include "runner/message.h"

#include <gtest/gtest.h>

namespace {

struct QuoteCase {
    std::string given;
    std::string shown;
};

class QuotedTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuotedTest, ShowsControlsAndBrokenBytesAsEscapes)
{
    EXPECT_EQ(quotedText(GetParam().given), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuotedTest,
    testing::Values(QuoteCase{"plain/path.jsonl", "'plain/path.jsonl'"}, QuoteCase{"", "''"},
                    QuoteCase{"a\nb\tc\rd", "'a\\nb\\tc\\rd'"}, QuoteCase{"\x1b[31mred", "'\\x1b[31mred'"},
                    QuoteCase{std::string("nul\0x", 5), "'nul\\x00x'"}, QuoteCase{"del\x7f", "'del\\x7f'"},
                    QuoteCase{"it's a\\b", "'it\\'s a\\\\b'"}, QuoteCase{"Müller €", "'Müller €'"},
                    // C1 controls (8-bit CSI), lone and overlong bytes, and the Unicode line separator
                    QuoteCase{"\xc2\x9b"
                              "2J",
                              "'\\xc2\\x9b2J'"},
                    QuoteCase{"\x9b"
                              "2J",
                              "'\\x9b2J'"},
                    QuoteCase{"\xc0\xaf", "'\\xc0\\xaf'"},
                    QuoteCase{"a\xe2\x80\xa8"
                              "b",
                              "'a\\xe2\\x80\\xa8b'"},
                    QuoteCase{"cut\xe2\x82", "'cut\\xe2\\x82'"},
                    // bidirectional overrides, embeddings, isolates and marks, which reorder what follows them
                    QuoteCase{"evil\xe2\x80\xaegnp.exe", "'evil\\xe2\\x80\\xaegnp.exe'"},
                    QuoteCase{"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
                              "'\\xe2\\x80\\xaa\\xe2\\x80\\xab\\xe2\\x80\\xac\\xe2\\x80\\xad'"},
                    QuoteCase{"\xe2\x81\xa6x\xe2\x81\xa9", "'\\xe2\\x81\\xa6x\\xe2\\x81\\xa9'"},
                    QuoteCase{"\xe2\x80\x8f\xd8\x9c", "'\\xe2\\x80\\x8f\\xd8\\x9c'"},
                    // their neighbours in the same block, which change no direction, stay as they are
                    QuoteCase{"a\xe2\x80\xaf\xe2\x81\xaa"
                              "b",
                              "'a\xe2\x80\xaf\xe2\x81\xaa"
                              "b'"}));

TEST(ReportError, IsOneLineWhateverTheMessageHolds)
{
    memoryfiles::reset();
    reportError("cannot read \x1b]0;title\x07 here\nand there");
    const std::string line = memoryfiles::standardError();
    EXPECT_EQ(line, "vellomar: cannot read \\x1b]0;title\\x07 here\\nand there\n");
}

} // namespace

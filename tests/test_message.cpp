// What the user gave, quoted in a message: one line, nothing a terminal would act on, readable text kept.
#include "shell/message.h"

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
                    QuoteCase{"\xc2\x9b" "2J", "'\\xc2\\x9b2J'"}, QuoteCase{"\x9b" "2J", "'\\x9b2J'"},
                    QuoteCase{"\xc0\xaf", "'\\xc0\\xaf'"}, QuoteCase{"a\xe2\x80\xa8" "b", "'a\\xe2\\x80\\xa8b'"},
                    QuoteCase{"cut\xe2\x82", "'cut\\xe2\\x82'"}));

TEST(ReportError, IsOneLineWhateverTheMessageHolds)
{
    testing::internal::CaptureStderr();
    reportError("cannot read \x1b]0;title\x07 here\nand there");
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_EQ(line, "vellomar: cannot read \\x1b]0;title\\x07 here\\nand there\n");
}

} // namespace

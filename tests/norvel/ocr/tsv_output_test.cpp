/*
 * Runs parse_tesseract_tsv on small hand-built tables and checks how word boxes are joined to the
 * lines of a separately given plain text. The row helper writes one table row and parse supplies
 * the image size and a budget, so a test states just the text, the rows and the result it wants.
 * The cases go from refusal of bad tables, through size limits and the sharing of words among text
 * lines, to text clean-up and cancelling.
 */
#include "ocr/tsv_output.h"

#include <gtest/gtest.h>

namespace calvera::ocr {
namespace {

using namespace std::chrono_literals;

// Held without a line end: tests add "\n", "\r\n" or nothing, so the ending itself can be tested.
const std::string kHeader(kTsvHeader);

// Builds the twelve tab-separated fields of a row. The three numbers after the level stay 1, so
// rows with the same line value fall on the same TSV line. Level and confidence are strings so
// that a test can pass "-1" or other odd spellings.
std::string row(std::string_view level, std::uint32_t line, std::uint32_t left, std::uint32_t top, std::uint32_t w,
                std::uint32_t h, std::string_view conf, std::string_view text)
{
    return std::string(level) + "\t1\t1\t1\t" + std::to_string(line) + "\t1\t" + std::to_string(left) + "\t" +
           std::to_string(top) + "\t" + std::to_string(w) + "\t" + std::to_string(h) + "\t" + std::string(conf) + "\t" +
           std::string(text) + "\n";
}

tl::expected<OcrText, OcrError> parse(std::string_view text, std::string_view tsv, std::uint32_t w = 1000,
                                      std::uint32_t h = 1000)
{
    // Shared by the calls and never set, so none of them ends as Cancelled; the start time is
    // taken anew for each call.
    static CancelFlag cancel{false};
    return parse_tesseract_tsv(text, tsv, w, h, JobBudget{cancel, Clock::now(), 30s});
}

TEST(TesseractTsv, HeaderOnlyGivesAnEmptyResult)
{
    for (std::string tsv : {kHeader, kHeader + "\n", kHeader + "\r\n", kHeader + "\r\r\n"}) {
        auto got = parse("", tsv);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, OcrText{});
    }
}

TEST(TesseractTsv, MalformedInputFailsWhole)
{
    const std::string word = row("5", 1, 10, 10, 50, 20, "90", "word");
    struct Case {
        std::string name;
        std::string tsv;
        std::uint32_t width;
        OcrError error;
    };
    // Apart from the first and last entries, a case spoils one detail of otherwise good input. The
    // 13-field row drops its line feed and gains a tab, which adds an empty field. Left 1000 with
    // width 1 ends at 1001, outside the 1000-pixel image. A zero image width fails even with no
    // rows.
    const Case cases[] = {
        {"empty", "", 1000, OcrError::InvalidOutput},
        {"trailing space in header", kHeader + " \n", 1000, OcrError::InvalidOutput},
        {"byte-order mark", "\xEF\xBB\xBF" + kHeader + "\n", 1000, OcrError::InvalidOutput},
        {"13 fields", kHeader + "\n" + word.substr(0, word.size() - 1) + "\t\n", 1000, OcrError::InvalidOutput},
        {"conf -1 on a word", kHeader + "\n" + row("5", 1, 10, 10, 50, 20, "-1", "w"), 1000, OcrError::InvalidOutput},
        {"width 0", kHeader + "\n" + row("5", 1, 10, 10, 0, 20, "90", "w"), 1000, OcrError::InvalidOutput},
        {"left at the image width", kHeader + "\n" + row("5", 1, 1000, 10, 1, 20, "90", "w"), 1000,
         OcrError::InvalidOutput},
        {"minus in a number", kHeader + "\n5\t1\t1\t1\t1\t1\t-3\t1\t1\t1\t90\tw\n", 1000, OcrError::InvalidOutput},
        {"zero image width", kHeader + "\n", 0, OcrError::InvalidOutput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = parse("", c.tsv, c.width);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), c.error);
    }
}

TEST(TesseractTsv, SkippedRowsAreNotRead)
{
    // A level-4 row with letters in its box, a blank word and a word_num of letters are all fine.
    const std::string tsv = kHeader + "\n4\t1\t1\t1\t1\t0\tab\tcd\tx\ty\t-1\t\n" + row("5", 1, 0, 0, 5, 5, "50", " ") +
                            "5\t1\t1\t1\t1\tzz\t990\t0\t10\t10\t+7.5e1\tedge\n";
    auto got = parse("edge", tsv);
    ASSERT_TRUE(got.has_value());
    // The level-4 row and the blank word leave nothing behind, although the blank word shares its
    // line number with "edge".
    ASSERT_EQ(got->lines.size(), 1u);
    ASSERT_EQ(got->lines[0].words.size(), 1u);
    EXPECT_EQ(got->lines[0].words[0].left, 990u);  // left + width = image width is inside
    // A leading plus and an exponent are accepted in the confidence column: 7.5 × 10 = 75.
    EXPECT_FLOAT_EQ(got->lines[0].words[0].confidence, 75.0f);
}

TEST(TesseractTsv, LimitsCountAsTheyAreCrossed)
{
    std::string tsv = kHeader + "\n";
    // Taking i modulo 100 keeps the table at 100 distinct lines, well under the line limit, so the
    // word count alone can trip.
    for (int i = 0; i < 20'000; ++i)
        tsv += row("5", static_cast<std::uint32_t>(i % 100), 0, 0, 1, 1, "50", "a");
    // The 20,001st word fails on the count, before its malformed box is read.
    auto over = parse("", tsv + "5\t1\t1\t1\t1\t1\tx\t0\t1\t1\t50\ta\n");
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error(), OcrError::OutputTooLarge);

    std::string keys = kHeader + "\n";
    // The loop includes 2,048, which makes 2,049 distinct lines of one word each.
    for (std::uint32_t i = 0; i <= 2'048; ++i)
        keys += row("5", i, 0, 0, 1, 1, "50", "a");
    ASSERT_EQ(parse("", keys).error(), OcrError::OutputTooLarge);

    // Empty lines count when text follows them: 2,048 line feeds and "x" are 2,049 lines, one too
    // many, while 2,047 and "x" are exactly 2,048 and pass.
    ASSERT_EQ(parse(std::string(2'048, '\n') + "x", kHeader).error(), OcrError::OutputTooLarge);
    ASSERT_TRUE(parse(std::string(2'047, '\n') + "x", kHeader).has_value());
}

TEST(TesseractTsv, LinesTakeTheirBestMatchingWords)
{
    const std::string tsv = kHeader + "\n" + row("5", 1, 10, 10, 50, 20, "90", "Hello") +
                            row("5", 1, 70, 10, 50, 20, "80", "world") + row("5", 2, 10, 100, 50, 20, "60", "world");
    auto got = parse("world\nHello, world!\n\n", tsv);
    ASSERT_TRUE(got.has_value());
    // The first text line scores 5 against both TSV lines and takes the earlier, the second then
    // takes what is left; the trailing line feeds go.
    ASSERT_EQ(got->lines.size(), 2u);
    EXPECT_EQ(got->text, "world\nHello, world!");
    EXPECT_EQ(got->lines[0].words.size(), 2u);
    EXPECT_EQ(got->lines[1].words.size(), 1u);

    auto ordered = parse("Hello world\nworld", tsv);
    ASSERT_TRUE(ordered.has_value());
    ASSERT_EQ(ordered->lines.size(), 2u);
    EXPECT_EQ(ordered->lines[0].words.size(), 2u);
    EXPECT_EQ(ordered->lines[0].left, 10u);
    // A line's box is the union of its words: from 10 to 70 + 50 = 120, so 110 wide. Its
    // confidence is their mean, (90 + 80) / 2.
    EXPECT_EQ(ordered->lines[0].width, 110u);
    EXPECT_FLOAT_EQ(ordered->lines[0].confidence, 85.0f);
    EXPECT_EQ(ordered->lines[1].top, 100u);
    // The overall mean is taken over words, not lines: 230 / 3 is about 76.7, whereas averaging
    // the line values 85 and 60 would give 72.5.
    EXPECT_FLOAT_EQ(ordered->mean_confidence, (90.0f + 80.0f + 60.0f) / 3.0f);

    // Punctuation alone takes the first untaken line; once all are taken, lines get no words.
    auto punct = parse("...\n!!!\n???", tsv);
    ASSERT_TRUE(punct.has_value());
    ASSERT_EQ(punct->lines.size(), 3u);
    EXPECT_EQ(punct->lines[0].words.size(), 2u);
    EXPECT_EQ(punct->lines[1].words.size(), 1u);
    EXPECT_TRUE(punct->lines[2].words.empty());
}

TEST(TesseractTsv, LeftoverLinesJoinTheNearestLine)
{
    const std::string tsv = kHeader + "\n" + row("5", 1, 10, 10, 50, 20, "90", "alpha") +
                            row("5", 2, 10, 200, 50, 20, "50", "zzz") + row("5", 3, 10, 400, 50, 20, "70", "beta");
    auto got = parse("alpha\nbeta", tsv);
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->lines.size(), 2u);
    // "zzz" (top 200) is nearer "alpha" (top 10) than "beta" (top 400).
    EXPECT_EQ(got->lines[0].words.size(), 2u);
    // The joined word stretches the box from top 10 to 200 + 20 = 220, hence 210, and pulls the
    // mean down to (90 + 50) / 2 = 70.
    EXPECT_EQ(got->lines[0].height, 210u);
    EXPECT_FLOAT_EQ(got->lines[0].confidence, 70.0f);

    auto no_text = parse("", tsv);
    ASSERT_TRUE(no_text.has_value());
    // With no text to match, the words are still kept, gathered on one line whose text is empty.
    ASSERT_EQ(no_text->lines.size(), 1u);
    EXPECT_EQ(no_text->lines[0].text, "");
    EXPECT_EQ(no_text->lines[0].words.size(), 3u);
}

TEST(TesseractTsv, TextIsCleanedOfMarksAndTrailingBreaks)
{
    auto got = parse("\u200F\u0645\u0631\u062D\u0628\u0627\r\nhi  \n\f", kHeader);
    ASSERT_TRUE(got.has_value());
    // The direction mark goes, CR LF becomes one line feed, and the closing line feed and form
    // feed are cut, but the two spaces after "hi" stay.
    EXPECT_EQ(got->text, "\u0645\u0631\u062D\u0628\u0627\nhi  ");
    EXPECT_TRUE(got->mostly_arabic);
    // The key drops the direction mark, hyphen and exclamation mark, yet keeps the combining vowel
    // sign and the Arabic digit.
    EXPECT_EQ(match_key("\u200FAb-C\u064E\u0661!"), "abc\u064E\u0661");
    EXPECT_EQ(match_key("\u0130"), "i\u0307");  // the full lower-case mapping
}

TEST(TesseractTsv, CancelStopsTheReader)
{
    // Set before the call, and passed directly because the parse helper has its own unset flag.
    // The table is valid, so the flag is the sole reason to fail.
    CancelFlag cancel{true};
    auto got = parse_tesseract_tsv("", kHeader + "\n", 10, 10, JobBudget{cancel, Clock::now(), 30s});
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), OcrError::Cancelled);
}

}
}

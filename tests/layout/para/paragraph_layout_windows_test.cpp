// Long paragraphs are shaped a window at a time; a paragraph laid out so must be the paragraph laid
// out whole, cluster for cluster, glyph for glyph and line for line. Small windows make short
// paragraphs cross many window edges.

#include "layout/para/paragraph_layout.h"

#include "paragraph_layout_fixtures.h"

#include "doc/construct.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::layout {
namespace {

using namespace paragraph_layout_fixtures;

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The first index where two lists differ, or their common length; the lists are large, so a
// failure names the place rather than printing them whole.
template <typename T>
std::size_t first_difference(const std::vector<T>& a, const std::vector<T>& b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

#define EXPECT_SAME_LIST(field)                                                                              \
    do {                                                                                                     \
        const std::size_t at = first_difference(windowed.field, whole.field);                                \
        EXPECT_TRUE(windowed.field.size() == whole.field.size() && at == whole.field.size())                 \
            << #field << " differ at " << at << " of " << whole.field.size() << " (windowed has "            \
            << windowed.field.size() << ")";                                                                 \
    } while (0)

void expect_same_layout(const ParaLayout& windowed, const ParaLayout& whole)
{
    EXPECT_SAME_LIST(clusters);
    EXPECT_SAME_LIST(glyphs);
    EXPECT_SAME_LIST(lines);
    EXPECT_SAME_LIST(levels);
    EXPECT_SAME_LIST(hyphen_points);
    EXPECT_SAME_LIST(keep_ranges);
    EXPECT_SAME_LIST(swapped_digits);
    EXPECT_EQ(windowed.height, whole.height);
    ASSERT_EQ(windowed.run_metrics.size(), whole.run_metrics.size());
    for (std::size_t r = 0; r < whole.run_metrics.size(); ++r) {
        SCOPED_TRACE(r);
        const RunMetrics& a = windowed.run_metrics[r];
        const RunMetrics& b = whole.run_metrics[r];
        EXPECT_EQ(a.face, b.face);
        EXPECT_EQ(a.size, b.size);
        EXPECT_EQ(a.ascent, b.ascent);
        EXPECT_EQ(a.descent, b.descent);
        ASSERT_EQ(a.style == nullptr, b.style == nullptr);
        if (a.style) {
            EXPECT_EQ(a.style->font, b.style->font);
        }
    }
}

const std::string kArabicWords =
    "\xD9\x84\xD8\xA7 \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84"
    "\xD9\x85 \xD8\xA7\xD9\x84\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 ";  // لا مرحبا بالعالم السلام

struct Case {
    std::string name;
    std::string text;
    std::function<void(doc::ParaProps&)> props;
    NumeralMode numerals = NumeralMode::Arabic;
};

void justified(doc::ParaProps& p) { p.align = doc::ParaAlign::Justify; }

void rtl_justified(doc::ParaProps& p)
{
    p.bidi = true;
    p.align = doc::ParaAlign::Justify;
}

void rtl(doc::ParaProps& p) { p.bidi = true; }

// Windows smaller than a line put many edges in each: between words, before and after numbers,
// inside right-to-left runs and beside tabs.
TEST(LayoutParagraphInWindows, LaysOutAsTheWholeParagraph)
{
    REQUIRE_FACES();
    const Case cases[] = {
        {"latin prose, justified",
         repeated("AVATAR Toward the Yard, WAVE after wave; \"Quoted\" fjords to-day. Te Ty Yo ", 14), justified},
        {"automatic hyphenation points", repeated("extraordinary international characterisation ", 20), {}},
        {"arabic with lam-alef, right to left and justified", repeated(kArabicWords, 25), rtl_justified},
        {"mixed bidi with numbers in a left-to-right paragraph",
         repeated("The year 2024 " + kArabicWords + "123 and 4.5 percent, ", 12), {}, NumeralMode::Context},
        {"mixed bidi with numbers in a right-to-left paragraph", repeated(kArabicWords + "2024 (see page 12) ", 14),
         rtl_justified, NumeralMode::Context},
        {"hindi digits", repeated("Page 12 of 345, " + kArabicWords, 12), rtl, NumeralMode::Hindi},
        {"tabs between words", repeated("Name\tValue 12.50\tNote about it\t", 20), {}},
        // Digits take their direction from the nearest letters before and after them, however many
        // windows lie between.
        {"digits before right-to-left text", repeated("0123 4567 89 ", 60) + kArabicWords + "55 66", rtl,
         NumeralMode::Context},
        {"digits after right-to-left text", kArabicWords + repeated("12 345 6789 ", 60) + "and then words.", {},
         NumeralMode::Context},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const doc::Paragraph paragraph = paragraph_of(c.text, c.props);
        Env e(300);
        e.env.numerals = c.numerals;
        e.document.settings.make_mut().autoHyphenation = true;
        const ParaLayout whole = layout_paragraph(paragraph, e.env);
        ASSERT_GT(whole.lines.size(), 3u);
        for (std::size_t window : {std::size_t{32}, std::size_t{100}}) {
            SCOPED_TRACE(window);
            expect_same_layout(layout_paragraph_in_windows(paragraph, e.env, window), whole);
        }
    }
}

// A word longer than the shaper's own bound on one call has windows cut inside it, where the
// shaper's calls are cut; joining and the lam-alef ligature carry across.
TEST(LayoutParagraphInWindows, WordsLongerThanTheShapersBound)
{
    REQUIRE_FACES();
    const Case cases[] = {
        {"latin", repeated("abcdefghij", 7000), {}},
        {"arabic, right to left", repeated("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\xD8\xA8", 9000), rtl},  // سلامب
        {"arabic in a left-to-right paragraph", repeated("\xD9\x84\xD8\xA7\xD9\x85\xD8\xB3", 9000), {}},  // لامس
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const doc::Paragraph paragraph = paragraph_of(c.text, c.props);
        Env e(300);
        const ParaLayout windowed = layout_paragraph(paragraph, e.env);
        const ParaLayout whole = layout_paragraph_in_windows(paragraph, e.env, std::size_t{1} << 20);
        ASSERT_GT(whole.clusters.size(), kShapeWindow);
        expect_same_layout(windowed, whole);
    }
}

}
}

/*
 * Checks how the reading colour pass picks a colour for the marks and when it leaves a run in one
 * piece. The first test varies the text colour in automatic mode, then looks inside one split-off
 * piece to see that its text, glyphs and source entries still belong together. The second gives a
 * custom mark colour to runs that offer nothing to split, and to one with a damaged cluster. Its
 * expected output is the input run itself, so an unwanted change in another field fails too.
 */
#include "layout/paint/colour_passes.h"

#include "colour_passes_fixtures.h"

#include "base/utf8.h"
#include "fonts/glyphs.h"
#include "fonts/resolve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::layout::paint {
namespace {

using namespace colour_passes_fixtures;

TEST(ReadingColours, AutomaticMarksFollowTheTextBrightness)
{
    // The face is checked first because the next line dereferences it; without it the test stops
    // here.
    ASSERT_NE(naskh(), nullptr);
    ASSERT_EQ(fonts::glyph_advance(*naskh(), fonts::glyph_for_char(*naskh(), U'\u064E')), 0);
    const ReadingColours automatic{ReadingColours::Automatic{}, doc::Rgb{0, 0, 0xFF}};
    struct Case {
        const char* what;
        doc::Rgb text;
        std::vector<doc::Rgb> expected;
    };
    const doc::Rgb white{0xFF, 0xFF, 0xFF};
    const doc::Rgb pink{0xFF, 0x8A, 0x80};
    const doc::Rgb grey{0x80, 0x80, 0x80};
    const Case cases[] = {
        {"black text: dark red marks", kBlack, {kBlack, kMarkRed, kBlack, kMarkRed}},
        {"white text: light red marks", white, {white, pink, white, pink}},
        {"mid grey: one run", grey, {grey}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList items;
        items.emplace_back(arabic_run(kVowelled, c.text));
        DrawList out = apply_reading_colours(std::move(items), automatic);
        EXPECT_EQ(colours_of(out), c.expected);
    }

    DrawList items;
    items.emplace_back(arabic_run(kVowelled));
    DrawList out = apply_reading_colours(std::move(items), automatic);
    ASSERT_EQ(out.size(), 4u);
    // Item 1 is the first fatha: the output alternates letter, mark, letter, mark.
    const auto& mark = *out[1].get_if<Glyphs>();
    // Every piece keeps the whole text, and its glyphs, places and flags in order.
    EXPECT_EQ(mark.text, kVowelled.text);
    // The glyph list is cut down to the piece while the text stays whole, so the source entries
    // must be cut by the same selection to stay parallel to the glyphs.
    ASSERT_EQ(mark.glyphs.size(), 1u);
    EXPECT_EQ(mark.glyphs[0].glyph, fonts::glyph_for_char(*naskh(), U'\u064E'));
    ASSERT_TRUE(mark.source);
    EXPECT_EQ(mark.source->path, (doc::BlockPath{3}));
    ASSERT_EQ(mark.source->glyphs.size(), 1u);
    EXPECT_TRUE(mark.source->glyphs[0].diacritic);
    EXPECT_FALSE(out[0].get_if<Glyphs>()->source->glyphs[0].diacritic);
}

TEST(ReadingColours, UndecidableClustersAndPlainRunsStayWhole)
{
    // Marks have a colour and punctuation has none, which is why the full stop in "abc." causes no
    // split.
    const ReadingColours custom{doc::Rgb{0, 0x80, 0}, std::nullopt};
    struct Case {
        const char* what;
        RunSpec spec;
    };
    const Case cases[] = {
        // The shaper drew the letter and its mark as one glyph: nothing tells them apart.
        {"ligature of letter and mark", {"\xD8\xA8\xD9\x8E", {2}, {true}}},
        {"Latin without punctuation colour", {"abc.", {1, 1, 1, 1}, {}}},
        {"no glyphs", {"", {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The run is kept apart because the list is moved into the pass, and the output is
        // compared with it below.
        const Glyphs run = arabic_run(c.spec);
        DrawList items;
        items.emplace_back(run);
        DrawList out = apply_reading_colours(std::move(items), custom);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], DrawItem(run));
    }

    // A cluster whose range ends inside a character leaves the run whole; the flags of the groups
    // before it are written.
    Glyphs broken = arabic_run(kVowelled);
    // Each character takes two bytes, so teh covers bytes 4 to 6 and an end of 5 falls inside it.
    // Clusters 2 and 3 are the second letter and its mark, and both are changed so that the two
    // agree.
    broken.clusters[2].end = 5;
    broken.clusters[3].end = 5;
    // The flag is cleared so that finding it set afterwards proves the pass wrote it; the first
    // group is intact and comes before the broken one.
    broken.source->glyphs[1].diacritic = false;
    DrawList items;
    items.emplace_back(broken);
    DrawList out = apply_reading_colours(std::move(items), custom);
    ASSERT_EQ(out.size(), 1u);
    const auto& kept = *out[0].get_if<Glyphs>();
    EXPECT_EQ(kept.color, kBlack);
    EXPECT_TRUE(kept.source->glyphs[1].diacritic);
    // The second fatha belongs to the broken group, so its flag stays unset.
    EXPECT_FALSE(kept.source->glyphs[3].diacritic);
}

}
}

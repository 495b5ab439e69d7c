/*
 * Feeds hand-built Arabic runs to apply_reading_colours and compares the colours of the runs that
 * come back, so both the splitting and the colouring are checked at once. One test sets the custom
 * mode against the automatic one, and another hides a run two containers deep. The last test calls
 * the classifier that sorts characters into classes and the helper that filters its result.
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

TEST(ReadingColours, PunctuationOnlyInTheCustomMode)
{
    const doc::Rgb blue{0, 0, 0xFF};
    // "بَ؟": a vowelled letter, then the Arabic question mark.
    const RunSpec spec{"\xD8\xA8\xD9\x8E\xD8\x9F", {2, 1}, {}};
    DrawList items;
    items.emplace_back(arabic_run(spec));
    // The list is passed by copy, so the second call below starts from the same uncoloured run.
    DrawList custom = apply_reading_colours(items, ReadingColours{std::monostate{}, blue});
    EXPECT_EQ(colours_of(custom), (std::vector<doc::Rgb>{kBlack, blue}));
    DrawList automatic = apply_reading_colours(items, ReadingColours{ReadingColours::Automatic{}, blue});
    // Automatic mode splits off the fatha in red and leaves the question mark black, although blue
    // was given for punctuation.
    EXPECT_EQ(colours_of(automatic), (std::vector<doc::Rgb>{kBlack, kMarkRed, kBlack}));
}

TEST(ReadingColours, RunsInsideContainersAreColouredToo)
{
    const ReadingColours automatic{ReadingColours::Automatic{}, std::nullopt};
    Clip clip;
    clip.children.emplace_back(arabic_run(kVowelled));
    Transform turn;
    turn.rotation.deg = 90;
    turn.children.emplace_back(std::move(clip));
    DrawList items;
    items.emplace_back(Rect{});
    items.emplace_back(std::move(turn));
    DrawList out = apply_reading_colours(std::move(items), automatic);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], DrawItem(Rect{}));
    const auto* t = out[1].get_if<Transform>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rotation.deg, 90);
    ASSERT_EQ(t->children.size(), 1u);
    EXPECT_EQ(colours_of(t->children[0].get_if<Clip>()->children),
              (std::vector<doc::Rgb>{kBlack, kMarkRed, kBlack, kMarkRed}));
}

TEST(ClassifyReadingChars, DiacriticsPunctuationAndLetters)
{
    // The result has one class per character, not per byte: 17 bytes give 10 entries, with 1 for
    // diacritics, 2 for punctuation and 0 for the rest.
    EXPECT_EQ(classify_reading_chars("a!\xD9\x8E\xD9\xB0\xD8\x8C\xC2\xAB\xE2\x80\x94 1\xD8\xA8"),
              (std::vector<std::uint8_t>{0, 2, 1, 1, 2, 2, 2, 0, 0, 0}));
    EXPECT_EQ(drop_diacritic_classes(std::vector<std::uint8_t>{1, 0, 1, 2, 255}), (std::vector<std::uint8_t>{0, 2, 255}));
}

}
}

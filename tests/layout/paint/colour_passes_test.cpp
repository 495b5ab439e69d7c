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

constexpr doc::Rgb kMarkRed{0xC0, 0x39, 0x2B};

const fonts::FontFace* naskh() { return fonts::resolve_family("Noto Naskh Arabic", false, false).face; }

// A right-to-left run of the Arabic face: one glyph per character, clusters of the given numbers
// of characters, and clusters marked `single_glyph` drawn by one glyph for all their characters.
struct RunSpec {
    std::string text;
    std::vector<std::size_t> cluster_chars;  // characters per cluster
    std::vector<bool> single_glyph;          // per cluster: one glyph stands for all its characters
};

Glyphs arabic_run(const RunSpec& spec, doc::Rgb colour = kBlack)
{
    Glyphs run;
    run.face = naskh();
    run.size = 20;
    run.color = colour;
    run.text = spec.text;
    SourceLink link;
    link.path = {3};
    link.baseline = 50;
    std::size_t at = 0;
    float x = 100;
    for (std::size_t c = 0; c < spec.cluster_chars.size(); ++c) {
        const std::size_t start = at;
        std::vector<char32_t> chars;
        for (std::size_t k = 0; k < spec.cluster_chars[c]; ++k) {
            auto d = base::utf8::decode(spec.text, at);
            chars.push_back(d.scalar);
            at += d.length;
        }
        if (c < spec.single_glyph.size() && spec.single_glyph[c])
            chars.resize(1);
        for (char32_t ch : chars) {
            run.glyphs.push_back({fonts::glyph_for_char(*run.face, ch), x, 50});
            run.clusters.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(at), x - 10, x});
            link.glyphs.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(at)});
        }
        x -= 10;
    }
    run.source = std::move(link);
    return run;
}

// "بَتَ": beh, fatha, teh, fatha, each letter and its mark one cluster.
const RunSpec kVowelled{"\xD8\xA8\xD9\x8E\xD8\xAA\xD9\x8E", {2, 2}, {}};

TEST(ReadingColours, AutomaticMarksFollowTheTextBrightness)
{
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
    const auto& mark = *out[1].get_if<Glyphs>();
    // Every piece keeps the whole text, and its glyphs, places and flags in order.
    EXPECT_EQ(mark.text, kVowelled.text);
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
    broken.clusters[2].end = 5;
    broken.clusters[3].end = 5;
    broken.source->glyphs[1].diacritic = false;
    DrawList items;
    items.emplace_back(broken);
    DrawList out = apply_reading_colours(std::move(items), custom);
    ASSERT_EQ(out.size(), 1u);
    const auto& kept = *out[0].get_if<Glyphs>();
    EXPECT_EQ(kept.color, kBlack);
    EXPECT_TRUE(kept.source->glyphs[1].diacritic);
    EXPECT_FALSE(kept.source->glyphs[3].diacritic);
}

TEST(ReadingColours, PunctuationOnlyInTheCustomMode)
{
    const doc::Rgb blue{0, 0, 0xFF};
    // "بَ؟": a vowelled letter, then the Arabic question mark.
    const RunSpec spec{"\xD8\xA8\xD9\x8E\xD8\x9F", {2, 1}, {}};
    DrawList items;
    items.emplace_back(arabic_run(spec));
    DrawList custom = apply_reading_colours(items, ReadingColours{std::monostate{}, blue});
    EXPECT_EQ(colours_of(custom), (std::vector<doc::Rgb>{kBlack, blue}));
    DrawList automatic = apply_reading_colours(items, ReadingColours{ReadingColours::Automatic{}, blue});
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
    EXPECT_EQ(classify_reading_chars("a!\xD9\x8E\xD9\xB0\xD8\x8C\xC2\xAB\xE2\x80\x94 1\xD8\xA8"),
              (std::vector<std::uint8_t>{0, 2, 1, 1, 2, 2, 2, 0, 0, 0}));
    EXPECT_EQ(drop_diacritic_classes(std::vector<std::uint8_t>{1, 0, 1, 2, 255}), (std::vector<std::uint8_t>{0, 2, 255}));
}

}
}

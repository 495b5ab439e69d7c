/*
 * Colours a five-letter Latin run by the role spans of its paragraph and checks the pieces and the
 * underlines that come out. A run is tied to its roles by its source link: the path picks the
 * paragraph, and the byte range of each glyph is compared with the spans. latin_run and roles_of
 * therefore use the same path, and tests break that link or bend a glyph's range to see the run
 * colour kept. The last test covers the helpers for range checks, palettes and cutting a source
 * link down to some of its glyphs.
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

constexpr doc::Rgb kSpanColour{0x11, 0x22, 0x33};
constexpr doc::Rgb kFail{0xD5, 0x5E, 0x00};

// "ab cd": five one-byte clusters at x = 0, 10, ...; the spans are given by the test.
Glyphs latin_run()
{
    Glyphs run;
    run.size = 10;
    run.color = kBlack;
    run.text = "ab cd";
    SourceLink link;
    // This must equal the path in roles_of, or the run finds no roles and stays as it is.
    link.path = {1};
    link.baseline = 20;
    for (std::uint32_t i = 0; i < 5; ++i) {
        run.glyphs.push_back({i, i * 10.0F, 20});
        // Byte i starts at x = 10 * i, so a span of bytes 3 to 5 covers x from 30 to 50, which the
        // expected underlines rely on.
        run.clusters.push_back({i, i + 1, i * 10.0F, i * 10.0F + 10});
        link.glyphs.push_back({i, i + 1});
    }
    run.source = std::move(link);
    return run;
}

// Builds roles for the one paragraph that latin_run links to; the spans are byte ranges of its
// text.
RoleColouring roles_of(std::vector<RoleSpan> spans, std::uint8_t mode)
{
    RoleColouring roles;
    roles.mode = mode;
    ParagraphRoles paragraph;
    paragraph.path = {1};
    paragraph.spans = std::move(spans);
    roles.paragraphs.push_back(std::move(paragraph));
    return roles;
}

// Holds what the tests compare of a drawn line. Equality is exact even for the floats, so expected
// values need the same float literals as the drawing code yields.
struct Underline {
    float x0, x1, y, width;
    Dash dash;
    doc::Rgb colour;
    friend bool operator==(const Underline&, const Underline&) = default;
};

// Looks at the top level of the list without entering containers, and takes y from the start of
// each line, as underlines are level.
std::vector<Underline> underlines_of(const DrawList& items)
{
    std::vector<Underline> out;
    for (const DrawItem& item : items)
        if (const auto* l = item.get_if<Line>())
            out.push_back({l->x0, l->x1, l->y0, l->width, l->dash, l->color});
    return out;
}

TEST(RoleColours, ModesChooseColoursAndUnderlines)
{
    const RoleSpan certain{0, 2, kSpanColour, true, kFail, false};
    // Byte 2, the space, lies in neither span, so it forms a run of its own between the two words.
    // The last flag is what makes this span the uncertain one.
    const RoleSpan uncertain{3, 5, kSpanColour, true, kFail, true};
    const doc::Rgb grey{0x80, 0x80, 0x80};
    struct Case {
        const char* what;
        std::uint8_t mode;
        std::vector<doc::Rgb> colours;  // per output run
        std::vector<Underline> underlines;
    };
    // Mode 1 yields three runs although the last two are both black, because a change of span also
    // ends a run. The uncertain word gets the thin grey dotted line in modes 1 and 2, and the
    // solid line in the role's colour appears in mode 2 alone.
    const Case cases[] = {
        {"span colours, no underlines even when uncertain", 0, {kSpanColour, kBlack, kSpanColour}, {}},
        {"role colours; the uncertain word keeps its colour and is dotted", 1, {kFail, kBlack, kBlack},
         {{30, 50, 21.2F, 1.5F, Dash::Dotted, grey}}},
        {"span colours with one joined role underline per word", 2, {kSpanColour, kBlack, kSpanColour},
         {{0, 20, 21.2F, 2.25F, Dash::Solid, kFail}, {30, 50, 21.2F, 1.5F, Dash::Dotted, grey}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList items;
        items.emplace_back(latin_run());
        DrawList out = apply_role_colours(std::move(items), roles_of({certain, uncertain}, c.mode));
        EXPECT_EQ(colours_of(out), c.colours);
        EXPECT_EQ(underlines_of(out), c.underlines);
    }
}

TEST(RoleColours, DiacriticsLigaturesAndAmbiguousParagraphsKeepTheRunColour)
{
    const RoleSpan first{0, 2, kSpanColour, true, kFail, false};
    const RoleSpan second{2, 5, doc::Rgb{0x44, 0x55, 0x66}, true, kFail, false};

    // A glyph flagged as a diacritic keeps the run colour and breaks the underline.
    Glyphs marked = latin_run();
    // Glyph 1 is the "b", so the underline of the first word stops at x = 10 instead of 20.
    marked.source->glyphs[1].diacritic = true;
    DrawList items;
    items.emplace_back(marked);
    DrawList out = apply_role_colours(std::move(items), roles_of({first}, 2));
    // Stretches break where the span changes, so the mark (in the span) and the rest (in none)
    // are runs of their own although both keep the run colour.
    EXPECT_EQ(colours_of(out), (std::vector<doc::Rgb>{kSpanColour, kBlack, kBlack}));
    EXPECT_EQ(underlines_of(out), (std::vector<Underline>{{0, 10, 21.2F, 2.25F, Dash::Solid, kFail}}));

    // A glyph whose place straddles two spans takes neither.
    Glyphs ligature = latin_run();
    // Glyph 1 now stands for bytes 1 to 3, across the border at 2 between the spans. It stays
    // black, while "a" before it and the glyphs after it take their spans' colours.
    ligature.source->glyphs[1] = {1, 3};
    // The list was moved from above, so it is cleared to a known state before it is filled again.
    items.clear();
    items.emplace_back(ligature);
    out = apply_role_colours(std::move(items), roles_of({first, second}, 0));
    EXPECT_EQ(colours_of(out), (std::vector<doc::Rgb>{kSpanColour, kBlack, second.colour}));

    // A paragraph listed twice is not coloured at all; nor is a run without a source link.
    RoleColouring twice = roles_of({first}, 0);
    twice.paragraphs.push_back(twice.paragraphs[0]);
    Glyphs unlinked = latin_run();
    unlinked.source.reset();
    items.clear();
    items.emplace_back(latin_run());
    items.emplace_back(unlinked);
    // Passing a copy keeps the input for the comparison: the output must equal it in full, not
    // just in colour.
    DrawList twice_out = apply_role_colours(items, twice);
    EXPECT_EQ(twice_out, items);
    // A run of a part does not match a body paragraph's entry.
    Glyphs in_part = latin_run();
    // The path still equals the entry's path; the story alone makes the difference.
    in_part.source->story = doc::StoryRef::part(4);
    DrawList part_items;
    part_items.emplace_back(in_part);
    EXPECT_EQ(apply_role_colours(part_items, roles_of({first}, 0)), part_items);
}

TEST(RoleColours, RangesPaletteAndSubsets)
{
    using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    const std::string text = "a\xD8\xA8z";  // 'a', a two-byte letter, 'z'
    // The result is the index of the first bad range, or nullopt when all are good. Here the
    // ranges meet exactly on character borders and end at byte 4, the size of the text.
    EXPECT_EQ(first_invalid_range(text, Ranges{{0, 1}, {1, 3}, {3, 4}}), std::nullopt);
    // An empty range is invalid, and the index 1 shows that the good range before it was passed
    // over.
    EXPECT_EQ(first_invalid_range(text, Ranges{{0, 1}, {1, 1}}), 1u);
    // Byte 2 is the middle of the two-byte letter, so a range may not end there.
    EXPECT_EQ(first_invalid_range(text, Ranges{{1, 2}}), 0u);
    // The end 5 lies past the 4 bytes of text.
    EXPECT_EQ(first_invalid_range(text, Ranges{{3, 5}}), 0u);

    const RolePalette plain = reading_colour_table();
    const RolePalette light = reading_colour_table_light();
    EXPECT_EQ(plain.roles.size(), 14u);
    EXPECT_EQ(plain.roles.at("Mubtada"), (doc::Rgb{0x00, 0x9E, 0x73}));
    EXPECT_EQ(light.roles.at("Fiil"), (doc::Rgb{0x55, 0xA1, 0xCB}));
    EXPECT_EQ(light.roles.at("Harf"), (doc::Rgb{0x9E, 0x9E, 0x9E}));
    EXPECT_EQ(light.word_parts.size(), 6u);

    SourceLink link;
    link.path = {2};
    link.glyphs = {{0, 1}, {1, 2, kNoRoleSpan, true}};
    // Index 5 is past the two glyphs of the link. It yields a default entry instead of being
    // dropped, so the subset still has one entry per picked glyph.
    const std::uint32_t picked[] = {1, 5};
    const SourceLink subset = run_subset(link, picked);
    EXPECT_EQ(subset.path, link.path);
    EXPECT_EQ(subset.glyphs, (std::vector<GlyphSource>{{1, 2, kNoRoleSpan, true}, {}}));
    // The end 9 is cut back to the 2 glyphs there are, which leaves one; a start beyond the end,
    // as in the next line, gives an empty slice.
    EXPECT_EQ(run_slice(link, 1, 9).glyphs.size(), 1u);
    EXPECT_TRUE(run_slice(link, 2, 1).glyphs.empty());
}

}
}

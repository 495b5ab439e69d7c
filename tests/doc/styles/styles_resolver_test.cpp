/*
 * Holds two shortcuts in style resolution to the answers of the longer way round. One
 * StyleResolver is kept over many queries and compared with free functions that are handed the
 * sheet each time. The resolve functions ending in _over take a base and a top record, and are
 * compared with overlaying the two first and resolving the result. Expected values are computed by
 * the other way, so these tests pin agreement between the two and not particular values.
 */
#include "doc/props/resolve.h"

#include "styles_resolve_fixtures.h"

#include "doc/styles/builtin_styles.h"
#include "doc/props/overlay.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::doc {
namespace {

using namespace styles_resolve_fixtures;

// The resolver remembers chains and per-style layers; whatever it remembers, its answers must be
// those of the free functions, also across broken chains, extra layers and runs with styles.
TEST(StyleResolver, AnswersAsTheFreeFunctions)
{
    StyleSheet sheet = builtin_style_sheet();
    // The two styles name each other as parent, so the walk up the chain has to end by itself.
    // Each sets a different character field, which makes a dropped layer show in the comparison.
    Style loop_a = para_style("LoopA", "LoopB");
    loop_a.chr.size = 17;
    loop_a.para.tabs = stops({40});
    Style loop_b = para_style("LoopB", "LoopA");
    loop_b.chr.font = "Amiri";
    // 40.2 lies close to LoopA's stop at 40, and a paragraph below has 90.3 close to this 90, so
    // both ways must treat nearly equal positions alike.
    loop_b.para.tabs = stops({40.2f, 90});
    sheet.styles.push_back(loop_a);
    sheet.styles.push_back(loop_b);

    ParaProps extra_para;
    extra_para.align = ParaAlign::Right;
    extra_para.tabs = stops({12});
    CharProps extra_chr;
    extra_chr.bold = true;
    extra_chr.textEffects = TextEffects{};
    extra_chr.textEffects->glow = Glow{};

    // Covers no style, a built-in one, the cycle, an id this test never adds, and a style with
    // several ancestors.
    std::vector<ParaProps> paragraphs = {ParaProps{}, styled("Heading1"), styled("LoopA"), styled("Gone"),
                                         styled("TOCHeading")};
    paragraphs[1].indentLeftChars = 2;
    paragraphs[2].tabs = stops({90.3f});
    std::vector<CharProps> runs = {CharProps{}, run_style("Strong"), run_style("Heading2"), run_style("Missing")};
    runs[0].italic = true;
    runs[0].textEffects = TextEffects{};
    runs[0].textEffects->shadow = Shadow{};
    runs[3].size = 30;

    StyleResolver resolver(sheet);
    for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from what the first remembered
        for (const ParaProps& p : paragraphs) {
            SCOPED_TRACE(std::string(paragraph_style_id(p)) + " pass " + std::to_string(pass));
            EXPECT_EQ(resolver.para(p), resolve_para_style(sheet, p));
            // Asked right after the same paragraph without the extra layer, so an answer
            // remembered for one must not be given for the other.
            EXPECT_EQ(resolver.para(p, &extra_para), resolve_para_style(sheet, p, &extra_para));
            const std::optional<std::string_view> style =
                p.style ? std::optional<std::string_view>(p.style.view()) : std::nullopt;
            for (const CharProps& run : runs) {
                SCOPED_TRACE(run.style.str());
                // The resolver works in two steps, the layers below the run first and then the run
                // on top; the free function does both in one call.
                EXPECT_EQ(resolver.run(resolver.text_base(style), run), resolve_char_style(sheet, style, nullptr, run));
                EXPECT_EQ(resolver.run(resolver.text_base(style, &extra_chr), run),
                          resolve_char_style(sheet, style, &extra_chr, run));
            }
        }
    }
}

TEST(ResolveRunFormatOver, EqualsResolvingTheOverlaidRecord)
{
    CharProps base;
    base.font = "Aptos";
    base.size = 12;
    base.bold = true;
    base.textEffects = TextEffects{};
    base.textEffects->glow = Glow{};
    base.fmtChange = PropChange<CharProps>{4, CharProps{}};
    base.border = Border{BorderStyle::Single, 1, std::nullopt, 0};

    struct Case {
        const char* name;
        CharProps top;
    };
    std::vector<Case> cases(5);
    cases[0].name = "empty top";
    cases[1].name = "fields replace";
    cases[1].top.size = 20;
    // An explicit false must replace the base's true, unlike an unset field, which lets it
    // through.
    cases[1].top.bold = false;
    cases[1].top.fontCs = "Amiri";
    cases[1].top.fmtChange = PropChange<CharProps>{9, CharProps{}};
    cases[2].name = "effects merge";
    cases[2].top.textEffects = TextEffects{};
    cases[2].top.textEffects->shadow = Shadow{};
    cases[3].name = "empty effects";
    // Effects that are present but empty are not the same input as unset effects, and the base has
    // a glow that could be lost here.
    cases[3].top.textEffects = TextEffects{};
    cases[4].name = "invisible border";
    cases[4].top.border = Border{BorderStyle::None, 1, std::nullopt, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolve_run_format_over(base, c.top), resolve_run_format(overlaid_char_props(base, c.top)));
        EXPECT_EQ(resolve_run_format_over(CharProps{}, c.top), resolve_run_format(c.top));
    }
}

TEST(ResolveParaFormatOver, EqualsResolvingTheOverlaidRecord)
{
    ParaProps base;
    base.spaceAfter = 8;
    base.tabs = stops({10});
    base.frame = TextFrame{};
    base.borders = Borders{};
    base.borders->top = Border{BorderStyle::Single, 1, std::nullopt, 0};
    base.outlineLevel = 2;

    std::vector<ParaProps> tops(4);
    tops[1].spaceAfter = 0;
    // Zero is a set value and has to replace the base's 8.
    tops[1].outlineLevel = 9;
    tops[1].dropCap = 2;
    // A present but empty list of stops, as opposed to no list at all.
    tops[2].tabs = std::vector<TabStop>{};
    tops[3].numChange = NumChange{1, "1."};
    tops[3].borders = Borders{};
    for (std::size_t i = 0; i < tops.size(); ++i) {
        SCOPED_TRACE(i);
        // The overlay writes into its first argument, so each round needs a fresh copy of the
        // base.
        ParaProps overlaid = base;
        overlay_para_props(overlaid, tops[i]);
        EXPECT_EQ(resolve_para_format_over(base, tops[i], "S"), resolve_para_format(overlaid, "S"));
    }
}

}
}

/*
 * Checks the helpers that work on the inlines of a paragraph, and the parsing of colors and of
 * font and style names. The inline tests build spans either through push_text_run, which may merge
 * them, or through span, which leaves them separate, and then look at how many inlines remain and
 * what text they hold. The name and color tests run tables of accepted and refused forms.
 */
#include "formats/flow/flow_model.h"

#include "flow_model_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::formats::flow {
namespace {

using namespace flow_model_fixtures;

TEST(PushTextRun, MergesOnlyEqualStylesAfterASpan)
{
    SpanStyle size11;
    size11.size = 11.0f;
    SpanStyle size115;
    size115.size = 11.5f;
    SpanStyle nan_size;
    // NaN is unequal even to itself, so two runs given this very same style still compare as
    // different.
    nan_size.size = std::nanf("");
    SpanStyle revised;
    revised.ins = FlowRevision{"a", "d", 1};
    SpanStyle revised_other_id;
    // Differs from the revision above in the last field alone, which is enough to keep the runs
    // apart.
    revised_other_id.ins = FlowRevision{"a", "d", 2};

    struct Case {
        std::string_view name;
        SpanStyle first;
        SpanStyle second;
        std::size_t spans;
    };
    const Case cases[] = {
        {"equal sizes", size11, size11, 1},
        {"different sizes", size11, size115, 2},
        {"NaN size never merges", nan_size, nan_size, 2},
        {"equal revisions", revised, revised, 1},
        {"revisions apart by source id", revised, revised_other_id, 2},
        {"defaults", {}, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        std::vector<FlowInline> inlines;
        push_text_run(inlines, "a", c.first);
        push_text_run(inlines, "b", c.second);
        EXPECT_EQ(inlines.size(), c.spans);
    }
}

TEST(PushTextRun, EmptyTextAddsNothingAndItemsBreakSpans)
{
    std::vector<FlowInline> inlines;
    push_text_run(inlines, "", SpanStyle{});
    EXPECT_TRUE(inlines.empty());

    push_text_run(inlines, "a", SpanStyle{});
    // An item between two runs of equal style must stop the merge, or "b" would move in front of
    // the image.
    inlines.push_back(FlowInline{FlowImage{"png", "", nullptr, 1, 1}});
    push_text_run(inlines, "b", SpanStyle{});
    ASSERT_EQ(inlines.size(), 3u);
    EXPECT_EQ(std::get<FlowSpan>(inlines[2].value).text, "b");
}

TEST(FlowText, ParaTextAndSymbolMapping)
{
    SpanStyle symbol;
    symbol.font = OptStr("Symbol");
    FlowPara para;
    para.inlines = {span("x="), FlowInline{FlowInline::Equation{"a/b", false}}, span("\xEF\x81\xA1", symbol),
                    FlowInline{FlowInline::Bookmark{"b"}}, FlowInline{FlowInline::DrawingText{"alt"}}};
    // The equation counts by its linear text, while the bookmark and the drawing's text add
    // nothing. The symbol character comes through unmapped here.
    EXPECT_EQ(para_text(para), "x=a/b\xEF\x81\xA1");
    // Symbol's "a" is the Greek alpha.
    EXPECT_EQ(para_text_symbols_mapped(para), "x=a/b\u03B1");
}

TEST(TrimParaEdges, StopsAtKeptTextAndAtOtherItems)
{
    const std::u32string_view spaces = U" \t\r\n";
    FlowPara para;
    SpanStyle bold;
    bold.bold = true;
    para.inlines = {span("  "), span(" a ", bold), span("b  ")};
    trim_para_edges(para, spaces, spaces);
    // The blank first span is removed whole and " a " loses its leading space only. The space
    // after "a" stays because trimming from the end stops at "b".
    EXPECT_EQ(span_texts(para), (std::vector<std::string>{"a ", "b"}));

    FlowPara with_image;
    with_image.inlines = {FlowInline{FlowImage{}}, span("  x  ")};
    trim_para_edges(with_image, spaces, spaces);
    // The image ends the trimming from the left, so the spaces before "x" are kept and those after
    // it go.
    EXPECT_EQ(span_texts(with_image), (std::vector<std::string>{"<item>", "  x"}));

    FlowPara all_blank;
    all_blank.inlines = {span(" "), span("\t", bold)};
    trim_para_edges(all_blank, spaces, spaces);
    EXPECT_TRUE(all_blank.inlines.empty());
}

TEST(InlinesWithEquationsAsText, ReplaysOnlyWhenThereIsAnEquation)
{
    const std::vector<FlowInline> plain = {span("a"), span("b")};
    // The two spans have equal styles and would merge if pushed again; that they stay two shows
    // the list was returned as it was.
    EXPECT_EQ(inlines_with_equations_as_text(plain), plain);

    const std::vector<FlowInline> with_equation = {span("x = "), FlowInline{FlowInline::Equation{"a/b", true}},
                                                   span("!")};
    const auto replayed = inlines_with_equations_as_text(with_equation);
    // Once the equation has become text, all three pieces share the default style and join into
    // one span.
    ASSERT_EQ(replayed.size(), 1u);
    EXPECT_EQ(std::get<FlowSpan>(replayed[0].value).text, "x = a/b!");
}

TEST(ParseCssColor, Forms)
{
    struct Case {
        std::string_view text;
        std::optional<doc::Rgb> rgb;
    };
    // Short forms double each digit, so "#f80" gives FF 88 00, and a sign is not taken for a
    // digit. Half of 255 is 127.5 and rounds up to 0x80. Values outside the range are clamped, 300
    // to 255 and -4 to 0, and 12.4 rounds to 12. Alpha and a surplus closing bracket are ignored,
    // but a missing or unreadable component refuses the whole color.
    const Case cases[] = {
        {"#ABC", doc::Rgb{0xAA, 0xBB, 0xCC}},
        {"#f80", doc::Rgb{0xFF, 0x88, 0x00}},
        {"#abcd", std::nullopt},
        {"#+12", std::nullopt},
        {"#102030", doc::Rgb{0x10, 0x20, 0x30}},
        {"rgb(100%, 0%, 50%)", doc::Rgb{0xFF, 0x00, 0x80}},
        {"rgba(255,0,0,0.5)", doc::Rgb{0xFF, 0x00, 0x00}},
        {"RGB(300, -4, 12.4))", doc::Rgb{0xFF, 0x00, 0x0C}},
        {"rgb(1, 2)", std::nullopt},
        {"rgb(1, x, 3)", std::nullopt},
        {"  Teal ", doc::Rgb{0x00, 0x80, 0x80}},
        {"auto", std::nullopt},
        {"", std::nullopt},
        {"reddish", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(parse_css_color(c.text), c.rgb);
    }
}

TEST(FontAndStyleNames, MonospaceAndCode)
{
    // Letter case does not matter, and "Monaco" counts as a whole name: "Monaco Sans" is refused
    // below.
    for (std::string_view family : {"Source Code Pro", "JetBrains Mono", "Courier New", "Monaco", "consolas"})
        EXPECT_TRUE(is_monospace_font(family)) << family;
    // The two Unicode fonts contain the letters "code" inside a longer word, which must not count
    // as a match.
    for (std::string_view family : {"Monaco Sans", "Arial", "", "Arial Unicode MS", "Lucida Sans Unicode"})
        EXPECT_FALSE(is_monospace_font(family)) << family;
    // Hyphens and underscores separate words just as spaces do. "Codes" below fails because a word
    // has to match in full.
    for (std::string_view name : {"HTML Preformatted", "Source-Code", "plain_text", "Code Block", "code"})
        EXPECT_TRUE(is_code_style_name(name)) << name;
    for (std::string_view name : {"Codes", "Normal", ""})
        EXPECT_FALSE(is_code_style_name(name)) << name;
}

}
}

#include "doc/props/resolve.h"

#include "doc/styles/builtin_styles.h"
#include "doc/props/overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::doc {
namespace {

Style para_style(std::string id, std::optional<std::string> based_on = std::nullopt)
{
    Style s;
    s.id = std::move(id);
    s.name = s.id;
    if (based_on)
        s.basedOn = *based_on;
    return s;
}

Style with_kind(Style s, StyleKind kind)
{
    s.kind = kind;
    return s;
}

ParaProps styled(std::string_view id)
{
    ParaProps p;
    p.style = id;
    return p;
}

CharProps run_style(std::string_view id)
{
    CharProps c;
    c.style = id;
    return c;
}

std::vector<float> positions(const std::vector<TabStop>& stops)
{
    std::vector<float> out;
    for (const TabStop& s : stops)
        out.push_back(s.pos);
    return out;
}

std::vector<TabStop> stops(std::initializer_list<float> at)
{
    std::vector<TabStop> out;
    for (float pos : at)
        out.push_back(TabStop{pos, TabAlign::Left, TabLeader::None});
    return out;
}

// Each layer sets `spaceAfter` and the font size to its own number and leaves a mark in a field of
// its own, so both the winner of every field and the layers that took part show in the result.
TEST(ResolveStyles, LayersApplyFieldByFieldInOrder)
{
    StyleSheet sheet = empty_style_sheet();
    sheet.defaultPara.spaceAfter = 1;
    sheet.defaultPara.indentRight = 1;
    sheet.defaultChr.size = 1;
    sheet.defaultChr.font = "Default";
    Style root = para_style("Root");
    root.para.spaceAfter = 3;
    root.para.keepNext = true;
    root.chr.size = 3;
    root.chr.bold = true;
    Style leaf = para_style("Leaf", "Root");
    leaf.para.spaceAfter = 4;
    leaf.chr.size = 4;
    leaf.chr.italic = true;
    Style emphasis = with_kind(para_style("Emphasis"), StyleKind::Character);
    emphasis.chr.size = 5;
    emphasis.chr.underline = UnderlineKind::Single;
    sheet.styles = {root, leaf, emphasis};

    ParaProps extra_para;
    extra_para.spaceAfter = 2;
    extra_para.align = ParaAlign::Center;
    extra_para.style = "Root";  // a layer's own style id never reaches the chain
    CharProps extra_chr;
    extra_chr.size = 2;
    extra_chr.caps = true;

    ParaProps direct = styled("Leaf");
    const ResolvedParaFormat para_all = resolve_para_style(sheet, direct, &extra_para);
    EXPECT_EQ(para_all.style, "Leaf");
    EXPECT_EQ(para_all.spaceAfter, 4);
    EXPECT_EQ(para_all.indentRight, 1);
    EXPECT_EQ(para_all.align, ParaAlign::Center);
    EXPECT_TRUE(para_all.keepNext);
    direct.spaceAfter = 6;
    EXPECT_EQ(resolve_para_style(sheet, direct, &extra_para).spaceAfter, 6);
    EXPECT_EQ(resolve_para_style(sheet, styled("Root"), &extra_para).spaceAfter, 3);
    EXPECT_EQ(resolve_para_style(sheet, styled("Gone"), &extra_para).spaceAfter, 2);
    EXPECT_EQ(resolve_para_style(sheet, styled("Gone")).spaceAfter, 1);

    CharProps run = run_style("Emphasis");
    const ResolvedRunFormat chr_all = resolve_char_style(sheet, "Leaf", &extra_chr, run);
    EXPECT_EQ(chr_all.size, 5);
    EXPECT_EQ(chr_all.font, "Default");
    EXPECT_TRUE(chr_all.caps);
    EXPECT_TRUE(chr_all.bold);
    EXPECT_TRUE(chr_all.italic);
    EXPECT_EQ(chr_all.underline, UnderlineKind::Single);
    run.size = 6;
    EXPECT_EQ(resolve_char_style(sheet, "Leaf", &extra_chr, run).size, 6);
    EXPECT_EQ(resolve_char_style(sheet, "Leaf", &extra_chr, CharProps{}).size, 4);
    EXPECT_EQ(resolve_char_style(sheet, "Gone", &extra_chr, CharProps{}).size, 2);
    EXPECT_EQ(resolve_char_style(sheet, "Gone", nullptr, CharProps{}).size, 1);
}

// Broken chains must end without looping and without error, contributing what they hold.
TEST(ResolveStyles, BrokenChainsResolveWhatTheyHold)
{
    auto sized = [](std::string id, std::optional<std::string> based_on, float size) {
        Style s = para_style(std::move(id), std::move(based_on));
        s.chr.size = size;
        s.para.spaceBefore = size;
        return s;
    };
    std::vector<Style> deep;
    for (int i = 0; i < 40; ++i)
        deep.push_back(sized("D" + std::to_string(i), "D" + std::to_string(i + 1), 100 + float(i)));
    deep.back().chr.bold = true;  // beyond the 32 nearest: never reached

    struct Case {
        const char* name;
        std::vector<Style> styles;
        const char* para_style;
        float want;  // font size and space before
        bool bold = false;
    };
    const Case cases[] = {
        {"missing parent", {sized("A", "Gone", 10)}, "A", 10},
        {"self parent", {sized("A", "A", 10)}, "A", 10},
        {"two-style cycle", {sized("A", "B", 10), sized("B", "A", 20)}, "A", 10},
        {"cycle above the style", {sized("A", "B", 10), sized("B", "C", 20), sized("C", "B", 30)}, "A", 10},
        {"same cycle from its other end", {sized("A", "B", 10), sized("B", "A", 20)}, "B", 20},
        {"unknown id", {sized("A", std::nullopt, 10)}, "Z", 11, false},
        {"chain cut at 32", deep, "D0", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StyleSheet sheet = empty_style_sheet();
        sheet.styles = c.styles;
        const ResolvedRunFormat run = resolve_char_style(sheet, c.para_style, nullptr, CharProps{});
        EXPECT_EQ(run.size, c.want);
        EXPECT_EQ(run.bold, c.bold);
        const float want_space = std::string_view(c.para_style) == "Z" ? 0 : c.want;
        EXPECT_EQ(resolve_para_style(sheet, styled(c.para_style)).spaceBefore, want_space);
        // A run whose character style chain is broken the same way.
        EXPECT_EQ(resolve_char_style(sheet, "Z", nullptr, run_style(c.para_style)).size, c.want);
    }
}

TEST(ResolveStyles, ChainSkipsStylesOfOtherKinds)
{
    StyleSheet sheet = empty_style_sheet();
    Style character = with_kind(para_style("Chr"), StyleKind::Character);
    character.chr.bold = true;
    character.para.spaceAfter = 40;
    Style table = with_kind(para_style("Tbl", "Chr"), StyleKind::Table);
    table.chr.italic = true;
    Style para = para_style("Para", "Tbl");
    para.chr.size = 15;
    Style run_child = with_kind(para_style("RunChild", "Para"), StyleKind::Character);
    run_child.chr.caps = true;
    sheet.styles = {character, table, para, run_child};

    const ResolvedRunFormat text = resolve_char_style(sheet, "Para", nullptr, CharProps{});
    EXPECT_EQ(text.size, 15);
    EXPECT_FALSE(text.bold);
    EXPECT_FALSE(text.italic);
    EXPECT_EQ(resolve_para_style(sheet, styled("Para")).spaceAfter, 0);

    // In a run's own style chain, paragraph and character styles count, table styles do not.
    const ResolvedRunFormat run = resolve_char_style(sheet, "Gone", nullptr, run_style("RunChild"));
    EXPECT_TRUE(run.caps);
    EXPECT_EQ(run.size, 15);
    EXPECT_TRUE(run.bold);
    EXPECT_FALSE(run.italic);
}

TEST(ResolveStyles, LinkedStylePlaysNoPart)
{
    StyleSheet sheet = empty_style_sheet();
    Style para = para_style("P");
    para.linked = "PChar";
    Style linked = with_kind(para_style("PChar"), StyleKind::Character);
    linked.chr.bold = true;
    sheet.styles = {para, linked};
    EXPECT_FALSE(resolve_char_style(sheet, "P", nullptr, CharProps{}).bold);
}

TEST(ResolveStyles, ParagraphWithoutStyleIsNormal)
{
    StyleSheet sheet = empty_style_sheet();
    Style normal = para_style("Normal");
    normal.para.spaceAfter = 7;
    normal.chr.size = 13;
    sheet.styles = {normal};
    const ResolvedParaFormat para = resolve_para_style(sheet, ParaProps{});
    EXPECT_EQ(para.style, "Normal");
    EXPECT_EQ(para.spaceAfter, 7);
    EXPECT_EQ(resolve_char_style(sheet, std::nullopt, nullptr, CharProps{}).size, 13);
}

TEST(MergeTabStops, NewStopsReplaceNearbyInheritedOnes)
{
    struct Case {
        const char* name;
        std::vector<TabStop> inherited, added;
        std::vector<float> want;
    };
    const Case cases[] = {
        {"replace near, keep far", stops({72.3f, 100}), stops({36, 72}), {100, 36, 72}},
        {"exactly half a point apart stays", stops({72.5f}), stops({72}), {72.5f, 72}},
        {"empty new list", stops({10, 20}), {}, {10, 20}},
        {"empty inherited list", {}, stops({5}), {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(positions(merge_tab_stops(c.inherited, c.added)), c.want);
    }
}

TEST(ApplyStyleChain, MergesTabsAndClearsTheStyle)
{
    StyleSheet sheet = empty_style_sheet();
    Style base = para_style("Base");
    base.para.tabs = stops({72.3f, 100});
    Style child = para_style("Child", "Base");
    child.para.tabs = stops({36, 72});
    child.chr.bold = true;
    sheet.styles = {base, child};

    const StyleProps props = apply_style_chain(sheet, "Child", styled("Ignored"), CharProps{});
    ASSERT_TRUE(props.para.tabs);
    EXPECT_EQ(positions(*props.para.tabs), (std::vector<float>{100, 36, 72}));
    EXPECT_FALSE(props.para.style);
    EXPECT_EQ(props.chr.bold, true);

    EXPECT_EQ(positions(resolve_para_style(sheet, styled("Child")).tabs), (std::vector<float>{36, 72, 100}));

    ParaProps direct = styled("Child");
    direct.tabs = std::vector<TabStop>{};
    EXPECT_EQ(positions(resolve_para_style(sheet, direct).tabs), (std::vector<float>{36, 72, 100}));

    direct.tabs = std::vector<TabStop>{{72, TabAlign::Clear, TabLeader::None}};
    EXPECT_EQ(positions(resolve_para_style(sheet, direct).tabs), (std::vector<float>{36, 100}));
}

TEST(ResolveParaStyle, CharacterIndentsUseTheStyleFontSize)
{
    StyleSheet sheet = empty_style_sheet();
    Style ten = para_style("Ten");
    ten.chr.size = 10;
    sheet.styles = {ten};
    struct Case {
        const char* name;
        const char* style;
        float left_chars, first_chars;
        float want_left, want_first;
    };
    const Case cases[] = {
        {"ten-point style", "Ten", 2, 0, 20, 5},
        {"default size", "Gone", 2, -1, 22, -11},
        {"limited", "Gone", 200, 0, 1584, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParaProps p = styled(c.style);
        p.indentLeft = 99;
        p.indentFirst = 5;
        p.indentLeftChars = c.left_chars;
        if (c.first_chars != 0)
            p.indentFirstChars = c.first_chars;
        const ResolvedParaFormat r = resolve_para_style(sheet, p);
        EXPECT_EQ(r.indentLeft, c.want_left);
        EXPECT_EQ(r.indentFirst, c.want_first);
        EXPECT_EQ(r.indentChars[0], c.left_chars);
    }

    sheet.defaultChr.size = 12;
    ParaProps p = styled("Gone");
    p.indentLeftChars = 200;
    EXPECT_EQ(resolve_para_style(sheet, p).indentLeft, 1584);  // 200 × 12 would be 2400
}

TEST(ResolveStyles, BuiltInSheetHeadingsAndNormal)
{
    const StyleSheet sheet = builtin_style_sheet();

    const ResolvedParaFormat normal = resolve_para_style(sheet, ParaProps{});
    EXPECT_EQ(normal.style, "Normal");
    EXPECT_EQ(normal.spaceBefore, 0);
    EXPECT_EQ(normal.spaceAfter, 8);
    EXPECT_EQ(normal.lineSpacing, (LineSpacing{LineRule::Multiple, 1.15f}));
    EXPECT_TRUE(normal.widowControl);
    const ResolvedRunFormat normal_text = resolve_char_style(sheet, std::nullopt, nullptr, CharProps{});
    EXPECT_EQ(normal_text.font, "Aptos");
    EXPECT_EQ(normal_text.size, 12);
    EXPECT_EQ(normal_text.lang, "en-US");

    const ResolvedParaFormat heading = resolve_para_style(sheet, styled("Heading1"));
    EXPECT_EQ(heading.spaceBefore, 18);
    EXPECT_EQ(heading.spaceAfter, 4);
    EXPECT_TRUE(heading.keepNext);
    EXPECT_TRUE(heading.keepLines);
    EXPECT_EQ(heading.outlineLevel, 0);
    EXPECT_EQ(heading.lineSpacing, (LineSpacing{LineRule::Multiple, 1.15f}));
    EXPECT_TRUE(heading.widowControl);
    const ResolvedRunFormat heading_text = resolve_char_style(sheet, "Heading1", nullptr, CharProps{});
    EXPECT_EQ(heading_text.font, "Aptos Display");
    EXPECT_EQ(heading_text.size, 20);
    EXPECT_EQ(heading_text.color, Color::rgb(Rgb{0x0F, 0x47, 0x61}));

    const ResolvedRunFormat strong = resolve_char_style(sheet, "Heading1", nullptr, run_style("Strong"));
    EXPECT_TRUE(strong.bold);
    EXPECT_EQ(strong.font, "Aptos Display");
    EXPECT_EQ(strong.size, 20);
    EXPECT_EQ(strong.color, heading_text.color);

    const ResolvedParaFormat toc_heading = resolve_para_style(sheet, styled("TOCHeading"));
    EXPECT_FALSE(toc_heading.outlineLevel);
    EXPECT_EQ(toc_heading.spaceBefore, 12);
    EXPECT_TRUE(toc_heading.keepNext);
    EXPECT_EQ(resolve_char_style(sheet, "TOCHeading", nullptr, CharProps{}), heading_text);
}

}
}

namespace calvera::doc {
namespace {

// The resolver remembers chains and per-style layers; whatever it remembers, its answers must be
// those of the free functions, also across broken chains, extra layers and runs with styles.
TEST(StyleResolver, AnswersAsTheFreeFunctions)
{
    StyleSheet sheet = builtin_style_sheet();
    Style loop_a = para_style("LoopA", "LoopB");
    loop_a.chr.size = 17;
    loop_a.para.tabs = stops({40});
    Style loop_b = para_style("LoopB", "LoopA");
    loop_b.chr.font = "Amiri";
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
            EXPECT_EQ(resolver.para(p, &extra_para), resolve_para_style(sheet, p, &extra_para));
            const std::optional<std::string_view> style =
                p.style ? std::optional<std::string_view>(p.style.view()) : std::nullopt;
            for (const CharProps& run : runs) {
                SCOPED_TRACE(run.style.str());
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
    cases[1].top.bold = false;
    cases[1].top.fontCs = "Amiri";
    cases[1].top.fmtChange = PropChange<CharProps>{9, CharProps{}};
    cases[2].name = "effects merge";
    cases[2].top.textEffects = TextEffects{};
    cases[2].top.textEffects->shadow = Shadow{};
    cases[3].name = "empty effects";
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
    tops[1].outlineLevel = 9;
    tops[1].dropCap = 2;
    tops[2].tabs = std::vector<TabStop>{};
    tops[3].numChange = NumChange{1, "1."};
    tops[3].borders = Borders{};
    for (std::size_t i = 0; i < tops.size(); ++i) {
        SCOPED_TRACE(i);
        ParaProps overlaid = base;
        overlay_para_props(overlaid, tops[i]);
        EXPECT_EQ(resolve_para_format_over(base, tops[i], "S"), resolve_para_format(overlaid, "S"));
    }
}

}
}

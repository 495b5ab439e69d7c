/*
 * Tests the last step of resolving, where a set of optional properties becomes a complete format.
 * The run tests cover defaults, the fallback from complex-script to Latin fields, limits and
 * dropped values; the paragraph tests do the same for spacing, indents, tabs, borders and drop
 * caps. No style sheet takes part, so the defaults seen here are the built-in ones.
 * complex_script_run_format works on the result of resolve_run_format, not on raw properties.
 */
#include "doc/props/resolved.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace calvera::doc {
namespace {

// NaN is unequal to itself, so it serves as input and never as an expected value.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(ResolveRunFormat, AllUnsetGivesTheBuiltInDefaults)
{
    const ResolvedRunFormat r = resolve_run_format(CharProps{});
    EXPECT_EQ(r.font, "Aptos");
    EXPECT_EQ(r.fontCs, "Aptos");
    EXPECT_EQ(r.size, 11);
    EXPECT_EQ(r.sizeCs, 11);
    EXPECT_EQ(r.scale, 100);
    EXPECT_TRUE(r.color.is_auto());
    EXPECT_EQ(r.underline, UnderlineKind::None);
    EXPECT_EQ(r.vertAlign, VertAlign::Baseline);
    EXPECT_FALSE(r.bold || r.italic || r.strike || r.doubleStrike || r.caps || r.smallCaps || r.hidden ||
                 r.outline || r.shadow || r.emboss || r.engrave || r.noProof || r.rtl || r.cs || r.boldCs ||
                 r.italicCs);
    EXPECT_FALSE(r.highlight || r.border || r.textEffects || r.fontEa || r.lang || r.fmt);
    // The defaults in the struct and those the resolver fills in must stay the same, since this
    // compares the two.
    EXPECT_EQ(r, ResolvedRunFormat{});
}

TEST(ResolveRunFormat, ComplexScriptFieldsFallBackToTheLatinOnes)
{
    struct Case {
        const char* name;
        std::optional<float> size, size_cs;
        std::optional<bool> bold, bold_cs;
        float want_size, want_size_cs;
        bool want_bold_cs;
    };
    // An unset complex-script field takes the Latin value, so size 14 gives both 14. An explicit
    // false is not unset: with bold true and boldCs false the result stays false. A complex-script
    // size of 5000 is cut to 1638 and leaves the Latin size at its 11.
    const Case cases[] = {
        {"size only", 14, std::nullopt, std::nullopt, std::nullopt, 14, 14, false},
        {"both sizes", 14, 16, std::nullopt, std::nullopt, 14, 16, false},
        {"cs size clamped", std::nullopt, 5000, std::nullopt, std::nullopt, 11, 1638, false},
        {"bold only", std::nullopt, std::nullopt, true, std::nullopt, 11, 11, true},
        {"boldCs false wins", std::nullopt, std::nullopt, true, false, 11, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharProps p;
        p.size = c.size;
        p.sizeCs = c.size_cs;
        p.bold = c.bold;
        p.boldCs = c.bold_cs;
        const ResolvedRunFormat r = resolve_run_format(p);
        EXPECT_EQ(r.size, c.want_size);
        EXPECT_EQ(r.sizeCs, c.want_size_cs);
        EXPECT_EQ(r.boldCs, c.want_bold_cs);
    }

    CharProps fonts;
    fonts.font = "Calibri";
    EXPECT_EQ(resolve_run_format(fonts).fontCs, "Calibri");
    fonts.fontCs = "Amiri";
    EXPECT_EQ(resolve_run_format(fonts).fontCs, "Amiri");
}

TEST(ResolveRunFormat, NumbersAreLimitedAndNonFiniteValuesTakeTheirDefault)
{
    struct Case {
        const char* name;
        std::optional<float> CharProps::*field;
        float ResolvedRunFormat::*out;
        float value;
        float want;
    };
    // A finite value outside its range moves to the nearest limit, such as 2000 to 1638 or -300 to
    // -100. NaN and infinity go to the default instead, so size NaN gives 11, not 1, and an
    // infinite kern gives 0, not an upper limit.
    const Case cases[] = {
        {"size high", &CharProps::size, &ResolvedRunFormat::size, 2000, 1638},
        {"size low", &CharProps::size, &ResolvedRunFormat::size, 0.5f, 1},
        {"size NaN", &CharProps::size, &ResolvedRunFormat::size, kNaN, 11},
        {"scale 0", &CharProps::scale, &ResolvedRunFormat::scale, 0, 1},
        {"scale high", &CharProps::scale, &ResolvedRunFormat::scale, 900, 600},
        {"spacing low", &CharProps::spacing, &ResolvedRunFormat::spacing, -300, -100},
        {"position high", &CharProps::position, &ResolvedRunFormat::position, 1000, 800},
        {"kern NaN", &CharProps::kern, &ResolvedRunFormat::kern, kNaN, 0},
        {"kern infinite", &CharProps::kern, &ResolvedRunFormat::kern, kInf, 0},
        {"kern negative", &CharProps::kern, &ResolvedRunFormat::kern, -4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharProps p;
        p.*c.field = c.value;
        EXPECT_EQ(resolve_run_format(p).*c.out, c.want);
    }
}

TEST(ResolveRunFormat, KeepsOnlyAVisibleBorder)
{
    struct Case {
        const char* name;
        Border border;
        bool kept;
    };
    // A border needs both a style other than None and a width above zero; NaN counts as no width.
    const Case cases[] = {
        {"single", Border{BorderStyle::Single, 0.5f, std::nullopt, 0}, true},
        {"style none", Border{BorderStyle::None, 0.5f, std::nullopt, 0}, false},
        {"width 0", Border{BorderStyle::Single, 0, std::nullopt, 0}, false},
        {"width NaN", Border{BorderStyle::Single, kNaN, std::nullopt, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharProps p;
        p.border = c.border;
        const ResolvedRunFormat r = resolve_run_format(p);
        EXPECT_EQ(r.border.has_value(), c.kept);
    }
}

TEST(ResolveRunFormat, HighlightBecomesItsColour)
{
    struct Case {
        HighlightColor highlight;
        std::optional<Rgb> want;
    };
    // None is a set value but resolves to no colour, the same as an unset highlight.
    const Case cases[] = {
        {HighlightColor::Teal, Rgb{0, 128, 128}},        {HighlightColor::Yellow, Rgb{255, 255, 0}},
        {HighlightColor::Gray25, Rgb{192, 192, 192}},    {HighlightColor::DarkYellow, Rgb{128, 128, 0}},
        {HighlightColor::White, Rgb{255, 255, 255}},     {HighlightColor::None, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.highlight));
        CharProps p;
        p.highlight = c.highlight;
        EXPECT_EQ(resolve_run_format(p).highlight, c.want);
    }
}

TEST(ResolveRunFormat, DropsEmptyTextEffectsAndTakesTheFormattingRevision)
{
    CharProps p;
    // Effects that are present but hold nothing resolve to none; a single glow is enough to keep
    // them.
    p.textEffects = TextEffects{};
    p.fmtChange = PropChange<CharProps>{7, CharProps{}};
    ResolvedRunFormat r = resolve_run_format(p);
    EXPECT_FALSE(r.textEffects);
    EXPECT_EQ(r.fmt, 7u);

    p.textEffects->glow = Glow{};
    r = resolve_run_format(p);
    ASSERT_TRUE(r.textEffects);
    EXPECT_TRUE(r.textEffects->glow);
}

TEST(ComplexScriptRunFormat, SwapsInTheComplexScriptFields)
{
    CharProps p;
    // Each pair of fields differs, so a value that was not swapped in shows up.
    p.font = "Aptos";
    p.fontCs = "Amiri";
    p.size = 11;
    p.sizeCs = 14;
    p.bold = false;
    p.boldCs = true;
    p.italic = true;
    p.italicCs = false;
    p.lang = "ar-SA";
    const ResolvedRunFormat cs = complex_script_run_format(resolve_run_format(p));
    EXPECT_EQ(cs.font, "Amiri");
    EXPECT_EQ(cs.size, 14);
    EXPECT_TRUE(cs.bold);
    EXPECT_FALSE(cs.italic);
    // fontCs keeps Amiri instead of receiving Aptos: the values are copied over the Latin fields,
    // not exchanged.
    EXPECT_EQ(cs.fontCs, "Amiri");
    EXPECT_EQ(cs.lang, "ar-SA");
}

TEST(ResolveParaFormat, AllUnsetGivesTheBuiltInDefaults)
{
    const ResolvedParaFormat r = resolve_para_format(ParaProps{}, "Normal");
    EXPECT_EQ(r.style, "Normal");
    EXPECT_EQ(r.align, ParaAlign::Left);
    EXPECT_EQ(r.lineSpacing, (LineSpacing{LineRule::Multiple, 1}));
    EXPECT_TRUE(r.widowControl);
    EXPECT_TRUE(r.snapToGrid);
    // These switches are on when unset, unlike the ones in the next check.
    EXPECT_TRUE(r.kinsoku && r.wordWrap && r.overflowPunct && r.autoSpaceDe && r.autoSpaceDn);
    EXPECT_FALSE(r.topLinePunct || r.keepNext || r.bidi);
    EXPECT_TRUE(r.tabs.empty());
    EXPECT_FALSE(r.borders);
    EXPECT_FALSE(r.outlineLevel);
    EXPECT_EQ(r.dropCap, 0);
}

TEST(ResolveParaFormat, AutomaticSpacingIsFourteenPoints)
{
    ParaProps p;
    p.spaceBeforeAuto = true;
    p.spaceBefore = 30;
    p.spaceAfter = 2000;
    const ResolvedParaFormat r = resolve_para_format(p, "");
    // Automatic spacing wins over the explicit 30. The space after has no automatic flag, so its
    // 2000 is only cut to the limit of 1584.
    EXPECT_EQ(r.spaceBefore, 14);
    EXPECT_TRUE(r.beforeAuto);
    EXPECT_EQ(r.spaceAfter, 1584);
    EXPECT_FALSE(r.afterAuto);
}

TEST(ResolveParaFormat, LineSpacingIsLimitedByRule)
{
    struct Case {
        const char* name;
        LineSpacing in;
        LineSpacing want;
    };
    // Both the range and the fallback depend on the rule. Exactly starts at 0.7 and falls back to
    // 12, Multiple runs from 0.06 to 132 and falls back to 1, and AtLeast starts at 0 and falls
    // back to 0.
    const Case cases[] = {
        {"exactly too small", {LineRule::Exactly, 0.2f}, {LineRule::Exactly, 0.7f}},
        {"exactly NaN", {LineRule::Exactly, kNaN}, {LineRule::Exactly, 12}},
        {"multiple too large", {LineRule::Multiple, 200}, {LineRule::Multiple, 132}},
        {"multiple too small", {LineRule::Multiple, 0}, {LineRule::Multiple, 0.06f}},
        {"multiple infinite", {LineRule::Multiple, kInf}, {LineRule::Multiple, 1}},
        {"at least negative", {LineRule::AtLeast, -5}, {LineRule::AtLeast, 0}},
        {"at least NaN", {LineRule::AtLeast, kNaN}, {LineRule::AtLeast, 0}},
        {"at least kept", {LineRule::AtLeast, 14}, {LineRule::AtLeast, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParaProps p;
        p.lineSpacing = c.in;
        EXPECT_EQ(resolve_para_format(p, "").lineSpacing, c.want);
    }
}

TEST(ResolveParaFormat, DropsBodyTextLevelAndListZero)
{
    ParaProps p;
    // Level 9 stands for body text and resolves to no outline level, while 8 is kept. A numbering
    // whose first value is 0 refers to no list and is dropped, even with a second value set.
    p.outlineLevel = 9;
    p.numbering = NumRef{0, 2};
    ResolvedParaFormat r = resolve_para_format(p, "");
    EXPECT_FALSE(r.outlineLevel);
    EXPECT_FALSE(r.numbering);

    p.outlineLevel = 8;
    p.numbering = NumRef{3, 1};
    r = resolve_para_format(p, "");
    EXPECT_EQ(r.outlineLevel, 8);
    EXPECT_EQ(r.numbering, (NumRef{3, 1}));
}

TEST(ResolveParaFormat, TabsLoseClearedAndNonFiniteStopsAndAreSorted)
{
    ParaProps p;
    p.tabs = std::vector<TabStop>{{72, TabAlign::Right, TabLeader::None},
                                  {36, TabAlign::Clear, TabLeader::None},
                                  {kNaN, TabAlign::Left, TabLeader::None},
                                  {18, TabAlign::Left, TabLeader::Dot}};
    // The clearing stop at 36 and the NaN stop are gone, and 18 now comes before 72 with alignment
    // and leader kept.
    const std::vector<TabStop> want = {{18, TabAlign::Left, TabLeader::Dot}, {72, TabAlign::Right, TabLeader::None}};
    EXPECT_EQ(resolve_para_format(p, "").tabs, want);
}

TEST(ResolveParaFormat, KeepsOnlyVisibleBorders)
{
    ParaProps p;
    Borders invisible;
    invisible.top = Border{BorderStyle::None, 1, std::nullopt, 0};
    invisible.bottom = Border{BorderStyle::Single, 0, std::nullopt, 0};
    p.borders = invisible;
    EXPECT_FALSE(resolve_para_format(p, "").borders);

    // One visible edge keeps the whole set: the invisible top and bottom come back unchanged
    // beside the new left border.
    p.borders->left = Border{BorderStyle::Double, 0.75f, std::nullopt, 4};
    const ResolvedParaFormat r = resolve_para_format(p, "");
    ASSERT_TRUE(r.borders);
    EXPECT_EQ(*r.borders, *p.borders);
}

TEST(ResolveParaFormat, DropCapIsLimitedAndDropsTheFrame)
{
    ParaProps p;
    // Frame and drop cap exclude each other in the result, and the drop cap wins. A drop cap of 0
    // counts as none, so the frame returns.
    p.frame = TextFrame{};
    p.dropCap = 3;
    ResolvedParaFormat r = resolve_para_format(p, "");
    EXPECT_EQ(r.dropCap, 3);
    EXPECT_FALSE(r.frame);

    p.dropCap = 20;
    EXPECT_EQ(resolve_para_format(p, "").dropCap, 10);

    p.dropCap = 0;
    EXPECT_TRUE(resolve_para_format(p, "").frame);
}

TEST(ResolveParaFormat, IndentsAreLimited)
{
    ParaProps p;
    p.indentLeft = 5000;
    p.indentFirst = -5000;
    p.indentRight = kNaN;
    p.indentLeftChars = 2;
    p.indentFirstChars = kNaN;
    p.indentRightChars = -3000;
    const ResolvedParaFormat r = resolve_para_format(p, "");
    // The left count of 2 does not change the indent in points here; that conversion shows up in
    // resolve_para_style, where the style's font size is known.
    EXPECT_EQ(r.indentLeft, 1584);
    EXPECT_EQ(r.indentFirst, -1584);
    EXPECT_EQ(r.indentRight, 0);
    // The three counts are in the order left, right, first line, which is why -3000 shows up
    // second as -1584 and the NaN third as 0.
    EXPECT_EQ(r.indentChars, (std::array<float, 3>{2, -1584, 0}));
}

}
}

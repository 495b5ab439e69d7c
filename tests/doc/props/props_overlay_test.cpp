#include "doc/props/overlay.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace calvera::doc {
namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;

FontSource theme_source(Attrs attrs)
{
    FontSource source;
    source.attrs = std::move(attrs);
    source.font = "Aptos";
    source.fontCs = "Arial";
    source.fontEa = "MS Mincho";
    return source;
}

CharProps with_change(std::uint32_t rev, bool old_bold)
{
    CharProps old;
    old.bold = old_bold;
    CharProps props;
    props.fmtChange = PropChange<CharProps>{rev, old};
    return props;
}

template <typename T>
void set_some(std::optional<T>& value)
{
    value.emplace();
}
void set_some(OptStr& value) { value = ""; }
template <typename T>
void set_some(Box<T>& value)
{
    value.ensure();
}

// One record per field table entry, each with only that field set.
template <typename R>
std::vector<R> one_field_records()
{
    std::vector<R> records;
    json::for_each_field<R>([&](const auto& field) {
        R record;
        set_some(field.get(record));
        records.push_back(std::move(record));
    });
    return records;
}

template <typename R, typename Overlay>
void expect_tables_cover_distinct_members(Overlay overlay)
{
    const std::vector<R> records = one_field_records<R>();
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(records[i], R{});
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(records[i], records[j]) << "two table entries name one member";
        R base;
        overlay(base, records[i]);
        EXPECT_EQ(base, records[i]);
    }
}

TEST(OverlayCharProps, TakesEveryFieldOfTheTable)
{
    expect_tables_cover_distinct_members<CharProps>(
        [](CharProps& base, const CharProps& overlay) { overlay_char_props(base, overlay); });
}

TEST(OverlayParaProps, TakesEveryFieldButTheChangeRecords)
{
    const std::vector<ParaProps> records = one_field_records<ParaProps>();
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(records[i], records[j]) << "two table entries name one member";
        ParaProps base;
        overlay_para_props(base, records[i]);
        const bool change_record = records[i].numChange.has_value() || records[i].fmtChange.has_value();
        EXPECT_EQ(base, change_record ? ParaProps{} : records[i]);
    }
}

TEST(OverlayCharProps, SetFalseOverridesTrue)
{
    CharProps base;
    base.bold = true;
    CharProps overlay;
    overlay.bold = false;
    overlay_char_props(base, overlay);
    EXPECT_EQ(base.bold, false);
}

TEST(OverlayCharProps, AllUnsetOverlayChangesNothing)
{
    CharProps base;
    base.bold = true;
    base.font = "Amiri";
    base.fontSource = theme_source({{"w:asciiTheme", "minorHAnsi"}});
    base.textEffects = TextEffects{};
    base.fmtChange = PropChange<CharProps>{3, CharProps{}};
    const CharProps before = base;
    overlay_char_props(base, CharProps{});
    EXPECT_EQ(base, before);
}

TEST(OverlayCharProps, SetFieldsReplaceAndUnsetFieldsKeep)
{
    CharProps overlay;
    overlay.style = "Emphasis";
    overlay.size = 14;
    overlay.underline = UnderlineKind::None;
    overlay.underlineColor = Rgb{1, 2, 3};
    overlay.color = Color::automatic();
    overlay.highlight = HighlightColor::Yellow;
    overlay.border = Border{BorderStyle::Single, 0.5f, Rgb{9, 9, 9}, 1};
    overlay.lang = "ar-SA";
    overlay.langBidi = "ar-EG";
    overlay.ins = 0;
    overlay.del = 7;
    CharProps base;
    base.size = 11;
    base.italic = true;
    base.color = Color::rgb({255, 0, 0});
    overlay_char_props(base, overlay);

    CharProps expected = overlay;
    expected.italic = true;
    EXPECT_EQ(base, expected);
}

TEST(OverlayCharProps, CopiesAreDeep)
{
    CharProps overlay;
    overlay.border = Border{BorderStyle::Double, 1, std::nullopt, 0};
    overlay.fontSource = theme_source({{"w:hint", "cs"}});
    CharProps base;
    overlay_char_props(base, overlay);
    overlay.border->width = 3;
    overlay.fontSource->attrs.clear();
    EXPECT_EQ(base.border->width, 1.0f);
    EXPECT_EQ(base.fontSource->attrs.size(), 1u);
}

TEST(OverlayCharProps, FontWithoutSourceDropsTheBaseThemeReference)
{
    struct Case {
        const char* name;
        Attrs base_attrs;
        bool source_remains;
        Attrs remaining;
    };
    const Case cases[] = {
        {"hint stays", {{"w:asciiTheme", "minorHAnsi"}, {"w:hint", "eastAsia"}}, true, {{"w:hint", "eastAsia"}}},
        {"only reference", {{"w:asciiTheme", "minorHAnsi"}}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CharProps base;
        base.font = "Aptos";
        base.fontSource = theme_source(c.base_attrs);
        CharProps overlay;
        overlay.font = "Amiri";
        overlay_char_props(base, overlay);

        EXPECT_EQ(base.font, "Amiri");
        ASSERT_EQ(base.fontSource.has_value(), c.source_remains);
        if (c.source_remains) {
            EXPECT_EQ(base.fontSource->attrs, c.remaining);
            EXPECT_FALSE(base.fontSource->font.has_value());
            EXPECT_EQ(base.fontSource->fontCs, "Arial");
        }
    }
}

TEST(OverlayCharProps, SetSourceReplacesTheWholeRecord)
{
    CharProps base;
    base.fontSource = theme_source({{"w:asciiTheme", "minorHAnsi"}, {"w:hint", "cs"}});
    CharProps overlay;
    overlay.font = "Amiri";
    overlay.fontSource = theme_source({{"w:cstheme", "minorBidi"}});
    overlay_char_props(base, overlay);
    EXPECT_EQ(*base.fontSource, *overlay.fontSource);
}

TEST(OverlayCharProps, ChangeRecordIsReplacedWithItsRevision)
{
    CharProps base = with_change(1, true);
    overlay_char_props(base, with_change(2, false));
    ASSERT_TRUE(base.fmtChange.has_value());
    EXPECT_EQ(base.fmtChange->rev, 2u);
    EXPECT_EQ(base.fmtChange->old.bold, false);
}

TEST(OverlayCharProps, TextEffectsMergePartByPart)
{
    TextEffects base_effects;
    base_effects.fill = TextFill{SolidFill{{1, 2, 3}, 10}};
    base_effects.outline = TextOutline{};
    base_effects.shadow = Shadow{};
    base_effects.glow = Glow{};
    base_effects.reflection = Reflection{};
    CharProps base;
    base.textEffects = base_effects;

    Glow glow;
    glow.size = 9;
    CharProps overlay;
    overlay.textEffects = TextEffects{};
    overlay.textEffects->glow = glow;
    overlay_char_props(base, overlay);

    TextEffects expected = base_effects;
    expected.glow = glow;
    EXPECT_EQ(*base.textEffects, expected);
}

TEST(OverlayCharProps, TextEffectsOnUnsetBaseStartFromEmpty)
{
    CharProps overlay;
    overlay.textEffects = TextEffects{};
    CharProps base;
    overlay_char_props(base, overlay);
    ASSERT_TRUE(base.textEffects.has_value());
    EXPECT_EQ(*base.textEffects, TextEffects{});
}

TEST(OverlayTextEffects, GradientIsCopiedWithAllStops)
{
    GradientFill gradient;
    gradient.stops = {{0, {255, 0, 0}, 0}, {50, {0, 255, 0}, 20}, {100, {0, 0, 255}, 0}};
    gradient.angle = 90;
    TextEffects overlay;
    overlay.fill = TextFill{gradient};
    TextEffects base;
    base.fill = TextFill{NoFill{}};
    base.shadow = Shadow{};
    overlay_text_effects(base, overlay);
    EXPECT_EQ(base.fill, overlay.fill);
    EXPECT_TRUE(base.shadow.has_value());
}

TEST(OverlayParaProps, SetFieldsReplaceWholeValues)
{
    ParaProps base;
    base.tabs = std::vector<TabStop>{{36, TabAlign::Left, TabLeader::None},
                                     {72, TabAlign::Center, TabLeader::Dot},
                                     {144, TabAlign::Right, TabLeader::None}};
    Borders base_borders;
    base_borders.top = Border{BorderStyle::Single, 1, std::nullopt, 0};
    base_borders.bottom = Border{BorderStyle::Single, 1, std::nullopt, 0};
    base.borders = base_borders;
    base.numbering = NumRef{4, 2};
    base.align = ParaAlign::Right;

    ParaProps overlay;
    overlay.tabs = std::vector<TabStop>{{72, TabAlign::Left, TabLeader::None}};
    Borders overlay_borders;
    overlay_borders.left = Border{BorderStyle::Double, 2, Rgb{0, 0, 0}, 4};
    overlay.borders = overlay_borders;
    overlay.numbering = NumRef{5, 0};
    overlay_para_props(base, overlay);

    ASSERT_TRUE(base.tabs.has_value());
    EXPECT_EQ(*base.tabs, *overlay.tabs);
    EXPECT_EQ(*base.borders, overlay_borders);
    EXPECT_EQ(base.numbering, (NumRef{5, 0}));
    EXPECT_EQ(base.align, ParaAlign::Right);
}

TEST(OverlayParaProps, SetEmptyTabListLeavesNoStops)
{
    ParaProps base;
    base.tabs = std::vector<TabStop>{{36, TabAlign::Left, TabLeader::None}};
    ParaProps overlay;
    overlay.tabs.emplace();
    overlay_para_props(base, overlay);
    ASSERT_TRUE(base.tabs.has_value());
    EXPECT_TRUE(base.tabs->empty());
}

TEST(OverlayParaProps, ChangeRecordsStayTheBases)
{
    ParaProps changed;
    changed.fmtChange = PropChange<ParaProps>{9, ParaProps{}};
    changed.numChange = NumChange{9, "1."};
    changed.keepNext = true;

    ParaProps without;
    overlay_para_props(without, changed);
    EXPECT_FALSE(without.fmtChange.has_value());
    EXPECT_FALSE(without.numChange.has_value());
    EXPECT_EQ(without.keepNext, true);

    ParaProps with;
    with.fmtChange = PropChange<ParaProps>{1, ParaProps{}};
    with.numChange = NumChange{1, "a)"};
    const ParaProps before = with;
    overlay_para_props(with, changed);
    EXPECT_EQ(with.fmtChange, before.fmtChange);
    EXPECT_EQ(with.numChange, before.numChange);
}

TEST(ClearFontSourceSlots, RemovesTheChosenSlotsOnly)
{
    const Attrs all = {{"w:ascii", "Aptos"},       {"w:hint", "eastAsia"},        {"w:hAnsi", "Aptos"},
                       {"w:asciiTheme", "minorHAnsi"}, {"w:hAnsiTheme", "minorHAnsi"}, {"w:cs", "Arial"},
                       {"w:cstheme", "minorBidi"},  {"w:eastAsia", "MS Mincho"},   {"w:eastAsiaTheme", "minorEastAsia"},
                       {"W:ascii", "kept"}};
    struct Case {
        const char* name;
        FontSlots slots;
        Attrs remaining;
        bool font, font_cs, font_ea;  // recorded names still set
    };
    const Case cases[] = {
        {"none", {}, all, true, true, true},
        {"font",
         {.font = true},
         {{"w:hint", "eastAsia"},
          {"w:cs", "Arial"},
          {"w:cstheme", "minorBidi"},
          {"w:eastAsia", "MS Mincho"},
          {"w:eastAsiaTheme", "minorEastAsia"},
          {"W:ascii", "kept"}},
         false, true, true},
        {"font and cs",
         {.font = true, .font_cs = true},
         {{"w:hint", "eastAsia"}, {"w:eastAsia", "MS Mincho"}, {"w:eastAsiaTheme", "minorEastAsia"}, {"W:ascii", "kept"}},
         false, false, true},
        {"ea",
         {.font_ea = true},
         {{"w:ascii", "Aptos"},
          {"w:hint", "eastAsia"},
          {"w:hAnsi", "Aptos"},
          {"w:asciiTheme", "minorHAnsi"},
          {"w:hAnsiTheme", "minorHAnsi"},
          {"w:cs", "Arial"},
          {"w:cstheme", "minorBidi"},
          {"W:ascii", "kept"}},
         true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CharProps props;
        props.font = "Aptos";
        props.fontSource = theme_source(all);
        clear_font_source_slots(props, c.slots);
        ASSERT_TRUE(props.fontSource.has_value());
        EXPECT_EQ(props.fontSource->attrs, c.remaining);
        EXPECT_EQ(props.fontSource->font.has_value(), c.font);
        EXPECT_EQ(props.fontSource->fontCs.has_value(), c.font_cs);
        EXPECT_EQ(props.fontSource->fontEa.has_value(), c.font_ea);
        EXPECT_EQ(props.font, "Aptos");  // the run's own names are not the recorded ones
    }
}

TEST(ClearFontSourceSlots, EmptiedSourceIsRemoved)
{
    CharProps props;
    props.fontSource = theme_source({{"w:cs", "Arial"}, {"w:cstheme", "minorBidi"}});
    clear_font_source_slots(props, {.font_cs = true});
    EXPECT_FALSE(props.fontSource.has_value());

    CharProps unset;
    clear_font_source_slots(unset, {.font = true, .font_cs = true, .font_ea = true});
    EXPECT_EQ(unset, CharProps{});
}

TEST(StripCharProps, RemovesWhatRepeatsTheBase)
{
    CharProps base;
    base.bold = true;
    base.size = 12;
    base.color = Color::rgb({1, 2, 3});
    base.italic = false;

    CharProps props;
    props.bold = true;                   // repeats
    props.size = 14;                     // differs
    props.color = Color::rgb({1, 2, 3});  // repeats
    props.underline = UnderlineKind::Single;  // base unset

    CharProps expected;
    expected.size = 14;
    expected.underline = UnderlineKind::Single;
    EXPECT_EQ(strip_char_props_equal_to(props, base), expected);
}

TEST(StripCharProps, NaNIsNeverARepeat)
{
    CharProps props;
    props.size = std::numeric_limits<float>::quiet_NaN();
    const CharProps stripped = strip_char_props_equal_to(props, props);
    ASSERT_TRUE(stripped.size.has_value());
}

TEST(StripCharProps, KeptFontSourceKeepsItsFontNames)
{
    CharProps base;
    base.font = "Aptos";
    base.fontCs = "Arial";
    CharProps props;
    props.font = "Aptos";
    props.fontCs = "Arial";
    props.fontSource = theme_source({{"w:asciiTheme", "minorHAnsi"}});
    const CharProps stripped = strip_char_props_equal_to(props, base);
    EXPECT_EQ(stripped.font, "Aptos");
    EXPECT_EQ(stripped.fontCs, "Arial");
    EXPECT_TRUE(stripped.fontSource.has_value());

    // With an equal font source in the base, the source goes and so do the repeated names.
    base.fontSource = props.fontSource;
    const CharProps both = strip_char_props_equal_to(props, base);
    EXPECT_FALSE(both.fontSource.has_value());
    EXPECT_FALSE(both.font.has_value());
}

TEST(StripCharProps, EffectsAndChangesAreNeverTouched)
{
    CharProps props = with_change(4, true);
    props.textEffects = TextEffects{};
    const CharProps stripped = strip_char_props_equal_to(props, props);
    EXPECT_TRUE(stripped.textEffects.has_value());
    EXPECT_TRUE(stripped.fmtChange.has_value());
}

TEST(SplitCharProps, FormattingAndRevisionPartsAreComplementary)
{
    CharProps props = with_change(5, true);
    props.bold = true;
    props.link = "#intro";
    props.ins = 1;
    props.del = 2;

    const CharProps formatting = char_props_formatting(props);
    CharProps expected_formatting;
    expected_formatting.bold = true;
    EXPECT_EQ(formatting, expected_formatting);

    const CharProps revision = char_props_revision_part(props);
    CharProps expected_revision = props;
    expected_revision.bold.reset();
    EXPECT_EQ(revision, expected_revision);

    CharProps rejoined = formatting;
    overlay_char_props(rejoined, revision);
    EXPECT_EQ(rejoined, props);
}

TEST(SplitParaProps, FormattingDropsChangeRecords)
{
    ParaProps props;
    props.keepLines = true;
    props.fmtChange = PropChange<ParaProps>{1, ParaProps{}};
    props.numChange = NumChange{1, "1."};
    ParaProps expected;
    expected.keepLines = true;
    EXPECT_EQ(para_props_formatting(props), expected);
}

TEST(PropsAreDefault, OnlyTheAllUnsetRecord)
{
    struct Case {
        const char* name;
        CharProps props;
        bool is_default;
    };
    std::vector<Case> cases;
    cases.push_back({"all unset", {}, true});
    {
        CharProps p;
        p.link = "https://example.org";
        cases.push_back({"link only", p, false});
        cases.push_back({"formatting of link only", char_props_formatting(p), true});
    }
    {
        CharProps p;
        p.style = "";
        cases.push_back({"empty style", p, false});
    }
    {
        CharProps p;
        p.fontSource = FontSource{};
        cases.push_back({"empty font source", p, false});
    }
    {
        CharProps p;
        p.textEffects = TextEffects{};
        cases.push_back({"empty effects", p, false});
    }
    {
        CharProps p;
        p.bold = false;
        cases.push_back({"bold false", p, false});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(props_are_default(c.props), c.is_default);
    }
}

TEST(PropEquality, BordersCompareEdgeByEdge)
{
    const Border thin{BorderStyle::Single, 0.5f, std::nullopt, 0};
    Border coloured = thin;
    coloured.color = Rgb{0, 0, 0};
    EXPECT_TRUE(border_eq(thin, thin));
    EXPECT_FALSE(border_eq(thin, coloured));

    Borders a;
    a.top = thin;
    Borders b;
    b.top = thin;
    EXPECT_TRUE(borders_eq(a, b));
    b.inside_v = thin;
    EXPECT_FALSE(borders_eq(a, b));
}

TEST(PropEquality, FontSourcesCompareAttributesThenNames)
{
    const FontSource a = theme_source({{"w:asciiTheme", "minorHAnsi"}, {"w:hint", "cs"}});
    FontSource reordered = theme_source({{"w:hint", "cs"}, {"w:asciiTheme", "minorHAnsi"}});
    FontSource renamed = a;
    renamed.fontEa = "SimSun";
    EXPECT_TRUE(font_source_eq(a, a));
    EXPECT_FALSE(font_source_eq(a, reordered));
    EXPECT_FALSE(font_source_eq(a, renamed));
}

TEST(PropEquality, NaNIndentIsNotEqualToItsCopy)
{
    ParaProps props;
    props.indentLeft = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(para_props_eq(props, clone_para_props(props)));
}

TEST(BordersVisible, NeedsAStyleAndAWidth)
{
    struct Case {
        const char* name;
        std::optional<Border> edge;
        bool visible;
    };
    const Case cases[] = {
        {"unset", std::nullopt, false},
        {"style none", Border{BorderStyle::None, 1, std::nullopt, 0}, false},
        {"zero width", Border{BorderStyle::Single, 0, std::nullopt, 0}, false},
        {"drawn", Border{BorderStyle::Dotted, 0.25f, std::nullopt, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Borders borders;
        borders.inside_v = c.edge;
        EXPECT_EQ(borders_visible(borders), c.visible);
    }
    EXPECT_FALSE(borders_visible(Borders{}));
}

}
}

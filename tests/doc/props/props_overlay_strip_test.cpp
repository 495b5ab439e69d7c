/*
 * Checks the operations that take properties out of a record: clearing font slots in a font
 * source, dropping what repeats a base, and splitting formatting from revision data. Removing the
 * last attribute of a font source removes the source too. The two halves of a split share no
 * field, so overlaying one on the other gives back the original record.
 */
#include "doc/props/overlay.h"
#include "doc/model_fields.h"

#include "props_overlay_fixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace calvera::doc {
namespace {

using namespace props_overlay_fixtures;

TEST(ClearFontSourceSlots, RemovesTheChosenSlotsOnly)
{
    // Covers the attributes of each slot beside two that belong to none: the hint, and a name with
    // a capital W, which must stay because names are matched with their case.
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
    // The font slot covers four attributes, w:ascii, w:hAnsi and their theme forms, while cs and
    // ea cover two each. Clearing a slot also clears the source's recorded name for it.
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
    // Both attributes belong to the cleared slot. The source goes although theme_source also
    // recorded names for the other two slots, so an empty attribute list alone decides.
    props.fontSource = theme_source({{"w:cs", "Arial"}, {"w:cstheme", "minorBidi"}});
    clear_font_source_slots(props, {.font_cs = true});
    EXPECT_FALSE(props.fontSource.has_value());

    CharProps unset;
    // Clearing slots without a source must do nothing, and must not create an empty source.
    clear_font_source_slots(unset, {.font = true, .font_cs = true, .font_ea = true});
    EXPECT_EQ(unset, CharProps{});
}

TEST(StripCharProps, RemovesWhatRepeatsTheBase)
{
    CharProps base;
    base.bold = true;
    base.size = 12;
    base.color = Color::rgb({1, 2, 3});
    // The base sets italic and props does not, so the result must leave it unset and not copy it
    // over.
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
    // The record is stripped against itself, where any other size would be a repeat. NaN does not
    // equal itself and therefore stays.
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
    // The names repeat the base, but the base has no font source, so the source is kept and its
    // names stay with it.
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
    // Both fields equal the base here and would go if they were compared like the rest.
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
    // Of the five fields set, bold is the one that counts as formatting; the link, the insertion
    // and deletion marks and the change record go to the other part.
    expected_formatting.bold = true;
    EXPECT_EQ(formatting, expected_formatting);

    const CharProps revision = char_props_revision_part(props);
    CharProps expected_revision = props;
    // Taking bold out of the full record gives exactly the other half, so a field lost by both
    // parts or held by both would show up.
    expected_revision.bold.reset();
    EXPECT_EQ(revision, expected_revision);

    CharProps rejoined = formatting;
    // This works because the overlay copies the change record for character properties. The
    // paragraph overlay does not, so the same round trip would lose the records there.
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
    // Both the formatting change and the numbering change are dropped, and an ordinary field such
    // as keepLines passes through.
    EXPECT_EQ(para_props_formatting(props), expected);
}

}
}

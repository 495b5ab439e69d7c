/*
 * Checks what laying one property record over another does to the base. A field set in the overlay
 * replaces the base's value and an unset one leaves it alone, but some fields have their own
 * rules. Text effects merge part by part, a new font name also edits the base's font source, and
 * paragraph change records are not taken over.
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

TEST(OverlayCharProps, FontWithoutSourceDropsTheBaseThemeReference)
{
    struct Case {
        const char* name;
        Attrs base_attrs;
        bool source_remains;
        Attrs remaining;
    };
    // Only the theme reference of the replaced font has to go. The hint does not name a font, so
    // it stays and keeps the source alive; without it the attribute list is empty and the whole
    // source is removed, although it still recorded a name for fontCs.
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
        // The overlay sets the name without a source. If the base kept its theme reference, it
        // would still point to the old font beside the new name.
        overlay.font = "Amiri";
        overlay_char_props(base, overlay);

        EXPECT_EQ(base.font, "Amiri");
        ASSERT_EQ(base.fontSource.has_value(), c.source_remains);
        if (c.source_remains) {
            EXPECT_EQ(base.fontSource->attrs, c.remaining);
            // The recorded name goes together with the reference, while the names of the other
            // slots stay.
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
    // With a source of its own the overlay wins outright: the base's hint is not merged in, unlike
    // in the test above.
    overlay.fontSource = theme_source({{"w:cstheme", "minorBidi"}});
    overlay_char_props(base, overlay);
    EXPECT_EQ(*base.fontSource, *overlay.fontSource);
}

TEST(OverlayCharProps, ChangeRecordIsReplacedWithItsRevision)
{
    CharProps base = with_change(1, true);
    // The revision and the old properties move as one record, so the old bold value never ends up
    // under another revision's number.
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
    // Of the overlay's parts just the glow is set, so the base's fill, outline, shadow and
    // reflection must survive.
    overlay.textEffects->glow = glow;
    overlay_char_props(base, overlay);

    TextEffects expected = base_effects;
    expected.glow = glow;
    EXPECT_EQ(*base.textEffects, expected);
}

TEST(OverlayCharProps, TextEffectsOnUnsetBaseStartFromEmpty)
{
    CharProps overlay;
    // The record is set but has no parts. The base must end up with a set, empty record too, not
    // stay unset.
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
    // The base starts with another kind of fill, so the overlay must replace the kind as well as
    // its values.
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
    // The lists are not merged by position: of the base's stops at 36, 72 and 144 none remains,
    // and the one at 72 takes the overlay's alignment and leader.
    overlay.tabs = std::vector<TabStop>{{72, TabAlign::Left, TabLeader::None}};
    Borders overlay_borders;
    overlay_borders.left = Border{BorderStyle::Double, 2, Rgb{0, 0, 0}, 4};
    overlay.borders = overlay_borders;
    overlay.numbering = NumRef{5, 0};
    overlay_para_props(base, overlay);

    ASSERT_TRUE(base.tabs.has_value());
    EXPECT_EQ(*base.tabs, *overlay.tabs);
    // Borders are replaced as a whole, so the base's top and bottom edges vanish although the
    // overlay sets only the left one. Text effects, in contrast, merge by part.
    EXPECT_EQ(*base.borders, overlay_borders);
    EXPECT_EQ(base.numbering, (NumRef{5, 0}));
    // The overlay leaves the alignment unset, so the base's value stays.
    EXPECT_EQ(base.align, ParaAlign::Right);
}

TEST(OverlayParaProps, SetEmptyTabListLeavesNoStops)
{
    ParaProps base;
    base.tabs = std::vector<TabStop>{{36, TabAlign::Left, TabLeader::None}};
    ParaProps overlay;
    // This sets the list without adding a stop, which differs from leaving it unset: the overlay
    // then clears the base's stops.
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
    // The ordinary field crosses over but the two change records do not. For character properties
    // the change record does cross over.
    overlay_para_props(without, changed);
    EXPECT_FALSE(without.fmtChange.has_value());
    EXPECT_FALSE(without.numChange.has_value());
    EXPECT_EQ(without.keepNext, true);

    ParaProps with;
    with.fmtChange = PropChange<ParaProps>{1, ParaProps{}};
    with.numChange = NumChange{1, "a)"};
    // Copied before the overlay, so the comparison shows that the base's revision 1 records were
    // not replaced by those of revision 9.
    const ParaProps before = with;
    overlay_para_props(with, changed);
    EXPECT_EQ(with.fmtChange, before.fmtChange);
    EXPECT_EQ(with.numChange, before.numChange);
}

}
}

/*
 * Checks how one property record is laid over another: a field set in the overlay replaces the
 * base's, an unset one leaves it alone. The table-driven tests use for_each_field to build one
 * record per field table entry and lay each over an empty base, so a new entry is covered as soon
 * as set_some accepts its type. The remaining tests merge hand-built records to pin down single
 * rules.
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

// The overloads give a field of any supported type a set value. That value may be false, 0 or
// empty, so the tests below rely on comparison telling a set field from an unset one.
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
        // Fails if comparison ignores this field, which would also make the overlay check below
        // meaningless.
        EXPECT_NE(records[i], R{});
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(records[i], records[j]) << "two table entries name one member";
        // With an empty base, equality demands both that the one set field arrives and that no
        // other field changes.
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
        // The two change records stay out of the merge, so for these entries the base must remain
        // empty.
        const bool change_record = records[i].numChange.has_value() || records[i].fmtChange.has_value();
        EXPECT_EQ(base, change_record ? ParaProps{} : records[i]);
    }
}

TEST(OverlayCharProps, SetFalseOverridesTrue)
{
    CharProps base;
    base.bold = true;
    CharProps overlay;
    // False is a set value: a merge that tested the value instead of its presence would leave bold
    // true.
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
    // None here and the 0 in ins are set values too and must not be taken for unset.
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

    // Size goes from 11 to 14 and red gives way to automatic; only italic, unset in the overlay,
    // survives from the base.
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
    // Storage shared with the overlay would show up in the base as width 3 and an empty attribute
    // list.
    overlay.border->width = 3;
    overlay.fontSource->attrs.clear();
    EXPECT_EQ(base.border->width, 1.0f);
    EXPECT_EQ(base.fontSource->attrs.size(), 1u);
}

}
}

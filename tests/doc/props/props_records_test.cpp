/*
 * Checks that property records behave as plain values: unset differs from set, copies share
 * nothing, and comparison reaches through nested change records. nested_change_record builds the
 * chains for the copy and comparison tests. Other tests pin the sign and limits of resolved
 * indents, the variants of a color, and the names and order that the enum and field tables expose.
 */
#include "doc/props/props.h"

#include "doc/styles/builtin_styles.h"
#include "doc/props/resolve.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace calvera::doc {
namespace {

// Builds a chain of depth change records, each inside the old record of the one before. Depth 2
// gives rev 0 around an old record with italic true, then rev 1 around one with italic false. Only
// the outermost record sets bold.
CharProps nested_change_record(int depth)
{
    CharProps props;
    props.bold = true;
    CharProps* level = &props;
    for (int i = 0; i < depth; ++i) {
        level->fmtChange = PropChange<CharProps>{static_cast<std::uint32_t>(i), CharProps{}};
        // Steps into the record just stored, so the next round nests one level deeper. The change
        // must be assigned first, since the pointer refers to its storage.
        level = &level->fmtChange->old;
        level->italic = i % 2 == 0;
    }
    return props;
}

TEST(PropRecords, NewRecordsHaveEveryFieldUnset)
{
    const CharProps chars;
    EXPECT_FALSE(chars.style.has_value());
    EXPECT_FALSE(chars.bold.has_value());
    EXPECT_FALSE(chars.fontSource.has_value());
    EXPECT_FALSE(chars.fmtChange.has_value());
    const ParaProps para;
    EXPECT_FALSE(para.tabs.has_value());
    EXPECT_FALSE(para.borders.has_value());
    EXPECT_FALSE(para.numChange.has_value());
}

TEST(PropRecords, ExplicitFalseDiffersFromUnset)
{
    CharProps props;
    // The distinction lets a record switch off a bold that it would otherwise take from below.
    props.bold = false;
    EXPECT_NE(props, CharProps{});
}

TEST(PropRecords, SetEmptyTabListDiffersFromUnset)
{
    ParaProps props;
    // An empty list that is set says "no tabs", which is not the same as saying nothing about
    // tabs.
    props.tabs.emplace();
    EXPECT_NE(props, ParaProps{});
}

TEST(PropRecords, CopyIsDeepThroughNestedChanges)
{
    const CharProps original = nested_change_record(4);
    CharProps copy = clone_char_props(original);
    ASSERT_EQ(copy, original);

    // Reaches the third of four nested levels. Bold is unset there in the original, so a shared
    // level would give it a value and fail the last check.
    copy.fmtChange->old.fmtChange->old.fmtChange->old.bold = true;
    EXPECT_NE(copy, original);
    EXPECT_FALSE(original.fmtChange->old.fmtChange->old.fmtChange->old.bold.has_value());
}

TEST(PropRecords, NestedChangesCompareToFullDepth)
{
    CharProps a = nested_change_record(5);
    const CharProps b = nested_change_record(5);
    EXPECT_EQ(a, b);
    // Four steps through old lead to the fifth and innermost change, whose rev was 4. A comparison
    // that stopped any earlier would still find the two equal.
    a.fmtChange->old.fmtChange->old.fmtChange->old.fmtChange->old.fmtChange->rev = 99;
    EXPECT_NE(a, b);
}

TEST(PropRecords, FloatsCompareNumerically)
{
    ParaProps a;
    a.indentLeft = 0.0f;
    ParaProps b;
    b.indentLeft = -0.0f;
    EXPECT_EQ(a, b);

    ParaProps nan;
    // NaN never equals itself, so a record holding one differs even from its own copy. Code that
    // detects changes by comparing records would see a change each time.
    nan.indentLeft = std::numeric_limits<float>::quiet_NaN();
    const ParaProps copy = clone_para_props(nan);
    EXPECT_NE(nan, copy);
    EXPECT_NE(nan, nan);
}

// A negative first-line indent is a hanging one: resolution keeps its sign, where the lengths that
// cannot be negative are clamped to zero, and bounds it only by the largest indent; one given in
// characters becomes a hanging indent in points at the size of the paragraph's text.
TEST(PropRecords, HangingIndentsAreNegative)
{
    const StyleSheet sheet = builtin_style_sheet();
    ParaProps points;
    points.indentLeft = 36;
    points.indentFirst = -18;
    points.spaceBefore = -6;
    ResolvedParaFormat resolved = resolve_para_style(sheet, points);
    EXPECT_EQ(resolved.indentFirst, -18.0f);
    EXPECT_EQ(resolved.indentLeft, 36.0f);
    EXPECT_EQ(resolved.spaceBefore, 0.0f);

    // The bound works on the negative side as well: -100000 is cut to -1584, not to zero.
    points.indentFirst = -100000;
    EXPECT_EQ(resolve_para_style(sheet, points).indentFirst, -1584.0f);

    ParaProps chars;
    chars.indentFirst = 12;
    // With both units given, the one in characters wins: the result is -2 times the text size, and
    // the 12 points are ignored.
    chars.indentFirstChars = -2;
    const float text_size = resolve_char_style(sheet, "Normal", nullptr, CharProps{}).size;
    // At a text size of zero the comparison below would hold without proving anything.
    ASSERT_GT(text_size, 0.0f);
    EXPECT_FLOAT_EQ(resolve_para_style(sheet, chars).indentFirst, -2 * text_size);
}

TEST(PropRecords, ColorVariantsCompareByKindAndBytes)
{
    EXPECT_EQ(Color::automatic(), Color::automatic());
    // Automatic is a kind of its own, distinct even from black, and yields no explicit color.
    EXPECT_NE(Color::automatic(), Color::rgb({0, 0, 0}));
    EXPECT_EQ(Color::rgb({1, 2, 3}), Color::rgb({1, 2, 3}));
    EXPECT_NE(Color::rgb({1, 2, 3}), Color::rgb({1, 2, 4}));
    EXPECT_EQ(Color::rgb({1, 2, 3}).explicit_rgb(), (Rgb{1, 2, 3}));
    EXPECT_FALSE(Color::automatic().explicit_rgb().has_value());
}

TEST(PropRecords, EnumNamesFollowMemberOrder)
{
    // Names are in camel case, so DoubleWave reads "doubleWave" and Gray25 reads "gray25".
    EXPECT_EQ(json::enum_name(UnderlineKind::DoubleWave), "doubleWave");
    EXPECT_EQ(json::enum_name(UnderlineKind::Words), "words");
    EXPECT_EQ(json::enum_name(HighlightColor::Gray25), "gray25");
    EXPECT_EQ(json::enum_name(HighlightColor::White), "white");
    EXPECT_EQ(json::enum_name(BorderStyle::Wave), "wave");
    EXPECT_EQ(json::enum_name(TabLeader::MiddleDot), "middleDot");
    EXPECT_EQ(json::enum_name(AnchorRel::Line), "line");
    EXPECT_EQ(json::enum_name(VMerge::Continue), "continue");
}

TEST(PropRecords, FieldTablesListKeysInDeclarationOrder)
{
    // The views are read after the loop ends, so the keys must refer to text that outlives the
    // callback.
    std::vector<std::string_view> keys;
    json::for_each_field<CharProps>([&](const auto& field) { keys.push_back(field.key); });
    // The size is asserted before indexing, so a shorter table ends the test instead of being read
    // out of range. Adding a field means updating the count and any position after it.
    ASSERT_EQ(keys.size(), 41u);
    EXPECT_EQ(keys[2], "fontSource");
    EXPECT_EQ(keys[26], "textEffects");
    EXPECT_EQ(keys.back(), "fmtChange");

    keys.clear();
    json::for_each_field<ParaProps>([&](const auto& field) { keys.push_back(field.key); });
    ASSERT_EQ(keys.size(), 38u);
    EXPECT_EQ(keys[35], "numChange");
    EXPECT_EQ(keys.back(), "snapToGrid");

    keys.clear();
    json::for_each_field<TableProps>([&](const auto& field) { keys.push_back(field.key); });
    ASSERT_EQ(keys.size(), 15u);
    // A key need not match its member's name: float is a C++ keyword and cannot name a member.
    EXPECT_EQ(keys[12], "float");
}

TEST(PropRecords, NewCellPropsSpanOneColumn)
{
    // Span and merge state start with usable values, whereas the width starts unset.
    const CellProps cell;
    EXPECT_EQ(cell.span, 1u);
    EXPECT_EQ(cell.vmerge, VMerge::None);
    EXPECT_EQ(cell.textDirection, TextDirection::Horizontal);
    EXPECT_FALSE(cell.width.has_value());
}

}
}

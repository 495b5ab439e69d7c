/*
 * Checks reading and writing of two option sets, formatting marks and review markup, as JSON. The
 * readers return either a value or an error, so the tests establish success before comparing the
 * value, because dereferencing a failed result is not valid. Together the cases fix the defaults,
 * the accepted spellings, the refused input and the round trip through the writers.
 */
#include "layout/paint/marks_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace calvera::layout::paint {
namespace {

TEST(MarksOptions, EmptyObjectsReadAsDefaults)
{
    auto marks = read_formatting_marks_json("{}");
    ASSERT_TRUE(marks.has_value()) << marks.error().message();
    EXPECT_EQ(*marks, FormattingMarks{});
    EXPECT_FALSE(marks->tabs || marks->spaces || marks->paragraphs || marks->hidden);

    auto markup = read_markup_options_json("{}");
    ASSERT_TRUE(markup.has_value()) << markup.error().message();
    const MarkupOptions& m = *markup;
    EXPECT_TRUE(m.comments && m.ink && m.insertionsDeletions && m.formatting && m.trackFormatting);
    EXPECT_EQ(m.balloons, BalloonMode::CommentsAndFormatting);
    EXPECT_EQ(m.commentDisplay, CommentDisplay::Margin);
    EXPECT_EQ(m.insertMark, InsertMark::Underline);
    EXPECT_EQ(m.deleteMark, DeleteMark::Strikethrough);
    EXPECT_FALSE(m.insertColor || m.deleteColor || m.changedLinesColor);
    EXPECT_EQ(m.changedLines, ChangeBarPosition::Outside);
}

TEST(MarksOptions, ReadingRules)
{
    auto caret = read_markup_options_json(R"({"deleteMark": "caret", "someday": 1})");
    ASSERT_TRUE(caret.has_value()) << caret.error().message();
    MarkupOptions expected;
    expected.deleteMark = DeleteMark::Caret;
    EXPECT_EQ(*caret, expected);
    // Pins the number as well as the name, so reordering the enumerators fails here although the
    // struct comparison above would still pass.
    EXPECT_EQ(static_cast<int>(caret->deleteMark), 3);

    auto twice = read_formatting_marks_json(R"({"tabs": true, "tabs": false})");
    ASSERT_FALSE(twice.has_value());
    // Checking the message as well keeps a refusal for some unrelated reason from passing.
    EXPECT_NE(twice.error().message().find("duplicate field `tabs`"), std::string::npos) << twice.error().message();

    auto colours = read_markup_options_json(
        R"({"insertColor": [1, 2, 3], "deleteColor": "#A0B0C0", "changedLinesColor": "0A0B0C"})");
    ASSERT_TRUE(colours.has_value()) << colours.error().message();
    // The same colour type is read from an array, from hex digits after a hash sign and from bare
    // hex digits: "0A0B0C" gives 10, 11, 12.
    EXPECT_EQ(colours->insertColor, (doc::Rgb{1, 2, 3}));
    EXPECT_EQ(colours->deleteColor, (doc::Rgb{0xA0, 0xB0, 0xC0}));
    EXPECT_EQ(colours->changedLinesColor, (doc::Rgb{0x0A, 0x0B, 0x0C}));

    auto positional = read_formatting_marks_json("[true, false, true]");
    ASSERT_TRUE(positional.has_value()) << positional.error().message();
    // An array fills the members by position, and the absent fourth element leaves its member
    // false. The outer parentheses keep the commas from splitting the macro's arguments.
    EXPECT_EQ(*positional, (FormattingMarks{true, false, true, false}));

    EXPECT_FALSE(read_markup_options_json(R"({"insertMark": "sparkle"})").has_value());
}

TEST(MarksOptions, WrittenFormReadsBack)
{
    MarkupOptions m;
    // The values set here differ from the defaults checked in the first test, so a writer that
    // dropped one would read back unequal.
    m.insertMark = InsertMark::ColorOnly;
    m.deleteColor = doc::Rgb{9, 8, 7};
    m.changedLines = ChangeBarPosition::None;
    m.balloons = BalloonMode::Inline;
    auto back = read_markup_options_json(write_markup_options_pretty(m));
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(*back, m);
    FormattingMarks f{false, true, false, true};
    EXPECT_EQ(read_formatting_marks_json(write_formatting_marks_pretty(f)).value(), f);
}

TEST(MarksOptions, MarkNamesAreExact)
{
    struct Case {
        std::string_view json;
        // An empty insert marks text the reader must refuse. A row that sets insert must also set
        // del, since both are dereferenced after a successful read.
        std::optional<InsertMark> insert;
        std::optional<DeleteMark> del;
    };
    const Case cases[] = {
        {R"({"insertMark": "doubleUnderline"})", InsertMark::DoubleUnderline, DeleteMark::Strikethrough},
        {R"({"insertMark": "none"})", InsertMark::None, DeleteMark::Strikethrough},
        {R"({"deleteMark": "hash"})", InsertMark::Underline, DeleteMark::Hash},
        {R"({"deleteMark": "colorOnly"})", InsertMark::Underline, DeleteMark::ColorOnly},
        {R"({"insertMark": "Underline"})", std::nullopt, std::nullopt},  // names are exact
        {R"({"deleteMark": ""})", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto got = read_markup_options_json(c.json);
        ASSERT_EQ(got.has_value(), c.insert.has_value());
        if (!got)
            continue;
        EXPECT_EQ(got->insertMark, *c.insert);
        EXPECT_EQ(got->deleteMark, *c.del);
    }
}

}
}

/*
 * Checks where a ribbon row's items land and which state the items show. The row tests hand an
 * item list, a leading edge, a top and a direction to place_item_row and compare the boxes in list
 * order. The state tests fill in a RibbonInputs by hand and ask item_checked about items of the
 * same lists. The font size box is tested both ways, from format state to text and from typed text
 * to the value sent.
 */
#include "ui/ribbon/ribbon_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::ui {
namespace {

struct Span {
    float left;
    float right;
};

// The count is asserted first because the loop indexes boxes by the expected spans. A failed
// assert leaves only this helper, so the calling test goes on to its next row.
void expect_spans(const std::vector<Rect>& boxes, const std::vector<Span>& expected)
{
    ASSERT_EQ(boxes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(boxes[i].min.x, expected[i].left);
        EXPECT_FLOAT_EQ(boxes[i].max.x, expected[i].right);
        EXPECT_FLOAT_EQ(boxes[i].height(), kItemRowHeight);
    }
}

// Neighbours stand 1 apart and an item's extra gap is added to that: the size box ends at 203, so
// the next item starts at 203 + 1 + 3 = 207.
TEST(RibbonRows, FontRowsPlaceTheirItemsWithTheirGaps)
{
    // Font box 150, size box 52, 3 more before Increase Font Size, the 34-wide Change Case menu.
    expect_spans(place_item_row(font_name_size_items(), 0, 0, false),
                 {{0, 150}, {151, 203}, {207, 231}, {232, 256}, {257, 291}, {292, 316}, {317, 341}});
    // Split buttons are 24 + 11 wide; 4 more before the Text Effects and Typography menu.
    expect_spans(place_item_row(character_format_items(), 0, 0, false),
                 {{0, 24}, {25, 49}, {50, 85}, {86, 110}, {111, 135}, {136, 160}, {161, 185}, {186, 210},
                  {215, 249}, {250, 285}, {286, 321}});
}

TEST(RibbonRows, ParagraphRowsPlaceTheirItemsWithTheirGaps)
{
    // Three items here have 4 more before them: 107 + 1 + 4 = 112, 161 + 1 + 4 = 166 and 215 + 1 +
    // 4 = 220.
    expect_spans(place_item_row(paragraph_list_items(), 0, 0, false),
                 {{0, 35}, {36, 71}, {72, 107}, {112, 136}, {137, 161}, {166, 190}, {191, 215}, {220, 244},
                  {245, 269}});
    expect_spans(place_item_row(paragraph_alignment_items(), 0, 0, false),
                 {{0, 24}, {25, 49}, {50, 74}, {75, 99}, {104, 138}, {139, 174}, {175, 210}});
}

TEST(RibbonRows, RightToLeftRowsMirrorFromTheRightEdge)
{
    const auto ltr = place_item_row(character_format_items(), 0, 10, false);
    // With the last argument true, the x passed in is the row's right edge. Boxes keep list order,
    // so index i is the same item in both rows: 0 to 24 becomes 476 to 500.
    const auto rtl = place_item_row(character_format_items(), 500, 10, true);
    ASSERT_EQ(ltr.size(), rtl.size());
    for (std::size_t i = 0; i < ltr.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(rtl[i].max.x, 500 - ltr[i].min.x);
        EXPECT_FLOAT_EQ(rtl[i].min.x, 500 - ltr[i].max.x);
        EXPECT_FLOAT_EQ(rtl[i].min.y, 10);
    }
    // The main part of a split button stands on the leading side.
    const Rect underline = rtl[2];
    // The box from 50 to 85 is mirrored to 415 to 450, so the main part ends at 450 and the arrow
    // starts at 415.
    EXPECT_FLOAT_EQ(split_parts(underline, true).main.max.x, underline.max.x);
    EXPECT_FLOAT_EQ(split_parts(underline, true).arrow.min.x, underline.min.x);
    EXPECT_FLOAT_EQ(split_parts(ltr[2], false).main.min.x, ltr[2].min.x);
    EXPECT_FLOAT_EQ(split_parts(ltr[2], false).main.width(), kSplitMainWidth);
}

TEST(RibbonFormatState, BoxTextsAndCheckedItems)
{
    const json::Value state = json::Value::object(
        {{"bold", true}, {"italic", false}, {"underline", "yes"}, {"size", 10.5}, {"font", "Amiri"}});
    EXPECT_EQ(font_size_text(state), "10.5");
    // A whole size shows no decimals, whether it is stored as an integer or as a double.
    EXPECT_EQ(font_size_text(json::Value::object({{"size", 11}})), "11");
    EXPECT_EQ(font_size_text(json::Value::object({{"size", 11.0}})), "11");
    EXPECT_EQ(font_name_text(state), "Amiri");
    // A selection over several fonts and sizes has neither key: both boxes are empty.
    EXPECT_EQ(font_size_text(json::Value::object()), "");
    EXPECT_EQ(font_name_text(json::Value::object()), "");
    // A state that is not an object gives an empty text too.
    EXPECT_EQ(font_size_text(json::Value("12")), "");

    RibbonInputs inputs;
    inputs.format_state = state;
    struct Case {
        std::string_view command;
        bool checked;
    };
    const Case cases[] = {
        {"format.bold", true},
        {"format.italic", false},
        {"format.underline", false},  // a value of another type counts as not set
        {"format.strikethrough", false},
        {"format.enclose", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Without this flag, a command missing from the row would compare nothing and its case
        // would pass.
        bool found = false;
        for (const RibbonItemSpec& item : character_format_items()) {
            if (item.command == c.command) {
                found = true;
                EXPECT_EQ(item_checked(item, inputs), c.checked);
            }
        }
        EXPECT_TRUE(found);
    }
    // With a state that is not an object, an item reads as unchecked.
    inputs.format_state = json::Value(true);
    EXPECT_FALSE(item_checked(character_format_items()[0], inputs));
}

TEST(RibbonFormatState, SizeBoxReadsTypedNumbers)
{
    struct Case {
        std::string_view text;
        // No value means the text is not wholly a number. A JSON null is a different result: the
        // text was read as a number but is not finite, as with 1e400, which overflows a double.
        std::optional<json::Value> sent;
    };
    const Case cases[] = {
        {" 13 ", json::Value(13.0)},
        {"10.5", json::Value(10.5)},
        {"+9", json::Value(9.0)},
        {"abc", std::nullopt},
        {"12pt", std::nullopt},
        {"", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", json::Value(nullptr)},
        {"1e400", json::Value(nullptr)},
        {"-4", json::Value(-4.0)},  // the command reports sizes out of range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(font_size_param(c.text), c.sent);
    }
    const std::vector<std::string> sizes = font_size_choices();
    ASSERT_EQ(sizes.size(), 17u);
    EXPECT_EQ(sizes[3], "10.5");
    EXPECT_EQ(sizes[4], "11");
    EXPECT_EQ(sizes.back(), "72");
}

TEST(RibbonParagraph, AlignmentButtonsFollowThePhysicalSide)
{
    // The stored value counts from the paragraph's start, the side from the left. Right-to-left
    // therefore swaps 0 and 2 and leaves 1 and 3 alone.
    struct Case {
        std::uint8_t stored;
        bool rtl;
        std::uint8_t side;
    };
    const Case cases[] = {
        {0, false, 0}, {0, true, 2},  // start: the right side of a right-to-left paragraph
        {2, false, 2}, {2, true, 0}, {1, true, 1}, {3, true, 3},
        {4, false, 255},               // distributed checks none of the four
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.stored) << (c.rtl ? " rtl" : " ltr"));
        EXPECT_EQ(physical_alignment(c.stored, c.rtl), c.side);
    }

    // The direction is left at its default, left-to-right, so the stored 2 stays on the right
    // side.
    RibbonInputs inputs;
    inputs.paragraph.alignment = 2;
    inputs.paragraph.numbered = true;
    inputs.paragraph.multilevel = true;
    // Filled in row order, lists before alignment, so the comparison below also fixes the order of
    // the items.
    std::vector<std::string_view> checked;
    for (auto row : {paragraph_list_items(), paragraph_alignment_items()}) {
        for (const RibbonItemSpec& item : row) {
            if (item_checked(item, inputs))
                checked.push_back(item.command);
        }
    }
    // Numbering and Multilevel List each show their own flag; a left-to-right paragraph checks
    // the left-to-right button.
    EXPECT_EQ(checked, (std::vector<std::string_view>{"para.numbering", "para.multilevel", "para.ltr",
                                                      "para.alignRight"}));
}

}
}

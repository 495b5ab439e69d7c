// Comment balloons beside the pages when printing with markup.

#include "page_driver_fixtures.h"

#include "layout/notes/comment_balloons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using namespace page_driver_fixtures;

// Stores the text as a part of its own and a comment record that points to it. Nothing is anchored
// in the body here; that takes a paragraph from commented(). A `parent` makes the comment a reply,
// and an id used twice replaces the earlier record.
std::uint32_t add_comment(doc::Document& document, std::uint32_t id, const std::string& author, const std::string& text,
                          std::optional<std::uint32_t> parent = std::nullopt)
{
    const std::uint32_t part = add_part(document, doc::PartKind::Comment, para({.text = text}));
    doc::Comment comment;
    comment.author = author;
    comment.part = part;
    comment.parent = parent;
    document.comments.make_mut().insert_or_assign(id, std::move(comment));
    return id;
}

doc::Paragraph commented(std::uint32_t id, int lines)
{
    doc::Paragraph paragraph = para({.lines = lines});
    // Only a start mark is inserted, before the first character; the tests expect a balloon from
    // that alone.
    doc::InlineObject start;
    start.value = doc::InlineObject::CommentStart{id};
    EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, 0, std::move(start), text_props()));
    return paragraph;
}

// The white boxes of the balloons on a page: their rectangles, top to bottom.
std::vector<Rect> balloon_boxes(const LayoutPage& page)
{
    std::vector<Rect> out;
    // Nothing is sorted: the boxes keep the order of the page's items, and the callers count on
    // that being top to bottom.
    for (const auto& item : page.body)
        if (const auto* fill = item.get_if<Fill>(); fill && fill->color == doc::Rgb{255, 255, 255})
            out.push_back(fill->rect);
    return out;
}

DocLayout lay_out_with_balloons(const doc::Document& document)
{
    LayoutOptions options = print_layout_options(NumeralMode::Arabic);
    options.final_view = 0;
    options.markup_balloons = 1;
    LayoutContext context;
    DocLayout layout;
    layout_document(layout, document, context, options);
    return layout;
}

TEST(CommentBalloons, ThreadsStandInTheMarkupAreaBesideTheirAnchors)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    add_comment(document, 1, "Ann", "First remark");
    add_comment(document, 2, "Bob", "An answer", 1);
    add_comment(document, 3, "Bob", "Second remark");
    // Comment 2 gets no mark in the text; it is reached only through its parent, comment 1.
    add(document, commented(1, 1));
    add(document, commented(3, 1));
    const DocLayout layout = lay_out_with_balloons(document);
    ASSERT_EQ(layout.pages.size(), 1U);
    const LayoutPage& page = layout.pages[0];
    // The markup area is added to the right of the 612 pt paper, so x 612 is where it begins.
    EXPECT_FLOAT_EQ(page.width, 612 + kMarkupAreaWidth);
    EXPECT_FLOAT_EQ(page.markup_width, kMarkupAreaWidth);

    const auto anchors = collect_comment_anchors(document);
    ASSERT_EQ(anchors.size(), 2U) << "the reply has no balloon of its own";
    EXPECT_EQ(anchors[0].comment, 1U);
    // Replies are keyed by the parent's id.
    EXPECT_EQ(collect_comment_replies(document).at(1), std::vector<std::uint32_t>{2});

    const auto boxes = balloon_boxes(page);
    ASSERT_EQ(boxes.size(), 2U);
    for (const auto& box : boxes) {
        // Boxes start 9 pt inside the markup area.
        EXPECT_FLOAT_EQ(box.x, 612 + 9);
        EXPECT_FLOAT_EQ(box.w, kBalloonWidth);
    }
    // At least 6 pt separate one box from the next; 0.01 absorbs float rounding.
    EXPECT_GE(boxes[1].y, boxes[0].y + boxes[0].h + 6 - 0.01) << "balloons do not overlap";
    EXPECT_GT(boxes[0].h, boxes[1].h) << "the first thread holds its reply";

    // Each thread in its author's colour: its bar and its dashed connector to the anchor.
    std::vector<doc::Rgb> bars;
    int dashed = 0;
    for (const auto& item : page.body) {
        // A bar is known by its width alone, so any other fill exactly 3 pt wide would be counted
        // too.
        if (const auto* fill = item.get_if<Fill>(); fill && fill->rect.w == 3)
            bars.push_back(fill->color);
        if (const auto* r = item.get_if<Rule>(); r && r->border.style == doc::BorderStyle::Dashed) {
            ++dashed;
            // The connector stops at the paper's edge, not at the box 9 pt further on.
            EXPECT_FLOAT_EQ(r->to.x, 612);
        }
    }
    ASSERT_EQ(bars.size(), 2U);
    // The first thread keeps Ann's colour although Bob replied in it; the second, started by Bob,
    // has his.
    EXPECT_EQ(bars[0], (doc::Rgb{0xB0, 0x1E, 0x8F}));
    EXPECT_EQ(bars[1], (doc::Rgb{0x1E, 0x6E, 0xB0}));
    EXPECT_EQ(dashed, 2);
}

TEST(CommentBalloons, BalloonsStopAtThePageFootAndPagesStayWithoutComments)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    // Forty comments on one short page: those that find no room below the last are left out.
    for (std::uint32_t id = 1; id <= 40; ++id) {
        add_comment(document, id, "Ann", "A remark long enough to take two lines of the balloon's narrow column of text.");
        add(document, commented(id, 1));
    }
    const DocLayout layout = lay_out_with_balloons(document);
    // All forty anchors share one page, so their balloons compete for the same height.
    ASSERT_EQ(layout.pages.size(), 1U);
    const auto boxes = balloon_boxes(layout.pages[0]);
    ASSERT_FALSE(boxes.empty());
    EXPECT_LT(boxes.size(), 40U);
    // The lowest box may reach y 780, which is 12 pt above the paper's bottom edge.
    for (const auto& box : boxes)
        EXPECT_LE(box.y + box.h, 792 - 12 + 0.01);

    doc::Document plain = letter();
    add(plain, para({.lines = 2}));
    const DocLayout unchanged = lay_out_with_balloons(plain);
    // With the same options but no comments, the page gets no markup area and keeps the paper's
    // width.
    EXPECT_FLOAT_EQ(unchanged.pages[0].width, 612);
    EXPECT_FLOAT_EQ(unchanged.pages[0].markup_width, 0);
}

}
}

/*
 * Checks how the text of a paragraph is put together: form feeds split it, deleted and hidden runs
 * are filtered, and text box stories are drawn into it. Objects are taken in the order of their
 * characters in the text, so several checks are about keeping that count right when something is
 * skipped.
 */
#include "flow_flatten_fixtures.h"

#include "doc/construct.h"

#include <gtest/gtest.h>

namespace calvera::formats::flow {
namespace {

using namespace flow_flatten_fixtures;

TEST(ExportBlocks, ParagraphsAndFormFeeds)
{
    const auto empty = flatten(document_of({text_block("")}));
    ASSERT_EQ(empty.blocks.size(), 1u);
    EXPECT_TRUE(para_at(empty, 0).inlines.empty());

    // The form feed itself disappears from the text; the break is kept as a flag on the part that
    // follows it.
    const auto split = flatten(document_of({text_block("a\fb")}));
    ASSERT_EQ(split.blocks.size(), 2u);
    EXPECT_EQ(para_text(para_at(split, 0)), "a");
    EXPECT_FALSE(para_at(split, 0).page_break_before);
    EXPECT_EQ(para_text(para_at(split, 1)), "b");
    EXPECT_TRUE(para_at(split, 1).page_break_before);

    // With nothing before the form feed no empty paragraph is made, and the text after it is still
    // the list item.
    const auto leading = flatten(document_of({text_block("\fitem", listed(1, 0))}));
    ASSERT_EQ(leading.blocks.size(), 1u);
    EXPECT_EQ(para_at(leading, 0).list, ListKind::Ordered);
    EXPECT_TRUE(para_at(leading, 0).page_break_before);

    const auto list_split = flatten(document_of({text_block("a\fb", listed(1, 0))}));
    ASSERT_EQ(list_split.blocks.size(), 2u);
    EXPECT_EQ(para_at(list_split, 1).list, ListKind::None) << "the part after a page break is no list item";
}

TEST(ExportBlocks, DeletedAndHiddenRuns)
{
    doc::CharProps deleted;
    deleted.del = 1;
    doc::CharProps hidden;
    hidden.hidden = true;
    doc::CharProps inserted;
    inserted.ins = 0;
    const std::string obj(kObj);
    // Three object characters stand for the three fields, one each in the deleted, hidden and last
    // run. With deletions dropped, the last run must still get "third", so the skipped runs have
    // to use up "first" and "second".
    auto document = document_of({block(make_para(
        {{"keep ", inserted}, {"gone" + obj, deleted}, {"hid" + obj, hidden}, {" " + obj}},
        {field("A", "first"), field("B", "second"), field("C", "third")}))});

    const auto dropped = flatten(document, Revisions::Drop);
    EXPECT_EQ(para_text(para_at(dropped, 0)), "keep  third") << "objects in skipped runs are passed over";
    const auto& first = std::get<FlowSpan>(para_at(dropped, 0).inlines[0].value);
    EXPECT_FALSE(first.style.ins.has_value());

    // Keeping revisions brings back the deleted run with its field, marked as Bob's; the hidden
    // run stays out in this mode too.
    const auto kept = flatten(document, Revisions::Keep);
    const auto& inlines = para_at(kept, 0).inlines;
    ASSERT_EQ(inlines.size(), 3u);
    EXPECT_EQ(std::get<FlowSpan>(inlines[0].value).style.ins,
              (FlowRevision{"Ann", "2024-05-06T07:08:00Z", 0}));
    EXPECT_EQ(std::get<FlowSpan>(inlines[1].value).text, "gonefirst");
    EXPECT_EQ(std::get<FlowSpan>(inlines[1].value).style.del, (FlowRevision{"Bob", "2024-05-07T00:00:00Z", 1}));
    EXPECT_EQ(std::get<FlowSpan>(inlines[2].value).text, " third");
}

TEST(ExportBlocks, TextBoxTextJoinsTheParagraph)
{
    auto document = document_of({});
    const auto box = doc::add_part_or_zero(document, doc::PartKind::TextBox,
                                           {text_block("inside"), text_block("box")});
    const auto header = doc::add_part_or_zero(document, doc::PartKind::Header, {text_block("not a box")});
    IO::Shape shape;
    shape.kind = doc::ShapeKind::TextBox;
    shape.story = box;
    IO::Shape hidden = shape;
    hidden.placement.hidden = true;
    // This shape says it is a text box, but its story is a header part, so it must add no text.
    IO::Shape wrong_kind = shape;
    wrong_kind.story = header;
    IO::Group group;
    group.children.push_back(doc::GroupChild{0, 0, IO{shape}});
    const std::string obj(kObj);
    document.body = {block(make_para({{"a" + obj + obj + obj + obj + "z"}},
                                     {IO{shape}, IO{hidden}, IO{wrong_kind}, IO{group}}))};
    // Two of the four objects give text, the plain shape and the one inside the group. A space
    // goes before each box's text and a line break between its paragraphs, but nothing after it,
    // so "z" follows "box" directly.
    EXPECT_EQ(para_text(para_at(flatten(document), 0)), "a inside\nbox inside\nboxz");
}

}
}

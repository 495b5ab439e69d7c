/*
 * Checks what the flow builder makes of inline content: text, pictures, bookmarks, equations and
 * tracked changes. Objects leave a U+FFFC placeholder in the paragraph text and their data in a
 * separate list, while picture bytes and revisions are held once in the document and referred to
 * by name or index.
 */
#include "flow_builder_fixtures.h"

#include "formats/flow/limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::formats::flow {
namespace {

using namespace flow_builder_fixtures;

TEST(BlocksToDocument, TextIsCleanedOfControlsAndObjectCharacters)
{
    // 0x01, 0x7F, U+0085 and a literal U+FFFC vanish, while tab, newline, form feed and 0x0E stay;
    // the stray 0xFF becomes U+FFFD. The literal is split after \x0E because a hex escape would
    // take the following 'e' as another digit.
    const auto document = build({FlowBlock(text_para("a\x01\tb\nc\fd\x0E" "e\x7F\xC2\x85\xEF\xBF\xBC" "f\xFF"))});
    EXPECT_EQ(para_at(document, 0).text(), "a\tb\nc\fd\x0E" "ef\xEF\xBF\xBD");
    EXPECT_TRUE(para_at(document, 0).objects().empty());
}

TEST(BlocksToDocument, PicturesBookmarksAndEquations)
{
    const auto bytes = base::make_bytes({1, 2, 3});
    FlowPara para;
    para.inlines.push_back(FlowInline{FlowImage{"png", "first", bytes, std::nanf(""), 3000}});
    // A separate buffer with equal bytes, so the sharing must go by content.
    para.inlines.push_back(FlowInline{FlowImage{"png", "again", base::make_bytes({1, 2, 3}), 10, 0}});
    para.inlines.push_back(FlowInline{FlowInline::Bookmark{"mark"}});
    para.inlines.push_back(FlowInline{FlowInline::DrawingText{"ignored"}});
    para.inlines.push_back(FlowInline{FlowInline::Equation{"a\x01/b", true}});
    para.inlines.push_back(FlowInline{FlowInline::Equation{"\x01", false}});
    const auto document = build({FlowBlock(para)});
    EXPECT_EQ(document.media->size(), 1u) << "identical bytes are stored once";
    const auto& objects = para_at(document, 0).objects();
    // Six inlines give five objects: the bookmark makes a start and an end, the drawing text makes
    // none, and the second equation is dropped because nothing is left of it after cleaning.
    ASSERT_EQ(objects.size(), 5u);
    const auto& first = std::get<doc::InlineObject::Image>(objects[0].value);
    EXPECT_EQ(first.media, "image1.png");
    EXPECT_EQ(first.alt, "first");
    // Sizes are brought into range: the NaN width becomes 72, the height of 3000 becomes 1584, and
    // the second picture's height of 0 becomes 1.
    EXPECT_EQ(first.w, 72);
    EXPECT_EQ(first.h, 1584);
    const auto& second = std::get<doc::InlineObject::Image>(objects[1].value);
    EXPECT_EQ(second.media, "image1.png");
    EXPECT_EQ(second.h, 1);
    EXPECT_EQ(std::get<doc::InlineObject::BookmarkStart>(objects[2].value).name, "mark");
    EXPECT_EQ(std::get<doc::InlineObject::BookmarkEnd>(objects[3].value).name, "mark");
    const auto& equation = std::get<doc::InlineObject::Equation>(objects[4].value);
    EXPECT_EQ(equation.linear, "a/b");
    EXPECT_TRUE(equation.display);
    std::string five_objects;
    for (int i = 0; i < 5; ++i)
        five_objects += "\xEF\xBF\xBC";
    EXPECT_EQ(para_at(document, 0).text(), five_objects);
}

TEST(BlocksToDocument, RevisionsAreShared)
{
    SpanStyle first;
    first.ins = FlowRevision{"Ann", "2024-01-01", std::nullopt};
    SpanStyle same = first;
    same.bold = true;
    SpanStyle other_id;
    other_id.ins = FlowRevision{"Ann", "2024-01-01", 7};
    SpanStyle deletion;
    deletion.del = FlowRevision{"Ann", "2024-01-01", std::nullopt};
    FlowPara para;
    push_text_run(para.inlines, "a", first);
    push_text_run(para.inlines, "b", same);
    push_text_run(para.inlines, "c", other_id);
    push_text_run(para.inlines, "d", deletion);
    para.mark_ins = FlowRevision{"Ann", "2024-01-01", std::nullopt};
    const auto document = build({FlowBlock(para)});
    const auto& revisions = *document.revisions;
    // A different id or kind makes a new entry, a different run style doesn't. So "a", "b" and the
    // paragraph mark use index 0, the insertion with id 7 gets index 1 and the deletion index 2.
    ASSERT_EQ(revisions.size(), 3u);
    const auto& runs = para_at(document, 0).runs();
    EXPECT_EQ(runs[0].props->ins, 0u);
    EXPECT_EQ(runs[1].props->ins, 0u);
    EXPECT_EQ(runs[2].props->ins, 1u);
    EXPECT_EQ(runs[3].props->del, 2u);
    EXPECT_EQ(revisions[2].kind, doc::RevisionKind::Delete);
    EXPECT_EQ(para_at(document, 0).mark().ins, 0u);
}

TEST(RtfBlocksToDocument, ReusesTheDocumentsRevisions)
{
    auto document = doc::new_document();
    // The document already holds this insertion, so the new run must point at index 0 and the
    // table must not grow.
    document.revisions.make_mut().push_back(doc::Revision{doc::RevisionKind::Insert, "Ann", "d", {}});
    SpanStyle style;
    style.ins = FlowRevision{"Ann", "d", std::nullopt};
    const std::vector<FlowBlock> blocks = {FlowBlock(text_para("x", style))};
    const auto converted = rtf_blocks_to_document(document, blocks);
    ASSERT_EQ(converted.size(), 1u);
    EXPECT_EQ(converted[0]->paragraph()->runs()[0].props->ins, 0u);
    EXPECT_EQ(document.revisions->size(), 1u);
    // An empty list of blocks still gives one block back.
    EXPECT_EQ(rtf_blocks_to_document(document, {}).size(), 1u);
}

}
}

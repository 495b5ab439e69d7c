/*
 * Checks that copying a Document is cheap and still behaves like a full copy. Each case copies a
 * sample, edits the original, then looks at both sides: the copy must keep its content and its
 * block addresses, and the edited document must still share the blocks the edit had no need to
 * touch. Content is compared with a separately built sample, because a faulty write through a
 * shared block would change original and copy alike.
 */
#include "model_document_fixtures.h"

#include <gtest/gtest.h>

using namespace model_document_fixtures;

namespace {

// Body: 0 "zero", 1 "one", 2 table [["cell a", "cell b"]], 3 "three", 4 "four"; a header part.
Document sample()
{
    Document doc = new_document();
    doc.body = {para("zero"), para("one"), one_cell_table({para("cell a"), para("cell b")}), para("three"),
                para("four")};
    // The edits below address this header as part(1), so it has to be the first part added.
    MUST(add_part(doc, PartKind::Header, {para("head")}));
    return doc;
}

TEST(DocumentCopy, EveryPrimitiveLeavesTheOtherCopyAloneAndUntouchedBlocksShared)
{
    struct Case {
        const char* name;
        // Indices refer to the body before the edit. The list is empty where a block is merely
        // inserted or where the edit writes to the header.
        std::vector<std::size_t> changed;  // body blocks the edit may replace; the others stay shared
        std::function<void(Document&)> edit;
    };
    const Case cases[] = {
        {"split", {1}, [](Document& d) { MUST(split_paragraph_at(d, body_pos(1, 1))); }},
        {"insert text", {1}, [](Document& d) { MUST(insert_text_at(d, body_pos(1, 3), "!", {})); }},
        {"insert object", {3},
         [](Document& d) { MUST(insert_object_at(d, body_pos(3, 0), InlineObject{InlineObject::FieldEnd{}}, {})); }},
        {"insert into a cell", {2},
         [](Document& d) { MUST(insert_text_at(d, Pos{StoryRef::body(), {2, 0, 0, 1}, 0}, "x", {})); }},
        {"insert block", {}, [](Document& d) { MUST(insert_block_at(d, StoryRef::body(), {1}, Block(new_paragraph()))); }},
        {"remove block", {3}, [](Document& d) { MUST(remove_block_at(d, StoryRef::body(), {3})); }},
        {"remove block in a cell", {2}, [](Document& d) { MUST(remove_block_at(d, StoryRef::body(), {2, 0, 0, 0})); }},
        {"bold", {0, 1},
         [](Document& d) { MUST(edit_char_props_in_range(d, body_pos(0, 2), body_pos(1, 2), [](CharProps& p) { p.bold = true; })); }},
        {"centre", {3, 4},
         [](Document& d) {
             MUST(edit_para_props_in_range(d, body_pos(3, 0), body_pos(4, 1), [](ParaProps& p) { p.align = ParaAlign::Center; }));
         }},
        {"header text", {}, [](Document& d) { MUST(insert_text_at(d, Pos{StoryRef::part(1), {0}, 0}, "x", {})); }},
        {"replace header", {}, [](Document& d) { MUST(set_story_blocks(d, StoryRef::part(1), {})); }},
        {"normalize runs", {0, 1, 2, 3, 4}, [](Document& d) { normalize_all_runs(d); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc = sample();
        // The copy must be taken before the edit, so that the blocks have two owners and writing
        // in place would be visible.
        const Document copy = doc;
        const Document pristine = sample();  // equal content, no sharing
        ASSERT_EQ(copy, pristine);
        std::vector<const void*> addresses;
        for (const auto& block : copy.body)
            addresses.push_back(block.identity());
        // The second block in the cell is tracked separately, because the address of the table
        // says nothing about the blocks inside it.
        const void* cell_block = copy.body[2]->table()->rows[0].cells[0].blocks[1].identity();

        c.edit(doc);

        EXPECT_EQ(copy, pristine);
        for (std::size_t i = 0; i < copy.body.size(); ++i)
            EXPECT_EQ(copy.body[i].identity(), addresses[i]) << "copy block " << i;
        EXPECT_EQ(copy.body[2]->table()->rows[0].cells[0].blocks[1].identity(), cell_block);
        // Untouched blocks are still the same shared blocks in the edited document.
        for (std::size_t i = 0; i < copy.body.size(); ++i) {
            const bool may_change = std::find(c.changed.begin(), c.changed.end(), i) != c.changed.end();
            if (may_change)
                continue;
            // The whole body is searched, since an edit can shift positions: after inserting at
            // index 1, the old block 1 sits at index 2.
            const bool still_shared = std::any_of(doc.body.begin(), doc.body.end(),
                                                  [&](const SharedBlock& b) { return b.shares_with(copy.body[i]); });
            EXPECT_TRUE(still_shared) << "block " << i;
        }
    }
}

TEST(DocumentCopy, WritingIntoASharedTableKeepsUntouchedCellBlocksShared)
{
    Document doc = sample();
    const Document copy = doc;
    MUST(insert_text_at(doc, Pos{StoryRef::body(), {2, 0, 0, 0}, 0}, ">", {}));
    const auto& mine = doc.body[2]->table()->rows[0].cells[0].blocks;
    const auto& theirs = copy.body[2]->table()->rows[0].cells[0].blocks;
    // Writing into a cell replaces the blocks along the path, here the table and cell block 0. The
    // new table takes over the handle of cell block 1, so that one stays shared.
    EXPECT_FALSE(doc.body[2].shares_with(copy.body[2]));
    EXPECT_FALSE(mine[0].shares_with(theirs[0]));
    EXPECT_TRUE(mine[1].shares_with(theirs[1]));
    EXPECT_EQ(theirs[0]->paragraph()->text(), "cell a");
    EXPECT_EQ(mine[0]->paragraph()->text(), ">cell a");
}

TEST(DocumentCopy, LargeMembersAreShared)
{
    const Document doc = sample();
    const Document copy = doc;
    // shares_with tests for the same storage, which equality would not show.
    EXPECT_TRUE(copy.styles.shares_with(doc.styles));
    EXPECT_TRUE(copy.parts.shares_with(doc.parts));
    EXPECT_TRUE(copy.settings.shares_with(doc.settings));
    EXPECT_TRUE(copy.media.shares_with(doc.media));
}

}

// Document copies share every block neither of them has changed: undo steps and snapshots are
// plain copies, so an edit must never show through to a copy, and a copy must cost no block copies.

#include "doc/document.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/story.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace calvera;
using namespace calvera::doc;

namespace {

using namespace calvera::doc_test;

SharedBlock para(std::string_view text) { return share_block(Block(paragraph_from_text(text, CharProps{}))); }

// Body: 0 "zero", 1 "one", 2 table [["cell a", "cell b"]], 3 "three", 4 "four"; a header part.
Document sample()
{
    Document doc = new_document();
    doc.body = {para("zero"), para("one"), one_cell_table({para("cell a"), para("cell b")}), para("three"),
                para("four")};
    MUST(add_part(doc, PartKind::Header, {para("head")}));
    return doc;
}

}

TEST(DocumentCopy, EveryPrimitiveLeavesTheOtherCopyAloneAndUntouchedBlocksShared)
{
    struct Case {
        const char* name;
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
        const Document copy = doc;
        const Document pristine = sample();  // equal content, no sharing
        ASSERT_EQ(copy, pristine);
        std::vector<const void*> addresses;
        for (const auto& block : copy.body)
            addresses.push_back(block.identity());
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
    EXPECT_TRUE(copy.styles.shares_with(doc.styles));
    EXPECT_TRUE(copy.parts.shares_with(doc.parts));
    EXPECT_TRUE(copy.settings.shares_with(doc.settings));
    EXPECT_TRUE(copy.media.shares_with(doc.media));
}

TEST(MakeBlockMut, InPlaceWhenAloneCopiedWhenShared)
{
    SharedBlock block = para("x");
    const void* alone = block.identity();
    make_block_mut(block);
    EXPECT_EQ(block.identity(), alone);

    const SharedBlock other = block;
    const std::uint64_t stamp = block->paragraph()->stamp();
    Block& mine = make_block_mut(block);
    EXPECT_NE(block.identity(), other.identity());
    // A copy keeps the stamp, so layout caches stay valid until it is edited.
    EXPECT_EQ(mine.paragraph()->stamp(), stamp);
}

TEST(NewDocument, HoldsTheNewDocumentValues)
{
    const Document doc = new_document();
    ASSERT_EQ(doc.body.size(), 1u);
    EXPECT_EQ(doc.body[0]->paragraph()->text(), "");
    EXPECT_EQ(doc.lastSection, SectionProps{});
    EXPECT_EQ(doc.lastSection.pageW, 612);
    EXPECT_EQ(doc.lastSection.marginLeft, 72);
    EXPECT_TRUE(doc.parts->empty());
    EXPECT_TRUE(doc.comments->empty());
    EXPECT_TRUE(doc.revisions->empty());
    EXPECT_TRUE(doc.sources->empty());
    EXPECT_TRUE(doc.customProps->empty());
    EXPECT_TRUE(doc.media->empty());
    EXPECT_TRUE(doc.passthrough->empty());
    EXPECT_EQ(*doc.core, CoreProps{});
    EXPECT_TRUE(doc.footnoteSeparators.empty());
    EXPECT_FALSE(doc.styles->styles.empty());

    const Settings& s = *doc.settings;
    EXPECT_EQ(s, default_settings());
    EXPECT_FALSE(s.trackChanges);
    EXPECT_EQ(s.defaultTab, 36.0f);
    EXPECT_EQ(s.hyphenationZone, 18.0f);
    EXPECT_TRUE(s.hyphenateCaps);
    EXPECT_EQ(s.majorFont, "Aptos Display");
    EXPECT_EQ(s.minorFont, "Aptos");
    EXPECT_EQ(s.themeName, "Norvel Calvera");
    EXPECT_EQ(s.footnoteFormat, NumFormat::Decimal);
    EXPECT_EQ(s.endnoteFormat, NumFormat::LowerRoman);
    EXPECT_EQ(s.compatMode, 15u);
    EXPECT_EQ(s.gridH, 9.0f);
    ASSERT_EQ(s.themeColors.size(), 12u);
    EXPECT_EQ(s.themeColors[2], (Rgb{0x0E, 0x28, 0x41}));
    EXPECT_EQ(s.themeColors[11], (Rgb{0x96, 0x60, 0x7D}));
    EXPECT_FALSE(s.zoom || s.math || s.watermark || s.pageColor || s.protection);
}

TEST(DocumentRecords, EmptinessOfSeparatorsAndTextBodies)
{
    EXPECT_TRUE(NoteSeparators{}.empty());
    NoteSeparators present;
    present.separator = BlockList{};
    EXPECT_FALSE(present.empty());
    EXPECT_TRUE(TextBody{}.empty());
    TextBody linked;
    linked.next = 3;
    EXPECT_FALSE(linked.empty());
}

TEST(DocumentRecords, StoryRefEquality)
{
    EXPECT_EQ(StoryRef::body(), (StoryRef{StoryRef::Kind::Body, 5}));
    EXPECT_EQ(StoryRef::part(7), StoryRef::part(7));
    EXPECT_NE(StoryRef::part(7), StoryRef::part(8));
    EXPECT_NE(StoryRef::part(0), StoryRef::body());
    EXPECT_EQ(story_debug_text(StoryRef::part(7)), "Part(7)");
    EXPECT_EQ(story_debug_text(StoryRef::body()), "Body");
}

TEST(DocumentRecords, FieldTablesKeepTheJsonKeyOrder)
{
    struct Case {
        const char* record;
        std::string got;
        const char* want;
    };
    const Case cases[] = {
        {"Document", field_keys<Document>(),
         "body lastSection parts styles numbering comments revisions settings core sources customProps "
         "footnoteSeparators endnoteSeparators media passthrough"},
        {"Part", field_keys<Part>(), "kind blocks body"},
        {"TextBody", field_keys<TextBody>(), "vert anchor next inset autoFit"},
        {"NoteSeparators", field_keys<NoteSeparators>(), "separator continuationSeparator continuationNotice"},
        {"CoreProps", field_keys<CoreProps>(),
         "title subject creator keywords description category lastModifiedBy created modified revision"},
        {"CustomProp", field_keys<CustomProp>(), "name kind value"},
        {"Zoom", field_keys<Zoom>(), "percent fit"},
        {"PagePicture", field_keys<PagePicture>(), "media fill_type title"},
        {"Watermark", field_keys<Watermark>(), "text font color diagonal semitransparent"},
        {"MathProps", field_keys<MathProps>(), "brkBin brkBinSub wrapIndent wrapRight"},
        {"Settings", field_keys<Settings>(),
         "trackChanges defaultTab evenOddHeaders mirrorMargins autoHyphenation hyphenationZone hyphenateCaps "
         "consecutiveHyphenLimit pageColor pagePicture watermark majorFont minorFont themeColors themeName "
         "footnoteFormat endnoteFormat footnotePr endnotePr protection protectFormatting protectHash compatMode "
         "romanFonts sumParagraphSpacing allowSpaceOfSameStyleInTable gridH gridV math bibStyle attachedTemplate "
         "linkStyles zoom removePersonalInfo removeDateTime"},
        {"Table", field_keys<Table>(), "props grid rows controls"},
        {"Row", field_keys<Row>(), "props cells controls"},
        {"Cell", field_keys<Cell>(), "props blocks controls"},
        {"Numbering", field_keys<Numbering>(), "abstracts nums"},
        {"AbstractNum", field_keys<AbstractNum>(), "id name levels nsid tmpl multi_level_type"},
        {"Num", field_keys<Num>(), "id abstractId startOverrides levelOverrides"},
        {"Level", field_keys<Level>(),
         "start format text align indent hanging suffix chr restart restartAfter tab legal style"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(c.got, c.want);
    }
    static_assert(json::Variant<Block>::names.size() == std::variant_size_v<Block::Value>);
}

/*
 * Checks small record types of the model without building a document. One test covers what counts
 * as empty, one covers equality and debug text of story references, and one compares the key lists
 * of the field tables with fixed strings. Those strings make the order of the keys part of what is
 * tested, as well as their names.
 */
#include "model_document_fixtures.h"

#include <gtest/gtest.h>

using namespace model_document_fixtures;

namespace {

TEST(DocumentRecords, EmptinessOfSeparatorsAndTextBodies)
{
    EXPECT_TRUE(NoteSeparators{}.empty());
    NoteSeparators present;
    // A separator that is set but holds no blocks still counts as present, so empty() depends on
    // the field being set and not on its content.
    present.separator = BlockList{};
    EXPECT_FALSE(present.empty());
    EXPECT_TRUE(TextBody{}.empty());
    TextBody linked;
    // The link alone makes the body non-empty, with the other fields left at their defaults.
    linked.next = 3;
    EXPECT_FALSE(linked.empty());
}

TEST(DocumentRecords, StoryRefEquality)
{
    // The number is ignored for the body: {Body, 5} equals body(). For parts it decides, and the
    // kind is compared too, so part(0) is not the body.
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
    // Long key lists are split into adjacent literals that the language joins, so each piece
    // except the last must end in a space or two keys would run together.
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
        // The whole string is compared, so a renamed, added, dropped or moved key fails, and the
        // trace names the record.
        EXPECT_EQ(c.got, c.want);
    }
    // A block alternative added without a name for it, or a name without an alternative, stops the
    // build here.
    static_assert(json::Variant<Block>::names.size() == std::variant_size_v<Block::Value>);
}

}

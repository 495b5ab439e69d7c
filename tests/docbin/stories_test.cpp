/*
 * Builds documents with tables, lists, sections, headers and footnotes as raw bytes and checks the
 * model read from them. Text positions tie the pieces together: paragraph properties are keyed by
 * the position of the mark that ends the paragraph, and the notes and headers have position tables
 * of their own that count from the start of their story. A change to a test's text therefore means
 * new keys and lengths.
 */
#include "stories_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::docbin {
namespace {

using namespace stories_fixtures;

using test::ByteVec;

using test::cat;

using test::put16;

using test::put32;

using test::sprm;

using test::sprm16;

using test::sprm8;

// Gives the modifiers of a row-end paragraph: in a table, end of row, and the cell boundaries in
// twentieths of a point. The list needs at least one boundary, as the cell count is one less than
// its size.
ByteVec table_row_end(std::initializer_list<std::int16_t> boundaries)
{
    ByteVec operand;
    // The size word is one more than the bytes that follow it: for three boundaries it is 8,
    // before one count byte and six bytes of positions.
    put16(operand, static_cast<std::uint32_t>(2 + 2 * boundaries.size()));
    operand.push_back(static_cast<std::uint8_t>(boundaries.size() - 1));
    for (auto v : boundaries)
        put16(operand, static_cast<std::uint16_t>(v));
    return cat({sprm8(0x2416, 1), sprm8(0x2417, 1), sprm(0xD608, operand)});
}

TEST(ReadDocStories, TableOfTwoCells)
{
    DocBuilder b = main_text(u"a\x07" u"b\x07" u"\x07" u"after\r");
    // Each 0x07 ends a paragraph, so the marks are at 1 and 3 for the cells and at 4 for the row
    // end.
    b.para_props[1] = {0, sprm8(0x2416, 1)};
    b.para_props[3] = {0, sprm8(0x2416, 1)};
    b.para_props[4] = {0, table_row_end({0, 2000, 4000})};
    auto doc = read_ok(b);
    ASSERT_EQ(doc.body.size(), 2u);
    const doc::Table* table = doc.body[0]->table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->grid, (std::vector<float>{100, 100}));
    ASSERT_EQ(table->rows.size(), 1u);
    ASSERT_EQ(table->rows[0].cells.size(), 2u);
    EXPECT_EQ(table->rows[0].cells[1].blocks[0]->paragraph()->text(), "b");
    EXPECT_EQ(para(doc.body, 1).text(), "after");
}

TEST(ReadDocStories, NestedTableIsDissolved)
{
    DocBuilder b = main_text(u"a\x07" u"\x07" u"tail\r");
    ByteVec depth2;
    put32(depth2, 2);
    // The paragraph says it is at table depth 2, but the row end after it gives no depth. Its text
    // has to come out as a plain paragraph, and the row end leaves no block: three paragraphs, two
    // blocks.
    b.para_props[1] = {0, cat({sprm8(0x2416, 1), sprm(0x6649, depth2)})};
    b.para_props[2] = {0, table_row_end({0, 1000})};
    auto doc = read_ok(b);
    ASSERT_EQ(doc.body.size(), 2u);
    EXPECT_EQ(para(doc.body, 0).text(), "a");
}

TEST(ReadDocStories, ListsNumberTheirParagraphs)
{
    DocBuilder b = main_text(u"first\rbullet\rstyled\r");
    // One simple numbered list and one bullet list, with one override each.
    ByteVec lst;
    // The table is a count, then a 28-byte entry for each list, then the levels of all lists in
    // the same order. That is why the levels are added after the loop.
    put16(lst, 2);
    for (std::uint32_t lsid : {111u, 222u}) {
        ByteVec lstf(28, 0);
        test::set32(lstf, 0, lsid);
        lstf[26] = 1;  // one level
        lst.insert(lst.end(), lstf.begin(), lstf.end());
    }
    const ByteVec indent = cat({sprm16(0x840F, 720), sprm16(0x8411, static_cast<std::uint16_t>(-360))});
    // The 0 in the text stands for the number of level 0 and comes out as "%1"; the {1} gives its
    // place, counted from 1. The indent of 720 becomes 36 points, and the first line at -360
    // becomes a hanging indent of 18.
    const ByteVec numbered = test::list_level(0, 0, std::u16string{0, u'.'}, {1}, indent);
    // U+F0B7 is a private-use code from the Symbol font and is expected back as the ordinary
    // bullet U+2022.
    const ByteVec bullet = test::list_level(1, 23, u"\xF0B7", {}, {}, {}, 0, 1);
    lst.insert(lst.end(), numbered.begin(), numbered.end());
    lst.insert(lst.end(), bullet.begin(), bullet.end());
    b.list_table = lst;
    ByteVec lfo;
    put32(lfo, 2);
    for (std::uint32_t lsid : {111u, 222u}) {
        ByteVec rec(16, 0);
        test::set32(rec, 0, lsid);
        lfo.insert(lfo.end(), rec.begin(), rec.end());
    }
    lfo.resize(lfo.size() + 8, 0);  // the two LFOData cps
    b.list_overrides = lfo;
    b.styles = {{"Normal", 1, 0x0FFF, {}, {}}, {"List Bullet", 1, 0, cat({sprm16(0x460B, 2)}), {}}};
    // Paragraphs name an override counted from 1, not a list id: 1 leads to list 111 and 2 to list
    // 222.
    b.para_props[5] = {0, cat({sprm8(0x260A, 0), sprm16(0x460B, 1)})};
    b.para_props[12] = {0, cat({sprm16(0x460B, 2)})};
    // No modifiers of its own, just style 1, which names override 2.
    b.para_props[19] = {1, {}};
    auto doc = read_ok(b);
    ASSERT_EQ(doc.numbering->abstracts.size(), 2u);
    const doc::Level& level = doc.numbering->abstracts[0].levels.at(0);
    EXPECT_EQ(level.text, "%1.");
    EXPECT_EQ(level.start, 1u);
    EXPECT_EQ(level.indent, 36.0f);
    EXPECT_EQ(level.hanging, 18.0f);
    EXPECT_EQ(doc.numbering->abstracts[1].levels.at(0).text, "\u2022");
    EXPECT_EQ(doc.numbering->abstracts[1].levels.at(0).suffix, doc::LevelSuffix::Space);
    ASSERT_EQ(doc.numbering->nums.size(), 2u);
    EXPECT_EQ(doc.numbering->nums[1].abstractId, 1u);
    EXPECT_EQ(para(doc.body, 0).props().numbering, (doc::NumRef{1, 0}));
    EXPECT_EQ(para(doc.body, 1).props().numbering, (doc::NumRef{2, 0}));
    // The style's list numbers a paragraph that names none itself.
    EXPECT_EQ(para(doc.body, 2).props().numbering, (doc::NumRef{2, 0}));
}

TEST(ReadDocStories, SectionsHeadersAndFootnotes)
{
    // Main: "one\x0C" ends section 1, "two\x02\r" holds a footnote reference; then the footnote
    // story "note\r", then the header story: six empty separator stories and one odd header.
    std::u16string text = u"one\x0C" u"two\x02\r";
    const auto ccp_text = static_cast<std::uint32_t>(text.size());
    text += u"\x02note\r";
    text += u"Head\r\r";
    DocBuilder b = main_text(text);
    b.ccp_text = ccp_text;
    b.ccp_ftn = 6;
    b.ccp_hdd = 6;
    // The first section ends at 4, just past the 0x0C. It is 15840 by 12240, and being wider than
    // high has to make it landscape, as no modifier says so. The second section stores its columns
    // less one, so 1 gives two.
    b.sections = {{4, cat({sprm8(0x3009, 0), sprm16(0xB01F, 15840), sprm16(0xB020, 12240)})},
                  {ccp_text, sprm16(0x500B, 1)}};
    // Header ranges: six separators, section 0's six slots, section 1's odd header at [0, 5).
    b.header_cps = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 5, 5, 5};
    // The reference counts in the main text, where 0x02 is at 7, while the text range below counts
    // from the start of the footnote story.
    b.footnote_refs = {7};
    b.footnote_text_cps = {0, 6};
    auto doc = read_ok(b);
    ASSERT_GE(doc.body.size(), 2u);
    const doc::Paragraph& first = para(doc.body, 0);
    EXPECT_EQ(first.text(), "one");
    // A section's properties hang on the paragraph that ends it; those of the final section are in
    // doc.lastSection.
    ASSERT_NE(first.section(), nullptr);
    EXPECT_EQ(first.section()->start, doc::SectionStart::Continuous);
    EXPECT_EQ(first.section()->pageW, 792.0f);
    EXPECT_TRUE(first.section()->landscape);
    EXPECT_EQ(doc.lastSection.columns.count, 2u);
    ASSERT_TRUE(doc.lastSection.headers.primary.has_value());
    const auto& header = doc.parts->find(*doc.lastSection.headers.primary)->second;
    EXPECT_EQ(header.kind, doc::PartKind::Header);
    EXPECT_EQ(header.blocks[0]->paragraph()->text(), "Head");
    const doc::Paragraph& second = para(doc.body, 1);
    ASSERT_EQ(second.objects().size(), 1u);
    const auto* ref = std::get_if<doc::InlineObject::NoteRef>(&second.objects()[0].value);
    ASSERT_NE(ref, nullptr);
    const auto& note = doc.parts->find(ref->id)->second;
    EXPECT_EQ(note.kind, doc::PartKind::Footnote);
    // Neither the 0x02 that opens the note nor its paragraph mark is part of the text.
    EXPECT_EQ(note.blocks[0]->paragraph()->text(), "note");
}

}
}

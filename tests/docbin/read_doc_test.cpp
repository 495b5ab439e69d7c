/*
 * Builds small binary documents in memory with DocBuilder, reads them back and checks the text,
 * runs, styles and tracked changes that come out. A typical test starts from main_only(), sets
 * further builder fields, passes the builder to read_ok() and looks at the result through para()
 * or texts(). The main story's length is stored apart from its text, so a test that changes the
 * number of characters has to set ccp_text again. Two helpers, dttm_text() and
 * read_revision_authors(), are also called directly.
 */
#include "doc_builder.h"

#include "docbin/read_doc.h"
#include "docbin/revisions.h"
#include "doc/block.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>

namespace calvera::docbin {
namespace {

using test::ByteVec;
using test::cat;
using test::DocBuilder;
using test::sprm;
using test::sprm16;
using test::sprm8;
using test::u16;

// A builder whose whole text is the main story.
DocBuilder main_only(std::string_view text)
{
    DocBuilder b;
    b.text = u16(text);
    // Counts UTF-16 units, paragraph marks included, so "a\r" would be 2 and a surrogate pair adds
    // 2.
    b.ccp_text = static_cast<std::uint32_t>(b.text.size());
    return b;
}

// A failed read is recorded without ending the test, because gtest's ASSERT macros can't be used
// in a function that returns a value. The caller then goes on with an empty document.
doc::Document read_ok(const DocBuilder& b)
{
    auto bytes = b.build();
    auto read = read_doc(bytes, std::nullopt);
    if (!read)
        ADD_FAILURE() << read.error().message();
    return read ? std::move(*read) : doc::Document{};
}

// Block i has to be a paragraph and not a table. The reference points into the document, so
// callers keep that in a local variable while they use it.
const doc::Paragraph& para(const doc::BlockList& blocks, std::size_t i)
{
    return *blocks.at(i)->paragraph();
}

// A table is shown as a marker, so one comparison checks the number, order and kind of the blocks
// as well as their text.
std::vector<std::string> texts(const doc::BlockList& blocks)
{
    std::vector<std::string> out;
    for (const auto& block : blocks) {
        if (const auto* p = block->paragraph())
            out.push_back(p->text());
        else
            out.push_back("<table>");
    }
    return out;
}

TEST(ReadDoc, ReadsParagraphsOfCompressedAndUnicodePieces)
{
    DocBuilder b = main_only("one\rtwo\x80\r");
    // The first piece covers "one\r" with one byte per character, the second the next four
    // characters with two bytes each. Index 7 is thus the last character of the second piece.
    b.pieces = {{4, true, 0}, {4, false, 0}};
    b.text[7] = 0x20AC;  // the Unicode piece holds the euro sign itself
    auto doc = read_ok(b);
    EXPECT_EQ(texts(doc.body), (std::vector<std::string>{"one", "two\u20AC"}));
}

TEST(ReadDoc, MapsCompressedBytesThroughWindows1252)
{
    DocBuilder b = main_only("a\x80\x81z\r");
    // The text is set again as UTF-16 literals so that units 0x80 and 0x81 are exact; it is still
    // five units long, so ccp_text stays right. In Windows-1252 0x80 is the euro sign, while 0x81
    // has no character assigned and is expected back as U+0081.
    b.text = u"a\x80\x81z\r";
    b.pieces = {{5, true, 0}};
    auto doc = read_ok(b);
    EXPECT_EQ(para(doc.body, 0).text(), "a\u20AC\u0081z");
}

TEST(ReadDoc, ControlCharactersBecomeTextOrAreDropped)
{
    DocBuilder b = main_only("");
    // Tab and 0x0C stay, 0x0B becomes a line break, 0x1E a non-breaking hyphen and 0x1F a soft
    // hyphen. The literals are split because a hex escape takes in every hex digit after it:
    // "\x0Bc" would be one character.
    b.text = u"a\tb\x0B" u"c\x1E" u"d\x1F" u"e\x0C" u"f\x03";
    // Appended alone, since assigning from a literal stops at the first null.
    b.text.push_back(0);
    // U+FFFC is what the reader puts in the text where an inline object stands, so one that comes
    // from the file is dropped and can't pass for an object.
    b.text += u"g\xFFFC" u"h\r";
    b.ccp_text = static_cast<std::uint32_t>(b.text.size());
    auto doc = read_ok(b);
    EXPECT_EQ(para(doc.body, 0).text(), "a\tb\nc\u2011d\u00ADe\x0C" "fgh");
}

TEST(ReadDoc, SurrogatePairsGiveOneCharacterAndLoneOnesReplacement)
{
    DocBuilder b = main_only("");
    // Six units in all: the emoji takes two and comes back as one character, and 0xD800 has no
    // partner and becomes U+FFFD.
    b.text = u"\U0001F600x\xD800y\r";
    b.ccp_text = static_cast<std::uint32_t>(b.text.size());
    auto doc = read_ok(b);
    EXPECT_EQ(para(doc.body, 0).text(), "\U0001F600x\uFFFDy");
}

TEST(ReadDoc, CharacterModifiersMakeRuns)
{
    DocBuilder b = main_only("plain bold\r");
    b.fonts = {"Times New Roman", "Arial"};
    // Positions 6 to 10 are "bold", with the end excluded. The size is in half-points, so 28 gives
    // 14, and the font is an index into b.fonts, so 1 gives Arial.
    b.char_runs = {{6, 10, cat({sprm8(0x0835, 1), sprm16(0x4A43, 28), sprm16(0x4A4F, 1), sprm8(0x2A42, 6)})}};
    auto doc = read_ok(b);
    const auto& p = para(doc.body, 0);
    ASSERT_EQ(p.runs().size(), 2u);
    EXPECT_EQ(p.runs()[0].len, 6u);
    // Unset is not the same as false: the run leaves bold to its style.
    EXPECT_FALSE(p.runs()[0].props->bold.has_value());
    const doc::CharProps& bold = *p.runs()[1].props;
    EXPECT_EQ(bold.bold, true);
    EXPECT_EQ(bold.size, 14.0f);
    EXPECT_EQ(bold.font.str(), "Arial");
    EXPECT_EQ(bold.color, doc::Color::rgb({255, 0, 0}));
    EXPECT_EQ(doc.styles->defaultChr.font.str(), "Times New Roman");
}

TEST(ReadDoc, ParagraphModifiersAndStyles)
{
    DocBuilder b = main_only("Title\rbody\r");
    // The third field is the index of the base style: 0 makes "heading 1" build on Normal, and
    // 0x0FFF means no base. The last two fields hold paragraph and character modifiers.
    b.styles = {{"Normal", 1, 0x0FFF, {}, {}}, {"heading 1", 1, 0, sprm8(0x2403, 1), sprm8(0x0835, 1)}};
    // The key is the position of the paragraph's mark, which is 5 for "Title\r", and the 1 picks
    // the second style. Spacing is in twentieths of a point, so 240 gives 12.
    b.para_props[5] = {1, sprm16(0xA414, 240)};
    auto doc = read_ok(b);
    const auto& heading = para(doc.body, 0);
    EXPECT_EQ(heading.props().style.str(), "Heading 1");
    EXPECT_EQ(heading.props().spaceAfter, 12.0f);
    EXPECT_FALSE(para(doc.body, 1).props().spaceAfter.has_value());
    ASSERT_EQ(doc.styles->styles.size(), 2u);
    const doc::Style& style = doc.styles->styles[1];
    EXPECT_EQ(style.id, "Heading 1");
    EXPECT_EQ(style.basedOn.str(), "Normal");
    EXPECT_EQ(style.para.align, doc::ParaAlign::Center);
    // Neither modifier of the style sets an outline level, so it has to follow from the style
    // being a heading 1.
    EXPECT_EQ(style.para.outlineLevel, 0);
    EXPECT_EQ(style.chr.bold, true);
}

TEST(ReadDoc, TextMarkedAsTrackedChangeIsReadAsOne)
{
    DocBuilder b = main_only("keep gone new\r");
    b.char_runs = {{5, 9, sprm8(0x0800, 1)}, {10, 13, sprm8(0x0801, 1)}};
    auto doc = read_ok(b);
    const auto& runs = para(doc.body, 0).runs();
    // The runs are "keep ", "gone", " " and "new", which puts the changes at indexes 1 and 3.
    ASSERT_EQ(runs.size(), 4u);
    ASSERT_TRUE(runs[1].props->del.has_value());
    ASSERT_TRUE(runs[3].props->ins.has_value());
    EXPECT_EQ((*doc.revisions)[*runs[1].props->del].kind, doc::RevisionKind::Delete);
    EXPECT_EQ((*doc.revisions)[*runs[3].props->ins].kind, doc::RevisionKind::Insert);
}

// The packed date of a mark: minutes, hours, day, month and years since 1900.
std::uint32_t dttm(std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour, std::uint32_t minute)
{
    // The fields are 6, 5, 5, 4 and 9 bits wide, and nothing is masked, so a value wider than its
    // field would spill into the next. Wrong values used below, such as hour 24 or month 13, still
    // fit.
    return minute | (hour << 6) | (day << 11) | (month << 16) | ((year - 1900) << 20);
}

ByteVec sprm32(std::uint16_t opcode, std::uint32_t v)
{
    ByteVec operand;
    test::put32(operand, v);
    return sprm(opcode, operand);
}

TEST(ReadDoc, TrackedChangesKeepTheirAuthorsAndDates)
{
    DocBuilder b = main_only("keep gone new also late odd\r");
    // The author table: extended strings, no extra data.
    ByteVec authors;
    test::put16(authors, 0xFFFF);
    test::put16(authors, 3);
    test::put16(authors, 0);
    for (std::u16string name : {u"Unknown", u"Layla \u0623\u062D\u0645\u062F", u"Tom"}) {
        // Each name follows its length in UTF-16 units and has no terminator.
        test::put16(authors, static_cast<std::uint32_t>(name.size()));
        for (char16_t unit : name)
            test::put16(authors, unit);
    }
    b.raw_pairs[51] = authors;
    const std::uint32_t march = dttm(2024, 3, 5, 14, 7);
    const std::uint32_t april = dttm(2024, 4, 30, 23, 59);
    // Author numbers index the table from 0, so 1 is Layla and 2 is Tom.
    const ByteVec by_layla = cat({sprm8(0x0801, 1), sprm16(0x4804, 1), sprm32(0x6805, march)});
    // In the deletion the date comes before the mark and the author after it, so the reader can't
    // depend on the order of the modifiers.
    b.char_runs = {
        // Deleted by Layla in March: the deletion's own author and date modifiers.
        {5, 9, cat({sprm32(0x6864, march), sprm8(0x0800, 1), sprm16(0x4863, 1)})},
        {10, 13, by_layla},
        {14, 18, cat({sprm8(0x0801, 1), sprm16(0x4804, 2), sprm32(0x6805, april)})},
        {19, 23, by_layla},
        // An author past the table and a month 13 name nobody.
        {24, 27, cat({sprm8(0x0801, 1), sprm16(0x4804, 9), sprm32(0x6805, dttm(2024, 13, 1, 0, 0))})},
        // The paragraph mark was inserted with the text before it.
        {27, 28, by_layla},
    };
    auto doc = read_ok(b);
    const doc::Paragraph& p = para(doc.body, 0);
    const auto& runs = p.runs();
    // Five changed words with five unchanged stretches before them: the changes have the odd
    // indexes.
    ASSERT_EQ(runs.size(), 10u);
    struct Expected {
        std::size_t run;
        doc::RevisionKind kind;
        std::string author;
        std::string date;
    };
    const Expected cases[] = {
        {1, doc::RevisionKind::Delete, "Layla \u0623\u062D\u0645\u062F", "2024-03-05T14:07:00Z"},
        {3, doc::RevisionKind::Insert, "Layla \u0623\u062D\u0645\u062F", "2024-03-05T14:07:00Z"},
        {5, doc::RevisionKind::Insert, "Tom", "2024-04-30T23:59:00Z"},
        {7, doc::RevisionKind::Insert, "Layla \u0623\u062D\u0645\u062F", "2024-03-05T14:07:00Z"},
        {9, doc::RevisionKind::Insert, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        const auto& props = *runs[c.run].props;
        const auto id = c.kind == doc::RevisionKind::Delete ? props.del : props.ins;
        ASSERT_TRUE(id.has_value());
        // The id is an index into doc.revisions, so it is checked before it is used.
        ASSERT_LT(*id, doc.revisions->size());
        const doc::Revision& revision = (*doc.revisions)[*id];
        EXPECT_EQ(revision.kind, c.kind);
        EXPECT_EQ(revision.author, c.author);
        EXPECT_EQ(revision.date, c.date);
    }
    // One revision per kind, author and date: the two insertions by Layla share theirs.
    EXPECT_EQ(runs[3].props->ins, runs[7].props->ins);
    // Layla's deletion has the same author and date as her insertions but another kind, so it
    // counts apart. With Tom's insertion and the nameless one that makes four.
    EXPECT_EQ(doc.revisions->size(), 4u);
    ASSERT_TRUE(p.mark().ins.has_value());
    EXPECT_EQ(p.mark().ins, runs[3].props->ins);
}

TEST(ReadDoc, RevisionDatesAreRealDatesOrNone)
{
    struct Case {
        std::uint32_t packed;
        std::string text;
    };
    // An impossible date gives an empty text and isn't moved to a near one. February 29 exists in
    // 2024 and in 2000, which 400 divides, but not in 2023 or 1900.
    const Case cases[] = {
        {0, ""},
        {dttm(1999, 12, 31, 0, 0), "1999-12-31T00:00:00Z"},
        // The first and the last moment the packed form holds, every field at its width.
        {dttm(1900, 1, 1, 0, 0), "1900-01-01T00:00:00Z"},
        {dttm(2411, 12, 31, 23, 59), "2411-12-31T23:59:00Z"},
        {dttm(2024, 2, 29, 8, 30), "2024-02-29T08:30:00Z"},
        {dttm(2023, 2, 29, 8, 30), ""},
        {dttm(2000, 2, 29, 8, 30), "2000-02-29T08:30:00Z"},
        {dttm(1900, 2, 29, 8, 30), ""},
        {dttm(2024, 0, 1, 0, 0), ""},
        {dttm(2024, 4, 31, 0, 0), ""},
        {dttm(2024, 1, 0, 0, 0), ""},
        {dttm(2024, 1, 1, 24, 0), ""},
        {dttm(2024, 1, 1, 0, 60), ""},
        // The weekday bits are not part of the date.
        {dttm(2024, 6, 1, 9, 5) | (6u << 29), "2024-06-01T09:05:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packed);
        EXPECT_EQ(dttm_text(c.packed), c.text);
    }
}

TEST(ReadDoc, AnUnreadableAuthorTableNamesNobody)
{
    struct Case {
        std::string name;
        ByteVec table;
    };
    ByteVec short_name;
    test::put16(short_name, 0xFFFF);
    test::put16(short_name, 1);
    test::put16(short_name, 0);
    test::put16(short_name, 5);  // five units claimed, one present
    test::put16(short_name, 'A');
    ByteVec narrow;  // not the extended form
    test::put16(narrow, 1);
    test::put16(narrow, 0);
    test::put16(narrow, 0);
    const Case cases[] = {{"truncated name", short_name}, {"narrow strings", narrow}, {"too short", {0xFF, 0xFF, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One bad entry empties the whole result, so "A" from the cut name doesn't come up as an
        // author.
        EXPECT_TRUE(read_revision_authors(c.table, FcLcb{0, static_cast<std::uint32_t>(c.table.size())}).empty());
        DocBuilder b = main_only("new\r");
        b.raw_pairs[51] = c.table;
        // Author 0 would be the first name if the table had been read. The insertion itself has to
        // survive, with no author.
        b.char_runs = {{0, 3, cat({sprm8(0x0801, 1), sprm16(0x4804, 0)})}};
        auto doc = read_ok(b);
        const auto& runs = para(doc.body, 0).runs();
        ASSERT_FALSE(runs.empty());
        ASSERT_TRUE(runs[0].props->ins.has_value());
        EXPECT_EQ((*doc.revisions)[*runs[0].props->ins].author, "");
    }
}

TEST(ReadDoc, AStoryWithoutFinalMarkKeepsItsLastParagraph)
{
    // The last four characters have no mark after them, so the end of the story has to close the
    // paragraph.
    auto doc = read_ok(main_only("a\rtail"));
    EXPECT_EQ(texts(doc.body), (std::vector<std::string>{"a", "tail"}));
}

TEST(ReadDoc, EmptyStoriesGiveOneEmptyParagraph)
{
    auto doc = read_ok(main_only(""));
    EXPECT_EQ(texts(doc.body), (std::vector<std::string>{""}));
}

}
}

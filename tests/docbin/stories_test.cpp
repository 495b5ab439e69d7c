#include "doc_builder.h"

#include "docbin/read_doc.h"
#include "docbin/story.h"
#include "docbin/table_assembly.h"
#include "doc/construct.h"
#include "doc/block.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>

namespace calvera::docbin {
namespace {

using test::ByteVec;
using test::cat;
using test::DocBuilder;
using test::put16;
using test::put32;
using test::sprm;
using test::sprm16;
using test::sprm8;
using test::u16;

DocBuilder main_text(std::u16string text)
{
    DocBuilder b;
    b.text = std::move(text);
    b.ccp_text = static_cast<std::uint32_t>(b.text.size());
    return b;
}

doc::Document read_ok(const DocBuilder& b)
{
    auto read = read_doc(b.build(), std::nullopt);
    if (!read) {
        ADD_FAILURE() << read.error().message();
        return doc::Document{};
    }
    return std::move(*read);
}

const doc::Paragraph& para(const doc::BlockList& blocks, std::size_t i) { return *blocks.at(i)->paragraph(); }

ByteVec table_row_end(std::initializer_list<std::int16_t> boundaries)
{
    ByteVec operand;
    put16(operand, static_cast<std::uint32_t>(2 + 2 * boundaries.size()));
    operand.push_back(static_cast<std::uint8_t>(boundaries.size() - 1));
    for (auto v : boundaries)
        put16(operand, static_cast<std::uint16_t>(v));
    return cat({sprm8(0x2416, 1), sprm8(0x2417, 1), sprm(0xD608, operand)});
}

TEST(ReadDocStories, TableOfTwoCells)
{
    DocBuilder b = main_text(u"a\x07" u"b\x07" u"\x07" u"after\r");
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
    put16(lst, 2);
    for (std::uint32_t lsid : {111u, 222u}) {
        ByteVec lstf(28, 0);
        test::set32(lstf, 0, lsid);
        lstf[26] = 1;  // one level
        lst.insert(lst.end(), lstf.begin(), lstf.end());
    }
    const ByteVec indent = cat({sprm16(0x840F, 720), sprm16(0x8411, static_cast<std::uint16_t>(-360))});
    const ByteVec numbered = test::list_level(0, 0, std::u16string{0, u'.'}, {1}, indent);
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
    b.para_props[5] = {0, cat({sprm8(0x260A, 0), sprm16(0x460B, 1)})};
    b.para_props[12] = {0, cat({sprm16(0x460B, 2)})};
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
    b.sections = {{4, cat({sprm8(0x3009, 0), sprm16(0xB01F, 15840), sprm16(0xB020, 12240)})},
                  {ccp_text, sprm16(0x500B, 1)}};
    // Header ranges: six separators, section 0's six slots, section 1's odd header at [0, 5).
    b.header_cps = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 5, 5, 5};
    b.footnote_refs = {7};
    b.footnote_text_cps = {0, 6};
    auto doc = read_ok(b);
    ASSERT_GE(doc.body.size(), 2u);
    const doc::Paragraph& first = para(doc.body, 0);
    EXPECT_EQ(first.text(), "one");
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
    EXPECT_EQ(note.blocks[0]->paragraph()->text(), "note");
}

TEST(ReadDocStories, NoteStoriesKeepOnlyTheCitedNotes)
{
    // As Word writes them: each text table ends with the story's closing mark past its last
    // note, and each reference table with one position past its last reference. Neither end
    // is a note, so every note part is one the body cites.
    std::u16string text = u"a\x02 b\x02 c\x02 d\x02\r";
    const auto ccp_text = static_cast<std::uint32_t>(text.size());
    text += u"\x02one\r\x02two\r\r";
    // A text starting with a hex digit ("end") is its own literal, or the escape takes the letter.
    text += u"\x02" u"end\r\x02last\r\r";
    DocBuilder b = main_text(text);
    b.ccp_text = ccp_text;
    b.ccp_ftn = 11;
    b.ccp_edn = 12;
    b.footnote_refs = {1, 4};
    b.footnote_text_cps = {0, 5, 10, 11};
    b.endnote_refs = {7, 10};
    b.endnote_text_cps = {0, 5, 11, 12};
    auto doc = read_ok(b);
    std::vector<std::pair<doc::PartKind, std::string>> parts;
    for (const auto& [id, part] : *doc.parts)
        if (part.kind == doc::PartKind::Footnote || part.kind == doc::PartKind::Endnote)
            parts.emplace_back(part.kind, part.blocks.empty() ? "" : part.blocks[0]->paragraph()->text());
    const std::vector<std::pair<doc::PartKind, std::string>> expected = {
        {doc::PartKind::Footnote, "one"}, {doc::PartKind::Footnote, "two"}, {doc::PartKind::Endnote, "end"},
        {doc::PartKind::Endnote, "last"}};
    EXPECT_EQ(parts, expected);
    std::size_t cited = 0;
    for (const auto& object : para(doc.body, 0).objects())
        if (const auto* ref = std::get_if<doc::InlineObject::NoteRef>(&object.value)) {
            EXPECT_TRUE(doc.parts->contains(ref->id));
            ++cited;
        }
    EXPECT_EQ(cited, parts.size());
}

TEST(ReadDocStories, FieldsAndHyperlinks)
{
    struct Case {
        std::u16string text;
        std::string visible;
        std::string instr;  // of the one field object, empty for none
        std::string link;   // of the first run
    };
    const Case cases[] = {
        {u"\x13PAGE\x14" u"3\x15\r", "\uFFFC", "PAGE", ""},
        {u"\x13 DATE \x15\r", "\uFFFC", "DATE", ""},
        {u"\x13HYPERLINK \\l \"part2\"\x14see\x15\r", "see", "", "#part2"},
        {u"\x13HYPERLINK \"x\" \\o \"tip\"\x14go\x15\r", "go", "", "x"},
        {u"\x13HYPERLINK\x14" u"a\x15\r", "\uFFFC", "HYPERLINK", ""},
        // Never closed: what it collected comes back as text.
        {u"a\x13PAGE\x14" u"7", "a7", "", ""},
        {u"a\x13PAGE", "aPAGE", "", ""},
        // Never closed but past a mark: its start stands in the text and it ends with the story.
        {u"a\x13PAGE\x14" u"7\r", "a\uFFFC7\uFFFC", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visible);
        auto doc = read_ok(main_text(c.text));
        const doc::Paragraph& p = para(doc.body, 0);
        EXPECT_EQ(p.text(), c.visible);
        if (!c.instr.empty()) {
            ASSERT_EQ(p.objects().size(), 1u);
            const auto* field = std::get_if<doc::InlineObject::Field>(&p.objects()[0].value);
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->instr, c.instr);
        }
        if (!c.link.empty()) {
            EXPECT_EQ(p.runs().at(0).props->link.str(), c.link);
        }
    }
}

TEST(ReadDocStories, PhoneticGuideFieldsBecomeRuby)
{
    struct Case {
        std::string instr;
        std::optional<doc::InlineObject::Ruby> ruby;  // base, ruby, align, size, raise
    };
    using doc::RubyAlign;
    const auto ruby = [](std::string base, std::string over, RubyAlign align, float size, float raise) {
        doc::InlineObject::Ruby r;
        r.base = std::move(base);
        r.ruby = std::move(over);
        r.align = align;
        r.size = size;
        r.raise = raise;
        return r;
    };
    const Case cases[] = {
        {"EQ \\* jc2 \\* \"Font:MS Mincho\" \\* hps11 \\o\\ad(\\s\\up 10(とうきょう),東京)",
         ruby("東京", "とうきょう", RubyAlign::DistributeSpace, 5.5f, 10.0f)},
        {"EQ \\o\\ac(\\s\\up 5(a),b c )", ruby("b c", "a", RubyAlign::Center, 0.0f, 5.0f)},
        {"EQ \\* jc4 \\o(\\s\\up 3(x),y)", ruby("y", "x", RubyAlign::Right, 0.0f, 3.0f)},
        {"EQ \\* jc9 \\o\\al(\\s\\up(x),y)", ruby("y", "x", RubyAlign::Center, 0.0f, 0.0f)},
        {"EQ \\o\\ad(\\s\\up 10(x),)", std::nullopt},
        {"EQ \\o\\ad(\\s\\up 10(x)", std::nullopt},
        {"EQ \\f(1,2)", std::nullopt},
        {"EQ \\o\\ad(\\s\\do 3(x),y)", std::nullopt},
        {"EQUATION \\o(\\s\\up 3(x),y)", std::nullopt},
        {"PAGE", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instr);
        EXPECT_EQ(phonetic_guide(c.instr), c.ruby);
    }
    // In the text the guide stands where the field stood and shows its base.
    auto doc = read_ok(main_text(u"a\x13" u"EQ \\o\\ac(\\s\\up 5(とう),東)\x15" u"b\r"));
    const doc::Paragraph& p = para(doc.body, 0);
    EXPECT_EQ(doc::visible_text(p), "a東b");
    ASSERT_EQ(p.objects().size(), 1u);
    EXPECT_NE(std::get_if<doc::InlineObject::Ruby>(&p.objects()[0].value), nullptr);
}

TEST(ReadDocStories, AFieldResultAcrossParagraphsStaysText)
{
    auto doc = read_ok(main_text(u"\x13TOC \\o\x14" u"Intro\rBody\x15\r"));
    const doc::Paragraph& first = para(doc.body, 0);
    EXPECT_EQ(first.text(), "\uFFFCIntro");
    ASSERT_EQ(first.objects().size(), 1u);
    const auto* start = std::get_if<doc::InlineObject::FieldStart>(&first.objects()[0].value);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->instr, "TOC \\o");
    const doc::Paragraph& second = para(doc.body, 1);
    EXPECT_EQ(second.text(), "Body\uFFFC");
    EXPECT_TRUE(std::holds_alternative<doc::InlineObject::FieldEnd>(second.objects().at(0).value));
}

TEST(ReadDocStories, BookmarksAroundText)
{
    DocBuilder b = main_text(u"see here\r");
    b.bookmarks = {{u"mark", 4, 8}, {u"", 0, 1}, {u"back", 5, 2}, {std::u16string(41, u'x'), 0, 1}};
    auto doc = read_ok(b);
    const doc::Paragraph& p = para(doc.body, 0);
    EXPECT_EQ(p.text(), "see \uFFFChere\uFFFC");
    ASSERT_EQ(p.objects().size(), 2u);
    EXPECT_EQ(std::get<doc::InlineObject::BookmarkStart>(p.objects()[0].value).name, "mark");
    EXPECT_EQ(std::get<doc::InlineObject::BookmarkEnd>(p.objects()[1].value).name, "mark");
}

TEST(ReadDocStories, TextBoxesBecomeParts)
{
    std::u16string text = u"body\r";
    text += u"boxed\r";
    DocBuilder b = main_text(text);
    b.ccp_text = 5;
    b.ccp_txbx = 6;
    b.textbox_cps = {0, 6, 7};
    b.textbox_ids = {1025, 0};
    auto doc = read_ok(b);
    ASSERT_EQ(doc.parts->size(), 1u);
    const auto& part = doc.parts->begin()->second;
    EXPECT_EQ(part.kind, doc::PartKind::TextBox);
    EXPECT_EQ(part.blocks[0]->paragraph()->text(), "boxed");
}

}
}

namespace calvera::docbin {
namespace {

// A row of cells with one paragraph each, closed by its row-end paragraph with the boundaries.
void add_row(std::vector<ParagraphRecord>& records, const std::vector<std::string>& cells, std::vector<float> boundaries)
{
    for (const auto& text : cells) {
        ParagraphRecord record{doc::new_paragraph(), {}, 0};
        record.paragraph.edit().text() = text;
        record.tap.inTable = true;
        record.tap.cellMark = true;
        records.push_back(std::move(record));
    }
    ParagraphRecord end{doc::new_paragraph(), {}, 0};
    end.tap.inTable = true;
    end.tap.cellMark = true;
    end.tap.rowEnd = true;
    end.tap.cellBoundaries = std::move(boundaries);
    records.push_back(std::move(end));
}

// "grid | spans of row 1 | ..." with "^n" for columns skipped before a row.
std::string shape_of(const doc::Table& table)
{
    std::string out;
    for (float w : table.grid)
        out += (out.empty() ? "" : ",") + std::to_string(static_cast<int>(w));
    for (const auto& row : table.rows) {
        out += " |";
        if (row.props.gridBefore)
            out += " ^" + std::to_string(row.props.gridBefore);
        for (const auto& cell : row.cells)
            out += " " + std::to_string(cell.props.span);
    }
    return out;
}

TEST(DocTableAssembly, RowsThatCutTheWidthDifferentlyShareOneGrid)
{
    struct Row {
        std::vector<std::string> cells;
        std::vector<float> boundaries;
    };
    struct Case {
        std::string name;
        std::vector<Row> rows;
        std::string shape;
    };
    const Case cases[] = {
        {"same boundaries in every row", {{{"a", "b"}, {0, 100, 200}}, {{"c", "d"}, {0, 100, 200}}}, "100,100 | 1 1 | 1 1"},
        {"a merged cell written as one wide cell",
         {{{"total", "n"}, {0, 200, 300}}, {{"a", "b", "c"}, {0, 100, 200, 300}}},
         "100,100,100 | 2 1 | 1 1 1"},
        {"widths rounded apart by less than a point",
         {{{"a", "b"}, {0, 100, 200}}, {{"c", "d"}, {0, 100.5f, 200.25f}}},
         "100,100 | 1 1 | 1 1"},
        {"a row that starts further right",
         {{{"a", "b"}, {0, 100, 200}}, {{"c"}, {100, 200}}},
         "100,100 | 1 1 | ^1 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ParagraphRecord> records;
        for (const auto& row : c.rows)
            add_row(records, row.cells, row.boundaries);
        const doc::BlockList blocks = assemble_doc_blocks(std::move(records));
        ASSERT_EQ(blocks.size(), 1u);
        const doc::Table* table = blocks[0]->table();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(shape_of(*table), c.shape);
    }
}

}
}

namespace calvera::docbin {
namespace {

TEST(ReadDocStories, AHeaderStoryLosesOnlyItsClosingMark)
{
    struct Case {
        std::u16string header;
        std::vector<std::string> paragraphs;
    };
    const Case cases[] = {
        {u"Head\r\r", {"Head"}},
        {u"\r\r", {""}},
        {u"A\r\rB\r\r", {"A", "", "B"}},
        // A story without the extra mark keeps all it has.
        {u"Head\r", {"Head"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.header.begin(), c.header.end()));
        std::u16string text = u"body\r";
        const auto ccp_text = static_cast<std::uint32_t>(text.size());
        const auto length = static_cast<std::uint32_t>(c.header.size());
        text += c.header + u"\r";
        DocBuilder b = main_text(text);
        b.ccp_text = ccp_text;
        b.ccp_hdd = length + 1;
        b.sections = {{ccp_text, {}}};
        // Six separators, then the odd header of the one section over the whole story.
        b.header_cps = {0, 0, 0, 0, 0, 0, 0, 0, length, length, length, length, length, length + 1};
        auto doc = read_ok(b);
        ASSERT_TRUE(doc.lastSection.headers.primary.has_value());
        const auto& header = doc.parts->find(*doc.lastSection.headers.primary)->second;
        std::vector<std::string> paragraphs;
        for (const auto& block : header.blocks)
            paragraphs.push_back(block->paragraph()->text());
        EXPECT_EQ(paragraphs, c.paragraphs);
    }
}

}
}

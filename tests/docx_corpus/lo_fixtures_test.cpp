// Documents that another word processor wrote: LibreOffice converted the HTML beside each fixture
// under tests/data (make_fixtures.sh there regenerates them). The reader must bring back what the
// HTML said: the text, the paragraphs, the heading styles, the tables with their merged cell, the
// run formatting, the direction of the Arabic paragraphs and the list labels.

#include "fixture_files.h"

#include "doc/construct.h"
#include "doc/lists/numbering.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {
namespace {

constexpr std::string_view kLatin = "lo_latin_lists_table.docx";
constexpr std::string_view kArabic = "lo_arabic_rtl.docx";
constexpr std::string_view kMixed = "lo_mixed.docx";
constexpr std::string_view kSample = "sample.docx";

// Reports a missing or unreadable fixture as a test failure and returns an empty document, because
// a fatal assertion cannot be used in a function that returns a value. The caller carries on, so
// further failures for the same file may follow from this one.
doc::Document read_fixture(std::string_view name)
{
    auto bytes = corpus::read_file(corpus::fixture_path(name));
    if (!bytes) {
        ADD_FAILURE() << "cannot read " << corpus::fixture_path(name).string();
        return {};
    }
    auto doc = read_docx(*bytes);
    if (!doc) {
        ADD_FAILURE() << name << ": " << doc.error().message();
        return {};
    }
    return std::move(*doc);
}

// Every paragraph of the list and of its tables, in reading order.
void collect_paragraphs(const doc::BlockList& blocks, std::vector<const doc::Paragraph*>& out)
{
    // A table's cells are visited row by row at the place where the table stands, and a table
    // inside a cell is entered the same way.
    for (const auto& block : blocks) {
        if (const doc::Paragraph* p = block->paragraph()) {
            out.push_back(p);
        } else if (const doc::Table* t = block->table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells)
                    collect_paragraphs(cell.blocks, out);
        }
    }
}

// The pointers refer to paragraphs owned by the document, so it must stay alive and unchanged
// while they are in use.
std::vector<const doc::Paragraph*> paragraphs_of(const doc::Document& doc)
{
    std::vector<const doc::Paragraph*> out;
    collect_paragraphs(doc.body, out);
    return out;
}

// Returns the first paragraph whose whole visible text matches, or null. Table cells are searched
// too, which is how "North" is found; a text used in a test should therefore occur only once in
// its fixture.
const doc::Paragraph* paragraph_with_text(const doc::Document& doc, std::string_view text)
{
    for (const doc::Paragraph* p : paragraphs_of(doc))
        if (doc::visible_text(*p) == text)
            return p;
    return nullptr;
}

// The properties of the run that holds exactly `piece`; none when no run does.
std::optional<doc::CharProps> run_holding(const doc::Document& doc, std::string_view piece)
{
    for (const doc::Paragraph* p : paragraphs_of(doc)) {
        // Runs store only their length, so each run's start is the sum of the lengths before it.
        // The start begins again at zero for each paragraph.
        std::uint64_t start = 0;
        for (const auto& run : p->runs()) {
            // The run must match the piece exactly. If the reader split "four sites" into two
            // runs, or joined it with its neighbours, nothing would be found and the formatting
            // test would fail.
            if (std::string_view(p->text()).substr(start, run.len) == piece)
                return *run.props;
            start += run.len;
        }
    }
    return std::nullopt;
}

// Checks the whole text at once, so a lost, added or reordered paragraph fails as well as a wrong
// word. A table row is one line with tabs between its cells, and the merged cell of "Site totals"
// counts as one entry.
TEST(LibreOfficeFixtures, ReadsTheBodyText)
{
    struct Case {
        std::string_view file;
        std::string_view text;
    };
    const Case cases[] = {
        {kLatin,
         "Quarterly field report\n"
         "The survey team visited four sites this quarter and found the northern wells in good order.\n"
         "Findings\n"
         "Water levels rose at every site\n"
         "Two pumps need new seals\n"
         "The access road is passable again\n"
         "Next steps\n"
         "Order the seals\n"
         "Schedule the repairs\n"
         "Report back in March\n"
         "Site totals\tWells\n"
         "North\tRidge\t12\n"
         "South\tValley\t7\n"
         "Prepared by the regional office."},
        {kArabic,
         "تقرير المكتبة السنوي\n"
         "افتتحت المكتبة قاعة جديدة للقراءة هذا العام، واستقبلت ألفي زائر في الشهر الأول.\n"
         "وأضيفت إلى الرفوف مجموعة من كتب الأطفال والمراجع العلمية.\n"
         "القسم\tعدد الكتب\n"
         "الأدب\t١٢٠٠\n"
         "العلوم\t٨٥٠\n"
         "شكرًا لجميع المتطوعين."},
        // LibreOffice ends a body whose last block is a table with an empty paragraph.
        {kMixed,
         "Bilingual notice / إشعار\n"
         "The office opens at 9:00 on weekdays.\n"
         "يفتح المكتب أبوابه في التاسعة صباحًا أيام الأسبوع.\n"
         "The word مرحبا means hello.\n"
         "English\tالعربية\n"
         "Library\tمكتبة\n"},
        {kSample,
         "Welcome to Calvera\n"
         "Calvera is a word processor that treats Arabic and Latin script as equals. This sample holds a "
         "title, a paragraph in each language and a small table.\n"
         "كالفيرا معالج نصوص يعامل الكتابة العربية واللاتينية على قدم المساواة. يضم هذا المثال عنوانًا وفقرة "
         "بكل لغة وجدولًا صغيرًا.\n"
         "Format\tRead\tWrite\n"
         "DOCX\tyes\tyes\n"
         "Plain text\tyes\tyes\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto doc = read_fixture(c.file);
        EXPECT_EQ(doc::story_plain_text(doc, doc::StoryRef{}, doc::PlainTextMode::Visible), c.text);
    }
}

// For the Latin fixture, eleven paragraphs stand in the body and the table adds one for each of
// its 2 + 3 + 3 cells, which makes 19. The mixed one has four paragraphs with text and the empty
// one after its table, so five, and nine with the four cells.
TEST(LibreOfficeFixtures, CountsParagraphsInsideAndOutsideTables)
{
    struct Case {
        std::string_view file;
        std::size_t top_level;  // paragraphs directly in the body
        std::size_t all;        // with those of the table cells
    };
    const Case cases[] = {
        {kLatin, 11, 19},
        {kArabic, 4, 10},
        {kMixed, 5, 9},
        {kSample, 4, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto doc = read_fixture(c.file);
        // Counted by hand because the library's count also includes the paragraphs inside tables.
        std::size_t top_level = 0;
        for (const auto& block : doc.body)
            top_level += block->is_paragraph() ? 1 : 0;
        EXPECT_EQ(top_level, c.top_level);
        EXPECT_EQ(doc::paragraph_count(doc.body), c.all);
    }
}

// Checks both ends of the link: the id that the paragraph carries and the style that the sheet
// holds under it. The two names may differ, as with the id "TextBody" and the name "Body Text".
TEST(LibreOfficeFixtures, GivesParagraphsTheStylesTheSheetHolds)
{
    struct Case {
        std::string_view file;
        std::string_view paragraph;
        std::string_view style_id;
        std::string_view style_name;
    };
    const Case cases[] = {
        {kLatin, "Quarterly field report", "Heading1", "Heading 1"},
        {kLatin, "Findings", "Heading2", "Heading 2"},
        {kLatin, "Prepared by the regional office.", "TextBody", "Body Text"},
        {kLatin, "North", "TableContents", "Table Contents"},
        {kArabic, "تقرير المكتبة السنوي", "Heading1", "Heading 1"},
        {kMixed, "Bilingual notice / إشعار", "Heading1", "Heading 1"},
        {kSample, "Welcome to Calvera", "Heading1", "Heading 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paragraph);
        auto doc = read_fixture(c.file);
        const doc::Paragraph* p = paragraph_with_text(doc, c.paragraph);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->props().style.str(), c.style_id);
        // Looked up by exact id, so a style found by a looser match cannot hide an id that the
        // sheet does not hold.
        const doc::Style* style = doc::style_by_exact_id(*doc.styles, c.style_id);
        ASSERT_NE(style, nullptr) << "the sheet has no style " << c.style_id;
        EXPECT_EQ(style->name, c.style_name);
    }
}

// "columns: spans of row 1 | spans of row 2 | ...", with "rtl" when the first column is at the right.
std::string table_shape(const doc::Table& table)
{
    // The column count comes from the grid and the spans from the cells, so the two can be checked
    // against each other. In "3 columns: 2+1 | 1+1+1 | 1+1+1" the first row has two cells, the
    // first of them two columns wide, and each row adds up to three.
    std::string shape = std::to_string(table.grid.size()) + " columns:";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        shape += r == 0 ? " " : " | ";
        for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c)
            shape += (c == 0 ? "" : "+") + std::to_string(table.rows[r].cells[c].props.span);
    }
    // This is the order of the table's columns, which is separate from the direction of the
    // paragraphs in its cells.
    if (table.props.bidiVisual)
        shape += " rtl";
    return shape;
}

TEST(LibreOfficeFixtures, ReadsTablesWithTheirMergedCells)
{
    struct Case {
        std::string_view file;
        std::vector<std::string> tables;
    };
    const Case cases[] = {
        {kLatin, {"3 columns: 2+1 | 1+1+1 | 1+1+1"}},
        {kArabic, {"2 columns: 1+1 | 1+1 | 1+1 rtl"}},
        {kMixed, {"2 columns: 1+1 | 1+1"}},
        {kSample, {"3 columns: 1+1+1 | 1+1+1 | 1+1+1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto doc = read_fixture(c.file);
        // Only tables directly in the body are listed, so the expected vector also fixes how many
        // there are.
        std::vector<std::string> tables;
        for (const auto& block : doc.body)
            if (const doc::Table* t = block->table())
                tables.push_back(table_shape(*t));
        EXPECT_EQ(tables, c.tables);
    }
}

TEST(LibreOfficeFixtures, KeepsRunFormatting)
{
    // HTML's <b> and <i> become the complex-script bold and italic on Arabic runs, which is what
    // Arabic text shows.
    enum class Mark { Bold, Italic, BoldItalic, BoldCs, ItalicCs };
    struct Case {
        std::string_view file;
        std::string_view piece;
        Mark mark;
    };
    const Case cases[] = {
        {kLatin, "four sites", Mark::Bold},
        {kLatin, "northern wells", Mark::Italic},
        {kLatin, "regional office", Mark::BoldItalic},
        {kArabic, "ألفي زائر", Mark::BoldCs},
        {kArabic, "كتب الأطفال", Mark::ItalicCs},
        {kMixed, "9:00", Mark::Bold},
        {kMixed, "التاسعة", Mark::BoldCs},
        {kMixed, "مرحبا", Mark::ItalicCs},
    };
    // The fixture is read afresh for each case, so no case depends on another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.piece);
        auto doc = read_fixture(c.file);
        auto props = run_holding(doc, c.piece);
        ASSERT_TRUE(props) << "no run holds exactly this text";
        // The plain and complex-script marks are separate properties, and all four are checked in
        // every case. For a BoldCs case both of these are false, so a reader that also set plain
        // bold on the Arabic run would fail.
        bool want_bold = c.mark == Mark::Bold || c.mark == Mark::BoldItalic;
        bool want_italic = c.mark == Mark::Italic || c.mark == Mark::BoldItalic;
        // An absent property counts as off here; only formatting set directly on the run is seen,
        // not what its style would add.
        EXPECT_EQ(props->bold.value_or(false), want_bold);
        EXPECT_EQ(props->italic.value_or(false), want_italic);
        EXPECT_EQ(props->boldCs.value_or(false), c.mark == Mark::BoldCs);
        EXPECT_EQ(props->italicCs.value_or(false), c.mark == Mark::ItalicCs);
    }
}

// A paragraph's direction and that of its runs are stored apart and can differ: the cell "مكتبة"
// in the mixed fixture holds right-to-left text in a paragraph that is not itself right to left.
TEST(LibreOfficeFixtures, KeepsTheDirectionOfParagraphsAndRuns)
{
    struct Case {
        std::string_view file;
        std::string_view paragraph;
        bool bidi;             // the paragraph reads right to left
        bool first_run_rtl;    // its first run is marked as right-to-left text
    };
    const Case cases[] = {
        {kArabic, "تقرير المكتبة السنوي", true, true},
        {kArabic, "القسم", true, true},
        {kArabic, "شكرًا لجميع المتطوعين.", true, true},
        {kMixed, "The office opens at 9:00 on weekdays.", false, false},
        {kMixed, "يفتح المكتب أبوابه في التاسعة صباحًا أيام الأسبوع.", true, true},
        {kMixed, "مكتبة", false, true},
        {kLatin, "Quarterly field report", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paragraph);
        auto doc = read_fixture(c.file);
        const doc::Paragraph* p = paragraph_with_text(doc, c.paragraph);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->props().bidi.value_or(false), c.bidi);
        // Fatal, because the next line takes the first run and must not do so on an empty list.
        ASSERT_FALSE(p->runs().empty());
        EXPECT_EQ(p->runs().front().props->rtl.value_or(false), c.first_run_rtl);
    }
}

// Numbers are not stored in the text but worked out by counting, so the paragraphs must be visited
// in reading order with one set of counters. That is how the three items under "Next steps" become
// 1., 2. and 3.
TEST(LibreOfficeFixtures, NumbersTheListItems)
{
    auto doc = read_fixture(kLatin);
    std::vector<std::string> labels;
    doc::ListCounters counters;
    for (const doc::Paragraph* p : paragraphs_of(doc)) {
        const auto& numbering = p->props().numbering;
        // Paragraphs outside lists are passed over and get no entry, so an unexpected label on a
        // heading would show as an extra line.
        if (!numbering)
            continue;
        auto label = doc::list_label(counters, *doc.numbering, numbering->num, numbering->level);
        labels.push_back(doc::visible_text(*p) + " <" + (label ? label->text : "no label") + ">");
    }
    // LibreOffice writes its bullet as the Symbol font's private-use character U+F0B7, and the label
    // keeps the character the file gives.
    const std::vector<std::string> expected = {
        "Water levels rose at every site <\uF0B7>",
        "Two pumps need new seals <\uF0B7>",
        "The access road is passable again <\uF0B7>",
        "Order the seals <1.>",
        "Schedule the repairs <2.>",
        "Report back in March <3.>",
    };
    EXPECT_EQ(labels, expected);
}

// What the tests above look at, one line per paragraph ("style|rtl|label|text") and per table
// (its shape), so that a round trip can be compared as a whole and a difference reads in the diff.
void summarize(const doc::Document& doc, const doc::BlockList& blocks, doc::ListCounters& counters, std::string& out)
{
    for (const auto& block : blocks) {
        if (const doc::Paragraph* p = block->paragraph()) {
            std::string label;
            // The counters are shared with the calls for table cells, so a list that runs on into
            // a table keeps its count. A paragraph outside any list leaves the label empty, while
            // a numbered one whose label cannot be worked out says "no label".
            if (const auto& numbering = p->props().numbering) {
                auto got = doc::list_label(counters, *doc.numbering, numbering->num, numbering->level);
                label = got ? got->text : "no label";
            }
            // The title of the Latin fixture gives "Heading1|ltr||Quarterly field report", with
            // nothing between the last two bars because it has no label.
            out += p->props().style.str() + "|" + (p->props().bidi.value_or(false) ? "rtl" : "ltr") + "|" + label +
                   "|" + doc::visible_text(*p) + "\n";
        } else if (const doc::Table* t = block->table()) {
            // The shape goes before the cells' paragraphs, so a changed span or column count shows
            // on a line of its own.
            out += "table " + table_shape(*t) + "\n";
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells)
                    summarize(doc, cell.blocks, counters, out);
        }
    }
}

// Starts with fresh counters each time; counters carried over from an earlier document could shift
// the labels of the next.
std::string summary(const doc::Document& doc)
{
    std::string out;
    doc::ListCounters counters;
    summarize(doc, doc.body, counters, out);
    return out;
}

// The expected side is what the reader made of the fixture, not a fixed text. The tests above
// check that reading against the HTML, and this one checks that writing and reading again loses
// nothing the summary shows.
TEST(LibreOfficeFixtures, RoundTripKeepsStylesListsTablesAndDirection)
{
    for (auto file : {kLatin, kArabic, kMixed, kSample}) {
        SCOPED_TRACE(file);
        auto original = read_fixture(file);
        auto written = write_docx(original);
        // Fatal, since there is nothing to read back if writing failed; the fixtures after this
        // one are then not tried.
        ASSERT_TRUE(written) << written.error().message();
        auto reread = read_docx(*written);
        ASSERT_TRUE(reread) << reread.error().message();
        EXPECT_EQ(summary(*reread), summary(original));
    }
}

}
}

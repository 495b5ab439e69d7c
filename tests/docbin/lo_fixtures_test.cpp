// Word 97-2003 documents that another word processor wrote: LibreOffice converted the HTML beside
// each fixture under tests/data/doc (make_fixtures.py there regenerates them, the password ones
// included). The reader must bring back what the HTML said: text, paragraph styles, list labels,
// tables with their merged cell, direction, run formatting, the header, the footnotes and the
// picture; the encrypted ones must give the text that the decryption tool's copies give.

#include "docbin/read_doc.h"
#include "doc/block.h"
#include "doc/lists/numbering.h"
#include "doc/paragraph.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::docbin {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLatin = "lo_latin_lists_table.doc";
constexpr std::string_view kArabic = "lo_arabic_notes.doc";
constexpr std::string_view kPicture = "lo_picture.doc";
constexpr std::string_view kArabicPassword = "lo_rc4_arabic_password.doc";
constexpr std::string_view kSixteenPassword = "lo_rc4_sixteen_password.doc";

fs::path fixture_path(std::string_view name) { return fs::path(CALVERA_SOURCE_DIR) / "tests" / "data" / "doc" / name; }

std::vector<std::uint8_t> read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

doc::Document read_fixture(std::string_view name, std::optional<std::string_view> password = std::nullopt)
{
    const auto bytes = read_file(fixture_path(name));
    if (bytes.empty()) {
        ADD_FAILURE() << "cannot read " << fixture_path(name).string();
        return {};
    }
    auto read = read_doc(bytes, password);
    if (!read) {
        ADD_FAILURE() << name << ": " << read.error().message();
        return {};
    }
    return std::move(*read);
}

// "columns: spans of row 1 | spans of row 2 | ...", with "rtl" when the first column is at the right.
std::string table_shape(const doc::Table& table)
{
    std::string shape = std::to_string(table.grid.size()) + " columns:";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        shape += r == 0 ? " " : " | ";
        for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c)
            shape += (c == 0 ? "" : "+") + std::to_string(table.rows[r].cells[c].props.span);
    }
    if (table.props.bidiVisual)
        shape += " rtl";
    return shape;
}

// One line per paragraph ("style|direction|label|text") and per table (its shape), so that a
// difference anywhere reads in the diff.
void summarize(const doc::Document& doc, const doc::BlockList& blocks, doc::ListCounters& counters, std::string& out)
{
    for (const auto& block : blocks) {
        if (const doc::Paragraph* p = block->paragraph()) {
            std::string label;
            if (const auto& numbering = p->props().numbering) {
                auto got = doc::list_label(counters, *doc.numbering, numbering->num, numbering->level);
                label = got ? got->text : "no label";
            }
            out += p->props().style.str() + "|" + (p->props().bidi.value_or(false) ? "rtl" : "ltr") + "|" + label +
                   "|" + doc::visible_text(*p) + "\n";
        } else if (const doc::Table* t = block->table()) {
            out += "table " + table_shape(*t) + "\n";
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells)
                    summarize(doc, cell.blocks, counters, out);
        }
    }
}

std::string summary(const doc::Document& doc, const doc::BlockList& blocks)
{
    std::string out;
    doc::ListCounters counters;
    summarize(doc, blocks, counters, out);
    return out;
}

TEST(DocLibreOfficeFixtures, KeepTextStylesListsTablesAndDirection)
{
    struct Case {
        std::string_view file;
        std::string_view body;
    };
    // The merged first cell of the Latin table is written as one wide cell: its row lays on the
    // grid of the other rows with a span of 2.
    const Case cases[] = {
        {kLatin,
         "Heading 1|ltr||Quarterly field report\n"
         "Text Body|ltr||The survey team visited four sites this quarter and found the northern wells in good order.\n"
         "Heading 2|ltr||Findings\n"
         "Text Body|ltr|\u2022|Water levels rose at every site\n"
         "Text Body|ltr|\u2022|Two pumps need new seals\n"
         "Text Body|ltr|\u2022|The access road is passable again\n"
         "Heading 2|ltr||Next steps\n"
         "Text Body|ltr|1.|Order the seals\n"
         "Text Body|ltr|2.|Schedule the repairs\n"
         "Text Body|ltr|3.|Report back in March\n"
         "table 3 columns: 2+1 | 1+1+1 | 1+1+1\n"
         "Table Contents|ltr||Site totals\n"
         "Table Contents|ltr||Wells\n"
         "Table Contents|ltr||North\n"
         "Table Contents|ltr||Ridge\n"
         "Table Contents|ltr||12\n"
         "Table Contents|ltr||South\n"
         "Table Contents|ltr||Valley\n"
         "Table Contents|ltr||7\n"
         "Text Body|ltr||Prepared by the regional office.\n"},
        {kArabic,
         "Heading 1|rtl||أخبار الجمعية\n"
         "Text Body|rtl||عقدت الجمعية اجتماعها السنوي في قاعة المدينة.\n"
         "Text Body|rtl||وانتخب الأعضاء مجلسًا جديدًا لمدة عامين.\n"
         "Text Body|rtl|\u2022|تنظيم المعرض\n"
         "Text Body|rtl|\u2022|دعم الطلاب\n"},
        {kPicture,
         "Text Body|ltr||The test card shows four colour bars:\n"
         "Text Body|ltr||\n"
         "Text Body|ltr||Red, green, blue and white, from left to right.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto doc = read_fixture(c.file);
        EXPECT_EQ(summary(doc, doc.body), c.body);
    }
}

// The properties of the run that holds exactly `piece`; none when no run does.
std::optional<doc::CharProps> run_holding(const doc::BlockList& blocks, std::string_view piece)
{
    for (const auto& block : blocks) {
        const doc::Paragraph* p = block->paragraph();
        if (!p)
            continue;
        std::uint64_t start = 0;
        for (const auto& run : p->runs()) {
            if (std::string_view(p->text()).substr(start, run.len) == piece)
                return *run.props;
            start += run.len;
        }
    }
    return std::nullopt;
}

TEST(DocLibreOfficeFixtures, KeepRunFormatting)
{
    // HTML's <b> becomes the complex-script bold on Arabic runs, which is what Arabic text shows.
    enum class Mark { Bold, Italic, BoldItalic, BoldCs };
    struct Case {
        std::string_view file;
        std::string_view piece;
        Mark mark;
    };
    const Case cases[] = {
        {kLatin, "four sites", Mark::Bold},
        {kLatin, "northern wells", Mark::Italic},
        {kLatin, "regional office", Mark::BoldItalic},
        {kArabic, "قاعة المدينة", Mark::BoldCs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.piece);
        const auto doc = read_fixture(c.file);
        const auto props = run_holding(doc.body, c.piece);
        ASSERT_TRUE(props) << "no run holds exactly this text";
        EXPECT_EQ(props->bold.value_or(false), c.mark == Mark::Bold || c.mark == Mark::BoldItalic);
        EXPECT_EQ(props->italic.value_or(false), c.mark == Mark::Italic || c.mark == Mark::BoldItalic);
        EXPECT_EQ(props->boldCs.value_or(false), c.mark == Mark::BoldCs);
        EXPECT_EQ(props->rtl.value_or(false), c.file == kArabic);
    }
}

std::string story_text(const doc::Document& doc, std::uint32_t id)
{
    const auto part = doc.parts->find(id);
    if (part == doc.parts->end())
        return "<no part " + std::to_string(id) + ">";
    std::string out;
    for (const auto& block : part->second.blocks)
        if (const doc::Paragraph* p = block->paragraph())
            out += doc::visible_text(*p) + "\n";
    return out;
}

TEST(DocLibreOfficeFixtures, KeepTheHeaderAndTheFootnotesWhereTheyAreCited)
{
    const auto doc = read_fixture(kArabic);
    ASSERT_TRUE(doc.lastSection.headers.primary.has_value());
    EXPECT_EQ(story_text(doc, *doc.lastSection.headers.primary), "نشرة الجمعية الشهرية\n");
    // Each body paragraph that cites a note holds its reference; the note keeps its own text.
    struct Case {
        std::size_t paragraph;
        std::string note;
    };
    const Case cases[] = {{1, "في الخامس من آذار.\n"}, {2, "بأغلبية الأصوات.\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paragraph);
        const doc::Paragraph* p = doc.body.at(c.paragraph)->paragraph();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->objects().size(), 1u);
        const auto* ref = std::get_if<doc::InlineObject::NoteRef>(&p->objects()[0].value);
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->kind, doc::NoteKind::Footnote);
        EXPECT_EQ(story_text(doc, ref->id), c.note);
    }
}

TEST(DocLibreOfficeFixtures, KeepThePictureAndTheTitle)
{
    const auto doc = read_fixture(kPicture);
    EXPECT_EQ(doc.core->title, "Colour bars");
    const doc::Paragraph* p = doc.body.at(1)->paragraph();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->objects().size(), 1u);
    const auto* image = std::get_if<doc::InlineObject::Image>(&p->objects()[0].value);
    ASSERT_NE(image, nullptr);
    // 96 by 72 pixels in the HTML, at 96 pixels to the inch.
    EXPECT_FLOAT_EQ(image->w, 72.0f);
    EXPECT_FLOAT_EQ(image->h, 54.0f);
    const auto media = doc.media->find(image->media);
    ASSERT_NE(media, doc.media->end());
    const auto& bytes = *media->second;
    // The PNG itself, 4 by 3 pixels: its header's width and height.
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 1, 3), "PNG");
    EXPECT_EQ(bytes[19], 4);
    EXPECT_EQ(bytes[23], 3);
}

// The interpreter that has the decryption tool: the one on the path, or the system's own when the
// path leads to another installation.
std::optional<std::string> msoffcrypto_python()
{
    for (const char* python : {"python3", "/usr/bin/python3"}) {
        const std::string probe = std::string(python) + " -c 'import msoffcrypto' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0)
            return python;
    }
    return std::nullopt;
}

std::string body_text(const doc::Document& doc)
{
    std::string out;
    for (const auto& block : doc.body)
        if (const doc::Paragraph* p = block->paragraph())
            out += doc::visible_text(*p) + "\n";
    return out;
}

// RC4 keys take the whole password: an Arabic one (UTF-16 code units above 0xFF) and one of 16
// characters, one more than the XOR scheme and LibreOffice's own writer use.
TEST(DocLibreOfficeFixtures, RC4DocumentsOpenWithTheirWholePasswords)
{
    struct Case {
        std::string_view file;
        std::string password;
        std::vector<std::string> wrong;
    };
    const Case cases[] = {
        {kArabicPassword, "كلمة سر عربية", {"كلمة سر", "kalima sir"}},
        {kSixteenPassword, "sixteen-chars-pw", {"sixteen-chars-p", "sixteen-chars-pw!"}},
    };
    const auto python = msoffcrypto_python();
    const char* tmp = std::getenv("TEST_TMPDIR");
    const fs::path out_dir = fs::path(tmp ? tmp : CALVERA_BINARY_DIR) / "docbin-lo-decrypted";
    fs::create_directories(out_dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto bytes = read_file(fixture_path(c.file));
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(is_doc_encrypted(bytes));
        auto none = read_doc(bytes, std::nullopt);
        ASSERT_FALSE(none.has_value());
        EXPECT_EQ(none.error().kind(), DocErrorKind::PasswordRequired);
        for (const auto& wrong : c.wrong) {
            auto read = read_doc(bytes, std::string_view(wrong));
            ASSERT_FALSE(read.has_value()) << wrong;
            EXPECT_EQ(read.error().kind(), DocErrorKind::WrongPassword) << wrong;
        }
        const auto doc = read_fixture(c.file, c.password);
        EXPECT_EQ(body_text(doc), "Minutes of the closed meeting.\nمحضر الاجتماع المغلق للجنة.\n");
        if (!python) {
            std::cout << "python3-msoffcrypto-tool is not installed: the decrypted copies are not compared\n";
            continue;
        }
        // The tool reads the password from its command line: the test's own, not outside input.
        const fs::path plain = out_dir / c.file;
        const std::string command = *python + " -m msoffcrypto -p '" + c.password + "' '" +
                                    fixture_path(c.file).string() + "' '" + plain.string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        auto reference = read_doc(read_file(plain), std::nullopt);
        ASSERT_TRUE(reference.has_value()) << reference.error().message();
        EXPECT_EQ(body_text(doc), body_text(*reference));
        EXPECT_EQ(summary(doc, doc.body), summary(*reference, reference->body));
    }
}

}
}

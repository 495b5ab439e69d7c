// Documents written by another word processor: LibreOffice converts HTML made here into DOCX, and
// the reader must bring back the text, the paragraphs, the heading styles and the tables.

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/styles/style_sheet.h"
#include "docx/read/read_docx.h"

#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

namespace fs = std::filesystem;

// The shell looks the command up without starting it, and only the exit status matters.
bool have_soffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

// Returns the bytes of the converted document, or an empty vector when the conversion fails. The
// name becomes part of quoted shell paths, so it must not contain a single quote.
std::vector<std::uint8_t> convert_html(const std::string& name, const std::string& html)
{
    // LibreOffice's profile and its temporaries go into a folder of the conversion's own.
    const testing_support::TempFolder scratch;
    const fs::path dir = scratch.path();
    fs::path input = dir / (name + ".html");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the converter opens it.
    std::ofstream(input) << html;
    std::string cmd = "cd '" + dir.string() + "' && HOME='" + dir.string() + "' TMPDIR='" + dir.string() +
                      "' soffice --headless --convert-to 'docx:MS Word 2007 XML' --outdir '" + dir.string() + "' '" +
                      input.string() + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return {};
    // The converter names its output after the input file. If it reports success but writes
    // nothing, this stream does not open and the result is empty as well. The bytes are in memory
    // before scratch is destroyed.
    std::ifstream in(dir / (name + ".docx"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// One entry goes into texts and one into styles for each paragraph, so equal indexes belong
// together.
struct Visit {
    std::vector<std::string> texts;
    std::vector<std::string> styles;
    std::size_t tables = 0;
};

// Goes through the blocks in document order and enters every table cell, so paragraphs inside
// cells are collected and nested tables are counted too.
void walk(const doc::BlockList& blocks, Visit& v)
{
    for (const auto& block : blocks) {
        if (const doc::Paragraph* p = block->paragraph()) {
            v.texts.push_back(doc::visible_text(*p));
            v.styles.push_back(p->props().style.str());
        } else if (const doc::Table* t = block->table()) {
            ++v.tables;
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells)
                    walk(cell.blocks, v);
        }
    }
}

// Matches a substring within one paragraph, so "bold" is found inside its sentence, but text split
// over two paragraphs is not.
bool contains(const std::vector<std::string>& texts, std::string_view what)
{
    for (const auto& t : texts)
        if (t.find(what) != std::string::npos)
            return true;
    return false;
}

TEST(ReadSofficeDocx, LatinAndArabicDocumentsOpen)
{
    if (!have_soffice())
        GTEST_SKIP() << "soffice is not installed; documents from another word processor are not checked";
    struct Case {
        std::string name;
        std::string html;
        std::vector<std::string> texts;
        std::size_t tables;
        std::size_t min_paragraphs;
    };
    // The paragraph counts are lower bounds that leave the converter some freedom: the Latin page
    // has four paragraphs outside its table and four cells, yet only 5 are required. Table counts
    // must match exactly.
    const Case cases[] = {
        {"latin",
         "<html><body><h1>Annual report</h1><p>The first paragraph has <b>bold</b> and <i>italic</i> words.</p>"
         "<p>A second paragraph.</p><table border=\"1\"><tr><td>North</td><td>12</td></tr><tr><td>South</td><td>7</td></tr></table>"
         "<p>After the table.</p></body></html>",
         {"Annual report", "bold", "A second paragraph.", "North", "South", "After the table."}, 1, 5},
        {"arabic",
         "<html dir=\"rtl\" lang=\"ar\"><head><meta charset=\"utf-8\"></head><body><h1>التقرير السنوي</h1>"
         "<p>هذه هي الفقرة الأولى من النص.</p><p>الفقرة الثانية.</p>"
         "<table border=\"1\"><tr><td>الشمال</td><td>١٢</td></tr></table></body></html>",
         {"التقرير السنوي", "هذه هي الفقرة الأولى من النص.", "الفقرة الثانية.", "الشمال"}, 1, 4},
        {"mixed lists",
         "<html><head><meta charset=\"utf-8\"></head><body><h2>Mixed</h2><ul><li>one</li><li>two</li></ul>"
         "<p>English then عربي in one line.</p><table border=\"1\"><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>"
         "<table border=\"1\"><tr><td>x</td></tr></table></body></html>",
         {"Mixed", "one", "two", "English then عربي in one line.", "d", "x"}, 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = convert_html(c.name, c.html);
        // An empty result here is a failure and not a reason to skip, because the converter was
        // found above. It also ends the test before the remaining cases run.
        ASSERT_FALSE(bytes.empty()) << "soffice did not convert the document";
        auto doc = read_docx(bytes);
        ASSERT_TRUE(doc) << doc.error().message();
        Visit v;
        walk(doc->body, v);
        for (const auto& t : c.texts)
            EXPECT_TRUE(contains(v.texts, t)) << t;
        EXPECT_EQ(v.tables, c.tables);
        EXPECT_GE(v.texts.size(), c.min_paragraphs);
        // The heading paragraph names a heading style that the style sheet holds.
        bool heading = false;
        // It is not enough for the id to contain "Heading": the style sheet must hold a style with
        // exactly that id, or the paragraph would point at nothing.
        for (const auto& s : v.styles)
            if (!s.empty() && s.find("Heading") != std::string::npos && doc::style_by_exact_id(*doc->styles, s))
                heading = true;
        EXPECT_TRUE(heading);
    }
}

}
}

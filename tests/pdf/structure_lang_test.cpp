// A tagged file's header rows are TH cells, and text in another language than the document's is a
// Span element carrying that language, as qpdf's JSON and pdfinfo's tree show.

#include "pdf/pdf_export.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/table.h"

#include "pdf_export_fixtures.h"
#include "run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace calvera {
namespace {

doc::BlockList one_paragraph(std::string_view text)
{
    doc::BlockList blocks;
    blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(text, {}))));
    return blocks;
}

// A French document: a paragraph with an Arabic phrase whose language the run gives, one with an
// Arabic phrase whose language nobody gives, one with an English word, and a table whose first row
// repeats as its header.
doc::Document mixed_document()
{
    doc::Document document = doc::new_document();
    document.styles.make_mut().defaultChr.lang = base::OptStr("fr-FR");
    doc::BlockList body;
    {
        doc::Paragraph para = doc::paragraph_from_text("Le mot ", {});
        doc::CharProps arabic;
        arabic.langBidi = base::OptStr("ar-SA");
        arabic.rtl = true;
        EXPECT_TRUE(doc::insert_text_in_paragraph(para, para.text().size(), "مرحبا بكم", arabic));
        EXPECT_TRUE(doc::insert_text_in_paragraph(para, para.text().size(), " veut dire bienvenue.", {}));
        body.push_back(doc::share_block(doc::Block(std::move(para))));
    }
    {
        doc::Paragraph para = doc::paragraph_from_text("Puis ", {});
        doc::CharProps english;
        english.lang = base::OptStr("en-GB");
        EXPECT_TRUE(doc::insert_text_in_paragraph(para, para.text().size(), "welcome", english));
        EXPECT_TRUE(doc::insert_text_in_paragraph(para, para.text().size(), " et ", {}));
        EXPECT_TRUE(doc::insert_text_in_paragraph(para, para.text().size(), "سلام", {}));
        body.push_back(doc::share_block(doc::Block(std::move(para))));
    }
    doc::Table table;
    table.grid = {150, 150};
    for (int r = 0; r < 3; ++r) {
        doc::Row row;
        row.props.header = r == 0;
        for (int c = 0; c < 2; ++c)
            row.cells.emplace_back(doc::CellProps{},
                                   one_paragraph(r == 0 ? (c == 0 ? "Nom" : "Valeur") : "cellule"));
        table.rows.push_back(std::move(row));
    }
    body.push_back(doc::share_block(doc::Block(std::move(table))));
    body.push_back(doc::share_block(doc::Block(doc::paragraph_from_text("Fin.", {}))));
    document.body = std::move(body);
    doc::normalize_document(document);
    return document;
}

std::size_t count_of(const std::string& text, std::string_view what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

TEST(StructureLanguage, HeaderCellsAndSpansOfAnotherLanguage)
{
    const std::string path = pdf_export_fixtures::tagged_pdf_file(mixed_document(), "structure_lang.pdf");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(pdf::tools::run_tool({"qpdf", "--check", path}).status, 0);
    EXPECT_NE(pdf::tools::run_tool({"pdfinfo", path}).out.find("Tagged:          yes"), std::string::npos);

    const std::string tree = pdf::tools::run_tool({"pdfinfo", "-struct", path}).out;
    // The header row's two cells are TH, the other rows' TD; the spans sit inside their paragraphs.
    EXPECT_NE(tree.find("  TR\n    TH\n      P (block)\n    TH\n      P (block)\n  TR\n    TD\n"), std::string::npos)
        << tree;
    EXPECT_EQ(count_of(tree, "    TH\n"), 2U) << tree;
    EXPECT_EQ(count_of(tree, "    TD\n"), 4U) << tree;
    EXPECT_NE(tree.find("P (block)\n  Span (inline)\n"), std::string::npos) << tree;
    EXPECT_EQ(count_of(tree, "Span"), 3U) << tree;

    // The Spans' languages in reading order: the run's own, then the one given, then the script's;
    // the French text opens none.
    const std::string json = pdf::tools::run_tool({"qpdf", "--json", "--json-key=qpdf", path}).out;
    std::vector<std::string> languages;
    const std::string key = "\"/Lang\": \"u:";
    for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1))
        languages.push_back(json.substr(at + key.size(), json.find('"', at + key.size()) - at - key.size()));
    ASSERT_FALSE(languages.empty()) << json.substr(0, 2000);
    // The catalogue's language is the document's.
    EXPECT_NE(std::find(languages.begin(), languages.end(), "fr-FR"), languages.end());
    std::vector<std::string> spans;
    for (const auto& l : languages)
        if (l != "fr-FR")
            spans.push_back(l);
    std::sort(spans.begin(), spans.end());
    EXPECT_EQ(spans, (std::vector<std::string>{"ar", "ar-SA", "en-GB"}));
    std::filesystem::remove(path);
}

}
}

// Flat OPC against real documents: the corpus's Flat OPC file reads to its text, and every fixture
// saved as Flat OPC reads back as its DOCX round trip reads.

#include "fixture_files.h"

#include "doc/story.h"
#include "docx/package/entry_points.h"
#include "docx/package/flat_opc.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::docx {
namespace {

// Comparing visible text first gives a readable failure for lost words before the whole models are
// compared.
std::string body_text(const doc::Document& document)
{
    return doc::story_plain_text(document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
}

// Strips a leading XML declaration and the white space after it, so a part that begins with a
// declaration and a line break compares equal to the same part starting at its root element. Bytes
// with no declaration, or with one that has no closing mark, come back unchanged.
std::string without_declaration(const std::vector<std::uint8_t>& bytes)
{
    std::string text(bytes.begin(), bytes.end());
    if (text.starts_with("<?xml")) {
        const auto end = text.find("?>");
        text.erase(0, end == std::string::npos ? 0 : end + 2);
        text.erase(0, text.find_first_not_of(" \t\r\n"));
    }
    return text;
}

TEST(FlatOpcCorpus, ReadsTheHelloWorldPackage)
{
    const auto dir = corpus::corpus_docx_dir();
    if (!dir)
        GTEST_SKIP() << "the shared corpus is not beside the checkout";
    const auto bytes = corpus::read_file(dir->parent_path() / "other" / "oxsdk__HelloWorldFlatOpc.xml");
    if (!bytes)
        GTEST_SKIP() << "the corpus has no Flat OPC sample";
    EXPECT_EQ(detect_word_xml_kind(*bytes), WordXmlKind::FlatOpc);
    const auto document = read_single_xml(*bytes);
    ASSERT_TRUE(document) << document.error().message();
    EXPECT_EQ(body_text(*document), "Hello World!");
}

// Both sides have been through our writer once, so whatever a first save normalizes is the same in
// each and only the difference between the two packagings can show.
TEST(FlatOpcCorpus, FixturesReadBackAsTheirDocxRoundTrip)
{
    for (const char* name : {"sample.docx", "lo_arabic_rtl.docx", "lo_latin_lists_table.docx", "lo_mixed.docx"}) {
        SCOPED_TRACE(name);
        const auto bytes = corpus::read_file(corpus::fixture_path(name));
        ASSERT_TRUE(bytes);
        const auto original = read_docx(*bytes);
        ASSERT_TRUE(original) << original.error().message();
        const auto docx_back = read_docx(write_docx(*original).value());
        ASSERT_TRUE(docx_back) << docx_back.error().message();
        const auto flat = write_flat_opc(*original);
        ASSERT_TRUE(flat) << flat.error().message();
        const auto flat_back = read_single_xml(*flat);
        ASSERT_TRUE(flat_back) << flat_back.error().message();
        EXPECT_EQ(body_text(*flat_back), body_text(*docx_back));
        // Kept parts travel as the bytes of their element: Flat OPC holds no XML declaration of a
        // part, so that alone may differ.
        ASSERT_EQ(flat_back->passthrough->size(), docx_back->passthrough->size());
        // The sizes are already equal, so finding each DOCX part name on the Flat OPC side shows
        // that both hold the same set of parts.
        for (const auto& [name, bytes] : *docx_back->passthrough) {
            SCOPED_TRACE(name);
            const auto it = flat_back->passthrough->find(name);
            ASSERT_NE(it, flat_back->passthrough->end());
            EXPECT_EQ(without_declaration(*it->second), without_declaration(*bytes));
        }
        // The parts were compared above with their declarations set aside. Giving the copy the
        // DOCX side's parts keeps those declarations from failing the equality, which then checks
        // the rest of the model.
        doc::Document flat_model = *flat_back;
        flat_model.passthrough = docx_back->passthrough;
        EXPECT_TRUE(flat_model == *docx_back);
    }
}

}
}

// Every chart and SmartArt drawing of the shared corpus becomes a Graphic object with its picture,
// and a save of the document keeps each of them.

#include "fixture_files.h"

#include "doc/range.h"
#include "docx/package/package.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::docx {
namespace {

using IO = doc::InlineObject;

struct Found {
    std::size_t charts = 0;
    std::size_t diagrams = 0;
    std::size_t empty = 0;        // graphics without a picture
    std::size_t kept_opaque = 0;  // chart or diagram markup left unmodelled
};

// Walks the blocks of the body and of every part with one visitor, so all tallies come from a
// single pass over the model.
Found graphics_of(const doc::Document& d)
{
    Found found;
    const auto visit = [&](const doc::Paragraph& p) {
        for (const IO& object : p.objects()) {
            // Any graphic whose kind is not Chart is counted as a diagram.
            if (const auto* g = std::get_if<IO::Graphic>(&object.value)) {
                (g->graphic->kind == doc::GraphicKind::Chart ? found.charts : found.diagrams) += 1;
                found.empty += g->graphic->items.empty();
            } else if (const auto* o = std::get_if<IO::Opaque>(&object.value)) {
                // The closing quote in each needle makes the URI end there, so a longer URI with
                // the same beginning does not match. The || yields one bool, so an object that
                // holds both kinds of markup adds 1, not 2.
                found.kept_opaque += o->xml.find("drawingml/2006/chart\"") != std::string::npos ||
                                     o->xml.find("drawingml/2006/diagram\"") != std::string::npos;
            }
        }
    };
    for (const auto& block : d.body)
        doc::for_each_paragraph(*block, visit);
    // Parts hold blocks of their own, which a walk of the body alone would miss.
    for (const auto& [id, part] : *d.parts)
        for (const auto& block : part.blocks)
            doc::for_each_paragraph(*block, visit);
    return found;
}

// The search resumes one character after each match begins, so overlapping matches count too: "aa"
// occurs twice in "aaa".
std::size_t count_of(std::string_view text, std::string_view needle)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

TEST(ChartDiagramCorpus, EveryChartAndDiagramIsAModelObject)
{
    auto dir = corpus::corpus_docx_dir();
    if (!dir)
        GTEST_SKIP() << "the shared corpus is not beside the checkout (" << CALVERA_CORPUS_DIR
                     << "); its charts and diagrams are not checked";
    // Counts the files that were really compared, so that a corpus in which every file is skipped
    // fails at the end.
    std::size_t seen = 0;
    for (const auto& path : corpus::corpus_docx_files(*dir)) {
        const std::string name = path.filename().string();
        const auto bytes = corpus::read_file(path);
        if (!bytes)
            continue;
        const auto package = open_package(*bytes);
        if (!package)
            continue;
        const base::Bytes* main = find_part(*package, "word/document.xml");
        // find_part gives a pointer to a pointer-like value, and both levels are tested before the
        // data is read.
        if (!main || !*main)
            continue;
        const std::string_view xml(reinterpret_cast<const char*>((*main)->data()), (*main)->size());
        // The expected numbers come from the raw markup, independently of the reader under test.
        // Starting the needle at uri= leaves out xmlns declarations of the same namespace.
        const std::size_t charts = count_of(xml, "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"");
        const std::size_t diagrams = count_of(xml, "uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"");
        if (charts + diagrams == 0)
            continue;
        SCOPED_TRACE(name);
        ++seen;
        const auto d = read_docx(*bytes);
        // A failed assertion ends the whole test, so the files after this one are not checked.
        ASSERT_TRUE(d) << d.error().message();
        const Found found = graphics_of(*d);
        EXPECT_EQ(found.charts, charts);
        EXPECT_EQ(found.diagrams, diagrams);
        EXPECT_EQ(found.empty, 0u);
        EXPECT_EQ(found.kept_opaque, 0u);

        const auto saved = write_docx(*d);
        ASSERT_TRUE(saved) << saved.error().message();
        const auto back = read_docx(*saved);
        ASSERT_TRUE(back) << back.error().message();
        // The saved copy is held to the counts from the original markup, not to those of the first
        // read.
        const Found again = graphics_of(*back);
        EXPECT_EQ(again.charts, charts);
        EXPECT_EQ(again.diagrams, diagrams);
        EXPECT_EQ(again.empty, 0u);
    }
    EXPECT_GT(seen, 0u) << "the corpus holds no chart or diagram";
}

}
}

// Every picture, shape, text box, group, canvas and VML shape of the fixtures and the shared corpus
// opens as a model object. Only what the model does not describe yet stays kept markup: embedded
// objects, ink content parts, and charts and diagrams.

#include "fixture_files.h"

#include "doc/document.h"
#include "doc/inline_object.h"
#include "docx/read_docx.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {
namespace {

namespace fs = std::filesystem;
using IO = doc::InlineObject;

constexpr std::array<std::string_view, 4> kFixtures = {"lo_latin_lists_table.docx", "lo_arabic_rtl.docx",
                                                       "lo_mixed.docx", "sample.docx"};

// Kept markup whose drawing the model does describe.
bool keeps_modelled_drawing(const IO::Opaque& opaque)
{
    if (opaque.format != "docx")
        return false;
    const std::string& xml = opaque.xml;
    if (xml.find("<w:object") != std::string::npos || xml.find("<w:contentPart") != std::string::npos ||
        xml.find("/chart\"") != std::string::npos || xml.find("/diagram\"") != std::string::npos ||
        xml.find("wordprocessingInk\"") != std::string::npos)
        return false;
    return xml.find("<w:drawing") != std::string::npos || xml.find("<w:pict") != std::string::npos;
}

void collect(const doc::BlockList& blocks, std::vector<std::string>& kept, std::size_t depth = 0)
{
    if (depth > 64)
        return;
    for (const auto& block : blocks) {
        if (const doc::Paragraph* p = block->paragraph()) {
            for (const IO& object : p->objects())
                if (const auto* opaque = std::get_if<IO::Opaque>(&object.value); opaque && keeps_modelled_drawing(*opaque))
                    kept.push_back(opaque->xml.substr(0, 300));
        } else if (const doc::Table* t = block->table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells)
                    collect(cell.blocks, kept, depth + 1);
        }
    }
}

void check_file(const fs::path& path)
{
    SCOPED_TRACE(path.filename().string());
    auto bytes = corpus::read_file(path);
    if (!bytes)
        return;
    auto doc = read_docx(*bytes);
    if (!doc)
        return;
    std::vector<std::string> kept;
    collect(doc->body, kept);
    for (const auto& [id, part] : *doc->parts)
        collect(part.blocks, kept);
    for (const std::string& xml : kept)
        ADD_FAILURE() << "a drawing stayed kept markup: " << xml;
}

TEST(DrawingCorpus, ModelledDrawingsBecomeObjects)
{
    for (std::string_view name : kFixtures)
        if (fs::exists(corpus::fixture_path(name)))
            check_file(corpus::fixture_path(name));
    auto dir = corpus::corpus_docx_dir();
    if (!dir)
        GTEST_SKIP() << "the shared corpus is not beside the checkout (" << CALVERA_CORPUS_DIR
                     << "); only the fixtures were checked";
    for (const auto& path : corpus::corpus_docx_files(*dir))
        check_file(path);
}

}
}

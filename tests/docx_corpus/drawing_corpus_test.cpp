// Every picture, shape, text box, group, canvas and VML shape of the fixtures and the shared corpus
// opens as a model object, in the body and in every other story (headers, footers, notes, comments,
// text boxes); only embedded objects and ink content parts stay kept markup. Charts and diagrams
// have their own corpus check.

#include "fixture_files.h"
#include "soffice.h"

#include "doc/document.h"
#include "doc/inline_object.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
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
    if (xml.find("/chart\"") != std::string::npos || xml.find("/diagram\"") != std::string::npos)
        return false;
    // An embedded object is its picture with the object kept on it, and ink a graphic.
    return xml.find("<w:drawing") != std::string::npos || xml.find("<w:pict") != std::string::npos ||
           xml.find("<w:object") != std::string::npos || xml.find("<w:contentPart") != std::string::npos;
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

namespace calvera::docx {
namespace {

namespace fs = std::filesystem;
using IO = doc::InlineObject;

std::size_t count_elements(const std::string& xml, std::string_view name)
{
    std::size_t n = 0;
    const std::string open = "<" + std::string(name);
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const char next = at + open.size() < xml.size() ? xml[at + open.size()] : '\0';
        if (next == ' ' || next == '>' || next == '/')
            ++n;
    }
    return n;
}

bool holds_drawing(const doc::BlockList& blocks, std::size_t depth = 0)
{
    if (depth > 64)
        return false;
    for (const auto& block : blocks) {
        if (const doc::Paragraph* p = block->paragraph()) {
            for (const IO& object : p->objects()) {
                const auto kind = object.kind();
                if (kind == doc::InlineObjectKind::Image || kind == doc::InlineObjectKind::Graphic ||
                    kind == doc::InlineObjectKind::Shape || kind == doc::InlineObjectKind::Group)
                    return true;
            }
        } else if (const doc::Table* t = block->table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells)
                    if (holds_drawing(cell.blocks, depth + 1))
                        return true;
        }
    }
    return false;
}

// Drawings anywhere count: in table cells, headers, footers and notes as well as the body.
bool has_drawings(const std::vector<std::uint8_t>& docx)
{
    auto doc = read_docx(docx);
    if (!doc)
        return false;
    if (holds_drawing(doc->body))
        return true;
    for (const auto& [id, part] : *doc->parts)
        if (holds_drawing(part.blocks))
            return true;
    return false;
}

// Files whose drawings LibreOffice shows through other elements after a save, each with the reason.
struct KnownDifference {
    std::string_view file;
    std::string_view why;
};
constexpr KnownDifference kKnownDifferences[] = {
    // Shapes filled with a picture are read as the picture (the model's shapes have no picture
    // fill), which LibreOffice shows as a picture frame instead of a shape.
    {"aspose__Colored_pages.docx", "picture-filled shapes become pictures"},
    // Nested VML groups are flattened into one group and saved as DrawingML, whose lines and
    // connectors LibreOffice draws as lines rather than custom shapes.
    {"aspose__Math_shapes.docx", "nested VML groups flattened and saved as DrawingML"},
    // VML rectangles are saved as DrawingML shapes, which LibreOffice shows as custom shapes
    // (three more than in the original) instead of plain rectangles.
    {"tika__017097.docx", "VML rectangles saved as DrawingML shapes"},
    // The six groups LibreOffice misses are the file's six drawing canvases (wpc:wpc), not its six
    // shape groups, which it finds in both. This LibreOffice reads no canvas markup: a bare canvas
    // makes it refuse the whole file, and inside alternate content it takes the fallback. The
    // original's fallbacks are VML canvas groups (a background shape and two rectangles each, the
    // missing 6 groups and 6 custom shapes); ours are empty, as we write no VML. Putting the
    // original's fallbacks into our save gives the same 12 groups and 21 custom shapes.
    {"aspose__DrawingML_shape_effects.docx", "LibreOffice reads canvases only from VML fallbacks, which we do not write"},
};

bool known_difference(std::string_view file)
{
    return std::any_of(std::begin(kKnownDifferences), std::end(kKnownDifferences),
                       [&](const KnownDifference& known) { return known.file == file; });
}

// LibreOffice finds the same frames, pictures, shapes and groups in our save as in the original.
TEST(DrawingCorpus, LibreOfficeFindsTheSameDrawingsAfterASave)
{
    if (!corpus::have_soffice())
        GTEST_SKIP() << "soffice is not installed";
    auto dir = corpus::corpus_docx_dir();
    if (!dir)
        GTEST_SKIP() << "the shared corpus is not beside the checkout (" << CALVERA_CORPUS_DIR << ")";
    const fs::path work = fs::temp_directory_path() / ("calvera_drawing_corpus_" + std::to_string(getpid()));
    fs::create_directories(work / "original");
    fs::create_directories(work / "saved");
    std::vector<std::string> names;
    for (const auto& path : corpus::corpus_docx_files(*dir)) {
        auto bytes = corpus::read_file(path);
        if (!bytes || known_difference(path.filename().string()) || !has_drawings(*bytes))
            continue;
        auto doc = read_docx(*bytes);
        if (!doc)
            continue;
        auto saved = write_docx(*doc);
        if (!saved)
            continue;
        const std::string name = path.stem().string() + ".docx";
        fs::copy_file(path, work / "original" / name, fs::copy_options::overwrite_existing);
        std::ofstream(work / "saved" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(saved->data()), static_cast<std::streamsize>(saved->size()));
        names.push_back(name);
    }
    ASSERT_FALSE(names.empty());
    ASSERT_TRUE(corpus::convert_folder_to_odt(work / "original", work / "profile", "*.docx"));
    ASSERT_TRUE(corpus::convert_folder_to_odt(work / "saved", work / "profile", "*.docx"));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto before = corpus::converted_odt_content(work / "original", name);
        if (!before)
            continue;  // LibreOffice cannot open every corpus file
        const auto after = corpus::converted_odt_content(work / "saved", name);
        ASSERT_TRUE(after) << "LibreOffice does not open our save";
        for (std::string_view tag :
             {"draw:frame", "draw:image", "draw:custom-shape", "draw:g", "draw:object", "draw:object-ole"})
            EXPECT_EQ(count_elements(*before, tag), count_elements(*after, tag)) << tag;
    }
    std::error_code ignored;
    fs::remove_all(work, ignored);
}

}
}

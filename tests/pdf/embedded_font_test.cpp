// A document that embeds the one font its text uses: layout takes that font for the document's text
// (another document naming the family does not get it), and the PDF embeds a subset of it whose
// glyphs have the embedded file's outlines. DOCX keeps its fonts obfuscated, ODT plain under "Fonts/".

#include "pdf/pdf_export.h"

#include "doc/construct.h"
#include "docx/package/package.h"
#include "docx/read/read_docx.h"
#include "fonts/document_fonts.h"
#include "fonts/resolve.h"
#include "formats/odt/odt_reader.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/page_driver.h"
#include "render/render_page.h"

#include "../formats/odt_test_package.h"
#include "run_tool.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace calvera {
namespace {

namespace stdfs = std::filesystem;

// The family's first word has six letters, as "DejaVu" does, so renamed_font() can write it over
// the old name without moving a byte of the file. It must stay the name "DejaVu Sans" turns into
// there, since the documents below ask for the font by it.
constexpr std::string_view kFamily = "Qxzyvu Sans";
// The text has 19 different letters besides the space, which is what the limit on the subset's
// glyph count further down rests on.
constexpr std::string_view kText = "Quick glyphs of an embedded face";
constexpr std::string_view kFontKey = "{01234567-89AB-CDEF-0123-456789ABCDEF}";

std::vector<std::uint8_t> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Both sequences must have the same length: the copy overwrites in place and doesn't resize the
// vector. That keeps the iterators valid and the table offsets inside a font file true.
void replace_all(std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& from,
                 const std::vector<std::uint8_t>& to)
{
    auto it = bytes.begin();
    while ((it = std::search(it, bytes.end(), from.begin(), from.end())) != bytes.end()) {
        std::copy(to.begin(), to.end(), it);
        // The search goes on behind the bytes just written, so a replacement is not itself
        // searched again.
        it += static_cast<std::ptrdiff_t>(to.size());
    }
}

// DejaVu Sans under a family no machine has: its names rewritten letter for letter, in both the
// single-byte and the UTF-16 records of its name table.
std::vector<std::uint8_t> renamed_font()
{
    auto bytes = read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    const std::string from = "DejaVu", to = "Qxzyvu";
    replace_all(bytes, {from.begin(), from.end()}, {to.begin(), to.end()});
    std::vector<std::uint8_t> wide_from, wide_to;
    // The wide form puts a zero byte before each letter, so "De" becomes 00 44 00 65, the
    // big-endian UTF-16 of a name table.
    for (std::size_t i = 0; i < from.size(); ++i) {
        wide_from.insert(wide_from.end(), {0, std::uint8_t(from[i])});
        wide_to.insert(wide_to.end(), {0, std::uint8_t(to[i])});
    }
    // A second pass is needed because the zero bytes between the letters keep the first one from
    // matching the UTF-16 names.
    replace_all(bytes, wide_from, wide_to);
    return bytes;
}

// ECMA-376 Part 1, font embedding: the first 32 bytes are XORed with the key, whose bytes are the
// GUID's digit pairs read from the end.
std::vector<std::uint8_t> obfuscated(std::vector<std::uint8_t> bytes)
{
    std::string digits;
    for (char c : kFontKey)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    std::uint8_t key[16];
    // The pairs are stored back to front: for i = 0 the digits "01" go to key[15], and for i = 15
    // the last two, "EF", go to key[0].
    for (int i = 0; i < 16; ++i)
        key[15 - i] = static_cast<std::uint8_t>(std::stoi(digits.substr(2 * i, 2), nullptr, 16));
    // The 16 key bytes are used twice over the 32 bytes, so byte 16 meets key[0] again. A shorter
    // input is changed up to its end. XOR undoes itself, so a reader gets the font back by the
    // same step with the same key.
    for (std::size_t i = 0; i < 32 && i < bytes.size(); ++i)
        bytes[i] ^= key[i % 16];
    return bytes;
}

base::Bytes text_bytes(std::string_view text) { return base::make_bytes({text.begin(), text.end()}); }

// A package whose one paragraph is set in the family, with or without that font embedded.
docx::PartTable package(bool embed)
{
    const std::string w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    docx::PartTable parts;
    // The odttf extension needs a default content type of its own. It is declared in both
    // variants, so the packages differ just in the font table's embedding entry and the parts it
    // leads to.
    parts["[Content_Types].xml"] = text_bytes(
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"odttf\" ContentType=\"application/vnd.openxmlformats-officedocument.obfuscatedFont\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/fontTable.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml\"/>"
        "</Types>");
    parts["_rels/.rels"] = text_bytes(
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + rel + "officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    // The size is in half-points, so 28 sets the text at 14 points. The ODT test below uses the
    // same size.
    parts["word/document.xml"] = text_bytes(
        "<w:document " + w + "><w:body><w:p><w:r><w:rPr><w:rFonts w:ascii=\"" + std::string(kFamily) +
        "\" w:hAnsi=\"" + std::string(kFamily) + "\"/><w:sz w:val=\"28\"/></w:rPr><w:t>" + std::string(kText) +
        "</w:t></w:r></w:p></w:body></w:document>");
    parts["word/_rels/document.xml.rels"] = text_bytes(
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + rel + "fontTable\" Target=\"fontTable.xml\"/></Relationships>");
    // The font table lists the family either way. Without the embedRegular element the document
    // still names the font but brings no file for it, which is the case that has to end in a
    // substitute.
    parts["word/fontTable.xml"] = text_bytes(
        "<w:fonts " + w + "><w:font w:name=\"" + std::string(kFamily) + "\">" +
        (embed ? "<w:embedRegular r:id=\"rId1\" w:fontKey=\"" + std::string(kFontKey) + "\"/>" : std::string()) +
        "</w:font></w:fonts>");
    // The rId1 in the font table is looked up in the font table's own relationships, not in the
    // document's, where the same id means the font table itself. The target is relative to
    // "word/", so "fonts/font1.odttf" leads to the part stored below.
    if (embed) {
        parts["word/_rels/fontTable.xml.rels"] = text_bytes(
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"" + rel + "font\" Target=\"fonts/font1.odttf\"/></Relationships>");
        parts["word/fonts/font1.odttf"] = base::make_bytes(obfuscated(renamed_font()));
    }
    return parts;
}


// What an outline is drawn of, move by move in font units, for comparing a glyph across files.
struct OutlineRecorder {
    std::string moves;
};

// Appends one point as a letter and whole units, such as "M100,0 ". Rounding lets outlines be
// compared as plain strings even if the float coordinates differ by a tiny fraction.
void record_point(void* data, float x, float y, char kind)
{
    auto& out = static_cast<OutlineRecorder*>(data)->moves;
    out += kind;
    out += std::to_string(std::lround(x)) + "," + std::to_string(std::lround(y)) + " ";
}

// Writes a glyph's outline as text by having HarfBuzz call back for each segment, in drawing
// order. Two glyphs give equal strings when they have the same segments with the same rounded
// points, whatever their ids. A glyph without contours, such as the space, gives an empty string.
std::string outline_of(hb_font_t* font, hb_codepoint_t glyph)
{
    hb_draw_funcs_t* funcs = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(
        funcs, [](hb_draw_funcs_t*, void* d, hb_draw_state_t*, float x, float y, void*) { record_point(d, x, y, 'M'); },
        nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(
        funcs, [](hb_draw_funcs_t*, void* d, hb_draw_state_t*, float x, float y, void*) { record_point(d, x, y, 'L'); },
        nullptr, nullptr);
    // A curve is recorded with its control point as well as its end, with a capital for the first
    // point. Curves between the same ends but with different bends therefore compare as different.
    hb_draw_funcs_set_quadratic_to_func(
        funcs,
        [](hb_draw_funcs_t*, void* d, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
            record_point(d, cx, cy, 'Q');
            record_point(d, x, y, 'q');
        },
        nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(
        funcs,
        [](hb_draw_funcs_t*, void* d, hb_draw_state_t*, float x1, float y1, float x2, float y2, float x, float y,
           void*) {
            record_point(d, x1, y1, 'C');
            record_point(d, x2, y2, 'c');
            record_point(d, x, y, 'c');
        },
        nullptr, nullptr);
    OutlineRecorder recorder;
    hb_font_get_glyph_shape(font, glyph, funcs, &recorder);
    hb_draw_funcs_destroy(funcs);
    return recorder.moves;
}

// Holds the HarfBuzz blob, face and font for one font file and releases them together. The members
// must stay in this order, since they are initialised in it and each is made from the one before.
// The blob duplicates the bytes, so an instance may be built from a temporary vector, as it is for
// both fonts below.
struct HbFont {
    hb_blob_t* blob;
    hb_face_t* face;
    hb_font_t* font;
    explicit HbFont(const std::vector<std::uint8_t>& bytes)
        : blob(hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                              HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr)),
          face(hb_face_create(blob, 0)), font(hb_font_create(face))
    {
        // Outlines in font units on both sides, whatever each file's units per em.
        hb_font_set_scale(font, static_cast<int>(hb_face_get_upem(face)), static_cast<int>(hb_face_get_upem(face)));
    }
    ~HbFont()
    {
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
};

// The process id in the name keeps test processes running at the same time from writing over each
// other's files.
std::string temp_path(std::string_view name)
{
    return (stdfs::path(testing::TempDir()) / (std::string(name) + "_" + std::to_string(::getpid()) + ".pdf")).string();
}

// The PDF of the document uses a subset of the renamed font, glyph for glyph the same outlines.
void expect_pdf_embeds_the_font(const doc::Document& document, const layout::DocLayout& laid_out)
{
    auto out = pdf::write_pdf(document, laid_out, pdf::PdfOptions{});
    // A failed ASSERT leaves this helper and not the test that called it, so both tests call it as
    // their last step.
    ASSERT_TRUE(out) << out.error().message();
    const std::string path = temp_path("embedded_font");
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before the tools below open it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out->bytes.data()), std::streamsize(out->bytes.size()));

    // pdffonts: "name type encoding emb sub uni object ID"; the subset is named ABCDEF+QxzyvuSans and
    // is embedded.
    const std::string listed = pdf::tools::run_tool({"pdffonts", path}).out;
    // The plus sign and the trailing space pin the match to the end of the name column, so a
    // longer family name starting the same way does not count.
    const std::size_t named = listed.find("+QxzyvuSans ");
    ASSERT_NE(named, std::string::npos) << listed;
    // The next line steps back six characters; without this check a match nearer the start would
    // wrap the unsigned position.
    ASSERT_GE(named, 6U);
    const std::string prefix = listed.substr(named - 6, 6);
    EXPECT_TRUE(std::all_of(prefix.begin(), prefix.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) << listed;
    const std::string row = listed.substr(named, listed.find('\n', named) - named);
    EXPECT_NE(row.find(" yes yes "), std::string::npos) << row;
    // The text must not have been set in the machine's own DejaVu, whose outlines are the same and
    // would pass the comparison below.
    EXPECT_EQ(listed.find("DejaVu"), std::string::npos) << listed;

    // The subset's font program, out of the descriptor the font points at.
    const std::string json = pdf::tools::run_tool({"qpdf", "--json", "--json-key=qpdf", path}).out;
    // qpdf writes a reference as a string like "12 0 R". The text from behind the key up to the
    // first space is the object number, here "12", which --show-object takes.
    const std::string key = "\"/FontFile2\": \"";
    const std::size_t at = json.find(key);
    ASSERT_NE(at, std::string::npos) << "no TrueType font program in the file";
    const std::string object = json.substr(at + key.size(), json.find(' ', at + key.size()) - at - key.size());
    const std::string program_path = path + ".ttf";
    {
        // The stream is asked for with its filters undone, since HarfBuzz needs the bare font file
        // and not the compressed data.
        const std::string program =
            pdf::tools::run_tool({"qpdf", "--show-object=" + object, "--filtered-stream-data", path}).out;
        ASSERT_FALSE(program.empty());
        std::ofstream(program_path, std::ios::binary).write(program.data(), std::streamsize(program.size()));
    }
    const HbFont original(renamed_font());
    const HbFont subset(read_file(program_path));
    const unsigned subset_glyphs = hb_face_get_glyph_count(subset.face);
    // The 19 letters, the space and .notdef come to 21 glyphs, so 40 leaves some room while a
    // whole DejaVu Sans, with its thousands of glyphs, fails.
    EXPECT_LT(subset_glyphs, 40U) << "the whole font was embedded, not a subset";
    // Glyphs are looked up by shape, so the check does not depend on which ids the subset gives
    // them.
    std::set<std::string> subset_outlines;
    for (unsigned g = 0; g < subset_glyphs; ++g)
        subset_outlines.insert(outline_of(subset.font, g));
    // Each letter is mapped through the original font's character map, without shaping, and its
    // outline must turn up somewhere in the subset.
    for (char c : kText) {
        if (c == ' ')
            continue;
        hb_codepoint_t glyph = 0;
        ASSERT_TRUE(hb_font_get_nominal_glyph(original.font, static_cast<hb_codepoint_t>(c), &glyph));
        const std::string outline = outline_of(original.font, glyph);
        // An empty outline would match any blank glyph in the subset and prove nothing.
        ASSERT_FALSE(outline.empty());
        EXPECT_TRUE(subset_outlines.contains(outline)) << "the glyph of '" << c << "' is not the embedded font's";
    }
    stdfs::remove(path);
    stdfs::remove(program_path);
}

TEST(EmbeddedDocumentFonts, TextSetInAnEmbeddedFontIsDrawnWithItAndItsSubsetIsEmbedded)
{
    if (!stdfs::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    // If the machine had the family, the text could be drawn with the installed copy and the test
    // would say nothing about embedding.
    ASSERT_FALSE(fonts::family_installed(kFamily));

    // The document is laid out before the checks that follow, so they would also notice a font
    // that layout had left behind for other documents.
    auto document = docx::read_document_parts(package(true));
    ASSERT_TRUE(document) << document.error().message();
    layout::LayoutContext context;
    layout::DocLayout laid_out;
    layout::layout_document(laid_out, *document, context, layout::print_layout_options(layout::NumeralMode::Arabic));

    // The embedded face serves only this document: nothing is installed, and a document that names
    // the family without embedding it gets a substitute.
    EXPECT_FALSE(fonts::family_installed(kFamily));
    EXPECT_TRUE(fonts::resolve_family(kFamily, false, false).substituted);
    auto plain = docx::read_document_parts(package(false));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(fonts::document_fonts_in(*plain->passthrough));
    ASSERT_TRUE(fonts::document_fonts_in(*document->passthrough));
    // A copy of the document still holds the same kept parts, and so the same fonts.
    const doc::Document copy = *document;
    EXPECT_EQ(fonts::document_fonts_in(*copy.passthrough), fonts::document_fonts_in(*document->passthrough));

    expect_pdf_embeds_the_font(*document, laid_out);
}

// The watermark is drawn in bands on the shared workers, outside the layout's font scope: set in
// the embedded family it must come out exactly as in the face the file was made from.
TEST(EmbeddedDocumentFonts, RenderWorkersDrawTheWatermarkInTheDocumentsOwnFont)
{
    if (!stdfs::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    auto document = docx::read_document_parts(package(true));
    ASSERT_TRUE(document) << document.error().message();
    layout::LayoutContext context;
    layout::DocLayout laid_out;
    layout::layout_document(laid_out, *document, context, layout::print_layout_options(layout::NumeralMode::Arabic));
    ASSERT_FALSE(laid_out.pages.empty());
    // Renders the first page with a watermark in the given family. The mark goes on a fresh copy
    // each time and the one layout is reused, so the pictures can differ only through the
    // watermark's font.
    const auto page_with_watermark = [&](std::string_view family) {
        doc::Document copy = *document;
        doc::Watermark mark;
        mark.text = "WQMW";
        mark.font = std::string(family);
        // Opaque black gives the strongest contrast, so a different letter shape shows up in the
        // pixels.
        mark.semitransparent = false;
        mark.color = {0, 0, 0};
        copy.settings.make_mut().watermark = mark;
        render::RenderOptions options;
        options.threads = 4;
        const auto& page = laid_out.pages[0];
        return render::render_page(copy, page, std::uint32_t(page.width), std::uint32_t(page.height),
                                   render::PageTransform{}, options)
            .data;
    };
    const auto embedded = page_with_watermark(kFamily);
    // The embedded font is DejaVu Sans with other names, so the pixels must agree exactly. The
    // next comparison rules out a match that comes from the watermark being left out or from one
    // substitute serving every family.
    EXPECT_EQ(embedded, page_with_watermark("DejaVu Sans"));
    EXPECT_NE(embedded, page_with_watermark("Liberation Serif"));
}

TEST(EmbeddedDocumentFonts, AnOdtPackagesFontsServeItsText)
{
    if (!stdfs::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    namespace odt = formats::odt::testing;
    const auto font = renamed_font();
    // The family stands in single quotes inside the attribute because its name contains a space.
    const std::string content = odt::content_xml(
        "<text:p text:style-name=\"P1\">" + std::string(kText) + "</text:p>",
        "<style:style style:name=\"P1\" style:family=\"paragraph\"><style:text-properties fo:font-family=\"'" +
            std::string(kFamily) + "'\" fo:font-size=\"14pt\"/></style:style>");
    const std::string manifest =
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        "<manifest:file-entry manifest:full-path=\"Fonts/Qxzyvu.ttf\" manifest:media-type=\"application/x-font-ttf\"/>"
        "</manifest:manifest>";
    // An ODF package has its mimetype entry first. The font goes in as it is, unlike in the DOCX,
    // and the string is built from a range so that its zero bytes are kept.
    const auto package = odt::zip_entries({{"mimetype", "application/vnd.oasis.opendocument.text"},
                                           {"META-INF/manifest.xml", manifest},
                                           {"content.xml", content},
                                           {"Fonts/Qxzyvu.ttf", std::string(font.begin(), font.end())}});
    auto document = formats::odt::read_odt(package);
    ASSERT_TRUE(document) << document.error().message;
    ASSERT_TRUE(fonts::document_fonts_in(*document->passthrough));
    layout::LayoutContext context;
    layout::DocLayout laid_out;
    layout::layout_document(laid_out, *document, context, layout::print_layout_options(layout::NumeralMode::Arabic));
    expect_pdf_embeds_the_font(*document, laid_out);
}

}
}

// A tagged file's figures carry the document's alternative texts, and a metafile figure is drawn
// as paths inside its structure element.

#include "pdf/pdf_export.h"

#include "doc/construct.h"
#include "doc/paragraph.h"

#include "pdf_export_fixtures.h"
#include "run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace calvera {
namespace {

// Appends each word low byte first, as EMF stores them: 88 becomes 58 00 00 00 in hex.
void put(std::vector<std::uint8_t>& b, std::initializer_list<std::uint32_t> words)
{
    for (auto w : words)
        for (int i = 0; i < 4; ++i)
            b.push_back(std::uint8_t(w >> (8 * i)));
}

// An EMF of one red rectangle over its 1-inch frame.
std::vector<std::uint8_t> red_square_emf()
{
    std::vector<std::uint8_t> b;
    // The header is 22 words, matching its stated 88 bytes. Its frame is 2540 hundredths of a
    // millimetre, one inch, and the device has 1000 pixels over 254 mm, or 100 to the inch, so the
    // 100-pixel rectangle fills the frame.
    put(b, {1, 88, 0, 0, 100, 100, 0, 0, 2540, 2540, 0x464D4520, 0x10000, 0, 0, 0, 0, 0, 0, 1000, 1000, 254, 254});
    put(b, {39, 20, 1, 0, 0x0000FF});  // a red brush in slot 1
    // The brush must be selected before the rectangle record, which fills with the current one.
    put(b, {37, 12, 1});
    put(b, {43, 24, 0, 0, 100, 100});
    put(b, {14, 20, 0, 0, 20});
    return b;
}

// The two texts go to different fields: alt_text to the placement and alt to the image itself.
doc::Document figure_document(std::string alt_text, std::string alt)
{
    doc::Document document = doc::new_document();
    document.media.make_mut().insert_or_assign("media/image1.emf", base::make_bytes(red_square_emf()));
    doc::InlineObject::Image image;
    image.media = "media/image1.emf";
    image.w = 72;
    image.h = 72;
    image.alt = std::move(alt);
    image.placement.wrap = doc::WrapKind::Square;
    image.placement.alt.text = std::move(alt_text);
    doc::Paragraph para = doc::paragraph_from_text("A paragraph beside the figure.", {});
    EXPECT_TRUE(doc::insert_object_in_paragraph(para, 0, doc::InlineObject(image), {}));
    doc::BlockList body;
    body.push_back(doc::share_block(doc::Block(std::move(para))));
    document.body = std::move(body);
    doc::normalize_document(document);
    return document;
}

// Returns the file as uncompressed qdf text, in which dictionary entries can be searched for. An
// empty result makes the caller's searches fail.
std::string tagged_file_text(const doc::Document& document, const std::string& name)
{
    const std::string path = pdf_export_fixtures::tagged_pdf_file(document, name);
    if (path.empty())
        return {};
    EXPECT_EQ(pdf::tools::run_tool({"pdfimages", "-list", path}).out.find("image "), std::string::npos);
    std::string text = pdf::tools::run_tool({"qpdf", "--qdf", "--object-streams=disable", path, "-"}).out;
    std::filesystem::remove(path);
    return text;
}

TEST(FigureAlt, FromTheDocumentsAlternativeText)
{
    struct Case {
        const char* name;
        std::string text;
        std::string alt;
        const char* want;
    };
    // The first case shows the placement's text winning over the image's; the last shows that a
    // lone space counts as no description.
    const Case cases[] = {
        {"description", "A red square", "red", "/Alt (A red square)"},
        {"short text when there is no description", "", "red", "/Alt (red)"},
        {"neither", " ", "", "/Alt (picture)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = tagged_file_text(figure_document(c.text, c.alt), "figure_alt.pdf");
        EXPECT_NE(text.find("/S /Figure"), std::string::npos);
        EXPECT_NE(text.find(c.want), std::string::npos);
    }
}

}
}

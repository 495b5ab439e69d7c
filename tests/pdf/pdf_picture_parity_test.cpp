// Pictures as LibreOffice exports them: a document with PNG, JPEG and WebP pictures in a line is
// saved as DOCX, exported by us (read back from that file) and by LibreOffice, and the two files
// must hold the same images at the same sizes in the same boxes.

#include "pdf_export_fixtures.h"

#include "../render/picture_samples.h"
#include "base/env.h"
#include "doc/construct.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "layout/page_driver.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace pdf_export_fixtures;
namespace samples = calvera::render::samples;
namespace fs = std::filesystem;

namespace {

bool have_tool(std::string_view name)
{
    const std::string path = base::env::get("PATH").value_or("");
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t end = std::min(path.find(':', at), path.size());
        const fs::path candidate = fs::path(path.substr(at, end - at)) / name;
        if (end > at && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

struct ImageUse {
    std::string type;
    int width = 0;
    int height = 0;
};

// `pdfimages -list`: every use of an image or a soft mask, in page order.
std::vector<ImageUse> image_uses(const fs::path& pdf)
{
    std::vector<ImageUse> out;
    std::istringstream lines(run_tool({"pdfimages", "-list", pdf.string()}).out);
    std::string line;
    for (int n = 0; std::getline(lines, line); ++n) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string x; fields >> x;)
            f.push_back(x);
        if (n >= 2 && f.size() >= 12)
            out.push_back({f[2], std::stoi(f[3]), std::stoi(f[4])});
    }
    return out;
}

struct ImageBox {
    double top = 0;
    double left = 0;
    double width = 0;
    double height = 0;
};

// Where the pages show their images, in points from the page's top-left corner.
std::vector<ImageBox> image_boxes(const fs::path& pdf, const fs::path& scratch)
{
    fs::create_directories(scratch);
    const std::string xml =
        run_tool({"pdftohtml", "-xml", "-zoom", "1", "-stdout", pdf.string(), (scratch / "img").string()}).out;
    // The four attributes of each `<image top="…" left="…" width="…" height="…"` element, in order.
    std::vector<ImageBox> out;
    const auto attribute = [&](std::size_t& at, std::string_view name) {
        const std::string key = " " + std::string(name) + "=\"";
        const std::size_t start = xml.find(key, at);
        if (start == std::string::npos)
            return std::nan("");
        at = start + key.size();
        return std::stod(xml.substr(at, xml.find('"', at) - at));
    };
    for (std::size_t at = xml.find("<image "); at != std::string::npos; at = xml.find("<image ", at)) {
        ImageBox box;
        box.top = attribute(at, "top");
        box.left = attribute(at, "left");
        box.width = attribute(at, "width");
        box.height = attribute(at, "height");
        out.push_back(box);
    }
    return out;
}

doc::InlineObject picture(std::string media, float w, float h)
{
    doc::InlineObject::Image image;
    image.media = std::move(media);
    image.w = w;
    image.h = h;
    return doc::InlineObject(image);
}

// One line of three pictures of different heights on their shared baseline, then a line of text
// and a picture of its own.
doc::Document picture_document()
{
    doc::Document document = doc::new_document();
    document.styles.make_mut().defaultChr.font = "Liberation Serif";
    document.styles.make_mut().defaultChr.size = 12;
    auto& media = document.media.make_mut();
    media.insert_or_assign("media/image1.png", base::make_bytes(samples::png_of(samples::halves(60, 30, 120))));
    media.insert_or_assign("media/image2.jpeg", base::make_bytes(samples::jpeg_of(samples::halves(200, 100))));
    media.insert_or_assign("media/image3.webp", base::make_bytes(samples::webp_of(samples::halves(64, 64))));
    // Objects go in from the end, so that the earlier offsets stay where they are.
    doc::Paragraph line = doc::paragraph_from_text("  ", {});
    EXPECT_TRUE(doc::insert_object_in_paragraph(line, 2, picture("media/image3.webp", 72, 72), {}));
    EXPECT_TRUE(doc::insert_object_in_paragraph(line, 1, picture("media/image2.jpeg", 150, 75), {}));
    EXPECT_TRUE(doc::insert_object_in_paragraph(line, 0, picture("media/image1.png", 120, 60), {}));
    doc::Paragraph alone = doc::paragraph_from_text("", {});
    EXPECT_TRUE(doc::insert_object_in_paragraph(alone, 0, picture("media/image2.jpeg", 100, 50), {}));
    doc::BlockList body;
    body.push_back(doc::share_block(doc::Block(std::move(line))));
    body.push_back(doc::share_block(doc::Block(doc::paragraph_from_text("Pictures drawn from a document.", {}))));
    body.push_back(doc::share_block(doc::Block(std::move(alone))));
    document.body = std::move(body);
    doc::normalize_document(document);
    return document;
}

TEST(PictureParity, ImagesSizesAndBoxesAsLibreOfficeExportsThem)
{
    if (!have_tool("soffice") || !have_tool("pdftohtml"))
        GTEST_SKIP() << "LibreOffice (soffice) or poppler's pdftohtml is not installed";
    const fs::path dir = fs::temp_directory_path() / ("calvera_picture_parity_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "profile");
    const auto docx_bytes = docx::write_docx(picture_document());
    ASSERT_TRUE(docx_bytes) << docx_bytes.error().message();
    {
        std::ofstream out(dir / "pictures.docx", std::ios::binary);
        out.write(reinterpret_cast<const char*>(docx_bytes->data()), std::streamsize(docx_bytes->size()));
    }

    auto read = docx::read_docx(*docx_bytes);
    ASSERT_TRUE(read) << read.error().message();
    layout::LayoutContext context;
    layout::DocLayout laid_out;
    layout::layout_document(laid_out, *read, context, layout::print_layout_options(layout::NumeralMode::Arabic));
    auto ours = write_pdf(*read, laid_out, PdfOptions{});
    ASSERT_TRUE(ours) << ours.error().message();
    EXPECT_TRUE(ours->warnings.empty());
    {
        std::ofstream out(dir / "ours.pdf", std::ios::binary);
        out.write(reinterpret_cast<const char*>(ours->bytes.data()), std::streamsize(ours->bytes.size()));
    }

    // LibreOffice now and then hangs on start-up under load; the limit turns that into a failure.
    const auto converted =
        run_tool({"timeout", "300", "soffice", "-env:UserInstallation=file://" + (dir / "profile").string(),
                  "--headless", "--convert-to", "pdf", "--outdir", (dir / "peer").string(),
                  (dir / "pictures.docx").string()});
    ASSERT_EQ(converted.status, 0);
    const fs::path theirs = dir / "peer" / "pictures.pdf";
    ASSERT_TRUE(fs::exists(theirs));

    const auto our_uses = image_uses(dir / "ours.pdf");
    const auto their_uses = image_uses(theirs);
    ASSERT_EQ(our_uses.size(), their_uses.size());
    for (std::size_t i = 0; i < our_uses.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(our_uses[i].type, their_uses[i].type);
        EXPECT_EQ(our_uses[i].width, their_uses[i].width);
        EXPECT_EQ(our_uses[i].height, their_uses[i].height);
    }

    const auto our_boxes = image_boxes(dir / "ours.pdf", dir / "ours-images");
    const auto their_boxes = image_boxes(theirs, dir / "peer-images");
    ASSERT_EQ(our_boxes.size(), 4U);
    ASSERT_EQ(our_boxes.size(), their_boxes.size());
    for (std::size_t i = 0; i < our_boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(our_boxes[i].left, their_boxes[i].left, 2);
        EXPECT_NEAR(our_boxes[i].top, their_boxes[i].top, 2);
        EXPECT_NEAR(our_boxes[i].width, their_boxes[i].width, 2);
        EXPECT_NEAR(our_boxes[i].height, their_boxes[i].height, 2);
    }
    if (!HasFailure())
        fs::remove_all(dir);
}

}

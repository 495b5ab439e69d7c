// Reading and writing a generated document of 1,000 pictures and 500 shapes and text boxes (half of
// them VML), beside the floor of unzipping its package and parsing every XML part with the same
// parser: reading should stay within three times the floor, and writing no slower than reading.

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "docx/package/package.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace calvera;
using IO = doc::InlineObject;

// Builds one package of pictures, shapes and VML boxes and times three things on it: unzipping and
// parsing its parts, reading it as a document, and writing the document so read. The model is
// first written as separate parts, because the VML is spliced into the main part as text before
// packing. The package is made on first use and then shared, so the floor and the reader work on
// identical bytes. The bytes here are the image that the pictures show.
const std::vector<std::uint8_t> kPng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xFD, 0xD4, 0x9A, 0x73, 0x00, 0x00, 0x00,
    0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x42, 0x0C, 0x0C, 0x40, 0x00, 0x00,
    0x35, 0xEE, 0x03, 0xFD, 0x06, 0x39, 0x3D, 0x50, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42,
    0x60, 0x82,
};

doc::Document drawings_document()
{
    doc::Document d = doc::new_document();
    // The image is added once, and each of the 1,000 pictures refers to it by the returned name.
    const std::string media = doc::add_media(d, std::make_shared<const std::vector<std::uint8_t>>(kPng), "png");
    d.body.clear();
    for (int i = 0; i < 1000; ++i) {
        IO::Image picture;
        picture.media = media;
        picture.w = 72;
        picture.h = 48;
        picture.alt = "picture " + std::to_string(i);
        // Odd pictures get square wrapping and even ones keep the default placement, so both forms
        // are exercised.
        if (i % 2)
            picture.placement.wrap = doc::WrapKind::Square;
        doc::Paragraph p = doc::new_paragraph();
        (void)doc::insert_text_in_paragraph(p, 0, "Picture ", {}).value();
        (void)doc::insert_object_in_paragraph(p, p.text().size(), IO{picture}, {});
        // The first 500 paragraphs carry a shape after their picture: 250 ellipses at even i and
        // 250 text boxes at odd i.
        if (i < 500) {
            IO::Shape shape;
            shape.kind = i % 2 ? doc::ShapeKind::TextBox : doc::ShapeKind::Ellipse;
            shape.w = 100;
            shape.h = 40;
            shape.fill = doc::Rgb{0x44, 0x72, 0xC4};
            shape.stroke = doc::Rgb{0, 0, 0};
            shape.stroke_width = 1;
            // Only text boxes have a story. It is added to the document as a part of its own, and
            // the shape keeps the returned reference; this must come before the shape is copied
            // into the paragraph.
            if (i % 2) {
                doc::BlockList story;
                story.push_back(doc::share_block(doc::paragraph_from_text("boxed text " + std::to_string(i), {})));
                shape.story = doc::add_part(d, doc::PartKind::TextBox, std::move(story)).value();
            }
            (void)doc::insert_object_in_paragraph(p, p.text().size(), IO{shape}, {});
        }
        d.body.push_back(doc::share_block(std::move(p)));
    }
    return d;
}

// Half of the shapes again as VML: the written DrawingML of every fourth paragraph's shape is
// followed by a VML rectangle with a text box.
std::vector<std::uint8_t> package_bytes()
{
    const doc::Document d = drawings_document();
    // Stops before zipping, so that the main part can still be edited as plain text.
    auto parts = docx::write_story(d).value();
    for (auto& part : parts) {
        if (part.name != "word/document.xml")
            continue;
        std::string xml(part.bytes.begin(), part.bytes.end());
        std::string vml;
        // These 250 rectangles come on top of the 500 shapes the model wrote. Each sits in its own
        // paragraph and holds a numbered text.
        for (int i = 0; i < 250; ++i)
            vml += "<w:p><w:r><w:pict><v:rect style=\"width:100pt;height:40pt\" fillcolor=\"#4472c4\">"
                   "<v:textbox><w:txbxContent><w:p><w:r><w:t>vml " + std::to_string(i) +
                   "</w:t></w:r></w:p></w:txbxContent></v:textbox></v:rect></w:pict></w:r></w:p>";
        // All the VML paragraphs go in as one block before the first section properties tag, since
        // the section properties must stay the last element of the body. The tag has to appear in
        // exactly this spelling: if it is not found, insert throws std::out_of_range.
        xml.insert(xml.find("<w:sectPr>"), vml);
        part.bytes.assign(xml.begin(), xml.end());
    }
    return docx::pack_parts(parts).value();
}

const std::vector<std::uint8_t>& package()
{
    static const std::vector<std::uint8_t> bytes = package_bytes();
    return bytes;
}

void BM_Floor_UnzipAndParseParts(benchmark::State& state)
{
    for (auto _ : state) {
        auto table = docx::open_package(package()).value();
        // The image is unzipped with the rest but not parsed, as only XML parts and relationships
        // pass this test.
        for (const auto& [name, bytes] : table)
            if (name.ends_with(".xml") || name.ends_with(".rels"))
                benchmark::DoNotOptimize(docx::read_xml_part(table, name));
    }
}
BENCHMARK(BM_Floor_UnzipAndParseParts)->Unit(benchmark::kMillisecond);

void BM_ReadDrawings(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(docx::read_docx(package()));
}
BENCHMARK(BM_ReadDrawings)->Unit(benchmark::kMillisecond);

void BM_WriteDrawings(benchmark::State& state)
{
    // Reads the spliced package instead of using drawings_document, so the writer gets what the
    // reader made of the VML as well. The read stays outside the timed loop.
    const doc::Document d = docx::read_docx(package()).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(docx::write_docx(d));
}
BENCHMARK(BM_WriteDrawings)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();

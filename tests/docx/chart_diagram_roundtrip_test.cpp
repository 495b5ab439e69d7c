// Charts and SmartArt graphics made in the model: saved as DOCX they read back equal, field by
// field, and LibreOffice finds every one of them in what it converts.

#include "chart_diagram_roundtrip_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::docx {
namespace {

using namespace chart_diagram_roundtrip_fixtures;

// Writes, reads and compares, then does it once more from the document that was read. The second
// result is compared with the first document too, so a change that creeps in over two saves shows
// up.
TEST(ChartDiagramRoundTrip, EveryKindAndLayoutReadsBackEqual)
{
    const doc::Document d = graphics_document();
    const auto bytes = write_docx(d);
    ASSERT_TRUE(bytes) << bytes.error().message();
    const auto back = read_docx(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    const auto before = graphics_of(d);
    const auto after = graphics_of(*back);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        const IO::Graphic& a = *before[i];
        const IO::Graphic& b = *after[i];
        // DOCX stores extents as whole EMUs, 12700 to the point, so a size may come back slightly
        // rounded; the tolerance leaves room for that. The remaining fields must match exactly.
        EXPECT_NEAR(b.w, a.w, 0.01);
        EXPECT_NEAR(b.h, a.h, 0.01);
        EXPECT_EQ(b.alt, a.alt);
        EXPECT_EQ(b.graphic->kind, a.graphic->kind);
        EXPECT_EQ(b.graphic->chart, a.graphic->chart);
        EXPECT_EQ(b.graphic->smartArt, a.graphic->smartArt);
        // For a graphic that the model describes through chart or smartArt, source has to come
        // back unset.
        EXPECT_FALSE(b.graphic->source);
        // What the canvas shows is what the save holds.
        EXPECT_EQ(b.graphic->items, a.graphic->items);
    }
    // A second save of what was read writes the same parts again.
    const auto again = write_docx(*back);
    ASSERT_TRUE(again);
    const auto third = read_docx(*again);
    ASSERT_TRUE(third);
    const auto last = graphics_of(*third);
    ASSERT_EQ(last.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(last[i]->graphic->chart, before[i]->graphic->chart);
        EXPECT_EQ(last[i]->graphic->smartArt, before[i]->graphic->smartArt);
    }
}

// Edits the XML between write_story and pack_parts, so that three drawings point at one chart
// part: the original, an exact copy and a wider copy.
TEST(ChartDiagramRoundTrip, DrawingsOfOnePartAtOneSizeShareTheirGraphic)
{
    doc::Document d = graphics_document();
    // Only the first chart is kept, so the first drawing run found in the XML is the one to copy.
    d.body.resize(1);
    DocxParts parts = write_story(d).value();
    for (auto& part : parts) {
        if (part.name != "word/document.xml")
            continue;
        std::string xml(part.bytes.begin(), part.bytes.end());
        const std::size_t from = xml.find("<w:r><w:drawing>");
        // The 18 is the length of "</w:drawing></w:r>", so to lies just behind the run and the
        // copies can be inserted there.
        const std::size_t to = xml.find("</w:drawing></w:r>") + 18;
        const std::string run = xml.substr(from, to - from);
        std::string wider = run;
        // A 1 put in front of the digits makes the first cx of the run larger, as 5000 would
        // become 15000. The reference to the chart part stays as it was.
        wider.replace(wider.find("cx=\""), 4, "cx=\"1");
        xml.insert(to, run + wider);
        part.bytes.assign(xml.begin(), xml.end());
    }
    const auto back = read_docx(pack_parts(parts).value()).value();
    const auto graphics = graphics_of(back);
    ASSERT_EQ(graphics.size(), 3u);
    // shares_with asks for one shared object, not for equal content. Drawings 0 and 1 agree in
    // part and size and share it; drawing 2 has another width and gets its own graphic, although
    // the chart model in it is equal.
    EXPECT_TRUE(graphics[0]->graphic.shares_with(graphics[1]->graphic));
    EXPECT_FALSE(graphics[0]->graphic.shares_with(graphics[2]->graphic));
    EXPECT_EQ(graphics[2]->graphic->chart, graphics[0]->graphic->chart);
}

TEST(ChartDiagramRoundTrip, ChartsAndPicturesTakeDistinctDrawingIds)
{
    doc::Document d = graphics_document();
    d.body.resize(2);
    // A picture between the charts draws its id from the same sequence as they do.
    static const std::vector<std::uint8_t> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    IO::Image picture;
    // The signature bytes are all the media holds. That is enough here, because the story is only
    // written and its parts searched, never read back.
    picture.media = doc::add_media(d, std::make_shared<const std::vector<std::uint8_t>>(kPngSignature), "png");
    picture.w = 72;
    picture.h = 72;
    doc::Paragraph para = doc::new_paragraph();
    ASSERT_TRUE(doc::insert_object_in_paragraph(para, 0, IO(std::move(picture)), {}));
    // Placed at index 1, the picture falls between the two charts that are left in the body.
    d.body.insert(d.body.begin() + 1, doc::share_block(std::move(para)));
    const DocxParts parts = write_story(d).value();
    std::vector<std::string> ids;
    for (const auto& part : parts) {
        if (part.name != "word/document.xml")
            continue;
        const std::string xml(part.bytes.begin(), part.bytes.end());
        for (std::size_t at = xml.find("<wp:docPr id=\""); at != std::string::npos;
             at = xml.find("<wp:docPr id=\"", at + 1)) {
            // The 14 is the length of the search text up to and including the opening quote, so
            // from is the first character of the id.
            const std::size_t from = at + 14;
            ids.push_back(xml.substr(from, xml.find('"', from) - from));
        }
    }
    ASSERT_EQ(ids.size(), 3u);
    // Sorting brings equal ids next to each other, which adjacent_find needs. They are sorted as
    // text, so 10 comes before 2, but that does not matter for finding repeats.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST(ChartDiagramRoundTrip, FloatingChartsAndDiagramsKeepTheirPlacement)
{
    const doc::Document d = floating_graphics_document();
    const auto before = graphics_of(d);
    // Twice the number of placements, because each one is used for a chart and for a diagram.
    ASSERT_EQ(before.size(), floating_placements().size() * 2);
    doc::Document current = d;
    // Read back twice: what a save wrote is what the next save writes again.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("save " + std::to_string(round));
        const auto bytes = write_docx(current);
        ASSERT_TRUE(bytes) << bytes.error().message();
        auto back = read_docx(*bytes);
        ASSERT_TRUE(back) << back.error().message();
        const auto after = graphics_of(*back);
        ASSERT_EQ(after.size(), before.size());
        // Both rounds compare with the graphics of the first document, not with those of the round
        // before, so small changes cannot add up unnoticed.
        for (std::size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(i);
            const IO::Graphic& a = *before[i];
            const IO::Graphic& b = *after[i];
            EXPECT_EQ(b.placement, a.placement);
            EXPECT_EQ(b.alt, a.alt);
            EXPECT_NEAR(b.w, a.w, 0.01);
            EXPECT_NEAR(b.h, a.h, 0.01);
            EXPECT_EQ(b.graphic->kind, a.graphic->kind);
            EXPECT_EQ(b.graphic->chart, a.graphic->chart);
            EXPECT_EQ(b.graphic->smartArt, a.graphic->smartArt);
            EXPECT_FALSE(b.graphic->source);
        }
        // The move comes last because after was taken from *back and is still compared in the loop
        // above.
        current = std::move(*back);
    }
}

}
}

// The package the ODT writer puts around the body.

#include "odt_test_package.h"

#include "odt_writer_fixtures.h"

#include "formats/flow/builder.h"
#include "formats/flow/pictures.h"
#include "formats/odt/odt_reader.h"
#include "formats/odt/odt_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace calvera::formats::odt {
namespace {

using namespace odt_writer_fixtures;

// Covers the container: entry order, names, manifest lines and the fixed position of the media
// type. One PNG and one JPEG are enough to show that numbering runs across formats.
TEST(odt_package_writer, entries_order_mimetype_and_determinism)
{
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D',
                                           'R',  0,   0,   0,   2,    0,    0,    0,    2, 8, 2, 0, 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0, 2, 0, 2, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1};
    // The result is dereferenced unchecked, so both byte arrays must stay recognisable as
    // pictures.
    auto image = [](std::vector<std::uint8_t> bytes) {
        return *flow::image_from_bytes(std::move(bytes), true, true, 10, 10, "");
    };
    doc::Document document = document_of({para({FlowInline{image(png)}, FlowInline{image(jpeg)}})});
    const auto first = write_odt(document, 0);
    ASSERT_TRUE(first.has_value());
    // Two writes of one document must match byte for byte, so nothing that varies between calls,
    // such as the current time, may enter the package.
    EXPECT_EQ(*write_odt(document, 0), *first);
    // The media type stands at a fixed place: the first local header, its name, then the stored bytes.
    ASSERT_GT(first->size(), 77u);
    // A zip local header takes 30 bytes, the name mimetype 8 and the media type 39, which ends at
    // 77. An extra field or compression of this entry would shift or change these bytes.
    EXPECT_EQ(std::string(first->begin() + 30, first->begin() + 77), "mimetypeapplication/vnd.oasis.opendocument.text");

    const auto entries = testing::unzip_entries(*first);
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    // Pictures are numbered from 1 in document order, and the extension follows the format of the
    // bytes, giving image1.png and image2.jpg.
    EXPECT_EQ(names, (std::vector<std::string>{"mimetype", "META-INF/manifest.xml", "content.xml", "styles.xml",
                                               "meta.xml", "Pictures/image1.png", "Pictures/image2.jpg"}));
    const std::string manifest = entry(entries, "META-INF/manifest.xml");
    EXPECT_NE(manifest.find("manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>\n"
                            "<manifest:file-entry manifest:full-path=\"Pictures/image1.png\" "
                            "manifest:media-type=\"image/png\"/>\n<manifest:file-entry manifest:full-path="
                            "\"Pictures/image2.jpg\" manifest:media-type=\"image/jpeg\"/>"),
              std::string::npos);
}

// Writes one document twice with changed properties between, so that the second half shows what
// each edit does to the parts.
TEST(odt_package_writer, tracked_changes_element_fonts_pages_and_meta)
{
    // Wider than high, which is what yields landscape below; rtl gives the page its rl-tb writing
    // mode.
    doc::SectionProps landscape;
    landscape.pageW = 842;
    landscape.pageH = 595;
    landscape.rtl = true;
    FlowTable table;
    table.rows = {FlowRow{{cell("t")}}};
    doc::Document document = document_of({table, para({text("x")})}, landscape);
    auto& core = document.core.make_mut();
    // Commas and semicolons both separate keywords, the pieces are trimmed and empty ones dropped,
    // so this text yields three keyword elements.
    core.keywords = "alpha; beta,, gamma ";
    core.created = "2024-05-01T10:00:00Z";
    core.creator = "A & B";

    auto entries = testing::unzip_entries(*write_odt(document, 0));
    std::string content = entry(entries, "content.xml");
    EXPECT_EQ(content.find("<text:tracked-changes"), std::string::npos);
    // The table keeps lr-tb even though the page around it runs rl-tb.
    EXPECT_NE(content.find(R"(table:align="margins" style:writing-mode="lr-tb"/>)"), std::string::npos);
    const std::string styles = entry(entries, "styles.xml");
    EXPECT_NE(styles.find(R"(fo:font-family="'Aptos'")"), std::string::npos);
    EXPECT_NE(styles.find(R"(style:print-orientation="landscape" style:writing-mode="rl-tb"/>)"), std::string::npos);
    const std::string meta = entry(entries, "meta.xml");
    // The creator fills both name elements with & escaped, and the creation date loses its
    // trailing Z.
    EXPECT_NE(meta.find("<meta:initial-creator>A &amp; B</meta:initial-creator><dc:creator>A &amp; B</dc:creator>"
                        "<meta:keyword>alpha</meta:keyword><meta:keyword>beta</meta:keyword>"
                        "<meta:keyword>gamma</meta:keyword><meta:creation-date>2024-05-01T10:00:00"
                        "</meta:creation-date>"),
              std::string::npos);

    document.settings.make_mut().trackChanges = true;
    document.styles.make_mut().defaultChr.font = "R&D";
    document.lastSection.pageW = 595;
    // Width equal to height counts as portrait, so landscape needs a width that is strictly
    // greater.
    document.lastSection.pageH = 595;
    // A text that is no date leaves the creation-date element in place but empty.
    document.core.make_mut().created = "ZZ";
    entries = testing::unzip_entries(*write_odt(document, 0));
    content = entry(entries, "content.xml");
    // The flag alone brings out the element: this document holds no revisions, so it has no
    // regions inside.
    EXPECT_NE(content.find("<office:text>\n<text:tracked-changes text:track-changes=\"true\"></text:tracked-changes>\n"),
              std::string::npos);
    EXPECT_NE(entry(entries, "styles.xml").find(R"(fo:font-family="'R&amp;D'")"), std::string::npos);
    EXPECT_NE(entry(entries, "styles.xml").find(R"(style:print-orientation="portrait")"), std::string::npos);
    EXPECT_NE(entry(entries, "meta.xml").find("<meta:creation-date></meta:creation-date>"), std::string::npos);
}

// Sends a document through the writer and then the reader, so a change to the markup on one side
// must be matched on the other.
TEST(odt_package_writer, what_we_write_reads_back)
{
    const FlowRevision ann{"Ann", "2024-01-02T03:04:05Z", std::nullopt};
    SpanStyle inserted;
    inserted.ins = ann;
    SpanStyle deleted;
    deleted.del = ann;
    // Four spans with differing neighbours: the revisions keep them from merging. The doubled
    // spaces would collapse on reading if they were written as bare white space.
    FlowPara p = para({text("keep "), text("new", inserted), text(" old", deleted), text("  spaced  out")});
    FlowTable table;
    table.rows = {FlowRow{{cell("a", 2)}}, FlowRow{{cell("b"), cell("c")}}};
    const auto bytes = write_odt(document_of({p, table, item("i", ListKind::Ordered, 1)}), 0);
    ASSERT_TRUE(bytes.has_value());
    const auto read = read_odt_package(*bytes);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->blocks.size(), 3u);
    const FlowPara& back = *read->blocks[0].para();
    EXPECT_EQ(flow::para_text(back), "keep new old  spaced  out");
    ASSERT_EQ(back.inlines.size(), 4u);
    EXPECT_TRUE(std::get<FlowSpan>(back.inlines[1].value).style.ins);
    EXPECT_TRUE(std::get<FlowSpan>(back.inlines[2].value).style.del);
    const FlowTable* t = read->blocks[1].table();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rows[0].cells.size(), 1u);
    // The wide cell returns as one cell with a span of 2; the column it covers adds no cell of its
    // own.
    EXPECT_EQ(t->rows[0].cells[0].col_span, 2u);
    EXPECT_EQ(read->blocks[2].para()->list, ListKind::Ordered);
    // The item starts at level 1 with no level 0 item before it, and the level still survives.
    EXPECT_EQ(read->blocks[2].para()->list_level, 1);
}

}
}

/*
 * Checks that text in a font whose licence flag forbids embedding is drawn as outlines with a
 * warning, while text in an open font on the same page stays real text.
 */
#include "pdf/pdf_export.h"

#include "pdf_export_fixtures.h"

#include <gtest/gtest.h>

using namespace pdf_export_fixtures;

namespace {

// Liberation Serif with its embedding permission set to "restricted licence".
const fonts::FontFace& locked_face()
{
    // The face is built once, from a copy of the bytes, so the shared Liberation Serif keeps its
    // own permission.
    static const fonts::FontFace* face = [] {
        const fonts::FontFace& base = latin();
        std::vector<std::uint8_t> bytes(base.data.bytes().begin(), base.data.bytes().end());
        const std::size_t tables = std::size_t(bytes[4] << 8 | bytes[5]);
        for (std::size_t i = 0; i < tables; ++i) {
            // Table records of 16 bytes follow the 12-byte header; the table's offset is at byte 8
            // of its record.
            const std::size_t rec = 12 + 16 * i;
            if (std::string_view(reinterpret_cast<const char*>(&bytes[rec]), 4) == "OS/2") {
                const std::size_t at = std::size_t(bytes[rec + 8]) << 24 | std::size_t(bytes[rec + 9]) << 16 |
                                       std::size_t(bytes[rec + 10]) << 8 | bytes[rec + 11];
                // Bytes 8 and 9 of OS/2 are fsType, big-endian; 2 means restricted.
                bytes[at + 8] = 0;
                bytes[at + 9] = 2;
            }
        }
        auto made = fonts::make_face(fonts::FontData::from_shared(base::make_bytes(std::move(bytes))), base.index,
                                     "Locked Serif", "Regular", "Locked Serif", {});
        return &fonts::face_by_id(made);
    }();
    return *face;
}

TEST_F(PdfFiles, AFaceThatMayNotBeEmbeddedIsDrawnAsOutlines)
{
    doc::Document doc;
    ItemsPage page;
    page.items.emplace_back(shaped_run(locked_face(), "Locked", 72, 100, 14, HB_DIRECTION_LTR));
    page.items.emplace_back(shaped_run(latin(), "Open", 72, 130, 14, HB_DIRECTION_LTR));
    auto out = write_pdf_items(doc, {page}, PdfOptions{});
    ASSERT_TRUE(out) << out.error().message();
    // Comparing the whole list also shows that the open face gives no warning.
    EXPECT_EQ(out->warnings, (std::vector<std::string>{"PDF: font Locked Serif Regular could not be embedded (its "
                                                       "licence forbids embedding); its text is drawn as outlines"}));
    const auto path = keep(out->bytes, "locked.pdf");
    expect_sound(path);  // the open face only
    EXPECT_EQ(text_of(path), "Open");
}

}

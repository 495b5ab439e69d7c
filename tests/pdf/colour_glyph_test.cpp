// Emoji drawn from the colour emoji face in colour, in a PNG and in a PDF, where the glyph pictures
// keep the detail of the face's strike rather than a point a pixel; and layered colour glyphs drawn
// layer by layer in their palette's colours, as vector drawing in a PDF.

#include "fonts/fallback.h"
#include "fonts/glyphs.h"
#include "fonts/resolve.h"
#include "layout/paint/draw_item.h"
#include "pdf/pdf_export.h"
#include "render/render_page.h"

#include "run_tool.h"
#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace calvera {
namespace {

// A grinning face after "a" in the sans face, with the face fallback gives for it.
layout::paint::Glyphs emoji_run(float size)
{
    const fonts::FontFace* sans = fonts::resolve_family("Liberation Sans", false, false).face;
    const fonts::FaceRef colour = fonts::fallback_face(U'\U0001F600', sans->id, false, false);
    layout::paint::Glyphs run;
    EXPECT_TRUE(colour);
    if (!colour)
        return run;
    EXPECT_TRUE(fonts::face_has_colour_glyphs(*colour));
    run.face = colour.get();  // the face lives for the rest of the process
    run.size = size;
    run.text = "\xF0\x9F\x98\x80";
    run.glyphs.push_back({fonts::glyph_for_char(*colour, U'\U0001F600'), 10, 10 + size});
    return run;
}

// Pixels that are yellow or orange, as the grinning face mostly is.
int yellow_pixels(const std::vector<std::uint8_t>& rgba)
{
    int n = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        n += rgba[i + 3] > 200 && rgba[i] > 200 && rgba[i + 1] > 120 && rgba[i + 2] < 100;
    return n;
}

TEST(ColourGlyphs, EmojiInColourInPng)
{
    std::vector<layout::paint::DrawItem> items{layout::paint::DrawItem{emoji_run(40)}};
    const auto pixmap = render::render_items_to_pixmap(doc::Document{}, items, 70, 70, {}, {});
    EXPECT_GT(yellow_pixels(pixmap.data), 400);
}

TEST(ColourGlyphs, EmojiInColourInPdf)
{
    pdf::ItemsPage page;
    page.width = page.height = 60;
    page.items.push_back(layout::paint::DrawItem{emoji_run(12)});
    auto out = pdf::write_pdf_items(doc::Document{}, {page}, pdf::PdfOptions{});
    ASSERT_TRUE(out);
    const testing_support::TempFolder folder;
    const auto path = folder / "colour_glyph.pdf";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out->bytes.data()), std::streamsize(out->bytes.size()));

    // One picture for the glyph, at 8 times the point size (96 pixels for 12 points).
    const auto listing = pdf::tools::run_tool({"pdfimages", "-list", path}).out;
    std::istringstream lines(listing);
    std::string line;
    std::getline(lines, line), std::getline(lines, line);
    ASSERT_TRUE(std::getline(lines, line)) << listing;
    std::istringstream fields(line);
    std::string pageno, num, type;
    int width = 0;
    fields >> pageno >> num >> type >> width;
    EXPECT_EQ(type, "image");
    EXPECT_GE(width, 80);

    // Rasterised back, the glyph is in colour.
    const auto ppm_raw = pdf::tools::run_tool({"pdftoppm", "-r", "288", path}).out;  // a PPM on standard output
    ASSERT_GT(ppm_raw.size(), 20U);
    std::istringstream head(ppm_raw);
    std::string magic;
    int w = 0, h = 0, max = 0;
    head >> magic >> w >> h >> max;
    ASSERT_EQ(magic, "P6");
    const std::size_t start = ppm_raw.size() - std::size_t(w) * h * 3;
    std::vector<std::uint8_t> rgba;
    for (std::size_t i = start; i + 2 < ppm_raw.size(); i += 3)
        rgba.insert(rgba.end(), {std::uint8_t(ppm_raw[i]), std::uint8_t(ppm_raw[i + 1]), std::uint8_t(ppm_raw[i + 2]), 255});
    EXPECT_GT(yellow_pixels(rgba), 400);
}

// Arabic marks of a face that colours them through layers: the fatha, shadda and sukun, large.
constexpr char32_t kMarks[] = {U'\u064E', U'\u0651', U'\u0652'};

const fonts::FontFace* layered_face()
{
    if (!fonts::family_installed("Amiri Quran Colored"))
        return nullptr;
    const fonts::ResolvedFace resolved = fonts::resolve_family("Amiri Quran Colored", false, false);
    return resolved.substituted ? nullptr : resolved.face;
}

layout::paint::Glyphs marks_run(const fonts::FontFace& face, float size)
{
    layout::paint::Glyphs run;
    run.face = &face;
    run.size = size;
    float x = 10;
    for (char32_t c : kMarks) {
        run.glyphs.push_back({fonts::glyph_for_char(face, c), x, size * 1.2F});
        x += size * 0.6F;
    }
    return run;
}

// Ink that is plainly not grey, and ink of any colour.
struct Ink {
    int coloured = 0;
    int all = 0;
};

Ink ink_of(const std::vector<std::uint8_t>& rgb, std::size_t step)
{
    Ink ink;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += step) {
        const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
        if (step == 4 && rgb[i + 3] < 128)
            continue;
        if (step == 3 && r > 230 && g > 230 && b > 230)
            continue;
        ++ink.all;
        ink.coloured += std::max({std::abs(r - g), std::abs(g - b), std::abs(r - b)}) > 60;
    }
    return ink;
}

TEST(ColourGlyphs, LayersComeFromThePalette)
{
    const fonts::FontFace* face = layered_face();
    if (!face)
        GTEST_SKIP() << "fonts-hosny-amiri is not installed";
    ASSERT_TRUE(fonts::face_has_colour_layers(*face));
    for (char32_t c : kMarks) {
        const auto layers = fonts::colour_layers(*face, fonts::glyph_for_char(*face, c));
        ASSERT_FALSE(layers.empty());
        EXPECT_FALSE(layers[0].text_colour);
        const auto& px = layers[0].rgba;
        EXPECT_GT(std::max({std::abs(px[0] - px[1]), std::abs(px[1] - px[2]), std::abs(px[0] - px[2])}), 60);
    }
    // A face without the tables, and a glyph id no layer record names.
    const fonts::FontFace* plain = fonts::resolve_family("Liberation Sans", false, false).face;
    EXPECT_FALSE(fonts::face_has_colour_layers(*plain));
    EXPECT_TRUE(fonts::colour_layers(*plain, 36).empty());
    EXPECT_TRUE(fonts::colour_layers(*face, 0).empty());
}

TEST(ColourGlyphs, LayeredGlyphsInColourInPngAndPdf)
{
    const fonts::FontFace* face = layered_face();
    if (!face)
        GTEST_SKIP() << "fonts-hosny-amiri is not installed";
    {
        std::vector<layout::paint::DrawItem> items{layout::paint::DrawItem{marks_run(*face, 60)}};
        const auto pixmap = render::render_items_to_pixmap(doc::Document{}, items, 160, 120, {}, {});
        const Ink ink = ink_of(pixmap.data, 4);
        EXPECT_GT(ink.all, 100);
        EXPECT_GT(ink.coloured, ink.all * 3 / 4);
    }
    pdf::ItemsPage page;
    page.width = 160;
    page.height = 120;
    page.items.push_back(layout::paint::DrawItem{marks_run(*face, 60)});
    auto out = pdf::write_pdf_items(doc::Document{}, {page}, pdf::PdfOptions{});
    ASSERT_TRUE(out);
    const testing_support::TempFolder folder;
    const auto path = folder / "colour_layers.pdf";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out->bytes.data()), std::streamsize(out->bytes.size()));
    // Glyphs of the embedded font, not pictures.
    const auto listing = pdf::tools::run_tool({"pdfimages", "-list", path}).out;
    EXPECT_EQ(listing.find("image"), std::string::npos) << listing;
    EXPECT_NE(pdf::tools::run_tool({"pdffonts", path}).out.find("AmiriQuranColored"), std::string::npos);
    const auto ppm = pdf::tools::run_tool({"pdftoppm", "-r", "72", path}).out;
    std::istringstream head(ppm);
    std::string magic;
    int w = 0, h = 0, max = 0;
    head >> magic >> w >> h >> max;
    ASSERT_EQ(magic, "P6");
    const std::vector<std::uint8_t> rgb(ppm.end() - std::ptrdiff_t(w) * h * 3, ppm.end());
    const Ink ink = ink_of(rgb, 3);
    EXPECT_GT(ink.all, 100);
    EXPECT_GT(ink.coloured, ink.all * 3 / 4);
}

}
}

/*
 * Runs text through shape_text_piece and gives the shaping tests short ways to read the result.
 * style_with makes the run style and bidi_levels the per-byte levels; shape feeds both into a
 * fresh build, which the Shaped accessors index from cluster to run, face and glyph. font_advance
 * works out an expected width from the font alone.
 */
#include "shape_fixtures.h"

#include "base/utf8.h"
#include "fonts/harfbuzz_face.h"

#include <unicode/ubidi.h>

#include <algorithm>
#include <string>

namespace calvera::layout {
namespace shape_fixtures {

RunStyleRef style_with(const std::function<void(RunStyle&)>& edit)
{
    RunStyle style;
    style.font = std::string(kLatin);
    style.fontCs = std::string(kArabic);
    style.size = 12;
    style.sizeCs = 12;
    // The default argument is an empty std::function, and calling one throws.
    if (edit)
        edit(style);
    return std::make_shared<const RunStyle>(style);
}

const ParaLayout& Shaped::para() const { return build.para; }

std::size_t Shaped::glyph_count(std::size_t cluster) const
{
    const Cluster& c = build.para.clusters[cluster];
    // The indices are unsigned, so a bare subtraction would wrap if the end stood below the start.
    return c.glyph_end > c.glyph_start ? c.glyph_end - c.glyph_start : 0;
}

const fonts::FontFace& Shaped::face(std::size_t cluster) const
{
    return *build.para.run_metrics[build.para.clusters[cluster].run].face;
}

std::uint32_t Shaped::glyph(std::size_t cluster, std::size_t k) const
{
    // Nothing is range-checked here: k must be below glyph_count(cluster).
    return build.para.glyphs[build.para.clusters[cluster].glyph_start + k].glyph;
}

Shaped shape(std::string_view text, const RunStyleRef& style, NumeralMode numerals, std::vector<std::uint8_t> levels,
             TextSource source)
{
    Shaped out;
    out.build.numerals = numerals;
    out.build.para.levels = std::move(levels);
    out.build.para.text_len = text.size();
    shape_text_piece(out.build, text, 0, style, source);
    return out;
}

std::vector<std::uint8_t> bidi_levels(std::string_view text, bool rtl_paragraph)
{
    std::u16string u16;
    std::vector<std::size_t> byte_of_unit;
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        char32_t c = d.scalar;
        if (c > 0xFFFF) {
            // U+1F1EB becomes D83C DDEB; 0xD7C0 is 0xD800 with the 0x10000 offset already taken
            // off.
            u16.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
            u16.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
            byte_of_unit.push_back(i);
            byte_of_unit.push_back(i);
        } else {
            u16.push_back(static_cast<char16_t>(c));
            byte_of_unit.push_back(i);
        }
        i += d.length;
    }
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_open();
    // The base level is fixed at 1 or 0, so the first strong letter does not choose the direction.
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(u16.data()), static_cast<int32_t>(u16.size()),
                  rtl_paragraph ? 1 : 0, nullptr, &status);
    EXPECT_TRUE(U_SUCCESS(status));
    const UBiDiLevel* unit_levels = ubidi_getLevels(bidi, &status);
    std::vector<std::uint8_t> levels(text.size(), 0);
    for (std::size_t u = 0; u < u16.size(); ++u) {
        std::size_t start = byte_of_unit[u];
        // The unit's level goes to every byte of its character, so both bytes of U+0628 get it; a
        // surrogate pair fills its range twice.
        std::size_t end = base::utf8::next_boundary(text, start);
        std::fill(levels.begin() + static_cast<std::ptrdiff_t>(start), levels.begin() + static_cast<std::ptrdiff_t>(end),
                  unit_levels[u]);
    }
    ubidi_close(bidi);
    return levels;
}

float font_advance(const fonts::FontFace& face, char32_t c, float size)
{
    // Scales font units to the size: 1000 units of a 2000-unit em at size 12 give 6. Kerning and
    // letter spacing are not in it.
    return static_cast<float>(fonts::glyph_advance(face, fonts::glyph_for_char(face, c)) * size /
                              std::max(face.units_per_em, 1.0));
}

}
}

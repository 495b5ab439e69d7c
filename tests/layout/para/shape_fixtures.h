#pragma once

// What the shaping tests share, for the files that hold them by subject.

#include "layout/para/shape.h"

#include "fonts/glyphs.h"
#include "fonts/resolve.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace calvera::layout {
namespace shape_fixtures {

// Metric-compatible and Arabic faces that scripts/setup installs; Source Serif 4 is built in.
inline constexpr std::string_view kLatin = "Liberation Serif";
inline constexpr std::string_view kArabic = "Noto Naskh Arabic";
inline constexpr std::string_view kBuiltIn = "Source Serif 4";

#define REQUIRE_FAMILY(name)                                                               \
    do {                                                                                   \
        if (!fonts::family_installed(name))                                                \
            GTEST_SKIP() << (name) << " is not installed (scripts/setup installs it)";     \
    } while (0)

RunStyleRef style_with(const std::function<void(RunStyle&)>& edit = {});

struct Shaped {
    ParaBuild build;
    const ParaLayout& para() const;
    std::size_t glyph_count(std::size_t cluster) const;
    const fonts::FontFace& face(std::size_t cluster) const;
    std::uint32_t glyph(std::size_t cluster, std::size_t k = 0) const;
};

Shaped shape(std::string_view text, const RunStyleRef& style, NumeralMode numerals = NumeralMode::Arabic,
             std::vector<std::uint8_t> levels = {}, TextSource source = TextSource::Paragraph);

// Bidi levels per byte, as the paragraph driver computes them.
std::vector<std::uint8_t> bidi_levels(std::string_view text, bool rtl_paragraph);

float font_advance(const fonts::FontFace& face, char32_t c, float size);

}
}

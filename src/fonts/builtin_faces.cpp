/*
 * Builds a table of the font files linked into the program, each a file name with a span over its
 * bytes, and makes the built-in fallback face from the table's first row. A pair of start and end
 * symbols marks the bytes of each font; one macro declares the pair and another turns it into a
 * row. Table and face are made on first use and then shared, and nothing is copied out of the
 * linked data by the table.
 */
#include "fonts/builtin_faces.h"

#include "fonts/matching.h"
#include "fonts/names.h"

// C linkage keeps the names unmangled so that they match the linked symbols:
// calvera_font_mono_regular gives calvera_font_mono_regular_start and
// calvera_font_mono_regular_end.
#define CALVERA_DECLARE_FONT(name)                 \
    extern "C" const std::uint8_t name##_start[]; \
    extern "C" const std::uint8_t name##_end[];

CALVERA_DECLARE_FONT(calvera_font_sans_regular)
CALVERA_DECLARE_FONT(calvera_font_sans_semibold)
CALVERA_DECLARE_FONT(calvera_font_sans_bold)
CALVERA_DECLARE_FONT(calvera_font_sans_italic)
CALVERA_DECLARE_FONT(calvera_font_serif_regular)
CALVERA_DECLARE_FONT(calvera_font_serif_italic)
CALVERA_DECLARE_FONT(calvera_font_serif_semibold)
CALVERA_DECLARE_FONT(calvera_font_serif_bold)
CALVERA_DECLARE_FONT(calvera_font_serif_bold_italic)
CALVERA_DECLARE_FONT(calvera_font_inter_regular)
CALVERA_DECLARE_FONT(calvera_font_inter_medium)
CALVERA_DECLARE_FONT(calvera_font_inter_semibold)
CALVERA_DECLARE_FONT(calvera_font_mono_regular)

namespace calvera::fonts {

namespace {

std::span<const std::uint8_t> between(const std::uint8_t* start, const std::uint8_t* end)
{
    // The end symbol stands one past the last byte, so the difference is the size.
    return {start, static_cast<std::size_t>(end - start)};
}

}

#define CALVERA_FONT_ENTRY(file, name) BuiltinFont{file, between(name##_start, name##_end)}

const std::array<BuiltinFont, kBuiltinFontCount>& builtin_fonts()
{
    // A row too many fails to compile, but a row too few leaves an empty entry at the end, so
    // change kBuiltinFontCount along with the rows.
    static const std::array<BuiltinFont, kBuiltinFontCount> fonts = {
        CALVERA_FONT_ENTRY("SourceSans3-Regular.ttf", calvera_font_sans_regular),
        CALVERA_FONT_ENTRY("SourceSans3-Semibold.ttf", calvera_font_sans_semibold),
        CALVERA_FONT_ENTRY("SourceSans3-Bold.ttf", calvera_font_sans_bold),
        CALVERA_FONT_ENTRY("SourceSans3-It.ttf", calvera_font_sans_italic),
        CALVERA_FONT_ENTRY("SourceSerif4-Regular.ttf", calvera_font_serif_regular),
        CALVERA_FONT_ENTRY("SourceSerif4-It.ttf", calvera_font_serif_italic),
        CALVERA_FONT_ENTRY("SourceSerif4-Semibold.ttf", calvera_font_serif_semibold),
        CALVERA_FONT_ENTRY("SourceSerif4-Bold.ttf", calvera_font_serif_bold),
        CALVERA_FONT_ENTRY("SourceSerif4-BoldIt.ttf", calvera_font_serif_bold_italic),
        CALVERA_FONT_ENTRY("Inter-Regular.otf", calvera_font_inter_regular),
        CALVERA_FONT_ENTRY("Inter-Medium.otf", calvera_font_inter_medium),
        CALVERA_FONT_ENTRY("Inter-SemiBold.otf", calvera_font_inter_semibold),
        CALVERA_FONT_ENTRY("JetBrainsMono-Regular.ttf", calvera_font_mono_regular),
    };
    return fonts;
}

const FaceRef& builtin_fallback_face()
{
    // The names are given by hand, so row 0 must remain Source Sans 3 Regular.
    static const FaceRef face = [] {
        auto data = builtin_fonts()[0].data;
        return FaceRef(make_face(FontData::from_static(data), 0, "Source Sans 3", "Regular", "Source Sans 3", {}));
    }();
    return face;
}

}

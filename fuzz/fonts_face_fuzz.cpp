// Arbitrary bytes as a font file: counting, naming and making its faces, reading names from the file
// as the catalog does, every glyph query a face answers, and the MATH table reader.
#include "base/bytes.h"
#include "fonts/font_face.h"
#include "fonts/font_files.h"
#include "fonts/glyphs.h"
#include "fonts/math.h"
#include "fonts/metrics.h"
#include "fonts/names.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace calvera::fonts;

// The input takes three separate routes: straight into the MATH parser, through a file descriptor,
// and through faces made in memory. Results are dropped, so a run fails only by crashing or by a
// sanitizer's report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto bytes = calvera::base::make_bytes(std::vector<std::uint8_t>(data, data + size));
    FontData font = FontData::from_shared(bytes);
    // The count comes from the input itself, so the cap bounds the work; a count of 0 skips the
    // face loop.
    std::uint32_t faces = std::min<std::uint32_t>(count_faces(font.bytes()), 4);

    // The same bytes as a MATH table on their own.
    (void)parse_math_table(std::span<const std::uint8_t>(data, size));

    // An anonymous in-memory file gives a real descriptor without touching the disk; if it can't
    // be made, only this route is skipped.
    int fd = ::memfd_create("font", MFD_CLOEXEC);
    if (fd >= 0) {
        if (::write(fd, data, size) == static_cast<ssize_t>(size))
            (void)describe_file_face(fd, 0);
        ::close(fd);
    }

    for (std::uint32_t i = 0; i < faces; ++i) {
        auto descriptions = describe_faces(font.bytes(), i);
        if (descriptions.size() > 2)
            descriptions.resize(2);
        // Added after the cut to two, so make_face is tried with a weight variation even when
        // nothing was described: at most 3 tries per face, 12 per input.
        descriptions.push_back(FaceDescription{"Fuzz", "Bold{wght:650}", "Fuzz", {}, {{make_tag('w', 'g', 'h', 't'), 650}}, i, false});
        for (const auto& d : descriptions) {
            auto face = make_face(font, d.index, d.family, d.style, d.legacy_family, d.variations);
            if (!face)
                continue;
            (void)face_vertical_metrics(*face);
            (void)face_has_gsub(*face);
            (void)face_is_cjk(*face);
            (void)face_has_colour_glyphs(*face);
            (void)math_data(*face);
            auto map = face_char_map(*face);
            for (char32_t c : {U'A', U'\u0627', U'\u4E2D', U'\U0001F600', U'\U0010FFFF'}) {
                (void)face_covers_char(*face, c);
                // Asked even when the face doesn't cover the character, so the glyph queries below
                // also meet the result for uncovered ones.
                std::uint32_t g = glyph_for_char(*face, c);
                (void)glyph_advance(*face, g);
                (void)build_glyph_outline(*face, g).elements.size();
            }
            for (std::size_t k = 0; k < std::min<std::size_t>(map.size(), 8); ++k) {
                auto g = map[k].second;
                (void)glyph_advance(*face, g);
                (void)glyph_bounds(*face, g);
            }
        }
    }
    return 0;
}

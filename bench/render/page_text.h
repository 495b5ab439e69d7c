/*
 * Builds the sample page that the render benchmarks draw, without running the layout. One line is
 * shaped with HarfBuzz, and its glyphs are then copied into 46 runs that differ only in their
 * height on the page.
 */
#pragma once

// A page of body text as draw items: 46 lines of about 90 glyphs, the density of a full Letter
// page of 11-point text.

#include "fonts/glyphs.h"
#include "fonts/harfbuzz_face.h"
#include "fonts/resolve.h"
#include "layout/paint/draw_item.h"

#include <hb.h>

#include <string_view>

namespace calvera::bench {

// The runs keep a pointer to the resolved face, so the face must outlive the returned list.
inline layout::paint::DrawList page_of_text(std::string_view family = "Liberation Serif")
{
    const fonts::FontFace& face = *fonts::resolve_family(family, false, false).face;
    constexpr std::string_view kLine =
        "The quick brown fox jumps over the lazy dog while the page keeps its margins and its rhythm.";
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, kLine.data(), int(kLine.size()), 0, int(kLine.size()));
    hb_buffer_guess_segment_properties(buf);
    hb_shape(fonts::face_hb_font(face), buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    layout::paint::DrawList items;
    const float size = 11;
    const double scale = size / face.units_per_em;
    for (int line = 0; line < 46; ++line) {
        layout::paint::Glyphs run;
        run.face = &face;
        run.size = size;
        run.text = std::string(kLine);
        double pen = 72;
        // Positions are in points: the lines run from 86 down to 86 + 45 * 14 = 716, inside a
        // Letter page's 792.
        const float y = 86 + line * 14.0F;
        for (unsigned i = 0; i < n; ++i) {
            run.glyphs.push_back({info[i].codepoint, float(pen), y});
            // A glyph's text ends where the next glyph's cluster begins, and the last one's at the
            // end of the line. This needs rising cluster values, as left-to-right text gives.
            const std::uint32_t end = i + 1 < n ? info[i + 1].cluster : std::uint32_t(kLine.size());
            run.clusters.push_back({info[i].cluster, end, 0, 0});
            pen += pos[i].x_advance * scale;
        }
        items.emplace_back(std::move(run));
    }
    // The info and pos arrays belong to the buffer, so it can go only after the last line has been
    // built.
    hb_buffer_destroy(buf);
    return items;
}

}

/*
 * Builds glyph runs for Arabic text by hand and collects the colours of the glyph runs in a draw
 * list, in order. arabic_run looks glyphs up character by character and places the clusters from
 * right to left.
 */
#include "colour_passes_fixtures.h"

#include "base/utf8.h"
#include "fonts/resolve.h"

namespace calvera::layout::paint {
namespace colour_passes_fixtures {

const fonts::FontFace* naskh() { return fonts::resolve_family("Noto Naskh Arabic", false, false).face; }

Glyphs arabic_run(const RunSpec& spec, doc::Rgb colour)
{
    Glyphs run;
    // The face must be installed, as the glyph lookup below dereferences it.
    run.face = naskh();
    run.size = 20;
    run.color = colour;
    run.text = spec.text;
    SourceLink link;
    link.path = {3};
    link.baseline = 50;
    std::size_t at = 0;
    float x = 100;
    for (std::size_t c = 0; c < spec.cluster_chars.size(); ++c) {
        const std::size_t start = at;
        std::vector<char32_t> chars;
        for (std::size_t k = 0; k < spec.cluster_chars[c]; ++k) {
            // cluster_chars counts characters while at counts bytes.
            auto d = base::utf8::decode(spec.text, at);
            chars.push_back(d.scalar);
            at += d.length;
        }
        // One glyph then stands for the whole cluster, whose byte range still covers all its
        // characters.
        if (c < spec.single_glyph.size() && spec.single_glyph[c])
            chars.resize(1);
        for (char32_t ch : chars) {
            run.glyphs.push_back({fonts::glyph_for_char(*run.face, ch), x, 50});
            run.clusters.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(at), x - 10, x});
            link.glyphs.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(at)});
        }
        // Clusters are 10 wide: the first spans 90 to 100, the second 80 to 90.
        x -= 10;
    }
    run.source = std::move(link);
    return run;
}

// Two clusters of two characters, at bytes 0 to 4 and 4 to 8.
const RunSpec kVowelled{"\xD8\xA8\xD9\x8E\xD8\xAA\xD9\x8E", {2, 2}, {}};

std::vector<doc::Rgb> colours_of(const DrawList& items)
{
    std::vector<doc::Rgb> out;
    for (const DrawItem& item : items)
        if (const auto* g = item.get_if<Glyphs>())
            out.push_back(g->color);
    return out;
}

}
}

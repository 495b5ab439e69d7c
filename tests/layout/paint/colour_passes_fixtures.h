#pragma once

// What the colour pass tests share, for the files that hold them by subject.

#include "layout/paint/colour_passes.h"

#include "doc/props/prop_types.h"
#include "fonts/glyphs.h"

#include <string>
#include <vector>

namespace calvera::layout::paint {
namespace colour_passes_fixtures {

inline constexpr doc::Rgb kBlack{0, 0, 0};
inline constexpr doc::Rgb kMarkRed{0xC0, 0x39, 0x2B};

const fonts::FontFace* naskh();

// A right-to-left run of the Arabic face: one glyph per character, clusters of the given numbers
// of characters, and clusters marked `single_glyph` drawn by one glyph for all their characters.
struct RunSpec {
    std::string text;
    std::vector<std::size_t> cluster_chars;  // characters per cluster
    std::vector<bool> single_glyph;          // per cluster: one glyph stands for all its characters
};

Glyphs arabic_run(const RunSpec& spec, doc::Rgb colour = kBlack);

// "بَتَ": beh, fatha, teh, fatha, each letter and its mark one cluster.
extern const RunSpec kVowelled;

// The colours of the glyph runs, in order.
std::vector<doc::Rgb> colours_of(const DrawList& items);

}
}

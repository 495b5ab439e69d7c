#pragma once

// Whether text may be shaped word by word, each word with the spaces after it, and give exactly
// the glyphs and positions that shaping it whole gives. That holds when no substitution or
// positioning the shaper applies under a plan can see the space glyph: then no ligature, kerning
// pair or context reaches over a space, and every word shapes alone as it shapes among the others.
// Words then recur within a paragraph and across a document, and a cache of their results serves
// most of the text.

#include "fonts/font_face.h"

#include <bitset>
#include <cstdint>

struct hb_feature_t;

namespace calvera::layout {

// Where text may be cut into words for the shaper.
struct SpaceSplit {
    bool allowed = false;
    // Some glyphs kern with the space (or the legacy kerning table may): a word may then begin only
    // with an ASCII character of `safe_start`, one that neither kerns with the space before it nor
    // changes by substitution.
    bool pairs_only = false;
    std::bitset<128> safe_start;

    // Whether a word may begin with `c`, after a space.
    [[nodiscard]] bool may_start(char32_t c) const
    {
        return allowed && (!pairs_only || (c < safe_start.size() && safe_start[c]));
    }
};

// `script` is the shaper's script tag for the text, `features` those of the shaper call. Not
// allowed whenever the face's tables leave any doubt: AAT tables, a space that is not a base
// glyph, a legacy kerning table that is not of pairs, a lookup that uses the space other than as
// one of a kerned pair, that skips base glyphs or that matches a class the space falls into by
// being left out of it.
[[nodiscard]] SpaceSplit space_split(const fonts::FontFace& face, bool rtl, std::uint32_t script,
                                     const hb_feature_t* features, unsigned feature_count);

}

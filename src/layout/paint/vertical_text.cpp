/*
 * Splits horizontal glyph runs so that upright characters can be turned back one at a time inside
 * a block that is turned as a whole. upright_vertical_glyphs flags each glyph through
 * cluster_is_upright, groups neighbours with the same flag, and cuts the pieces out with
 * glyph_range_run. Pieces keep the glyph positions of the original run, so no layout is redone.
 * The method relies on one cluster per glyph, and runs without that pairing pass through as they
 * are.
 */
#include "layout/paint/vertical_text.h"

#include "base/utf8.h"
#include "layout/paint/colour_passes.h"

#include <algorithm>
#include <limits>

namespace calvera::layout::paint {

namespace {

// The ideographic comma and full stops sit at the upper right of an upright cell.
bool corner_punctuation(char32_t c) { return c == 0x3001 || c == 0x3002 || c == 0xFF0C || c == 0xFF0E; }

// Both factors are fractions of the font size: at size 20, corner punctuation moves 11 units and
// the turning centre lies 7.6 above the baseline.
constexpr float kCornerShift = 0.55F;
constexpr float kCentreRise = 0.38F;

}

bool upright_char(char32_t c)
{
    struct Range {
        char32_t first;
        char32_t last;
    };
    // Both ends of a range are included, and the gaps matter: 0x30FC, the kana long vowel mark,
    // and the full-width brackets 0xFF3B and 0xFF3D are left out and stay sideways.
    static constexpr Range kUpright[] = {
        {0x1100, 0x11FF}, {0x2E80, 0x2FFF}, {0x3001, 0x3007}, {0x3012, 0x3013}, {0x3020, 0x302F},
        {0x3031, 0x303F}, {0x3040, 0x30FB}, {0x30FD, 0x31EF}, {0x31F0, 0x4DBF}, {0x4E00, 0x9FFF},
        {0xA960, 0xA97F}, {0xAC00, 0xD7FF}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF01, 0xFF07},
        {0xFF0A, 0xFF0C}, {0xFF0E, 0xFF3A}, {0xFF3C, 0xFF3C}, {0xFF3E, 0xFF5A}, {0xFFE0, 0xFFE6},
        {0x20000, 0x3FFFF},
    };
    return std::any_of(std::begin(kUpright), std::end(kUpright),
                       [c](const Range& r) { return c >= r.first && c <= r.last; });
}

bool cluster_is_upright(std::span<const GlyphText> clusters, std::string_view text, std::size_t index)
{
    if (index >= clusters.size())
        return false;
    const GlyphText& c = clusters[index];
    // These tests must precede the decode below, which then starts on a character inside the text.
    if (c.start >= c.end || c.end > text.size() || !base::utf8::is_char_boundary(text, c.start) ||
        !base::utf8::is_char_boundary(text, c.end))
        return false;
    return upright_char(base::utf8::decode(text, c.start).scalar);
}

// An empty range with a == b is valid and gives a run without glyphs; only a reversed range or one
// past the last glyph gives none.
std::optional<Glyphs> glyph_range_run(const Glyphs& run, std::size_t a, std::size_t b)
{
    if (b > run.glyphs.size() || b < a)
        return std::nullopt;
    Glyphs out;
    out.glyphs.assign(run.glyphs.begin() + static_cast<std::ptrdiff_t>(a),
                      run.glyphs.begin() + static_cast<std::ptrdiff_t>(b));
    // The smallest start and largest end are searched for, so the clusters need not be in text
    // order. If the range has no clusters, low stays above high and the text stays empty.
    std::uint32_t low = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t high = 0;
    for (std::size_t i = a; i < b && i < run.clusters.size(); ++i) {
        low = std::min(low, run.clusters[i].start);
        high = std::max(high, run.clusters[i].end);
    }
    if (low <= high && high <= run.text.size() && base::utf8::is_char_boundary(run.text, low) &&
        base::utf8::is_char_boundary(run.text, high))
        out.text = run.text.substr(low, high - low);
    if (low == std::numeric_limits<std::uint32_t>::max())
        low = 0;
    for (std::size_t i = a; i < b && i < run.clusters.size(); ++i) {
        GlyphText c = run.clusters[i];
        // Offsets become relative to the cut text: with low = 6, a cluster at 6..9 moves to 0..3.
        c.start = c.start > low ? c.start - low : 0;
        c.end = c.end > low ? c.end - low : 0;
        out.clusters.push_back(c);
    }
    // Everything else is copied field by field, so a field added to Glyphs is missing from the
    // pieces until it is copied here too.
    out.face = run.face;
    out.background = run.background;
    out.size = run.size;
    out.opacity = run.opacity;
    out.synthetic_bold = run.synthetic_bold;
    out.synthetic_italic = run.synthetic_italic;
    out.color = run.color;
    out.layer = run.layer;
    out.link = run.link;
    // The source is cut to the same glyph range, to keep it in step with the piece.
    if (run.source)
        out.source = run_slice(*run.source, a, b);
    return out;
}

DrawList upright_vertical_glyphs(DrawList items)
{
    DrawList out;
    out.reserve(items.size());
    for (DrawItem& item : items) {
        const Glyphs* run = item.get_if<Glyphs>();
        const std::size_t n = run ? run->glyphs.size() : 0;
        // Items that are not glyph runs, empty runs and runs whose cluster count differs from the
        // glyph count move on untouched. Items nested inside another item are not searched.
        if (!run || n == 0 || run->clusters.size() != n) {
            out.push_back(std::move(item));
            continue;
        }
        std::vector<bool> upright(n);
        for (std::size_t i = 0; i < n; ++i)
            upright[i] = cluster_is_upright(run->clusters, run->text, i);
        if (std::none_of(upright.begin(), upright.end(), [](bool u) { return u; })) {
            out.push_back(std::move(item));
            continue;
        }
        const float s = run->size;
        for (std::size_t a = 0; a < n;) {
            std::size_t b = a + 1;
            // Extends the group to the next change of flag, so a sideways word remains one run
            // instead of being split by glyph.
            while (b < n && upright[b] == upright[a])
                ++b;
            if (!upright[a]) {
                if (auto piece = glyph_range_run(*run, a, b))
                    out.emplace_back(std::move(*piece));
                a = b;
                continue;
            }
            for (std::size_t i = a; i < b; ++i) {
                const PlacedGlyphId& at = run->glyphs[i];
                // The cell width is the distance to the next glyph when that is plausible,
                // otherwise the font size. At size 12 a gap of 12.5 is used, while a gap of 30, a
                // negative gap or the last glyph gives 12.
                float w = s;
                if (i + 1 < n) {
                    float gap = run->glyphs[i + 1].x - at.x;
                    if (gap > 0 && gap < 2 * s)
                        w = gap;
                }
                std::optional<Glyphs> one = glyph_range_run(*run, i, i + 1);
                if (!one)
                    continue;
                if (!one->text.empty() && corner_punctuation(base::utf8::decode(one->text, 0).scalar)) {
                    for (PlacedGlyphId& g : one->glyphs) {
                        // The shift happens before the turn and only on the copy. The centre below
                        // still comes from the original position, so the mark moves within its
                        // cell and the cell stays in place.
                        g.x += kCornerShift * s;
                        g.y -= kCornerShift * s;
                    }
                }
                Transform turn;
                // Three quarter turns undo the one the whole block receives, since together they
                // make a full circle.
                turn.rotation.deg = 270;
                turn.centre = {at.x + w / 2, at.y - kCentreRise * s};
                turn.children.emplace_back(std::move(*one));
                out.emplace_back(std::move(turn));
            }
            a = b;
        }
    }
    return out;
}

}

/*
 * Turns math runs into atoms of positioned glyphs and builds stretched glyphs from font variants
 * or parts. layout_math_run reads a run character by character, chooses the mapped character, face
 * and class, and gathers ordinary characters into one box while other classes get boxes of their
 * own. Shaping goes through HarfBuzz, which also yields the caret positions that math_text_box
 * turns into stops at document offsets. Those offsets count characters, whereas positions in the
 * text count bytes, so the two are advanced side by side. Boxes keep pointers to their font faces,
 * which must therefore outlive them.
 */
#include "layout/math/math_layout.h"

#include "base/utf8.h"
#include "doc/math_linear.h"
#include "fonts/fallback.h"
#include "fonts/font_db.h"
#include "fonts/glyphs.h"
#include "fonts/harfbuzz_face.h"
#include "doc/props/bounds.h"
#include "fonts/resolve.h"

#include <hb.h>
#include <unicode/uchar.h>

#include <cmath>

namespace calvera::layout {

namespace {

// Points per font unit: size 12 on a 1000-unit face gives 0.012. The floor of 1 keeps a zero
// units_per_em from dividing by zero.
float k_of(const MathLayoutContext& ctx, float size) { return size / std::max(ctx.units_per_em, 1.0f); }

bool in(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

// ASCII is settled without a Unicode lookup, and no code point from 0x80 to 0xA9 is alphabetic, so
// ICU is asked only from 0xAA on.
bool is_letter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c < 0xAA)
        return false;
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

// Both tables are searched linearly and the ranges include both of their ends, so entries need no
// particular order.
bool is_rel(char32_t c)
{
    static constexpr char32_t kSingles[] = {
        ':',    '<',    '=',    '>',    0x21A0, 0x21A2, 0x21A3, 0x21A6, 0x21B0, 0x21B1, 0x21B6, 0x21B7, 0x21DA,
        0x21DB, 0x21DD, 0x2208, 0x2209, 0x220B, 0x220C, 0x221D, 0x2241, 0x2259, 0x225A, 0x2276, 0x2277, 0x22A2,
        0x22A3, 0x22A5, 0x22B8, 0x22C8, 0x22D0, 0x22D1, 0x22D8, 0x22D9, 0x27FC, 0x2A7D, 0x2A7E};
    for (char32_t s : kSingles)
        if (c == s)
            return true;
    static constexpr char32_t kRanges[][2] = {
        {0x2190, 0x2199}, {0x219C, 0x219E}, {0x21A9, 0x21AD}, {0x21BA, 0x21C4}, {0x21C6, 0x21CC}, {0x21D0, 0x21D5},
        {0x2223, 0x2226}, {0x2234, 0x2237}, {0x223A, 0x223C}, {0x2243, 0x2245}, {0x2247, 0x2249}, {0x224D, 0x2257},
        {0x225C, 0x2262}, {0x2264, 0x226B}, {0x226D, 0x2273}, {0x227A, 0x227D}, {0x2280, 0x228B}, {0x228F, 0x2292},
        {0x22A8, 0x22AA}, {0x22AC, 0x22AF}, {0x22B2, 0x22B5}, {0x22E0, 0x22E3}, {0x22E6, 0x22ED}, {0x27F5, 0x27FA}};
    for (const auto& r : kRanges)
        if (in(c, r[0], r[1]))
            return true;
    return false;
}

bool is_bin(char32_t c)
{
    static constexpr char32_t kSingles[] = {'+',    0x00B1, 0x00B7, 0x00D7, 0x00F7, 0x2238, 0x2240, 0x228E,
                                            0x22CE, 0x22CF, 0x22D2, 0x22D3, 0x2A3F};
    for (char32_t s : kSingles)
        if (c == s)
            return true;
    static constexpr char32_t kRanges[][2] = {{0x2212, 0x2214}, {0x2216, 0x2219}, {0x2227, 0x222A},
                                              {0x2293, 0x229B}, {0x229E, 0x22A1}, {0x22BB, 0x22BD},
                                              {0x22C4, 0x22C6}, {0x22C9, 0x22CC}};
    for (const auto& r : kRanges)
        if (in(c, r[0], r[1]))
            return true;
    return false;
}

// Besides the plain space these are the zero width space and the invisible operators for function
// application, times and separator, which take no width.
bool is_space_like(char32_t c) { return c == 0x20 || c == 0x200B || in(c, 0x2061, 0x2063); }

// Callers keep the address of the result after their FaceRef has gone out of scope, so the face is
// looked up by id and not borrowed from the local ref.
const fonts::FontFace& stable_face(const fonts::FaceRef& ref) { return fonts::face_by_id(ref); }

}

// The first matching test wins, and whatever matches none is Ord. ASCII '-' and '*' are in no
// table and come out as Ord; layout_math_run swaps them for 0x2212 and 0x2217 beforehand, and
// those are Bin.
AtomClass math_char_class(char32_t c)
{
    switch (c) {
    case '!': case ')': case ']': case '}': case 0x2309: case 0x230B: case 0x27E7: case 0x27E9: case 0x3009:
        return AtomClass::Close;
    case '(': case '[': case '{': case 0x2308: case 0x230A: case 0x27E6: case 0x27E8: case 0x3008:
        return AtomClass::Open;
    case ',': case ';':
        return AtomClass::Punct;
    default:
        break;
    }
    if (is_bin(c))
        return AtomClass::Bin;
    if (is_rel(c))
        return AtomClass::Rel;
    if (in(c, 0x220F, 0x2211) || in(c, 0x222B, 0x2233) || c == 0x2A00 || c == 0x2A01 || c == 0x2A02 ||
        c == 0x2A04 || c == 0x2A06 || c == 0x2A0C || in(c, 0x22C0, 0x22C3))
        return AtomClass::Op;
    return AtomClass::Ord;
}

MathLayoutContext make_math_context(const fonts::FontFace& face, fonts::MathDataRef math, float size,
                                    doc::Rgb colour)
{
    MathLayoutContext ctx;
    // Only the address is stored, so the face must live at least as long as the context and the
    // boxes made with it.
    ctx.face = &face;
    ctx.math = std::move(math);
    ctx.units_per_em = std::max(static_cast<float>(face.units_per_em), 1.0f);
    ctx.size = size;
    ctx.colour = colour;
    return ctx;
}

MathLayoutContext make_math_context(std::string_view family, float size, doc::Rgb colour)
{
    auto found = fonts::math_face(family);
    return make_math_context(*found.face, std::move(found.math), size, colour);
}

MathBox glyph_box(const MathLayoutContext& ctx, std::uint32_t glyph, float size)
{
    const float k = k_of(ctx, size);
    MathBox box;
    box.width = static_cast<float>(fonts::glyph_advance(*ctx.face, glyph)) * k;
    // y_min is negative below the baseline, so it is negated: -200 units at size 10 on a 1000-unit
    // face is a descent of 2. A glyph without bounds leaves both extents untouched.
    if (auto b = fonts::glyph_bounds(*ctx.face, glyph)) {
        box.ascent = b->y_max * k;
        box.descent = -b->y_min * k;
    }
    if (ctx.math) {
        auto it = ctx.math->italic_corrections.find(glyph);
        if (it != ctx.math->italic_corrections.end())
            box.italic_correction = it->second * k;
    }
    box.items.push_back(MathItem{MathGlyphs{{MathGlyph{glyph, 0, 0}}, {}, ctx.face, size, false, false, ctx.colour}});
    return box;
}

// Tries the ready-made variants first, then an assembly of parts, and settles for the last variant
// if there are no parts. The result can therefore fall short of the target; it is empty only when
// there is nothing to draw. Everything is measured in font units and multiplied by k when it is
// stored.
std::optional<MathBox> stretch_glyph(const MathLayoutContext& ctx, const fonts::GlyphConstruction& construction,
                                     bool vertical, float target, float size)
{
    const float k = k_of(ctx, size);
    const float t = target / k;
    const float o_min = ctx.math ? ctx.math->min_connector_overlap : 0;
    // The first variant that is long enough is taken, so the list has to run from short to long.
    // One unit of slack absorbs rounding: a target of 2000 accepts 1999.
    for (const auto& v : construction.variants) {
        if (static_cast<float>(v.advance) >= t - 1)
            return glyph_box(ctx, v.glyph, size);
    }
    if (construction.parts.empty()) {
        if (construction.variants.empty())
            return std::nullopt;
        return glyph_box(ctx, construction.variants.back().glyph, size);
    }
    float f = 0, e = 0;
    int nf = 0, ne = 0;
    for (const auto& p : construction.parts) {
        if (p.extender) {
            e += p.full_advance;
            ++ne;
        } else {
            f += p.full_advance;
            ++nf;
        }
    }
    int r = 0;
    if (ne > 0) {
        // Stays at 100 when no smaller count reaches the target, which bounds the size of the
        // assembly.
        r = 100;
        for (int c = 0; c < 100; ++c) {
            // Each round repeats every extender once more and assumes the smallest overlap, which
            // is the longest the assembly can get. With fixed parts of 1000 in two pieces, one
            // extender of 500, overlap 100 and target 2000, the counts 0 to 3 give 900, 1300, 1700
            // and 2100, so r is 3.
            const int joints = std::max(nf + c * ne - 1, 0);
            if (t <= c * e + f - joints * o_min) {
                r = c;
                break;
            }
        }
    }
    std::vector<const fonts::GlyphPart*> parts;
    for (const auto& p : construction.parts) {
        if (!p.extender) {
            parts.push_back(&p);
            continue;
        }
        for (int c = 0; c < r; ++c)
            parts.push_back(&p);
    }
    // Happens when every part is an extender and none was needed, as the joints division below
    // needs at least one part to make sense.
    if (parts.empty())
        return std::nullopt;
    const std::size_t n = parts.size();
    float total = 0;
    for (const auto* p : parts)
        total += p->full_advance;
    float o = 0;
    // Spreads the surplus evenly over the joints. Continuing the example, five parts total 2500,
    // so o is 100 + (2500 - 400 - 2000) / 4 = 125 and the length is 2500 - 500 = 2000. If the
    // parts are too short, the overlap stays at the minimum.
    if (n > 1)
        o = o_min + std::max(total - o_min * static_cast<float>(n - 1) - t, 0.0f) / static_cast<float>(n - 1);
    // A NaN operand gives way to the other number, whichever side it is on; with std::min and
    // std::max the outcome would depend on the argument order.
    auto nan_min = [](float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); };
    auto nan_max = [](float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); };
    MathBox box;
    MathGlyphs glyphs{{}, {}, ctx.face, size, false, false, ctx.colour};
    float pos = 0;
    float widest = 0, top = 0, bottom = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto* p = parts[i];
        auto bounds = fonts::glyph_bounds(*ctx.face, p->glyph);
        if (vertical) {
            const float y_min = bounds ? bounds->y_min : 0;
            // Subtracting y_min puts the glyph's lower edge, not its baseline, at pos. The stack
            // therefore starts at the baseline and grows upwards, with no descent; delimiter_box
            // centres it afterwards.
            glyphs.glyphs.push_back(MathGlyph{p->glyph, 0, (pos - y_min) * k});
            widest = std::max(widest, static_cast<float>(fonts::glyph_advance(*ctx.face, p->glyph)));
        } else {
            glyphs.glyphs.push_back(MathGlyph{p->glyph, pos * k, 0});
            if (bounds) {
                top = std::max(top, bounds->y_max);
                bottom = std::max(bottom, -bounds->y_min);
            }
        }
        if (i + 1 < n) {
            // A joint cannot overlap by more than its shorter connector, yet never goes below the
            // minimum. With o 125, connectors 80 and 200 and minimum 100, the overlap is 100, and
            // the assembly ends up slightly longer than the target.
            const float conn = nan_min(p->end_connector, parts[i + 1]->start_connector);
            pos += p->full_advance - nan_min(o, nan_max(o_min, conn));
        } else {
            pos += p->full_advance;
        }
    }
    if (vertical) {
        box.width = widest * k;
        box.ascent = pos * k;
    } else {
        box.width = pos * k;
        box.ascent = top * k;
        box.descent = bottom * k;
    }
    box.items.push_back(MathItem{std::move(glyphs)});
    return box;
}

// An empty result means that the font offers no horizontal construction for the glyph, so the
// caller has to draw it some other way. A glyph that has one may still come back shorter than the
// target.
std::optional<MathBox> stretch_glyph_horizontal(const MathLayoutContext& ctx, std::uint32_t glyph, float target,
                                                float size)
{
    if (!ctx.math)
        return std::nullopt;
    auto it = ctx.math->horizontal_constructions.find(glyph);
    if (it == ctx.math->horizontal_constructions.end())
        return std::nullopt;
    return stretch_glyph(ctx, it->second, false, target, size);
}

// Shapes the text as a single piece and measures it by its ink, not by the line metrics of the
// font. Caret positions are left in caret_xs, one per character plus one for the end, so empty
// text still yields a single position at 0 but no glyph item.
MathBox shape_math_text(const MathLayoutContext& ctx, const fonts::FontFace& face, std::string_view text, float size,
                        unsigned script_level, doc::Rgb colour, bool embolden, bool slant)
{
    MathBox box;
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    // The script level is the feature's value and picks the alternate drawn for first or second
    // level scripts. At level 0 the feature is not passed at all.
    hb_feature_t feature{HB_TAG('s', 's', 't', 'y'), script_level, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    hb_shape(fonts::face_hb_font(face), buffer, script_level > 0 ? &feature : nullptr, script_level > 0 ? 1 : 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    const float scale = size / std::max(static_cast<float>(face.units_per_em), 1.0f);
    // The math tables are keyed by glyph ids of the context's face. The ids of another face would
    // hit unrelated entries, so a fallback face gets no corrections.
    const bool math_face = &face == ctx.face || face.id == ctx.face->id;
    MathGlyphs glyphs{{}, std::string(text), &face, size, embolden, slant, colour};
    std::vector<std::pair<std::uint32_t, float>> advances;  // cluster, pen before the glyph
    float pen = 0;
    for (unsigned i = 0; i < count; ++i) {
        const float x = pen + positions[i].x_offset * scale;
        const float y = positions[i].y_offset * scale;
        // After shaping, codepoint holds a glyph index and no longer a character.
        glyphs.glyphs.push_back(MathGlyph{infos[i].codepoint, x, y});
        if (auto b = fonts::glyph_bounds(face, infos[i].codepoint)) {
            box.ascent = std::max(box.ascent, (b->y_max + positions[i].y_offset) * scale);
            box.descent = std::max(box.descent, -(b->y_min + positions[i].y_offset) * scale);
        }
        advances.emplace_back(infos[i].cluster, pen);
        pen += positions[i].x_advance * scale;
    }
    box.width = pen;
    // Clusters are byte offsets into the text. The caret before a character stands where the last
    // glyph of an earlier cluster ends: glyphs 5 wide for \"abc\" give 0, 5, 10 and finally 15. If
    // two letters share one glyph 8 wide, the positions are 0, 8 and 8.
    for (std::size_t at = 0; at < text.size();) {
        float x = 0;
        for (std::size_t g = 0; g < advances.size(); ++g) {
            if (advances[g].first < at)
                x = g + 1 < advances.size() ? advances[g + 1].second : pen;
        }
        box.caret_xs.push_back(x);
        at += base::utf8::decode(text, at).length;
    }
    box.caret_xs.push_back(pen);
    // Only the last glyph matters here, since the correction applies where a script follows the
    // text.
    if (math_face && ctx.math && count > 0) {
        auto it = ctx.math->italic_corrections.find(infos[count - 1].codepoint);
        if (it != ctx.math->italic_corrections.end())
            box.italic_correction = it->second * scale;
    }
    // A lone glyph is remembered so that an accent can be set over it. The attachment point comes
    // from the math table if there is one, else from the middle of the ink, else from half the
    // advance.
    if (count == 1) {
        BoxGlyph g{&face, infos[0].codepoint, box.width / 2};
        std::optional<float> attach;
        if (math_face && ctx.math) {
            auto it = ctx.math->top_accent_attachments.find(infos[0].codepoint);
            if (it != ctx.math->top_accent_attachments.end())
                attach = it->second * scale;
        }
        if (attach)
            g.top_accent_x = *attach;
        else if (auto b = fonts::glyph_bounds(face, infos[0].codepoint))
            g.top_accent_x = (b->x_min + b->x_max) / 2 * scale;
        box.glyph = g;
    }
    if (count > 0)
        box.items.push_back(MathItem{std::move(glyphs)});
    // The infos and positions arrays belong to the buffer, so it may be released only after their
    // last use.
    hb_buffer_destroy(buffer);
    return box;
}

namespace {

// Entry i of caret_xs belongs to the character at first_off + i. This holds only if the shaped
// text has exactly one character for each character of the run.
MathBox math_text_box(MathLayoutContext& ctx, const fonts::FontFace& face, std::string_view text, float size,
                      unsigned level, doc::Rgb colour, bool embolden, bool slant, std::size_t first_off)
{
    MathBox box = shape_math_text(ctx, face, text, size, level, colour, embolden, slant);
    for (std::size_t i = 0; i < box.caret_xs.size(); ++i)
        box.carets.push_back(CaretStop{ctx.path, first_off + i, box.caret_xs[i], 0, 0, 0});
    box.caret_xs.clear();
    return box;
}

// Has a stop on each side even when the width is 0, so an invisible character still takes up one
// document offset.
MathBox transparent_box(MathLayoutContext& ctx, float width, std::size_t off)
{
    MathBox box;
    box.width = width;
    box.spacing_transparent = true;
    box.carets.push_back(CaretStop{ctx.path, off, 0, 0, 0, 0});
    box.carets.push_back(CaretStop{ctx.path, off + 1, width, 0, 0, 0});
    return box;
}

}

std::vector<MathAtom> layout_math_run(MathLayoutContext& ctx, const doc::MRun& run, MathStyle style,
                                      std::size_t first_off)
{
    std::vector<MathAtom> atoms;
    // A NaN would slip through the clamp, whose comparisons would all be false, so non-finite
    // sizes are replaced first. Clamping comes before the level scale, which lets scripts become
    // smaller than the lower bound.
    float size = run.size && std::isfinite(*run.size) ? *run.size : ctx.size;
    size = std::clamp(size, 1.0f, doc::kMaxFontSize) * level_scale(ctx, style);
    const doc::Rgb colour = run.color.value_or(ctx.colour);
    const bool want_bold = run.sty == doc::MathSty::Bold || run.sty == doc::MathSty::BoldItalic;
    const bool want_italic = run.sty == doc::MathSty::Italic || run.sty == doc::MathSty::BoldItalic;

    // Ordinary text skips the math alphabets, classes and alignment marks and always gives exactly
    // one atom, even when the run is empty.
    if (run.nor) {
        std::string family = run.font ? std::string(run.font.view()) : ctx.family;
        // The math font named on a text run counts as no choice, and the context's family is used
        // instead.
        if (!run.font || base::equals_ignore_ascii_case(family, "Cambria Math"))
            family = ctx.family;
        auto resolved = fonts::resolve_family(family, want_bold, want_italic);
        // Characters the text face lacks (Arabic words in a Latin document's equation) are set
        // in a face that has them, piece by piece, rather than as missing glyphs.
        std::vector<MathBox> pieces;
        std::size_t piece_start = 0, piece_off = first_off, off = first_off;
        const fonts::FontFace* piece_face = nullptr;
        // Reads the piece variables by reference, so it must run before they are moved on to the
        // next piece.
        auto flush_piece = [&](std::size_t end) {
            if (end > piece_start)
                pieces.push_back(math_text_box(ctx, *piece_face, std::string_view(run.text).substr(piece_start, end - piece_start),
                                               size, 0, colour, resolved.synthetic_bold, resolved.synthetic_italic,
                                               piece_off));
        };
        for (std::size_t at = 0; at < run.text.size(); ++off) {
            const auto d = base::utf8::decode(run.text, at);
            const fonts::FontFace* face = resolved.face;
            // White space never asks for a fallback face, so a blank the face lacks does not split
            // the text.
            if (!fonts::face_covers_char(*face, d.scalar) && !u_isUWhiteSpace(static_cast<UChar32>(d.scalar))) {
                if (auto fb = fonts::fallback_face(d.scalar, face->id, want_bold, want_italic))
                    face = &stable_face(fb);
            }
            if (piece_face && face->id != piece_face->id) {
                // If the face changes at the third character of a run, the first piece covers
                // offsets 0 and 1, and the new one starts at offset 2 with its own byte position.
                flush_piece(at);
                piece_start = at;
                piece_off = off;
            }
            if (!piece_face || face->id != piece_face->id)
                piece_face = face;
            at += d.length;
        }
        if (piece_face)
            flush_piece(run.text.size());
        MathBox box;
        if (pieces.size() == 1) {
            box = std::move(pieces.front());
        } else {
            // Each piece repeats the stop between it and the next; the joined box keeps one.
            for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
                if (!pieces[i].carets.empty())
                    pieces[i].carets.pop_back();
            box = concat_boxes(std::move(pieces));
        }
        // Text counts as Ord on both sides whatever it contains, and one-character text is not
        // treated as a single glyph.
        box.glyph.reset();
        box.class_left = box.class_right = AtomClass::Ord;
        atoms.push_back(MathAtom{AtomKind::Box, std::move(box)});
        return atoms;
    }
    if (run.text.empty())
        return atoms;

    const unsigned level = style_level(style);
    std::string pending;
    const fonts::FontFace* pending_face = nullptr;
    bool pending_slant = false;
    std::size_t pending_off = 0;
    // Shapes the gathered Ord characters together. pending_face is set whenever pending gets its
    // first character, so it is valid past the check for empty text.
    auto flush = [&] {
        if (pending.empty())
            return;
        MathBox box = math_text_box(ctx, *pending_face, pending, size, level, colour, false, pending_slant,
                                    pending_off);
        atoms.push_back(MathAtom{AtomKind::Box, std::move(box)});
        pending.clear();
    };

    std::size_t off = first_off;
    // off advances in the loop header, so branches that continue also consume their character's
    // offset.
    for (std::size_t at = 0; at < run.text.size(); ++off) {
        const auto decoded = base::utf8::decode(run.text, at);
        at += decoded.length;
        char32_t c = decoded.scalar;
        if (c == '&' && !run.lit) {
            flush();
            MathBox mark = transparent_box(ctx, 0, off);
            atoms.push_back(MathAtom{AtomKind::AlignMark, std::move(mark)});
            continue;
        }
        // Replaced before the class is looked up, so a typed hyphen becomes a minus sign with the
        // spacing of a binary operator. Literal runs keep the characters as typed.
        if (!run.lit) {
            if (c == '\'')
                c = 0x2032;
            else if (c == '-')
                c = 0x2212;
            else if (c == '*')
                c = 0x2217;
        }
        const bool letter = is_letter(c);
        bool bold = want_bold;
        bool italic = want_italic;
        // Without an explicit style, letters in the Roman script are italic while digits and the
        // capitals 0x0391 to 0x03A9 stay upright: x is slanted, 2 is not. An upright style or a
        // literal run turns this off.
        if (!run.sty) {
            bold = false;
            italic = run.scr == doc::MathScr::Roman && letter && !in(c, 0x0391, 0x03A9) &&
                     (style & kStyleUpright) == 0 && !run.lit;
        }
        bool slant = false;
        const char32_t mapped = doc::math_alphanumeric(c, bold, italic, run.scr);
        if (mapped != c) {
            // If the face lacks the styled character, the plain one is kept, and a wanted italic
            // is imitated by slanting it.
            if (fonts::face_covers_char(*ctx.face, mapped))
                c = mapped;
            else
                slant = italic;
        }
        const fonts::FontFace* face = ctx.face;
        if (!fonts::face_covers_char(*ctx.face, c) && !u_isUWhiteSpace(static_cast<UChar32>(c))) {
            if (auto fb = fonts::fallback_face(c, ctx.face->id, false, false))
                face = &stable_face(fb);
        }
        const AtomClass cls = run.lit ? AtomClass::Ord : math_char_class(c);
        // Must come before the Ord branch, because these characters are classed Ord and would
        // otherwise be shaped with their neighbours. A space at size 10 is 4 wide.
        if (is_space_like(c)) {
            flush();
            atoms.push_back(MathAtom{AtomKind::Box, transparent_box(ctx, c == 0x20 ? 0.4f * size : 0.0f, off)});
            continue;
        }
        // The text is rebuilt from the replaced characters, one for one, which keeps the caret
        // offsets in step with the run.
        std::string utf8 = base::utf8::encode(c);
        // Neighbours share a box while face and slant agree. For 2x=1 the result is a box for 2x,
        // a Rel box for the equals sign and a box for 1.
        if (cls == AtomClass::Ord) {
            if (!pending.empty() && (pending_face->id != face->id || pending_slant != slant))
                flush();
            if (pending.empty()) {
                pending_face = face;
                pending_slant = slant;
                pending_off = off;
            }
            pending += utf8;
            continue;
        }
        // The gathered text has to go out first to keep the atoms in reading order.
        flush();
        MathBox box = math_text_box(ctx, *face, utf8, size, level, colour, false, slant, off);
        box.class_left = cls;
        box.class_right = cls;
        atoms.push_back(MathAtom{AtomKind::Box, std::move(box)});
    }
    flush();
    return atoms;
}

}

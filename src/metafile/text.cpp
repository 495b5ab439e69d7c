/*
 * Draws a run of text as one filled device path. decode_ansi turns 8-bit strings into Unicode;
 * draw_text then picks a face, places the glyphs along a baseline, shifts the run for alignment,
 * rotates it by the escapement and collects the outlines. The glyphs are placed before any outline
 * is built, because alignment needs the total width. The result is already in device units and
 * goes straight into the item list, so draw_text checks the item and byte limits itself.
 */
#include "metafile/playback.h"

#include "fonts/fallback.h"
#include "fonts/glyphs.h"
#include "fonts/resolve.h"

#include <cmath>
#include <numbers>

namespace calvera::metafile {

namespace {

// GDI's text alignment flags.
constexpr std::uint32_t kTaRight = 2;
// Contains the bit of kTaRight, so the masked value has to be compared whole; testing single bits
// would take centred text for right-aligned. The vertical flags overlap in the same way, with
// kTaBottom inside kTaBaseline.
constexpr std::uint32_t kTaCenter = 6;
constexpr std::uint32_t kTaBottom = 8;
constexpr std::uint32_t kTaBaseline = 24;
constexpr std::uint32_t kTaVerticalMask = 24;

// The device's default font: what a file that never selects a font draws with.
constexpr double kDefaultHeight = 16;
constexpr std::string_view kDefaultFace = "Arial";

// Characters per text record beyond which the rest is not drawn.
constexpr std::size_t kMaxTextChars = 8192;

// Windows-1252 at 0x80..0x9F; the rest of the range is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2014, 0x2013, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The symbol character set (the Symbol font's encoding) from 0x20 to 0xFF; 0 where it holds nothing.
constexpr char16_t kSymbol[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C,
    0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039,
    0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6,
    0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3,
    0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F, 0xF8E5,
    0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC,
    0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6,
    0x007B, 0x007C, 0x007D, 0x223C, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x20AC, 0x03D2,
    0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192,
    0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
    0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A,
    0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F,
    0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE,
    0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA,
    0x0000, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB,
    0x23AC, 0x23AD, 0x0000};

bool is_symbol_face(std::string_view face) { return face == "Symbol"; }

}

// In the symbol set the result can be shorter than the input, because bytes without an entry are
// dropped, so positions in the two need not match. Byte 0x61 becomes 0x03B1 there, while 0x7F
// yields nothing.
std::u32string decode_ansi(std::span<const std::uint8_t> bytes, std::uint8_t charset)
{
    std::u32string out;
    out.reserve(bytes.size());
    for (const std::uint8_t b : bytes) {
        if (charset == 2) {
            // The range test must come first, since the table starts at 0x20 and a smaller byte
            // would index before it. Those control bytes pass through unchanged.
            if (b >= 0x20 && kSymbol[b - 0x20] != 0)
                out.push_back(kSymbol[b - 0x20]);
            else if (b < 0x20)
                out.push_back(b);
            continue;
        }
        out.push_back(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char32_t(b));
    }
    return out;
}

void draw_text(PlaybackState& s, DPoint reference, std::u32string_view text, std::span<const double> advances)
{
    // Text adds nothing to an open path bracket.
    if (s.in_path || s.rop_nop || text.empty())
        return;
    if (text.size() > kMaxTextChars)
        text = text.substr(0, kMaxTextChars);
    // Its zero height and empty face lead to kDefaultHeight and kDefaultFace below. It is a named
    // local because font may refer to it until the function ends.
    const Font fallback_font{};
    const Font& font = s.text.font ? *s.text.font : fallback_font;
    const bool bold = font.weight >= 600;
    const std::string_view family = font.face.empty() ? kDefaultFace : std::string_view(font.face);
    // The symbol set is mapped to Unicode already, so any face with those letters draws it.
    const fonts::ResolvedFace resolved =
        fonts::resolve_family(is_symbol_face(family) ? std::string_view("Times New Roman") : family, bold, font.italic);
    const fonts::FontFace& face = *resolved.face;
    const double upem = face.units_per_em;
    // Falls back to the em size when the metrics give no positive height, which keeps the division
    // for em_logical valid.
    const double cell = face.ascent + face.descent > 0 ? face.ascent + face.descent : upem;

    // Text stands upright on the device whatever the mapping's direction, so its geometry is built
    // in device units: the logical height and advances scale by the mapping's magnitudes.
    const DPoint f = map_factor(s);
    const Xform& w = s.mapping.world;
    // The square root of the determinant is one scale for both axes: a world scale of 2 by 8
    // counts as 4, and a pure rotation as 1.
    const double world = std::sqrt(std::abs(w.m11 * w.m22 - w.m12 * w.m21));
    const double sx = std::abs(f.x) * world, sy = std::abs(f.y) * world;
    double height = std::abs(font.height);
    if (height == 0)
        height = kDefaultHeight;
    // A positive height covers the whole cell and is converted to an em: height 20 with 1000 units
    // per em and a cell of 1250 gives 16, while -20 gives 20.
    const double em_logical = font.height > 0 ? height * upem / cell : height;
    const double em = em_logical * sy;  // device units per em
    // Written as a negated comparison so that NaN is refused too.
    if (!(em > 0) || !std::isfinite(em) || em > 1e6)
        return;
    const double k = em / upem;  // device units per font unit

    // The face is kept per glyph because a substitute face may have a different number of units
    // per em.
    struct Placed {
        const fonts::FontFace* face;
        std::uint32_t glyph;
        double x;  // device units along the baseline from the reference point
    };
    std::vector<Placed> placed;
    placed.reserve(text.size());
    double pen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        const fonts::FontFace* use = &face;
        std::uint32_t glyph = fonts::glyph_for_char(face, c);
        fonts::FaceRef other;
        // Glyph 0 means the face lacks the character. If no other face has it either, the 0 stays:
        // the character still moves the pen but draws nothing.
        if (glyph == 0 && c > 0x20) {
            other = fonts::fallback_face(c, face.id, bold, font.italic);
            if (other) {
                use = other.get();
                glyph = fonts::glyph_for_char(*use, c);
            }
        }
        placed.push_back({use, glyph, pen});
        // A supplied advance is logical and scales with the horizontal factor; the font's own
        // scales with the em, so 500 of 1000 units at em 16 adds 8.
        const double advance = i < advances.size() ? advances[i] * sx
                                                   : fonts::glyph_advance(*use, glyph) * em / use->units_per_em;
        // Skipping a non-finite advance keeps it from spoiling the position of the glyphs after
        // it.
        if (std::isfinite(advance))
            pen += advance;
    }

    // Alignment moves the start of the run and the baseline off the reference point.
    double dx = 0, dy = 0;
    // For a run 100 wide, centring shifts it by -50 and right alignment by -100.
    const std::uint32_t horizontal = s.text.align & kTaCenter;
    if (horizontal == kTaCenter)
        dx = -pen / 2;
    else if (horizontal == kTaRight)
        dx = -pen;
    const std::uint32_t vertical = s.text.align & kTaVerticalMask;
    // Device y grows downwards, so top alignment puts the baseline below the reference point and
    // bottom alignment raises it. Baseline alignment matches neither branch and leaves dy at 0.
    if (vertical == 0)
        dy = face.ascent * k;  // the top of the cell
    else if (vertical == kTaBottom)
        dy = -face.descent * k;
    (void)kTaBaseline;

    const DPoint origin = to_device(s, reference);
    // An escapement of 900 becomes -pi/2, which makes the baseline run straight up.
    const double angle = -font.escapement / 10 * std::numbers::pi / 180;  // y points down on the device
    const double ca = std::cos(angle), sa = std::sin(angle);
    // The alignment shift is added before the rotation, so it follows the slanted baseline and the
    // reference point stays the pivot.
    auto place = [&](double x, double y) {
        const double px = x + dx, py = y + dy;
        return DPoint{origin.x + px * ca - py * sa, origin.y + px * sa + py * ca};
    };

    std::vector<DeviceSeg> segs;
    for (const auto& p : placed) {
        if (p.glyph == 0)
            continue;
        const auto outline = fonts::glyph_outline(*p.face, p.glyph);
        const double gk = em / p.face->units_per_em;
        // Synthetic italic slants about the baseline, as the page painter does.
        const double slant = resolved.synthetic_italic && p.face == &face ? -0.21 : 0;
        // Outline y is added without a flip, so points above the baseline are negative: y = -700
        // with the slant moves a point 147 units right.
        auto pt = [&](const fonts::PathPoint& q) { return place(p.x + (q.x + slant * q.y) * gk, q.y * gk); };
        for (const auto& e : outline->elements) {
            switch (e.verb) {
            case fonts::PathVerb::MoveTo: segs.push_back(DeviceSeg::move(pt(e.points[0]))); break;
            case fonts::PathVerb::LineTo: segs.push_back(DeviceSeg::line(pt(e.points[0]))); break;
            case fonts::PathVerb::QuadTo: {
                // The quadratic as the cubic with the same curve.
                const DPoint from = segs.empty() ? pt(e.points[0]) : segs.back().p;
                const DPoint c = pt(e.points[0]), to = pt(e.points[1]);
                // On one axis, a start of 0, control of 3 and end of 6 give cubic controls 2 and
                // 4.
                segs.push_back(DeviceSeg::cubic({from.x + 2.0 / 3 * (c.x - from.x), from.y + 2.0 / 3 * (c.y - from.y)},
                                                {to.x + 2.0 / 3 * (c.x - to.x), to.y + 2.0 / 3 * (c.y - to.y)}, to));
                break;
            }
            case fonts::PathVerb::CubicTo:
                segs.push_back(DeviceSeg::cubic(pt(e.points[0]), pt(e.points[1]), pt(e.points[2])));
                break;
            case fonts::PathVerb::Close: segs.push_back(DeviceSeg::close()); break;
            }
        }
    }
    // Spaces or missing glyphs alone leave no outline, so they cost neither an item nor budget.
    if (segs.size() < 2)
        return;
    // Comparing with the budget left avoids a sum that might overflow. A run that does not fit is
    // refused whole, and playback stops with the earlier items kept.
    if (s.items.size() >= kMaxItems || kSegmentCost * segs.size() > kMaxBudget - s.budget) {
        s.stopped = true;
        return;
    }
    // Charged before the move below empties segs. The path is filled by the non-zero winding rule,
    // so overlapping glyphs do not cut holes in each other.
    s.budget += kSegmentCost * segs.size();
    s.items.emplace_back(DevicePath{std::nullopt, std::move(segs), s.text.color, false});
}

}

#pragma once

// The boxes of equation layout. A box is a finished picture of one piece of an equation: what it
// draws, how large it is, how it behaves beside its neighbours in a row and where the caret can
// stand in it. Lengths are points; the origin is the left end of the baseline and y grows upwards.
// Placing a child box into a parent copies the child's items and caret stops, so a finished box
// refers to no other box.

#include "base/box.h"
#include "doc/props/prop_types.h"
#include "fonts/math.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace calvera::layout {

// TeX's atom kinds, which decide the space between neighbours in a row.
enum class AtomClass : std::uint8_t { Ord, Op, Bin, Rel, Open, Close, Punct, Inner };

struct MathGlyph {
    std::uint32_t glyph = 0;
    float x = 0;
    float y = 0;

    friend bool operator==(const MathGlyph&, const MathGlyph&) = default;
};

struct MathItem;

struct MathGlyphs {
    std::vector<MathGlyph> glyphs;
    std::string text;  // the source characters, may be empty
    const fonts::FontFace* face = nullptr;  // lives for the rest of the process
    float size = 0;
    bool embolden = false;
    bool slant = false;
    doc::Rgb colour;

    friend bool operator==(const MathGlyphs&, const MathGlyphs&) = default;
};

// A filled rectangle whose lower-left corner is (x, y).
struct MathRule {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    doc::Rgb colour;

    friend bool operator==(const MathRule&, const MathRule&) = default;
};

struct MathLine {
    float x1 = 0;
    float y1 = 0;
    float x2 = 0;
    float y2 = 0;
    float width = 0;
    doc::Rgb colour;
    bool placeholder = false;  // the outline of an empty argument

    friend bool operator==(const MathLine&, const MathLine&) = default;
};

// Drawn and moved as its inner item; the placeholder outlines and placeholder text are kept so,
// which lets a printer leave them out.
struct MathBoxed {
    std::shared_ptr<const MathItem> inner;

    friend bool operator==(const MathBoxed& a, const MathBoxed& b);
};

struct MathItem {
    std::variant<MathGlyphs, MathRule, MathLine, MathBoxed> value;

    friend bool operator==(const MathItem&, const MathItem&) = default;
};

// A caret position: the math path of the list that holds it, the offset in that list, the foot
// of the caret on the baseline and how far the caret line reaches up and down (0: not yet set).
struct CaretStop {
    std::vector<std::pair<std::size_t, std::size_t>> path;
    std::size_t off = 0;
    float x = 0;
    float y = 0;
    float up = 0;
    float down = 0;

    friend bool operator==(const CaretStop&, const CaretStop&) = default;
};

struct BoxGlyph {
    const fonts::FontFace* face = nullptr;
    std::uint32_t glyph = 0;
    float top_accent_x = 0;

    friend bool operator==(const BoxGlyph&, const BoxGlyph&) = default;
};

struct MathBox {
    std::vector<MathItem> items;
    std::vector<CaretStop> carets;
    std::vector<float> caret_xs;  // interim, character boundaries of a text box
    std::optional<BoxGlyph> glyph;  // only when the box is exactly one glyph
    float width = 0;
    float ascent = 0;
    float descent = 0;
    float italic_correction = 0;
    bool brk = false;
    std::uint8_t brk_align = 0;
    bool spacing_transparent = false;  // spaces and alignment marks
    AtomClass class_left = AtomClass::Ord;
    AtomClass class_right = AtomClass::Ord;
};

struct AlignedBox {
    MathBox box;
    std::size_t align_column = 0;  // alignment marks before the box in its list
};

// The style handed down the layout: display bit 0, cramped bits 8-15, upright bit 16, size level
// (0 text, 1 script, 2 script-script) bits 24-31.
using MathStyle = std::uint32_t;
inline constexpr MathStyle kStyleDisplay = 1;
inline constexpr MathStyle kStyleCramped = 1u << 8;
inline constexpr MathStyle kStyleUpright = 1u << 16;

[[nodiscard]] constexpr unsigned style_level(MathStyle s) { return s >> 24; }
[[nodiscard]] constexpr bool style_display(MathStyle s) { return (s & kStyleDisplay) != 0; }
[[nodiscard]] constexpr bool style_cramped(MathStyle s) { return (s & 0xFF00u) != 0; }
[[nodiscard]] constexpr MathStyle with_level(MathStyle s, unsigned level)
{
    return (s & 0x00FFFFFFu) | (std::min(level, 2u) << 24);
}
[[nodiscard]] constexpr MathStyle cramped(MathStyle s) { return (s & ~0xFF00u) | kStyleCramped; }
[[nodiscard]] constexpr MathStyle numerator_style(MathStyle s)
{
    return with_level(s & ~kStyleDisplay, style_display(s) ? style_level(s) : style_level(s) + 1);
}
[[nodiscard]] constexpr MathStyle denominator_style(MathStyle s) { return cramped(numerator_style(s)); }
[[nodiscard]] constexpr MathStyle superscript_style(MathStyle s)
{
    return with_level(s & ~kStyleDisplay, style_level(s) + 1);
}
[[nodiscard]] constexpr MathStyle subscript_style(MathStyle s) { return cramped(superscript_style(s)); }
[[nodiscard]] constexpr MathStyle upper_limit_style(MathStyle s) { return superscript_style(s) & ~kStyleUpright; }
[[nodiscard]] constexpr MathStyle lower_limit_style(MathStyle s) { return subscript_style(s) & ~kStyleUpright; }
[[nodiscard]] constexpr MathStyle degree_style(MathStyle s) { return with_level(cramped(s & ~kStyleDisplay), 2); }

// Shared by every step of one equation's layout, on one thread.
struct MathLayoutContext {
    std::string family;
    std::vector<std::pair<std::size_t, std::size_t>> path;
    std::vector<std::size_t> index_stack;
    const fonts::FontFace* face = nullptr;
    fonts::MathDataRef math;
    std::uint64_t work = 0;
    float units_per_em = 1000;
    float size = 10;
    doc::Rgb colour;
};

// The MATH constants by their index in the table.
enum class MathConst : std::uint8_t {
    MathLeading = 0,
    AxisHeight = 1,
    AccentBaseHeight = 2,
    FlattenedAccentBaseHeight = 3,
    SubscriptShiftDown = 4,
    SubscriptTopMax = 5,
    SubscriptBaselineDropMin = 6,
    SuperscriptShiftUp = 7,
    SuperscriptShiftUpCramped = 8,
    SuperscriptBottomMin = 9,
    SuperscriptBaselineDropMax = 10,
    SubSuperscriptGapMin = 11,
    SuperscriptBottomMaxWithSubscript = 12,
    SpaceAfterScript = 13,
    UpperLimitGapMin = 14,
    UpperLimitBaselineRiseMin = 15,
    LowerLimitGapMin = 16,
    LowerLimitBaselineDropMin = 17,
    StackTopShiftUp = 18,
    StackTopDisplayStyleShiftUp = 19,
    StackBottomShiftDown = 20,
    StackBottomDisplayStyleShiftDown = 21,
    StackGapMin = 22,
    StackDisplayStyleGapMin = 23,
    StretchStackTopShiftUp = 24,
    StretchStackBottomShiftDown = 25,
    StretchStackGapAboveMin = 26,
    StretchStackGapBelowMin = 27,
    FractionNumeratorShiftUp = 28,
    FractionNumeratorDisplayStyleShiftUp = 29,
    FractionDenominatorShiftDown = 30,
    FractionDenominatorDisplayStyleShiftDown = 31,
    FractionNumeratorGapMin = 32,
    FractionNumDisplayStyleGapMin = 33,
    FractionRuleThickness = 34,
    FractionDenominatorGapMin = 35,
    FractionDenomDisplayStyleGapMin = 36,
    SkewedFractionHorizontalGap = 37,
    SkewedFractionVerticalGap = 38,
    OverbarVerticalGap = 39,
    OverbarRuleThickness = 40,
    OverbarExtraAscender = 41,
    UnderbarVerticalGap = 42,
    UnderbarRuleThickness = 43,
    UnderbarExtraDescender = 44,
    RadicalVerticalGap = 45,
    RadicalDisplayStyleVerticalGap = 46,
    RadicalRuleThickness = 47,
    RadicalExtraAscender = 48,
    RadicalKernBeforeDegree = 49,
    RadicalKernAfterDegree = 50,
};

[[nodiscard]] float level_scale(const MathLayoutContext& ctx, MathStyle style);
[[nodiscard]] float scaled_size(const MathLayoutContext& ctx, MathStyle style);
// The constant in points at the style's size; without a MATH table default_em of that size.
[[nodiscard]] float math_constant(const MathLayoutContext& ctx, MathStyle style, MathConst index, float default_em);

// Appends the child at (dx, dy): its items and caret stops move into the parent, its extents grow
// the parent's; width, glyph, classes and flags of the parent stay for the caller to set.
void place_box(MathBox& parent, MathBox child, float dx, float dy);
void add_rule(MathBox& box, float x, float y, float w, float h, doc::Rgb colour);
// Gives every caret stop of `path` that has no extent yet one at least 0.72 em up and 0.22 em down.
void fill_caret_extents(MathBox& box, const std::vector<std::pair<std::size_t, std::size_t>>& path, float size);

void translate_item(MathItem& item, float dx, float dy);

}

#pragma once

// Equation layout: math nodes to boxes, TeX's rules on the OpenType MATH data of the math face.

#include "doc/math.h"
#include "layout/math/math_box.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace calvera::layout {

// --- Rows ---------------------------------------------------------------------------------------

// The classes of every atom after the binary-operator rules, as (left, right).
[[nodiscard]] std::vector<std::pair<AtomClass, AtomClass>> resolve_atom_classes(std::span<const MathBox> atoms);
// The space before every atom, in points, at the style's level and `size`.
[[nodiscard]] std::vector<float> atom_spacing(std::span<const MathBox> atoms, MathStyle style, float size);
[[nodiscard]] MathBox pack_row(std::vector<MathBox> atoms, MathStyle style, float size);
// Side by side without spacing.
[[nodiscard]] MathBox concat_boxes(std::vector<MathBox> boxes);

struct StackedRows {
    MathBox box;
    std::vector<float> baselines;  // top row first
};
struct StackRow {
    MathBox box;
    float x = 0;
};
// The rows one under the other, at least `min_pitch` apart, centred on the math axis.
[[nodiscard]] StackedRows stack_rows(const MathLayoutContext& ctx, std::vector<StackRow> rows, float gap,
                                     float min_pitch, MathStyle style);

// The outline square that stands for an empty argument, with its caret stop.
[[nodiscard]] MathBox placeholder_box(const MathLayoutContext& ctx, MathStyle style);

// --- Glyphs and text ----------------------------------------------------------------------------

[[nodiscard]] MathBox glyph_box(const MathLayoutContext& ctx, std::uint32_t glyph, float size);
// The construction grown to at least `target` points along its direction.
[[nodiscard]] std::optional<MathBox> stretch_glyph(const MathLayoutContext& ctx,
                                                   const fonts::GlyphConstruction& construction, bool vertical,
                                                   float target, float size);
[[nodiscard]] std::optional<MathBox> stretch_glyph_horizontal(const MathLayoutContext& ctx, std::uint32_t glyph,
                                                              float target, float size);

// The text shaped in `face`; caret_xs filled, no caret stops. MATH data applies only when `face`
// is the context's math face.
[[nodiscard]] MathBox shape_math_text(const MathLayoutContext& ctx, const fonts::FontFace& face, std::string_view text,
                                      float size, unsigned script_level, doc::Rgb colour, bool embolden, bool slant);

enum class AtomKind : std::uint8_t { Box, AlignMark };
struct MathAtom {
    AtomKind kind = AtomKind::Box;
    MathBox box;
};
[[nodiscard]] std::vector<MathAtom> layout_math_run(MathLayoutContext& ctx, const doc::MRun& run, MathStyle style,
                                                    std::size_t first_off);

// The class a character has in a row.
[[nodiscard]] AtomClass math_char_class(char32_t c);

// --- Lists and structures -----------------------------------------------------------------------

inline constexpr std::size_t kMaxMathLayoutDepth = 64;
inline constexpr std::uint64_t kMaxMathLayoutWork = 200000;

[[nodiscard]] std::vector<AlignedBox> layout_math_list(MathLayoutContext& ctx, const doc::MList& nodes,
                                                       MathStyle style, std::size_t depth, std::size_t first_off);
[[nodiscard]] MathBox layout_list_box(MathLayoutContext& ctx, const doc::MList& nodes, MathStyle style,
                                      std::size_t depth);

[[nodiscard]] MathBox attach_scripts(const MathLayoutContext& ctx, MathBox base, std::optional<MathBox> sub,
                                     std::optional<MathBox> sup, MathStyle style, bool base_is_glyph);
[[nodiscard]] MathBox attach_limits(const MathLayoutContext& ctx, MathBox base, std::optional<MathBox> lower,
                                    std::optional<MathBox> upper, MathStyle style, float slant, bool operator_rules);
[[nodiscard]] MathBox delimiter_box(const MathLayoutContext& ctx, char32_t c, MathStyle style, bool grow, bool match,
                                    float content_ascent, float content_descent);

[[nodiscard]] StackedRows layout_eq_array(MathLayoutContext& ctx, const std::vector<doc::MList>& rows,
                                          MathStyle style, std::size_t depth);

// --- Equations ----------------------------------------------------------------------------------

// The context of an equation set in `family`'s math face (or the first installed math face).
[[nodiscard]] MathLayoutContext make_math_context(std::string_view family, float size, doc::Rgb colour);
[[nodiscard]] MathLayoutContext make_math_context(const fonts::FontFace& face, fonts::MathDataRef math, float size,
                                                  doc::Rgb colour);

struct EquationLayout {
    std::vector<MathItem> items;
    std::vector<CaretStop> carets;
    float width = 0;
    float ascent = 0;
    float descent = 0;
    bool display = false;
    std::uint32_t counter_after = 0;  // the running number of numbered rows after this equation

    friend bool operator==(const EquationLayout&, const EquationLayout&) = default;
};

// How a display equation breaks across lines.
struct MathBreakProps {
    float wrapIndent = 25;
    std::uint8_t brkBin = 0;     // 0 before, 1 after, 2 repeat
    std::uint8_t brkBinSub = 0;  // 0 minusMinus, 1 minusPlus, 2 plusMinus
    bool wrapRight = false;
};

struct EquationInput {
    const doc::MList* nodes = nullptr;  // used when it is not empty or `use_nodes` is set
    std::string_view linear;
    bool use_nodes = false;
    bool display = false;
    std::string_view font;  // the run's family
    float size = 11;        // points, after superscript or subscript reduction
    doc::Rgb colour;
    float available_width = 0;
    MathBreakProps props;
};

// The equation laid out on its baseline; `counter` is the running number of numbered rows.
[[nodiscard]] EquationLayout layout_inline_equation(const EquationInput& input, std::uint32_t& counter);
[[nodiscard]] EquationLayout layout_equation(MathLayoutContext& ctx, const doc::MList& nodes, bool display,
                                             float available_width, const MathBreakProps& props,
                                             std::uint32_t& counter);

// The content before the first "#" of a list's runs and the number after it.
struct EquationNumberSplit {
    doc::MList content;
    doc::MList number;
    std::size_t offset = 0;
};
[[nodiscard]] std::optional<EquationNumberSplit> split_at_equation_number(const doc::MList& nodes);

// --- Queries ------------------------------------------------------------------------------------

[[nodiscard]] const CaretStop* nearest_caret_stop(std::span<const CaretStop> stops, float x, float y);
[[nodiscard]] const CaretStop* find_caret_stop(std::span<const CaretStop> stops,
                                               std::span<const std::pair<std::size_t, std::size_t>> path,
                                               std::size_t off);

}

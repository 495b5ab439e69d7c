#pragma once

// Wrapped interface text of either direction: labels and buttons whose text may be Arabic, Latin
// or both. A small fixed model (three character classes, neutrals taken from their neighbours)
// cuts a line into directional runs, orders the runs for the paragraph direction and wraps them
// into rows at the spaces of the paragraph's own direction, so that a Latin phrase inside an
// Arabic sentence never breaks apart. Each run is then shaped on its own, in its own direction, by
// the text layer, which also mirrors the brackets of right-to-left runs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

enum class BidiClass : std::uint8_t { Rtl = 0, Ltr = 1, Neutral = 2 };

struct BidiRun {
    std::string text;  // logical order
    bool rtl = false;
    bool space = false;  // a single U+0020
    friend bool operator==(const BidiRun&, const BidiRun&) = default;
};

// The class of each character of the text, one entry per scalar.
[[nodiscard]] std::vector<BidiClass> classify_bidi_chars(std::string_view text);
// U+0600–U+06FF, U+0750–U+077F, U+08A0–U+08FF, U+FB50–U+FDFF and U+FE70–U+FEFF, digits and
// separators included.
[[nodiscard]] bool in_arabic_range(char32_t c);

// The runs of one line in logical order; none for an empty text.
[[nodiscard]] std::vector<BidiRun> split_bidi_runs(std::string_view text, bool rtl);
// Indices into the runs, in visual order from left to right.
[[nodiscard]] std::vector<std::size_t> bidi_levels_for_direction(const std::vector<BidiRun>& runs, bool rtl);
// The runs' texts joined in visual order (the characters inside a run keep their order).
[[nodiscard]] std::string bidi_runs(std::string_view text, bool rtl);

// The size of one unwrapped block of text shaped in the given direction.
struct BlockSize {
    float width = 0;
    float height = 0;
};
using BlockMeasure = std::function<BlockSize(std::string_view text, bool rtl)>;

// A block placed on a row: its text is shaped in direction `rtl` and drawn from `x`.
struct BidiItem {
    std::string text;
    bool rtl = false;
    float x = 0;
    float width = 0;
    float height = 0;
};

struct BidiRow {
    std::vector<BidiItem> items;
    float width = 0;
    float height = 0;  // the tallest block or the line height, plus 2
};

struct BidiLayout {
    std::vector<BidiRow> rows;
    float width = 0;
    float height = 0;
    float pixel_size = 0;  // the size the blocks were measured at, for painting
};

// Lays out a text of one or more lines (LF separates them) with the given measure, wrapping
// greedily at break spaces when a row would pass `wrap_width`. A word wider than the row stays
// whole on its own row.
[[nodiscard]] BidiLayout layout_bidi_text(std::string_view text, bool rtl, float wrap_width, const BlockMeasure& measure);

// ---- Widgets, drawn into the current window of the toolkit with the current text layer ----

enum class BidiAlign : std::uint8_t { Left = 0, Centre = 1, Right = 2 };
enum class LabelColour : std::uint8_t { Text = 0, Strong = 1, Weak = 2 };
enum class BidiButtonKind : std::uint8_t { Selectable = 0, Selected = 1, Standard = 2, Accent = 3 };

// The accent button's colours (red in the low byte, alpha in the high one, premultiplied).
inline constexpr std::uint32_t kAccentNormal = 0xFFC78402;
inline constexpr std::uint32_t kAccentHovered = 0xFFDF9A0E;
inline constexpr std::uint32_t kAccentPressed = 0xD9A97002;

struct WidgetResponse {
    bool hovered = false;
    bool held = false;  // the pointer button is down on it
    bool clicked = false;
    bool focused = false;
    float x = 0, y = 0, width = 0, height = 0;  // the allocated rectangle, screen coordinates
};

// The layout measured with the current text layer at `pixel_size` (the interface size when 0).
[[nodiscard]] BidiLayout layout_bidi_text(std::string_view text, bool rtl, float pixel_size, float wrap_width);

struct ScreenRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// Each row placed by the alignment inside the rectangle, each block centred in its row's height.
void paint_bidi_rows(const BidiLayout& layout, ScreenRect rect, BidiAlign align, std::uint32_t colour);

// A label wrapping at the available width (at least 10 px); a centred one takes the whole width.
WidgetResponse bidi_label(std::string_view text, bool rtl, float pixel_size, LabelColour colour, BidiAlign align);
// A button whose text never wraps (a LF gives a second row), at least `min_width` × `min_height`.
[[nodiscard]] WidgetResponse bidi_button(std::string_view text, bool rtl, BidiButtonKind kind, float min_width,
                                         float min_height);

}

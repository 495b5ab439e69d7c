#pragma once

// Plain view: the document as one endless column of text, no page decoration, wrapped at a
// comfortable line length for the window and zoomed on its own. The window measures the column
// here and hands it to the session's layout; the canvas then places the one laid-out page.

#include "engine/layout_caret_geometry.h"
#include "doc/document.h"
#include "engine/options.h"
#include "ui/canvas/canvas_placement.h"

#include <optional>
#include <span>

namespace calvera::ui {

struct AppState;

// A resize relays the column out only once the size has held this long, so that dragging the
// window's edge does not lay the document out every frame.
inline constexpr double kPlainResizeSettleSeconds = 0.12;
// The column is never narrower than two inches nor wider than this, points.
inline constexpr float kPlainMinWrap = 144;
inline constexpr float kPlainMaxWrap = 20000;

// What the view remembers between frames to decide when the column must change.
struct PlainViewMemory {
    bool size_known = false;
    float width = 0;
    float height = 0;
    double size_changed_s = 0;
    bool applied = false;
    float zoom = 1;
    engine::PlainColumn column = engine::PlainColumn::Full;
    std::uint64_t relayouts = 0;
    // The text at the top of the view before the column changed, brought back to the top after.
    std::optional<doc::Pos> top_text;
    // The status texts' figures, made anew only when the document, its layout or the caret changed.
    struct Counts {
        const void* session = nullptr;
        std::uint64_t generation = 0, revision = 0;
        std::uint64_t characters = 0;
    } counts;
    struct CaretLine {
        const void* layout = nullptr;
        std::uint64_t generation = 0, revision = 0;
        doc::Pos caret;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> line_column;
    } caret_line;
};

// Screen points per page point in Plain view: its own zoom (0.25 to 5; 1 when not finite) × 4/3.
[[nodiscard]] float plain_view_scale(float plain_zoom);

// The column for a viewport `viewport_width` screen points wide: the full width, or 80 or 60
// characters of the Normal style's `normal_size` (points) with room beside them; rounded to 4
// screen points and turned into page points at the view's scale. `narrow_margin` leaves 12 points
// of the viewport for its edge rather than 14.
[[nodiscard]] engine::PlainViewWrap plain_view_column(float viewport_width, float plain_zoom,
                                                      engine::PlainColumn column, float normal_size,
                                                      bool narrow_margin);

// Once a frame in Plain view, before the layout is read: gives the session's layout the column for
// the viewport when it changed (at once for a new line-length setting, else when the size has
// settled). True when the layout will be made anew; `pending` is set while a resize waits to settle.
bool plain_view_wrap(AppState& state, float viewport_width, float viewport_height, double now_s, bool narrow_margin,
                     bool& pending);

// After the layout of the new column is read: scrolls the text that was at the top of the view
// back there.
void plain_view_keep_top(AppState& state);

// Plain view has no pages to count: the status bar says "{words} words · {chars} characters" of
// the body (`words` is the body's word count, which the status bar keeps for every view), and
// "Ln {line}, Col {col}" for the caret.
[[nodiscard]] std::string plain_word_count_text(AppState& state, std::uint64_t words);
[[nodiscard]] std::string plain_caret_position_text(AppState& state);

// The caret's line among the body's laid-out lines and its column among the line's grapheme
// clusters, both from 1; none when the caret is outside the body or on no laid-out line.
[[nodiscard]] std::optional<std::pair<std::uint64_t, std::uint64_t>>
caret_line_and_column(const doc::Document& document, const layout::DocLayout& laid_out, const doc::Pos& caret);

// The one page of Plain view at its scale, centred in the viewport, from the top.
[[nodiscard]] PagePlacement plain_view_placement(float plain_zoom, std::span<const PageBox> pages, float width,
                                                 float height);

}

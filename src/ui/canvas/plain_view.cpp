/*
 * Lays the document out as a single column fitted to the viewport, and makes the word count and
 * caret position texts. plain_view_wrap works out the wanted column and hands it to the session
 * when it should change, first noting the text at the top of the view. Once the new geometry
 * exists, plain_view_keep_top scrolls that text back to the top, so the two must run in that order
 * around the layout. The remembered viewport size, the noted text and the cached counts all live
 * in the canvas's plain view memory.
 */
#include "ui/canvas/plain_view.h"

#include "base/utf8.h"
#include "doc/props/resolve.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "doc/text/segmentation.h"
#include "engine/layout_caret_geometry.h"
#include "engine/session.h"
#include "layout/doc_layout.h"
#include "ui/canvas/canvas.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace calvera::ui {

namespace {

// Beside the text: 24 screen points a side, 12 in a viewport narrower than this.
constexpr float kPlainPadding = 24;
constexpr float kPlainNarrowPadding = 12;
constexpr float kPlainNarrowViewport = 600;
// Column widths go in steps of this many screen points, so that many small changes of the viewport
// ask for the same wrap.
constexpr float kPlainColumnStep = 4;
// An average character is about half the font size wide.
constexpr float kAverageCharacter = 0.5f;
// Viewport moves below this (squared, screen points) are the toolkit's rounding, not a resize.
constexpr float kSizeJitter = 0.5f;
// These two limits are in page points and apply before scaling.
constexpr float kMaxColumnWidth = 100000;
constexpr float kMaxColumnHeight = 1000000;

float finite_or(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// The size of the "Normal" style sets the length of a line counted in characters. A size that is
// not finite or not positive would give a useless column, so 11 takes its place.
float normal_font_size(const doc::Document& document)
{
    const doc::ResolvedRunFormat normal = doc::resolve_char_style(*document.styles, "Normal", nullptr, doc::CharProps{});
    return std::isfinite(normal.size) && normal.size > 0 ? normal.size : 11.0f;
}

}

// Screen points per page point. A zoom that is not finite counts as 1, and the range 0.25 to 5
// keeps the result usable as a divisor.
float plain_view_scale(float plain_zoom)
{
    return std::clamp(finite_or(plain_zoom, 1), 0.25f, 5.0f) * kPointsPerPagePoint;
}

// Works in screen points and converts to page points at the end. Example: at scale 2, size 11 and
// a viewport of 1014 without the narrow margin, 1000 is available; Comfortable asks for 11 * 80 *
// 0.5 * 2 + 48 = 928, so the wrap is 464 page points before its limits and the padding 12.
engine::PlainViewWrap plain_view_column(float viewport_width, float plain_zoom, engine::PlainColumn column,
                                        float normal_size, bool narrow_margin)
{
    const float ppp = plain_view_scale(plain_zoom);
    const float available = std::max(finite_or(viewport_width, 1) - (narrow_margin ? 12.0f : 14.0f), 1.0f);
    const bool narrow_view = available < kPlainNarrowViewport;
    float target = available;
    if (column != engine::PlainColumn::Full) {
        const float characters = column == engine::PlainColumn::Comfortable ? 80 : 60;
        const float margin = 2 * (narrow_view ? kPlainNarrowPadding : kPlainPadding);
        target = std::min(finite_or(normal_size, 11) * characters * kAverageCharacter * ppp + margin, available);
    }
    // Widths of 1000 and 1001 both round to 1000 and need no new layout. Rounding up can pass the
    // available width, as 1003 gives 1004, and the clamp that follows takes it back.
    target = std::round(target / kPlainColumnStep) * kPlainColumnStep;
    target = std::clamp(target, 48.0f, std::max(available, kPlainColumnStep));
    engine::PlainViewWrap wrap;
    wrap.width = std::clamp(target / ppp, kPlainMinWrap, kPlainMaxWrap);
    wrap.padding = (narrow_view ? kPlainNarrowPadding : kPlainPadding) / ppp;
    return wrap;
}

// Returns true when a new wrap was set and the text has to be laid out again. pending is true when
// a change is wanted but waits for a resize to settle, so the caller has to call again later for
// it to happen.
bool plain_view_wrap(AppState& state, float viewport_width, float viewport_height, double now_s, bool narrow_margin,
                     bool& pending)
{
    pending = false;
    PlainViewMemory& memory = state.canvas->plain;
    engine::Session& session = state.session;
    const float dx = viewport_width - memory.width, dy = viewport_height - memory.height;
    // The stored size is replaced only when the move counts as a resize, so slow drift adds up
    // against it until it does. A move of 0.7 in one direction is 0.49 squared and is ignored;
    // each real resize restarts the wait.
    if (!memory.size_known || dx * dx + dy * dy > kSizeJitter) {
        memory.size_known = true;
        memory.width = viewport_width;
        memory.height = viewport_height;
        memory.size_changed_s = now_s;
    }
    const float zoom = session.options.plainZoom;
    const engine::PlainColumn column = session.options.plainColumn;
    const engine::PlainViewWrap wanted =
        plain_view_column(viewport_width, zoom, column, normal_font_size(session.document), narrow_margin);
    const engine::PlainViewWrap applied = engine::plain_view_wrap(session);
    const bool differs =
        std::abs(wanted.width - applied.width) > 0.001f || std::abs(wanted.padding - applied.padding) > 0.0001f;
    // The first column, a new line length or a new zoom is wanted now; a resize once it settled.
    const bool at_once = !memory.applied || column != memory.column || zoom != memory.zoom;
    const bool settled = now_s - memory.size_changed_s >= kPlainResizeSettleSeconds;
    // Stored after at_once has compared them; any earlier and a new zoom or line length would look
    // unchanged and wait like a resize.
    memory.zoom = zoom;
    memory.column = column;
    if (!differs)
        return false;
    if (!at_once && !settled) {
        pending = true;
        return false;
    }
    // Where the reader is: the text under the view's top-left corner, on the old column.
    const CanvasState& canvas = *state.canvas;
    // Drops a place noted for an earlier change, so that a view without geometry does not scroll
    // to outdated text.
    memory.top_text.reset();
    if (memory.applied && canvas.geometry && !canvas.pages.empty()) {
        // The last frame's scale is the old column's.
        const float ppp = canvas.scale > 0 ? canvas.scale : kPointsPerPagePoint;
        // Scroll offsets are in screen points and the hit test takes page points: an offset of 300
        // at scale 2 asks for y = 151, just inside the view's top edge.
        memory.top_text = canvas.geometry->hit_test_page(0, doc::StoryRef::body(), 2, canvas.scroll_offset.y / ppp + 1);
    }
    // Set after the top text was read, because that position has to come from the geometry of the
    // old column.
    engine::set_plain_view_wrap(session, wanted);
    memory.applied = true;
    ++memory.relayouts;
    return true;
}

// Has an effect once per noted place: the exchange empties it even when no geometry or caret is
// found, so later frames leave the reader's own scrolling alone.
void plain_view_keep_top(AppState& state)
{
    CanvasState& canvas = *state.canvas;
    const std::optional<doc::Pos> top = std::exchange(canvas.plain.top_text, std::nullopt);
    if (!top || !canvas.geometry)
        return;
    const auto caret = canvas.geometry->caret_rect(*top, 0);
    if (!caret)
        return;
    const float ppp = plain_view_scale(state.session.options.plainZoom);
    // Starts the view one screen point above the text: a caret at y = 151 and scale 2 asks for
    // 301. Text at the very top would give a negative offset, which the floor prevents.
    canvas.scroll_request = Point2{canvas.scroll_offset.x, std::max(ppp * caret->y - 1, 0.0f)};
}

// Places the first page alone, as the plain view's one column. With no pages, rects and bands stay
// empty and the content size still covers the viewport.
PagePlacement plain_view_placement(float plain_zoom, std::span<const PageBox> pages, float width, float height)
{
    const float ppp = plain_view_scale(plain_zoom);
    PagePlacement out;
    out.scale = ppp;
    out.columns = 1;
    float column_width = 72 * ppp, column_height = 72 * ppp;
    if (!pages.empty()) {
        column_width = std::clamp(finite_or(pages.front().width, 72), 1.0f, kMaxColumnWidth) * ppp;
        column_height = std::clamp(finite_or(pages.front().height, 72), 1.0f, kMaxColumnHeight) * ppp;
    }
    // Centres the column: 600 in a width of 1000 starts at 200. A column wider than the view
    // starts at 0, so that its left edge can still be reached by scrolling.
    const float left = std::max(0.0f, (width - column_width) / 2);
    if (!pages.empty()) {
        out.rects.push_back(Rect{{left, 0}, {left + column_width, column_height}});
        out.bands.emplace_back(0.0f, column_height);
    }
    out.content_width = std::max(width, left + column_width);
    out.content_height = std::max(height, column_height);
    return out;
}

// Walks the laid-out body in order, adding up the lines before the caret's, and returns line and
// column counted from 1. Items that are not body line runs add no lines. There is no result for a
// caret outside the body or on a line the layout does not hold.
std::optional<std::pair<std::uint64_t, std::uint64_t>>
caret_line_and_column(const doc::Document& document, const layout::DocLayout& laid_out, const doc::Pos& caret)
{
    // Counting stops here: a column past it says no more.
    constexpr std::uint64_t kMaxColumn = 999999;
    if (!caret.story.is_body())
        return std::nullopt;
    const doc::Paragraph* paragraph = doc::paragraph_at(document, caret.story, caret.path);
    std::uint64_t lines_before = 0;
    for (const layout::LayoutPage& page : laid_out.pages) {
        for (const layout::PageItem& item : page.body) {
            const auto* run = std::get_if<layout::LineRun>(&item.value);
            if (!run || !run->story.is_body() || !run->para)
                continue;
            // A paragraph can be spread over several runs, each covering the lines from first_line
            // up to end_line. The end is cut to the lines that exist, so the indexing below stays
            // in range.
            const std::size_t end = std::min<std::size_t>(run->end_line, run->para->lines.size());
            if (run->path != caret.path || !paragraph) {
                // The test keeps an empty range from wrapping round in the unsigned subtraction.
                lines_before += end > run->first_line ? end - run->first_line : 0;
                continue;
            }
            for (std::size_t i = run->first_line; i < end; ++i) {
                const layout::LayoutLine& line = run->para->lines[i];
                // The caret at a wrap belongs to the line it starts; at the paragraph's end, to the last.
                const bool last = i + 1 == run->para->lines.size();
                // With lines covering 0 to 10 and 10 to 18, offset 10 fails on the first line and
                // is found on the second, while 18 is accepted because that line is the last.
                if (caret.off < line.start || (caret.off >= line.end && !(last && caret.off == line.end))) {
                    ++lines_before;
                    continue;
                }
                const std::string_view text = paragraph->text();
                // Both ends are cut to the text, since substr throws for a start past its end. A
                // caret three clusters into its line gives column 4.
                const std::size_t from = std::min(line.start, text.size());
                const std::size_t to = std::min<std::size_t>(caret.off, text.size());
                // One boundary where each cluster before the caret begins.
                const std::uint64_t column =
                    1 + (to > from ? doc::grapheme_boundaries(text.substr(from, to - from)).size() : 0);
                return std::pair{lines_before + 1, std::min(column, kMaxColumn)};
            }
        }
    }
    return std::nullopt;
}

// The character count walks the whole body, so it is kept until the session, its generation or its
// revision changes. The word count comes from the caller on each call and is not cached.
std::string plain_word_count_text(AppState& state, std::uint64_t body_words)
{
    engine::Session& session = state.session;
    PlainViewMemory::Counts& counts = state.canvas->plain.counts;
    if (counts.session != &session || counts.generation != session.generation || counts.revision != session.revision) {
        counts = {&session, session.generation, session.revision, 0};
        // Characters with spaces, as the status bar counts them: every character but the paragraph marks.
        const std::string text =
            doc::story_plain_text(session.document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
        for (std::size_t i = 0; i < text.size();) {
            const auto d = base::utf8::decode(text, i);
            // Advancing by at least one byte makes the loop end even if decoding reports a length
            // of zero.
            i += std::max<std::size_t>(d.length, 1);
            counts.characters += d.scalar != '\n' ? 1 : 0;
        }
    }
    const std::string words = std::to_string(body_words), characters = std::to_string(counts.characters);
    const std::array<FillArgument, 2> args{FillArgument{"words", words}, FillArgument{"chars", characters}};
    return tr_fill(tr("{words} words \xC2\xB7 {chars} characters"), args);
}

// Finding the line walks the layout, so the result is kept for the same layout, generation,
// revision and caret. The address alone would not do, as a later layout can be allocated where a
// freed one was. Without a layout or a line, both numbers show as "-".
std::string plain_caret_position_text(AppState& state)
{
    engine::Session& session = state.session;
    const layout::SharedDocLayout laid_out = engine::session_layout(session);
    PlainViewMemory::CaretLine& cached = state.canvas->plain.caret_line;
    const doc::Pos& caret = session.selection.focus;
    if (cached.layout != laid_out.get() || cached.generation != session.generation ||
        cached.revision != session.revision || !(cached.caret == caret)) {
        cached = {laid_out.get(), session.generation, session.revision, caret,
                  laid_out ? caret_line_and_column(session.document, *laid_out, caret) : std::nullopt};
    }
    const std::string line = cached.line_column ? std::to_string(cached.line_column->first) : "-";
    const std::string column = cached.line_column ? std::to_string(cached.line_column->second) : "-";
    const std::array<FillArgument, 2> args{FillArgument{"line", line}, FillArgument{"col", column}};
    return tr_fill(tr("Ln {line}, Col {col}"), args);
}

}

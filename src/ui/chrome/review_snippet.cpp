/*
 * Turns an excerpt into a wrapped, direction-aware label and paints it. The excerpt becomes one
 * string with the match as a byte range; the string is cut into pieces of one direction, the
 * pieces are packed into rows in logical order, and each row is then put into visual order with x
 * positions. The layout step gets its widths through a callback and needs no window. The drawing
 * step supplies that callback, reserves the space and paints the rows it gets back.
 */
#include "ui/chrome/review_snippet.h"

#include "base/utf8.h"
#include "doc/text/char_class.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace calvera::ui {

namespace {

namespace utf8 = base::utf8;

constexpr std::string_view kEllipsis = "\xe2\x80\xa6";

struct Extent {
    float width = 0;
    float height = 0;
};

}

SnippetText snippet_display_text(const ReviewExcerpt& excerpt)
{
    SnippetText out;
    if (excerpt.dropped_before)
        out.text += std::string(kEllipsis) + " ";
    out.text += excerpt.before;
    // The offsets are read off the growing string, so a leading ellipsis is counted: its 3 bytes
    // and a space, then a 3-byte `before`, put the match at byte 7.
    out.match_begin = out.text.size();
    out.text += excerpt.word;
    out.match_end = out.text.size();
    out.text += excerpt.after;
    if (excerpt.dropped_after)
        out.text += " " + std::string(kEllipsis);
    // One byte replaces one byte, so the match offsets taken above stay valid.
    std::replace(out.text.begin(), out.text.end(), '\n', ' ');
    return out;
}

bool snippet_direction(std::string_view text, bool interface_rtl)
{
    return doc::first_strong_direction(text).value_or(interface_rtl);
}

SnippetLayout layout_snippet(const SnippetText& text, bool rtl, float line_width, float space_width,
                             const SnippetMeasure& measure)
{
    struct Piece {
        BidiRun run;
        bool in_match = false;
        float width = 0;
    };
    // Runs of one direction, cut again at the match's ends so that no piece is partly inside it.
    std::vector<Piece> pieces;
    // Turns each run's length back into a position in the whole text. This relies on the runs
    // coming in text order with no bytes left out.
    std::size_t offset = 0;
    for (BidiRun& run : split_bidi_runs(text.text, rtl)) {
        const std::size_t begin = offset, end = offset + run.text.size();
        offset = end;
        // Clamping keeps the cuts ascending, and a match outside the run leaves only empty slices,
        // skipped below. For a run at bytes 10 to 20 and a match at 14 to 30, the cuts are 10, 14,
        // 20, 20: one piece outside, one inside.
        std::size_t cuts[] = {begin, std::clamp(text.match_begin, begin, end), std::clamp(text.match_end, begin, end), end};
        for (std::size_t i = 0; i + 1 < 4; ++i) {
            if (cuts[i + 1] <= cuts[i])
                continue;
            Piece piece;
            piece.run = BidiRun{run.text.substr(cuts[i] - begin, cuts[i + 1] - cuts[i]), run.rtl, run.space};
            piece.in_match = cuts[i] >= text.match_begin && cuts[i + 1] <= text.match_end && text.match_begin < text.match_end;
            pieces.push_back(std::move(piece));
        }
    }
    for (Piece& p : pieces) {
        // Spaces are counted by character rather than measured, and each takes at least 1 even if
        // `space_width` is zero.
        p.width = p.run.space ? std::max(space_width, 1.0f) * static_cast<float>(utf8::scalar_count(p.run.text))
                              : measure(p.run.text, p.run.rtl, p.in_match);
    }
    // Greedy, by words: a word runs up to the next space of the paragraph's direction.
    const auto break_space = [&](std::size_t i) { return pieces[i].run.space && pieces[i].run.rtl == rtl; };
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    float running = 0;
    std::size_t row_start = 0;
    for (std::size_t i = 0; i < pieces.size();) {
        // The spaces before a word count towards the row, but if the word then moves down they
        // stay behind in the row being closed and are trimmed later.
        while (i < pieces.size() && break_space(i))
            running += pieces[i++].width;
        if (i == pieces.size())
            break;
        std::size_t k = i;
        float word = 0;
        while (k < pieces.size() && !break_space(k))
            word += pieces[k++].width;
        // Without a word already on the row, breaking would only leave a blank row above an
        // over-wide word. With a limit of 100, words of 60 and 50 and a space of 5 make 115, so
        // the second word starts a new row.
        const bool has_word = std::any_of(pieces.begin() + static_cast<std::ptrdiff_t>(row_start),
                                          pieces.begin() + static_cast<std::ptrdiff_t>(i),
                                          [](const Piece& p) { return !p.run.space; });
        if (running + word > line_width && has_word) {
            ranges.emplace_back(row_start, i);
            running = 0;
            row_start = i;
        }
        running += word;
        i = k;
    }
    // Added even when there are no pieces, which is what gives an empty text its one row.
    ranges.emplace_back(row_start, pieces.size());

    SnippetLayout layout;
    layout.rtl = rtl;
    for (auto [first, last] : ranges) {
        // Trimmed while still in logical order, so the spaces at a break neither shift the first
        // item nor widen the row.
        while (first < last && pieces[first].run.space)
            ++first;
        while (last > first && pieces[last - 1].run.space)
            --last;
        std::vector<BidiRun> runs;
        for (std::size_t i = first; i < last; ++i)
            runs.push_back(pieces[i].run);
        SnippetRow row;
        float x = 0;
        // Reordering has to follow the row breaking, because visual order depends on which pieces
        // share a row. The indexes count from `first`, not from the start of `pieces`.
        for (const std::size_t index : bidi_levels_for_direction(runs, rtl)) {
            const Piece& p = pieces[first + index];
            if (!p.run.space) {
                row.items.push_back(SnippetItem{p.run.text, p.run.rtl, p.in_match, x, p.width});
                // A match of mixed direction can be several pieces on one row; the band grows to
                // span them all, with whatever stands between them.
                if (p.in_match) {
                    const float from = row.match ? std::min(row.match->first, x) : x;
                    const float to = row.match ? std::max(row.match->second, x + p.width) : x + p.width;
                    row.match = std::pair{from, to};
                }
            }
            x += p.width;
        }
        row.width = x;
        layout.rows.push_back(std::move(row));
    }
    return layout;
}

bool review_snippet_label(const ReviewExcerpt& excerpt, float size, bool interface_rtl, std::uint32_t accent,
                          std::uint32_t text_colour)
{
    const SnippetText text = snippet_display_text(excerpt);
    note_drawn_text(text.text);
    const bool rtl = snippet_direction(text.text, interface_rtl);
    TextLayer* layer = current_text_layer();
    // Measures with the same text layer or toolkit font that paints below, so the layout's widths
    // agree with what is drawn.
    const auto block = [&](std::string_view piece, bool piece_rtl) -> Extent {
        if (layer) {
            const ShapedLine line = layer->shape(piece, size, piece_rtl);
            return {static_cast<float>(line.width), static_cast<float>(line.height)};
        }
        const ImVec2 extent = ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0, piece.data(), piece.data() + piece.size());
        return {extent.x, extent.y};
    };
    // The match's face is a heavier one: without a semibold face of its own the text layer strikes
    // it twice, a fraction of a point apart.
    constexpr float kEmbolden = 0.6f;
    const float space = std::max(block("a a", false).width - block("aa", false).width, 1.0f);
    const float pitch = block(" ", false).height + 4;
    const float width = std::max(ImGui::GetContentRegionAvail().x, 40.0f);
    const SnippetLayout layout = layout_snippet(
        text, rtl, std::max(width - 10, 30.0f), space,
        [&](std::string_view piece, bool piece_rtl, bool in_match) {
            return block(piece, piece_rtl).width + (in_match ? kEmbolden : 0);
        });
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float height = pitch * static_cast<float>(std::max<std::size_t>(layout.rows.size(), 1));
    // The space is claimed before the visibility test, so a label scrolled out of view keeps its
    // height and only the painting is skipped.
    ImGui::Dummy(ImVec2(width, height));
    const bool hovered = ImGui::IsItemHovered();
    if (!ImGui::IsItemVisible())
        return hovered;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The tint is the accent at 22%, premultiplied: every channel, alpha included, scaled.
    const auto scaled = [&](int shift) {
        return static_cast<std::uint32_t>(std::clamp(std::lround(((accent >> shift) & 0xFF) * 0.22), 0L, 255L)) << shift;
    };
    const std::uint32_t tint = scaled(0) | scaled(8) | scaled(16) | scaled(24);
    for (std::size_t l = 0; l < layout.rows.size(); ++l) {
        const SnippetRow& row = layout.rows[l];
        const float top = at.y + pitch * static_cast<float>(l);
        // Right-to-left rows hang from the right margin: a row of 120 in a width of 200 starts at
        // 75.
        const float left = rtl ? at.x + width - 5 - row.width : at.x + 5;
        if (row.match) {
            const ImVec2 a(left + row.match->first - 3, top), b(left + row.match->second + 3, top + pitch - 1);
            dl->AddRectFilled(a, b, tint, 3);
            dl->AddRect(a, b, accent, 3, 0, 1);
        }
        for (const SnippetItem& item : row.items) {
            const ImU32 colour = item.in_match ? accent : text_colour;
            const Extent extent = block(item.text, item.rtl);
            const float y = top + (pitch - extent.height) / 2;
            for (int strike = 0; strike < (item.in_match ? 2 : 1); ++strike) {
                const float x = left + item.x + (strike ? kEmbolden : 0);
                if (layer)
                    layer->draw(Point2{x, y}, layer->shape(item.text, size, item.rtl), size, colour);
                else
                    dl->AddText(ImGui::GetFont(), size, ImVec2(x, y), colour, item.text.data(),
                                item.text.data() + item.text.size());
            }
        }
    }
    return hovered;
}

}

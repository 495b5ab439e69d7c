/*
 * Draws the markup column beside the pages once a frame. draw_markup_balloons takes the pending
 * click, gathers comment threads and tracked changes into items per page, has lay_page_balloons
 * measure them and stack_balloon_tops place them, then paints them and records their rectangles in
 * BalloonState for pointer handling. The open comment is left out of that painting and drawn as a
 * card after the overlay has ended. Its measured height and the click take effect in the next
 * frame, which the return value asks for. Change notes are cached and rebuilt when the session's
 * generation or revision moves on.
 */
#include "ui/canvas/balloons.h"
#include "ui/canvas/balloons_internal.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/canvas_placement.h"
#include "ui/i18n/i18n.h"

#include "doc/story.h"
#include "engine/cmd/review/review.h"
#include "engine/cmd/routines.h"
#include "ui/canvas/overlay_window.h"
#include "ui/chrome/chrome_text.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/pane_memory.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
namespace calvera::ui {

using namespace balloons_detail;

namespace {

constexpr const char* kOverlayWindow = "canvas.balloons";
constexpr ImU32 kBandFill = IM_COL32(0xF3, 0xF3, 0xF3, 255);
constexpr ImU32 kBandLine = IM_COL32(0xE0, 0xE0, 0xE0, 255);
constexpr ImU32 kBalloonBody = IM_COL32(255, 255, 255, 255);

// Takes 0xRRGGBB and puts the channels in ImGui's order. Alpha is clamped and then truncated, so
// 0.7 becomes 178.
ImU32 opaque(std::uint32_t rgb, float alpha = 1)
{
    return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, static_cast<int>(std::clamp(alpha, 0.0f, 1.0f) * 255));
}

// Each channel times 0.7 in linear light.
std::uint32_t darkened(std::uint32_t rgb)
{
    // Decodes the sRGB curve, scales, and encodes again; both directions have a straight piece
    // near black. For 255 the linear value is 1, 0.7 encodes to about 0.854, and the result is
    // 218, so white turns into 0xDADADA.
    auto channel = [](std::uint32_t v) {
        const double s = v / 255.0;
        const double linear = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        const double l = linear * 0.7;
        const double back = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
        // Kept within 0 to 255 so that no channel spills into its neighbour when the three are
        // shifted together.
        return static_cast<std::uint32_t>(std::clamp(std::lround(back * 255), 0L, 255L));
    };
    return (channel((rgb >> 16) & 0xFF) << 16) | (channel((rgb >> 8) & 0xFF) << 8) | channel(rgb & 0xFF);
}

}

namespace balloons_detail {

// The shadow, the body, the outline and the accent bar at the balloon's inner side.
void paint_markup_balloon(ImDrawList* dl, const ThemePalette& palette, const Rect& r, std::uint32_t accent,
                          bool emphasised, bool rtl)
{
    // The shadow is the body's shape moved down by one point and has to be painted first, as the
    // body covers the rest of it.
    dl->AddRectFilled(ImVec2(r.min.x, r.min.y + 1), ImVec2(r.max.x, r.max.y + 1), palette.shadow, kBalloonCorner);
    dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), emphasised ? palette.accent_tint : kBalloonBody,
                      kBalloonCorner);
    const float stroke = emphasised ? 1.5f : 1.0f;
    // A stroke is centred on its path, so moving the path in by half the stroke keeps the thicker
    // outline inside the rectangle too.
    dl->AddRect(ImVec2(r.min.x + stroke / 2, r.min.y + stroke / 2), ImVec2(r.max.x - stroke / 2, r.max.y - stroke / 2),
                opaque(accent), kBalloonCorner, 0, stroke);
    // In a right-to-left document the column stands left of the page, so the side facing the page
    // is the right one. Only that side's corners are rounded, to match the body.
    if (rtl)
        dl->AddRectFilled(ImVec2(r.max.x - kBalloonAccentBar, r.min.y), ImVec2(r.max.x, r.max.y), opaque(accent),
                          kBalloonCorner, ImDrawFlags_RoundCornersRight);
    else
        dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.min.x + kBalloonAccentBar, r.max.y), opaque(accent),
                          kBalloonCorner, ImDrawFlags_RoundCornersLeft);
}

std::string comment_text(const doc::Document& document, const doc::Comment& comment)
{
    std::string text = doc::story_plain_text(document, doc::StoryRef::part(comment.part), doc::PlainTextMode::Visible);
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    // A text of nothing but white space has no first character to cut from and comes back empty;
    // substr would throw on npos. For "  ok" and a line break, first is 2 and last is 3, which
    // gives "ok".
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

}

namespace {

// Dashes of 4 with gaps of 3 along a level line.
void dashed_line(ImDrawList* dl, float x0, float x1, float y, ImU32 colour, float width)
{
    // The ends may come in either order, since the connector runs leftwards in a right-to-left
    // document.
    const float lo = std::min(x0, x1), hi = std::max(x0, x1);
    // The last dash is cut at the end of the line: from 0 to 10 the dashes are 0 to 4 and 7 to 10.
    for (float x = lo; x < hi; x += 7)
        dl->AddLine(ImVec2(x, y), ImVec2(std::min(x + 4, hi), y), colour, width);
}

// A thread's root: up the parents while they exist, at most 64 steps (a cycle ends there).
std::uint32_t thread_root(const doc::Document& document, std::uint32_t id)
{
    for (int i = 0; i < 64; ++i) {
        const doc::Comment* comment = document.comments->get(id);
        // A comment that names itself or a missing comment as its parent counts as a root, so it
        // still gets a balloon of its own.
        if (!comment || !comment->parent || *comment->parent == id || !document.comments->get(*comment->parent))
            break;
        id = *comment->parent;
    }
    return id;
}

// The revision authors first, as the page's marks count them, then whoever else the frame meets.
struct AuthorColours {
    // An author's place in this list is the colour index, so entries are appended and never
    // reordered.
    std::vector<std::string> seen;
    explicit AuthorColours(const doc::Document& document)
    {
        for (const doc::Revision& revision : *document.revisions) {
            if (std::find(seen.begin(), seen.end(), revision.author) == seen.end())
                seen.push_back(revision.author);
        }
    }
    std::uint32_t of(const std::string& author)
    {
        const auto found = std::find(seen.begin(), seen.end(), author);
        // Taken before the push, which may invalidate the iterator. A new author gets the old size
        // as index, the very place the push then fills: with two authors seen, the third gets 2
        // now and on later calls.
        const std::size_t index = static_cast<std::size_t>(found - seen.begin());
        if (found == seen.end())
            seen.push_back(author);
        return balloon_author_colour(index);
    }
};

// Dashed along the anchor's line to the page's edge, then straight to the balloon's top.
void draw_connector(ImDrawList* dl, Point2 anchor, float edge, float balloon_x, float top, ImU32 colour, float width)
{
    dashed_line(dl, anchor.x, edge, anchor.y, colour, width);
    // The end lies 10 points below the balloon's top, clear of the rounded corner.
    dl->AddLine(ImVec2(edge, anchor.y), ImVec2(balloon_x, top + 10), colour, width);
}

// A balloon's rows from 6 points inside its top: names in semibold, a divider above each reply;
// a right-to-left row ends at the column's right edge. Resolved comments and change labels are
// muted.
void draw_rows(ImDrawList* dl, const std::vector<Row>& rows, const std::vector<Wrapped>& wrapped, Point2 at, float w,
               float f, const ThemePalette& palette, bool resolved)
{
    const float x = at.x;
    // Must equal the width given to lay_page_balloons, or right-to-left lines would not end where
    // they were wrapped to.
    const float text_width = w - 16;
    float y = at.y + kRowsTop;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The first name has no divider above it; for a reply the line runs through the middle of
        // the gap, 4.5 points into its 9.
        if (rows[r].author && r > 0) {
            const float mid = y + rows[r].space_above / 2;
            dl->AddLine(ImVec2(x + kBalloonTextInset, mid), ImVec2(x + w - 8, mid), palette.border, 1);
        }
        y += rows[r].space_above;
        // Resolving mutes the texts but leaves the names in the normal colour.
        const ImU32 colour = (resolved && !rows[r].author) || rows[r].muted ? palette.text_muted : palette.text;
        for (const std::string& text : wrapped[r].lines) {
            const ChromeTextSize extent = chrome_text_size(f, text, wrapped[r].rtl);
            const float lx = wrapped[r].rtl ? x + kBalloonTextInset + text_width - extent.width : x + kBalloonTextInset;
            if (rows[r].author)
                panes_detail::semibold_text(dl, f, ImVec2(lx, y), colour, text, wrapped[r].rtl);
            else
                chrome_text(dl, f, ImVec2(lx, y), colour, text, wrapped[r].rtl);
            note_drawn_text(text);
            y += wrapped[r].line_height;
        }
    }
}

}

namespace {

// The document tests and the change notes, made again only after the document changed.
const ChangeNoteCache& change_note_cache(AppState& state)
{
    std::optional<ChangeNoteCache>& cache = state.canvas->balloons.changes;
    const engine::Session& session = state.session;
    // Both numbers have to match; a difference in either one rebuilds the facts and the notes
    // together.
    if (!cache || cache->generation != session.generation || cache->revision != session.revision) {
        cache = ChangeNoteCache{session.generation, session.revision, markup_doc_facts(session.document), {}};
        // The notes are collected only when the facts found something that could yield one;
        // otherwise the list stays empty.
        if (cache->facts.formatting_changes || cache->facts.insertions_deletions)
            cache->notes = change_notes(session);
    }
    return *cache;
}

}

float markup_margin_width(AppState& state) { return markup_margin_width(state.session, change_note_cache(state).facts); }

bool draw_markup_balloons(AppState& state)
{
    BalloonState& balloons = state.canvas->balloons;
    // Cleared before any early return, so that a frame without balloons leaves no old rectangles
    // behind to catch presses.
    balloons.rects.clear();
    balloons.change_rects.clear();
    // Taken out at once, so a click is handled in one frame at most and is dropped if this frame
    // returns early.
    const std::optional<std::uint32_t> clicked = std::exchange(balloons.clicked, std::nullopt);
    const CanvasState& canvas = *state.canvas;
    const float m = markup_margin_width(state);
    const bool floating = !(m > 0) && selected_comment_shows(state.session);
    if (!canvas.view_rect || !canvas.layout || !canvas.geometry || (!(m > 0) && !floating)) {
        // With nowhere to draw the card, it is closed rather than left open unseen.
        deactivate_comment(state);
        return false;
    }
    const doc::Document& document = state.session.document;
    // The open comment may have been deleted since the last frame. This comes before the notes are
    // fetched and the items built, so they reflect whatever closing the card changes.
    if (balloons.active_comment && !document.comments->get(*balloons.active_comment))
        deactivate_comment(state);

    // Threads: each root with its replies in id order; a reply whose parent is gone stands alone.
    std::map<std::uint32_t, std::vector<std::uint32_t>> replies;
    for (const auto& [id, comment] : *document.comments) {
        // Nested replies are flattened under the topmost comment: if 3 answers 2 and 2 answers 1,
        // replies[1] holds 2 and 3.
        const std::uint32_t root = thread_root(document, id);
        if (root != id)
            replies[root].push_back(id);
    }
    const std::vector<Rect>& rects = state.page_screen_rects;
    // Sized to the shorter of the two lists, so a page number below this size is a valid index
    // into both.
    std::vector<std::vector<Item>> per_page(std::min(rects.size(), canvas.pages.size()));
    // Without a margin only the comment being worked on shows, floating beside its page.
    const std::optional<std::uint32_t> only =
        balloons.active_comment ? balloons.active_comment : engine::comment_at_caret(state.session);
    if (floating && !only) {
        return false;
    }
    for (const auto& [id, pos] : engine::comment_anchors(state.session)) {
        // Replies are skipped because their root's balloon shows them. Reading *only is sound
        // here, as the floating case without a comment has already returned.
        if (!pos || thread_root(document, id) != id || (floating && id != *only))
            continue;
        const auto caret = canvas.geometry->caret_rect(*pos, canvas.current_page);
        if (!caret || caret->page >= per_page.size())
            continue;
        const float s = page_screen_scale(rects, canvas.pages, caret->page, canvas.scale);
        const Rect& page = rects[caret->page];
        // The anchor is the lower left of the caret in screen points. With the page's top at 100,
        // a scale of 2 and a caret at 50 with height 10, its y is 100 + 60 * 2 = 220.
        per_page[caret->page].push_back(Item{id, std::nullopt, *pos, caret->page,
                                             Point2{page.min.x + caret->x * s, page.min.y + (caret->y + caret->height) * s}});
    }
    const std::vector<ChangeNote>& notes = change_note_cache(state).notes;
    const engine::MarkupOptions& markup = state.session.options.markup;
    // A floating balloon stands for a comment, so tracked changes are left out in that mode.
    for (std::size_t k = 0; k < notes.size() && !floating; ++k) {
        if (!change_note_shown(markup, notes[k].kind))
            continue;
        const auto caret = canvas.geometry->caret_rect(notes[k].pos, canvas.current_page);
        if (!caret || caret->page >= per_page.size())
            continue;
        const float s = page_screen_scale(rects, canvas.pages, caret->page, canvas.scale);
        const Rect& page = rects[caret->page];
        // The id is unused for a change; k is an index into notes, so the same list must be handed
        // to lay_page_balloons.
        per_page[caret->page].push_back(Item{0, k, notes[k].pos, caret->page,
                                             Point2{page.min.x + caret->x * s, page.min.y + (caret->y + caret->height) * s}});
    }

    const Rect view = *canvas.view_rect;
    // The last section's direction decides the side of the column for the whole document.
    const bool rtl = document.lastSection.rtl;
    const ThemePalette palette = current_palette(state);
    // Built anew each frame; the revision authors take the first places before any balloon asks
    // for a colour.
    AuthorColours colours(document);
    struct CardPlace {
        std::uint32_t id = 0;
        Rect column;
        std::uint32_t accent = 0;
    };
    std::optional<CardPlace> card;
    if (begin_canvas_overlay(kOverlayWindow, view, OverlayInput::PassesThrough)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        for (std::size_t p = 0; p < per_page.size(); ++p) {
            const Rect& page = rects[p];
            // The reach goes beyond the view because a stack can run past the end of its page. A
            // page skipped here records no rectangles, and an open card on it is not drawn.
            if (page.max.y < view.min.y - kBalloonPageReach || page.min.y > view.max.y + kBalloonPageReach)
                continue;
            const float s = page_screen_scale(rects, canvas.pages, p, canvas.scale);
            const float band = m * s;
            const float band_x0 = rtl ? page.min.x - band : page.max.x;
            // A floating balloon has no margin, so its band is 0 wide and is not painted.
            if (band > 0 && page.max.y >= view.min.y && page.min.y <= view.max.y) {
                dl->AddRectFilled(ImVec2(band_x0, page.min.y), ImVec2(band_x0 + band, page.max.y), kBandFill);
                const float edge = rtl ? page.min.x : page.max.x;
                dl->AddLine(ImVec2(edge, page.min.y), ImVec2(edge, page.max.y), kBandLine, 1);
            }
            std::vector<Item>& items = per_page[p];
            // Stacking needs the anchors in order down the page. Items at the same point keep the
            // order in which they were gathered, comments before changes.
            std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
                return a.anchor.y != b.anchor.y ? a.anchor.y < b.anchor.y : a.anchor.x < b.anchor.x;
            });
            // The 20 is kBalloonOffset on both sides: a band 216 wide gives 196, while one 70 wide
            // would give 50 and is raised to the minimum of 60.
            const float w = std::max((floating ? kMarkupMarginWidth * s : band) - 20, kBalloonMinWidth);
            float x = rtl ? page.min.x - kBalloonOffset - w : page.max.x + kBalloonOffset;
            // A floating balloon with no room beside the page lies over it, inside the canvas.
            bool over_page = false;
            if (floating && !rtl && x + w > view.max.x - kBalloonCanvasInset) {
                // In a canvas too narrow for the balloon, the left inset wins and the balloon runs
                // out on the right; the right-to-left case below is the mirror image.
                x = std::max(view.max.x - w - kBalloonCanvasInset, view.min.x + kBalloonCanvasInset);
                over_page = true;
            } else if (floating && rtl && x < view.min.x + kBalloonCanvasInset) {
                x = std::min(view.min.x + kBalloonCanvasInset, view.max.x - w - kBalloonCanvasInset);
                over_page = true;
            }
            const float f = balloon_font_size(s);
            const float text_width = w - 16;
            // Every balloon of the page is measured before any is placed, so that the stack is
            // the same whatever part of it is in view.
            const LaidBalloons laid_page = lay_page_balloons(document, notes, items, replies, balloons.active_comment,
                                                             balloons.active_comment_height, f, text_width, over_page);
            const std::vector<LaidBalloon>& laid = laid_page.laid;
            const std::vector<float>& heights = laid_page.heights;
            // The tops come in the order of laid, so tops[k] and heights[k] belong to laid[k].
            const std::vector<float> tops = stack_balloon_tops(laid_page.anchors, heights, page.min.y);
            for (std::size_t k = 0; k < laid.size(); ++k) {
                const Item& item = *laid[k].item;
                const doc::Comment* comment = laid[k].comment;
                const std::vector<Row>& rows = laid[k].rows;
                const std::vector<Wrapped>& wrapped = laid[k].wrapped;
                const float top = tops[k];
                const float height = heights[k];
                if (item.change) {
                    const ChangeNote& note = notes[*item.change];
                    // The author's colour is only a proposal; change_note_colour has the last
                    // word, depending on the kind of change.
                    const std::uint32_t accent = change_note_colour(note, colours.of(note.author), markup);
                    const Rect rect{{x, top}, {x + w, top + height}};
                    if (rect.max.y >= view.min.y && rect.min.y <= view.max.y) {
                        draw_connector(dl, item.anchor, rtl ? page.min.x : page.max.x, rtl ? rect.max.x : rect.min.x,
                                       top, opaque(darkened(accent)), 1);
                        paint_markup_balloon(dl, palette, rect, accent, false, rtl);
                        draw_rows(dl, rows, wrapped, Point2{x, top}, w, f, palette, false);
                    }
                    // Recorded even when the balloon is outside the view and was not painted.
                    balloons.change_rects.emplace_back(note.pos, rect);
                    state.widgets.push_back({"balloon.change:" + std::to_string(*item.change), rect, true, false});
                    continue;
                }
                const std::uint32_t accent = colours.of(author_of(*comment));
                // The open comment just reserves its place in the stack here. It is not added to
                // rects, so this loop leaves no closed balloon under the card.
                if (balloons.active_comment == item.id) {
                    card = CardPlace{item.id, Rect{{x, top}, {x + w, top + height}}, accent};
                    continue;
                }
                const Rect rect{{x, top}, {x + w, top + height}};
                const doc::Pos& focus = state.session.selection.focus;
                // A comment is emphasised while the selection's focus is in the same story and at
                // the same path as its anchor, wherever in that text the focus stands.
                const bool emphasised = focus.story == item.pos.story && focus.path == item.pos.path;
                if (rect.max.y >= view.min.y && rect.min.y <= view.max.y) {
                    const ImU32 line = opaque(darkened(accent), emphasised ? 1.0f : 0.7f);
                    const float width = emphasised ? 1.5f : 1.0f;
                    const float edge = rtl ? page.min.x : page.max.x;
                    // A balloon over the page already hangs by its own line, so it gets no
                    // connector.
                    if (!over_page)
                        draw_connector(dl, item.anchor, edge, rtl ? rect.max.x : rect.min.x, top, line, width);
                    paint_markup_balloon(dl, palette, rect, accent, emphasised, rtl);
                    draw_rows(dl, rows, wrapped, Point2{x, top}, w, f, palette, comment->resolved);
                }
                balloons.rects.emplace_back(item.id, rect);
                state.widgets.push_back({"balloon:" + std::to_string(item.id), rect, true, emphasised});
            }
        }
    }
    // Runs whether or not the overlay reported itself visible, as ImGui's Begin and End pair does.
    end_canvas_overlay();

    bool again = false;
    if (card) {
        const auto thread = replies.find(card->id);
        const float height = draw_card(state, card->id, thread == replies.end() ? std::vector<std::uint32_t>{} : thread->second,
                                       card->column, card->accent, palette, rtl);
        // The column was laid out with the earlier height, so a real difference calls for another
        // frame. If the card was laid out at 120 and drew 132, the next frame uses 132 and
        // settles; the half point of tolerance stops rounding from asking for frames without end.
        again = std::abs(height - balloons.active_comment_height) > 0.5f;
        balloons.active_comment_height = height;
    }
    // A click on a balloon opens its comment and puts the caret at its start.
    if (clicked) {
        // A click on the comment that is already open keeps its card and its drafts and just moves
        // the caret.
        if (balloons.active_comment != clicked) {
            // Closing comes first, because it works on the comment that is still active; setting
            // the new id earlier would lose track of the old card.
            deactivate_comment(state);
            balloons.active_comment = clicked;
            balloons.comment_focus_request = true;
            balloons.active_comment_height = 0;
        }
        for (const auto& [id, pos] : engine::comment_anchors(state.session)) {
            // A comment whose anchor has no position still opens, but the caret stays where it
            // was.
            if (id == *clicked && pos) {
                (void)dispatch_command(state, "caret.set", json::Value::object({{"pos", engine::pos_value(*pos)}}));
                break;
            }
        }
        // This frame was painted before the click was applied, so the card first appears in the
        // next one.
        again = true;
    }
    return again;
}

}

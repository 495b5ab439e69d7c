#include "ui/canvas/balloons.h"

#include "base/utf8.h"
#include "doc/edit/fragment.h"
#include "doc/edit/fragment_blocks.h"
#include "doc/story.h"
#include "engine/cmd/review/review.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "engine/session.h"
#include "layout/paint/paragraph_painter.h"
#include "ui/canvas/overlay_window.h"
#include "ui/chrome/chrome_text.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/comment_drafts.h"
#include "ui/panes/comments_pane.h"
#include "ui/panes/navigation_outline.h"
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
namespace {

constexpr const char* kOverlayWindow = "canvas.balloons";
constexpr const char* kCardWindow = "canvas.balloon.card";
constexpr ImU32 kBandFill = IM_COL32(0xF3, 0xF3, 0xF3, 255);
constexpr ImU32 kBandLine = IM_COL32(0xE0, 0xE0, 0xE0, 255);
constexpr ImU32 kBalloonBody = IM_COL32(255, 255, 255, 255);
// A balloon's rows: the author's name, the text 4 points under it, a reply 9 points under the row
// before it; the text starts 6 points inside the top and the balloon ends 6 points under it.
constexpr float kTextUnderAuthor = 4;
constexpr float kReplyGap = 9;
constexpr float kRowsTop = 6;
constexpr float kRowsPadding = 12;
constexpr float kCardMinHeight = 24;

bool inside(const Rect& r, Point2 p) { return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y; }

ImU32 opaque(std::uint32_t rgb, float alpha = 1)
{
    return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, static_cast<int>(std::clamp(alpha, 0.0f, 1.0f) * 255));
}

// Each channel times 0.7 in linear light.
std::uint32_t darkened(std::uint32_t rgb)
{
    auto channel = [](std::uint32_t v) {
        const double s = v / 255.0;
        const double linear = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        const double l = linear * 0.7;
        const double back = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
        return static_cast<std::uint32_t>(std::clamp(std::lround(back * 255), 0L, 255L));
    };
    return (channel((rgb >> 16) & 0xFF) << 16) | (channel((rgb >> 8) & 0xFF) << 8) | channel(rgb & 0xFF);
}

// The shadow, the body, the outline and the accent bar at the balloon's inner side.
void paint_markup_balloon(ImDrawList* dl, const ThemePalette& palette, const Rect& r, std::uint32_t accent,
                          bool emphasised, bool rtl)
{
    dl->AddRectFilled(ImVec2(r.min.x, r.min.y + 1), ImVec2(r.max.x, r.max.y + 1), palette.shadow, kBalloonCorner);
    dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), emphasised ? palette.accent_tint : kBalloonBody,
                      kBalloonCorner);
    const float stroke = emphasised ? 1.5f : 1.0f;
    dl->AddRect(ImVec2(r.min.x + stroke / 2, r.min.y + stroke / 2), ImVec2(r.max.x - stroke / 2, r.max.y - stroke / 2),
                opaque(accent), kBalloonCorner, 0, stroke);
    if (rtl)
        dl->AddRectFilled(ImVec2(r.max.x - kBalloonAccentBar, r.min.y), ImVec2(r.max.x, r.max.y), opaque(accent),
                          kBalloonCorner, ImDrawFlags_RoundCornersRight);
    else
        dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.min.x + kBalloonAccentBar, r.max.y), opaque(accent),
                          kBalloonCorner, ImDrawFlags_RoundCornersLeft);
}

// Dashes of 4 with gaps of 3 along a level line.
void dashed_line(ImDrawList* dl, float x0, float x1, float y, ImU32 colour, float width)
{
    const float lo = std::min(x0, x1), hi = std::max(x0, x1);
    for (float x = lo; x < hi; x += 7)
        dl->AddLine(ImVec2(x, y), ImVec2(std::min(x + 4, hi), y), colour, width);
}

struct Row {
    std::string text;
    bool author = false;
    float space_above = 0;
    bool muted = false;
};

// A text row wrapped at `width`: a right-to-left text stands at the right edge of the column, each
// line shaped in its own direction, a Latin one at the left.
struct Wrapped {
    std::vector<std::string> lines;
    bool rtl = false;
    float line_height = 0;
};

Wrapped wrap_row(const Row& row, float size, float width)
{
    Wrapped out;
    out.rtl = heading_is_rtl(row.text);
    out.lines = panes_detail::wrap_lines(row.text, size, width, out.rtl);
    if (out.lines.empty())
        out.lines.emplace_back();
    out.line_height = chrome_text_size(size, "Ag", false).height;
    return out;
}

float rows_height(const std::vector<Wrapped>& wrapped, const std::vector<Row>& rows)
{
    float h = kRowsPadding;
    for (std::size_t i = 0; i < rows.size(); ++i)
        h += rows[i].space_above + wrapped[i].line_height * static_cast<float>(wrapped[i].lines.size());
    return h;
}

std::string comment_text(const doc::Document& document, const doc::Comment& comment)
{
    std::string text = doc::story_plain_text(document, doc::StoryRef::part(comment.part), doc::PlainTextMode::Visible);
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string author_of(const doc::Comment& comment)
{
    return comment.author.empty() ? std::string(tr("Author")) : comment.author;
}

// A thread's root: up the parents while they exist, at most 64 steps (a cycle ends there).
std::uint32_t thread_root(const doc::Document& document, std::uint32_t id)
{
    for (int i = 0; i < 64; ++i) {
        const doc::Comment* comment = document.comments->get(id);
        if (!comment || !comment->parent || *comment->parent == id || !document.comments->get(*comment->parent))
            break;
        id = *comment->parent;
    }
    return id;
}

// A comment thread (`change` unset) or a tracked change (its index among the change notes).
struct Item {
    std::uint32_t id = 0;
    std::optional<std::size_t> change;
    doc::Pos pos;
    std::size_t page = 0;
    Point2 anchor;  // screen points, the foot of the caret at the item's start
};

// The revision authors first, as the page's marks count them, then whoever else the frame meets.
struct AuthorColours {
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
        const std::size_t index = static_cast<std::size_t>(found - seen.begin());
        if (found == seen.end())
            seen.push_back(author);
        return balloon_author_colour(index);
    }
};

std::uint32_t rgb_value(doc::Rgb c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }

// The deleted text on one line: paragraph breaks as pilcrows, tabs as spaces, cut after
// kMaxDeletedTextInBalloon characters.
std::string deleted_text_for_balloon(std::string_view text)
{
    std::string out;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const base::utf8::Decoded decoded = base::utf8::decode(text, i);
        const std::size_t length = std::max<std::size_t>(decoded.length, 1);
        if (count == kMaxDeletedTextInBalloon) {
            out += "\u2026";
            break;
        }
        const char c = text[i];
        if (c == '\n' || c == '\r')
            out += "\u00B6";
        else if (c == '\t')
            out += ' ';
        else
            out.append(text.substr(i, length));
        // A CR LF pair is one break.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        i += length;
        ++count;
    }
    return out;
}

std::optional<ChangeNoteKind> note_kind(std::string_view kind)
{
    if (kind == "format")
        return ChangeNoteKind::Formatted;
    if (kind == "moveFrom")
        return ChangeNoteKind::MovedFrom;
    if (kind == "moveTo")
        return ChangeNoteKind::MovedTo;
    if (kind == "delete")
        return ChangeNoteKind::Deleted;
    return std::nullopt;
}

// Whether the body holds tracked insertions or deletions, and deletions, in runs, marks or rows.
void tracked_text_changes(const doc::Document& document, MarkupDocFacts& facts)
{
    const auto body = doc::StoryRef::body();
    const auto note = [&](const doc::CharProps& props) {
        facts.insertions_deletions = facts.insertions_deletions || props.ins || props.del;
        facts.deletions = facts.deletions || props.del;
    };
    for (const auto& path : doc::story_paragraph_paths(document, body)) {
        const auto* paragraph = doc::paragraph_at(document, body, path);
        if (!paragraph)
            continue;
        note(paragraph->mark());
        for (const auto& run : paragraph->runs())
            note(*run.props);
        if (facts.deletions)
            return;
    }
}

// Dashed along the anchor's line to the page's edge, then straight to the balloon's top.
void draw_connector(ImDrawList* dl, Point2 anchor, float edge, float balloon_x, float top, ImU32 colour, float width)
{
    dashed_line(dl, anchor.x, edge, anchor.y, colour, width);
    dl->AddLine(ImVec2(edge, anchor.y), ImVec2(balloon_x, top + 10), colour, width);
}

// A balloon's rows from 6 points inside its top: names in semibold, a divider above each reply;
// a right-to-left row ends at the column's right edge. Resolved comments and change labels are
// muted.
void draw_rows(ImDrawList* dl, const std::vector<Row>& rows, const std::vector<Wrapped>& wrapped, Point2 at, float w,
               float f, const ThemePalette& palette, bool resolved)
{
    const float x = at.x;
    const float text_width = w - 16;
    float y = at.y + kRowsTop;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].author && r > 0) {
            const float mid = y + rows[r].space_above / 2;
            dl->AddLine(ImVec2(x + kBalloonTextInset, mid), ImVec2(x + w - 8, mid), palette.border, 1);
        }
        y += rows[r].space_above;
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

// The comments as the review commands list them, for the card's headers.
json::Value listed_comments(AppState& state)
{
    auto listed = engine::execute(state.session, "review.comments", json::Value::object());
    return listed ? std::move(*listed) : json::Value::array();
}

json::Value comment_json(const json::Value& listed, std::uint32_t id)
{
    if (const json::Array* all = listed.as_array()) {
        for (const json::Value& comment : *all) {
            if (comment_card_id(comment) == id)
                return comment;
        }
    }
    return json::Value::object();
}

// The open card: header, the comment's field, each reply's header and field, the reply box while
// open, and the actions. Returns the card's height.
float draw_card(AppState& state, std::uint32_t id, const std::vector<std::uint32_t>& replies, const Rect& column,
                std::uint32_t accent, const ThemePalette& palette, bool rtl)
{
    BalloonState& balloons = state.canvas.balloons;
    const float height = std::max(balloons.active_comment_height, kCardMinHeight);
    float measured = height;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 3));
    if (begin_canvas_overlay(kCardWindow, Rect{column.min, {column.max.x, column.min.y + height}}, OverlayInput::Takes)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const bool focus = std::exchange(balloons.comment_focus_request, false);
        const float width = column.width() - kBalloonTextInset - 6;
        // The background goes under the widgets, whose height is known only once drawn.
        dl->ChannelsSplit(2);
        dl->ChannelsSetCurrent(1);
        ImGui::SetCursorScreenPos(ImVec2(column.min.x + kBalloonTextInset, column.min.y + kRowsTop));
        ImGui::BeginGroup();
        ImGui::PushID(static_cast<int>(id));
        const json::Value listed = listed_comments(state);
        comment_card_header(comment_json(listed, id), palette, width, rtl);
        // The toolkit's field cannot shape right-to-left text while it edits: an Arabic comment
        // opens shown by the text layer, and a click on it starts editing.
        const doc::Comment* own = state.session.document.comments->get(id);
        const bool readable_in_field = !own || !heading_is_rtl(comment_text(state.session.document, *own));
        (void)comment_draft_editor(state, id, width, focus && !balloons.reply_open && readable_in_field,
                                   DraftMode::Comment);
        for (const std::uint32_t reply : replies) {
            ImGui::PushID(static_cast<int>(reply));
            ImGui::Dummy(ImVec2(1, 4));
            comment_card_header(comment_json(listed, reply), palette, width, rtl);
            (void)comment_draft_editor(state, reply, width, false, DraftMode::Comment);
            ImGui::PopID();
        }
        if (balloons.reply_open && comment_draft_editor(state, id, width, focus, DraftMode::Reply))
            balloons.reply_open = false;
        ImGui::Dummy(ImVec2(1, 4));
        const doc::Comment* record = state.session.document.comments->get(id);
        const bool resolved = record && record->resolved;
        const std::array<CardAction, 3> actions = {{{"reply", tr_noop("Reply")},
                                                    {"resolve", resolved ? tr_noop("Reopen") : tr_noop("Resolve")},
                                                    {"delete", tr_noop("Delete")}}};
        const auto clicked = comment_card_buttons(state, actions, id, width, rtl);
        ImGui::PopID();
        ImGui::EndGroup();
        const float bottom = ImGui::GetItemRectMax().y + 6;
        measured = bottom - column.min.y;
        dl->ChannelsSetCurrent(0);
        const Rect card{column.min, {column.max.x, bottom}};
        paint_markup_balloon(dl, palette, card, accent, true, rtl);
        dl->ChannelsMerge();
        balloons.rects.emplace_back(id, card);
        state.widgets.push_back({"balloon.card:" + std::to_string(id), card, true, true});
        const json::Value id_param = json::Value::object({{"id", static_cast<std::uint64_t>(id)}});
        if (clicked == 0) {
            balloons.reply_open = true;
            balloons.comment_focus_request = true;
        } else if (clicked == 1) {
            (void)dispatch_command(state, "review.resolveComment", id_param);
        } else if (clicked == 2) {
            deactivate_comment(state);
            (void)dispatch_command(state, "review.deleteComment", id_param);
        }
    }
    end_canvas_overlay();
    ImGui::PopStyleVar();
    return measured;
}

}

namespace {

// The pages show with all their markup, where balloons belong.
bool markup_view_shows_balloons(const engine::Session& session)
{
    const engine::ViewState& view = session.view;
    return view.showMarkup && !view.commentsPane && !view.readMode && !view.multiPage &&
           view.mode == engine::ViewMode::Print && session.options.markup.balloons != engine::BalloonMode::Inline;
}

}

MarkupDocFacts markup_doc_facts(const doc::Document& document)
{
    MarkupDocFacts facts;
    facts.comments = !document.comments->empty();
    facts.formatting_changes = engine::body_has_format_changes(document);
    tracked_text_changes(document, facts);
    return facts;
}

float markup_margin_width(const engine::Session& session, const MarkupDocFacts& facts)
{
    if (!markup_view_shows_balloons(session))
        return 0;
    const engine::MarkupOptions& markup = session.options.markup;
    const bool comments = markup.comments && facts.comments && markup.commentDisplay == engine::CommentDisplay::Margin;
    const bool formatting = markup.formatting && facts.formatting_changes;
    const bool changes = markup.insertionsDeletions && facts.insertions_deletions;
    const bool deletions =
        markup.insertionsDeletions && markup.balloons == engine::BalloonMode::Revisions && facts.deletions;
    return comments || formatting || changes || deletions ? kMarkupMarginWidth : 0;
}

float markup_margin_width(const engine::Session& session)
{
    return markup_margin_width(session, markup_doc_facts(session.document));
}

namespace {

// The document tests and the change notes, made again only after the document changed.
const ChangeNoteCache& change_note_cache(AppState& state)
{
    std::optional<ChangeNoteCache>& cache = state.canvas.balloons.changes;
    const engine::Session& session = state.session;
    if (!cache || cache->generation != session.generation || cache->revision != session.revision) {
        cache = ChangeNoteCache{session.generation, session.revision, markup_doc_facts(session.document), {}};
        if (cache->facts.formatting_changes || cache->facts.insertions_deletions)
            cache->notes = change_notes(session);
    }
    return *cache;
}

}

float markup_margin_width(AppState& state) { return markup_margin_width(state.session, change_note_cache(state).facts); }

namespace {

// Comments shown for the selected one only, where the view would show balloons.
bool selected_comment_shows(const engine::Session& session)
{
    const engine::MarkupOptions& markup = session.options.markup;
    return markup_view_shows_balloons(session) && markup.comments &&
           markup.commentDisplay == engine::CommentDisplay::Selected && !session.document.comments->empty();
}

}

bool markup_balloons_float(const engine::Session& session)
{
    return selected_comment_shows(session) && markup_margin_width(session) <= 0;
}

std::vector<ChangeNote> change_notes(const engine::Session& session)
{
    const doc::Document& document = session.document;
    std::vector<ChangeNote> notes;
    // Each note's range, and per kind the last note made: the runs of one change, split by their
    // formatting or by a paragraph mark, make one balloon even with a formatting change between.
    std::vector<std::pair<doc::Pos, doc::Pos>> ranges;
    std::array<std::optional<std::size_t>, 4> last{};
    std::size_t formatted = 0, moves = 0;
    for (const engine::RevisionItem& item : engine::revision_items(session)) {
        const std::optional<ChangeNoteKind> kind = note_kind(item.kind);
        if (!kind)
            continue;
        std::optional<std::size_t>& open = last[static_cast<std::size_t>(*kind)];
        if (*kind != ChangeNoteKind::Formatted && open && notes[*open].revision == item.revision &&
            ranges[*open].second == item.start) {
            ranges[*open].second = item.end;
            continue;
        }
        if (*kind != ChangeNoteKind::Deleted) {
            std::size_t& counted = *kind == ChangeNoteKind::Formatted ? formatted : moves;
            if (counted >= kMaxChangeBalloons)
                continue;
            ++counted;
        }
        ChangeNote note;
        note.kind = *kind;
        note.pos = item.start;
        note.revision = item.revision;
        if (item.revision && *item.revision < document.revisions->size())
            note.author = (*document.revisions)[*item.revision].author;
        for (const json::Value& entry : item.props)
            note.properties.push_back(engine::describe_prop_change(entry));
        open = notes.size();
        notes.push_back(std::move(note));
        ranges.emplace_back(item.start, item.end);
    }
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (notes[i].kind == ChangeNoteKind::Deleted)
            notes[i].deleted = deleted_text_for_balloon(
                doc::fragment_plain_text(doc::copy_range(document, ranges[i].first, ranges[i].second).blocks));
    }
    return notes;
}

bool change_note_shown(const engine::MarkupOptions& markup, ChangeNoteKind kind)
{
    switch (kind) {
    case ChangeNoteKind::Formatted:
        return markup.formatting;
    case ChangeNoteKind::MovedFrom:
    case ChangeNoteKind::MovedTo:
        return markup.insertionsDeletions;
    case ChangeNoteKind::Deleted:
        return markup.insertionsDeletions && markup.balloons == engine::BalloonMode::Revisions;
    }
    return false;
}

std::string change_note_label(const ChangeNote& note)
{
    switch (note.kind) {
    case ChangeNoteKind::Formatted: {
        std::string label(tr("Formatted"));
        for (std::size_t i = 0; i < note.properties.size(); ++i)
            label += (i == 0 ? ": " : ", ") + note.properties[i];
        return label;
    }
    case ChangeNoteKind::MovedFrom:
        return std::string(tr("Moved from"));
    case ChangeNoteKind::MovedTo:
        return std::string(tr("Moved to"));
    case ChangeNoteKind::Deleted:
        return std::string(tr("Deleted")) + ": " + note.deleted;
    }
    return {};
}

std::uint32_t change_note_colour(const ChangeNote& note, std::uint32_t author_colour,
                                 const engine::MarkupOptions& markup)
{
    if (note.kind == ChangeNoteKind::MovedFrom || note.kind == ChangeNoteKind::MovedTo)
        return rgb_value(layout::paint::kMovedTextColour);
    if (note.kind == ChangeNoteKind::Deleted && markup.deleteColor)
        return rgb_value(*markup.deleteColor);
    return author_colour;
}

std::vector<float> stack_balloon_tops(std::span<const float> anchor_y, std::span<const float> heights, float page_top)
{
    std::vector<float> tops;
    float next_top = page_top;
    for (std::size_t i = 0; i < anchor_y.size() && i < heights.size(); ++i) {
        const float top = std::max(anchor_y[i] - kBalloonAboveAnchor, next_top);
        tops.push_back(top);
        next_top = top + heights[i] + kBalloonGap;
    }
    return tops;
}

std::uint32_t balloon_author_colour(std::size_t index)
{
    return rgb_value(layout::paint::author_palette_colour(static_cast<std::uint32_t>(index)));
}

float balloon_font_size(float scale)
{
    const float f = scale * 11 * 3 / 4;
    return std::isfinite(f) ? std::clamp(f, 8.0f, 16.0f) : 11.0f;
}

void deactivate_comment(AppState& state)
{
    BalloonState& balloons = state.canvas.balloons;
    if (!balloons.active_comment)
        return;
    const std::uint32_t id = *std::exchange(balloons.active_comment, std::nullopt);
    balloons.comment_focus_request = false;
    balloons.reply_open = false;
    CommentDraftStore& drafts = pane_memory(state).drafts;
    std::vector<std::uint32_t> replies;
    for (const auto& [key, comment] : *state.session.document.comments) {
        if (comment.parent == id && key != id)
            replies.push_back(key);
    }
    for (const std::uint32_t reply : replies)
        commit_comment_draft(state, drafts, reply, DraftMode::Comment);
    commit_comment_draft(state, drafts, id, DraftMode::Reply);
    commit_comment_draft(state, drafts, id, DraftMode::Comment);
}

void balloon_pointer_events(AppState& state, std::vector<InputEvent>& events)
{
    BalloonState& balloons = state.canvas.balloons;
    const std::optional<Rect> view = state.canvas.view_rect;
    std::erase_if(events, [&](const InputEvent& event) {
        const auto* button = std::get_if<PointerButtonEvent>(&event);
        if (!button || button->button != PointerButton::Primary)
            return false;
        for (const auto& [id, rect] : balloons.rects) {
            if (inside(rect, button->pos)) {
                if (button->pressed)
                    balloons.clicked = id;
                return true;
            }
        }
        for (const auto& [pos, rect] : balloons.change_rects) {
            if (inside(rect, button->pos)) {
                if (button->pressed) {
                    deactivate_comment(state);
                    (void)dispatch_command(state, "caret.set", json::Value::object({{"pos", engine::pos_value(pos)}}));
                }
                return true;
            }
        }
        if (button->pressed && view && inside(*view, button->pos))
            deactivate_comment(state);
        return false;
    });
}

bool draw_markup_balloons(AppState& state)
{
    BalloonState& balloons = state.canvas.balloons;
    balloons.rects.clear();
    balloons.change_rects.clear();
    const std::optional<std::uint32_t> clicked = std::exchange(balloons.clicked, std::nullopt);
    const CanvasState& canvas = state.canvas;
    const float m = markup_margin_width(state);
    const bool floating = !(m > 0) && selected_comment_shows(state.session);
    if (!canvas.view_rect || !canvas.layout || !canvas.geometry || (!(m > 0) && !floating)) {
        deactivate_comment(state);
        return false;
    }
    const doc::Document& document = state.session.document;
    if (balloons.active_comment && !document.comments->get(*balloons.active_comment))
        deactivate_comment(state);

    // Threads: each root with its replies in id order; a reply whose parent is gone stands alone.
    std::map<std::uint32_t, std::vector<std::uint32_t>> replies;
    for (const auto& [id, comment] : *document.comments) {
        const std::uint32_t root = thread_root(document, id);
        if (root != id)
            replies[root].push_back(id);
    }
    const std::vector<Rect>& rects = state.page_screen_rects;
    std::vector<std::vector<Item>> per_page(std::min(rects.size(), canvas.pages.size()));
    // Without a margin only the comment being worked on shows, floating beside its page.
    const std::optional<std::uint32_t> only =
        balloons.active_comment ? balloons.active_comment : engine::comment_at_caret(state.session);
    if (floating && !only) {
        return false;
    }
    for (const auto& [id, pos] : engine::comment_anchors(state.session)) {
        if (!pos || thread_root(document, id) != id || (floating && id != *only))
            continue;
        const auto caret = canvas.geometry->caret_rect(*pos, canvas.current_page);
        if (!caret || caret->page >= per_page.size())
            continue;
        const float s = page_screen_scale(rects, canvas.pages, caret->page, canvas.scale);
        const Rect& page = rects[caret->page];
        per_page[caret->page].push_back(Item{id, std::nullopt, *pos, caret->page,
                                             Point2{page.min.x + caret->x * s, page.min.y + (caret->y + caret->height) * s}});
    }
    const std::vector<ChangeNote>& notes = change_note_cache(state).notes;
    const engine::MarkupOptions& markup = state.session.options.markup;
    for (std::size_t k = 0; k < notes.size() && !floating; ++k) {
        if (!change_note_shown(markup, notes[k].kind))
            continue;
        const auto caret = canvas.geometry->caret_rect(notes[k].pos, canvas.current_page);
        if (!caret || caret->page >= per_page.size())
            continue;
        const float s = page_screen_scale(rects, canvas.pages, caret->page, canvas.scale);
        const Rect& page = rects[caret->page];
        per_page[caret->page].push_back(Item{0, k, notes[k].pos, caret->page,
                                             Point2{page.min.x + caret->x * s, page.min.y + (caret->y + caret->height) * s}});
    }

    const Rect view = *canvas.view_rect;
    const bool rtl = document.lastSection.rtl;
    const ThemePalette palette = current_palette(state);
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
            if (page.max.y < view.min.y - kBalloonPageReach || page.min.y > view.max.y + kBalloonPageReach)
                continue;
            const float s = page_screen_scale(rects, canvas.pages, p, canvas.scale);
            const float band = m * s;
            const float band_x0 = rtl ? page.min.x - band : page.max.x;
            if (band > 0 && page.max.y >= view.min.y && page.min.y <= view.max.y) {
                dl->AddRectFilled(ImVec2(band_x0, page.min.y), ImVec2(band_x0 + band, page.max.y), kBandFill);
                const float edge = rtl ? page.min.x : page.max.x;
                dl->AddLine(ImVec2(edge, page.min.y), ImVec2(edge, page.max.y), kBandLine, 1);
            }
            std::vector<Item>& items = per_page[p];
            std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
                return a.anchor.y != b.anchor.y ? a.anchor.y < b.anchor.y : a.anchor.x < b.anchor.x;
            });
            const float w = std::max((floating ? kMarkupMarginWidth * s : band) - 20, kBalloonMinWidth);
            float x = rtl ? page.min.x - kBalloonOffset - w : page.max.x + kBalloonOffset;
            // A floating balloon with no room beside the page lies over it, inside the canvas.
            bool over_page = false;
            if (floating && !rtl && x + w > view.max.x - kBalloonCanvasInset) {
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
            struct Laid {
                const Item* item = nullptr;
                const doc::Comment* comment = nullptr;
                std::vector<Row> rows;
                std::vector<Wrapped> wrapped;
            };
            std::vector<Laid> laid;
            std::vector<float> anchors, heights;
            for (const Item& item : items) {
                if (item.change) {
                    const ChangeNote& note = notes[*item.change];
                    Laid one{&item, nullptr, {}, {}};
                    one.rows.push_back({note.author.empty() ? std::string(tr("Author")) : note.author, true, 0});
                    one.rows.push_back({change_note_label(note), false, kTextUnderAuthor, true});
                    for (const Row& row : one.rows)
                        one.wrapped.push_back(wrap_row(row, f, text_width));
                    anchors.push_back(item.anchor.y);
                    heights.push_back(rows_height(one.wrapped, one.rows));
                    laid.push_back(std::move(one));
                    continue;
                }
                const doc::Comment* comment = document.comments->get(item.id);
                if (!comment)
                    continue;
                Laid one{&item, comment, {}, {}};
                float height = std::max(balloons.active_comment_height, kCardMinHeight);
                if (balloons.active_comment != item.id) {
                    one.rows.push_back({author_of(*comment), true, 0});
                    one.rows.push_back({comment_text(document, *comment), false, kTextUnderAuthor});
                    if (const auto thread = replies.find(item.id); thread != replies.end()) {
                        for (const std::uint32_t id : thread->second) {
                            if (const doc::Comment* reply = document.comments->get(id)) {
                                one.rows.push_back({author_of(*reply), true, kReplyGap});
                                one.rows.push_back({comment_text(document, *reply), false, kTextUnderAuthor});
                            }
                        }
                    }
                    for (const Row& row : one.rows)
                        one.wrapped.push_back(wrap_row(row, f, text_width));
                    height = rows_height(one.wrapped, one.rows);
                }
                // Over the page the balloon hangs just below its line instead.
                anchors.push_back(over_page ? item.anchor.y + kBalloonAboveAnchor + kBalloonBelowLine : item.anchor.y);
                heights.push_back(height);
                laid.push_back(std::move(one));
            }
            const std::vector<float> tops = stack_balloon_tops(anchors, heights, page.min.y);
            for (std::size_t k = 0; k < laid.size(); ++k) {
                const Item& item = *laid[k].item;
                const doc::Comment* comment = laid[k].comment;
                const std::vector<Row>& rows = laid[k].rows;
                const std::vector<Wrapped>& wrapped = laid[k].wrapped;
                const float top = tops[k];
                const float height = heights[k];
                if (item.change) {
                    const ChangeNote& note = notes[*item.change];
                    const std::uint32_t accent = change_note_colour(note, colours.of(note.author), markup);
                    const Rect rect{{x, top}, {x + w, top + height}};
                    if (rect.max.y >= view.min.y && rect.min.y <= view.max.y) {
                        draw_connector(dl, item.anchor, rtl ? page.min.x : page.max.x, rtl ? rect.max.x : rect.min.x,
                                       top, opaque(darkened(accent)), 1);
                        paint_markup_balloon(dl, palette, rect, accent, false, rtl);
                        draw_rows(dl, rows, wrapped, Point2{x, top}, w, f, palette, false);
                    }
                    balloons.change_rects.emplace_back(note.pos, rect);
                    state.widgets.push_back({"balloon.change:" + std::to_string(*item.change), rect, true, false});
                    continue;
                }
                const std::uint32_t accent = colours.of(author_of(*comment));
                if (balloons.active_comment == item.id) {
                    card = CardPlace{item.id, Rect{{x, top}, {x + w, top + height}}, accent};
                    continue;
                }
                const Rect rect{{x, top}, {x + w, top + height}};
                const doc::Pos& focus = state.session.selection.focus;
                const bool emphasised = focus.story == item.pos.story && focus.path == item.pos.path;
                if (rect.max.y >= view.min.y && rect.min.y <= view.max.y) {
                    const ImU32 line = opaque(darkened(accent), emphasised ? 1.0f : 0.7f);
                    const float width = emphasised ? 1.5f : 1.0f;
                    const float edge = rtl ? page.min.x : page.max.x;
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
    end_canvas_overlay();

    bool again = false;
    if (card) {
        const auto thread = replies.find(card->id);
        const float height = draw_card(state, card->id, thread == replies.end() ? std::vector<std::uint32_t>{} : thread->second,
                                       card->column, card->accent, palette, rtl);
        again = std::abs(height - balloons.active_comment_height) > 0.5f;
        balloons.active_comment_height = height;
    }
    // A click on a balloon opens its comment and puts the caret at its start.
    if (clicked) {
        if (balloons.active_comment != clicked) {
            deactivate_comment(state);
            balloons.active_comment = clicked;
            balloons.comment_focus_request = true;
            balloons.active_comment_height = 0;
        }
        for (const auto& [id, pos] : engine::comment_anchors(state.session)) {
            if (id == *clicked && pos) {
                (void)dispatch_command(state, "caret.set", json::Value::object({{"pos", engine::pos_value(*pos)}}));
                break;
            }
        }
        again = true;
    }
    return again;
}

}

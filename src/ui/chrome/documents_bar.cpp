/*
 * Shows the open documents as a strip of tabs, a rail at the side or the short chip row, and
 * carries out what the user asks of them. Each frame draw_documents_bar takes a fresh list of rows
 * from the workspace, picks the form and hands a TabPainter the context its tabs share;
 * draw_document_tab_row uses the same painter inside a window that is already open. Clicks, drops
 * and menu choices only fill one optional action, which is performed after the drawing is done, so
 * tabs are not switched or closed halfway through a pass. The popup request and the rail's
 * expanded state live in state.chrome.document_tabs and carry over between frames.
 */
#include "ui/chrome/documents_bar.h"

#include "base/utf8.h"
#include "ui/chrome/chrome_text.h"
#include "ui/chrome/document_chip.h"

#include "ui/frame/close_flow.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/state/interface_settings.h"
#include "ui/frame/document_tabs.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/filetab/file_tab.h"
#include "engine/executor.h"
#include "ui/theme/icon_painter.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

namespace calvera::ui {

namespace {

constexpr float kTabTextSize = 12;
constexpr float kCloseBox = 18;
constexpr float kCloseInset = 12;  // from the tab's end edge to the close box's centre
constexpr float kTabGap = 2;
constexpr float kIconButton = 28;
// Names the payload of a tab drag. dragged_tab checks it before reading the data as a document id,
// so drags of another kind are left alone.
constexpr char kTabPayload[] = "calvera.documentTab";

ImVec2 im(Point2 p) { return ImVec2(p.x, p.y); }

std::string count_text(std::string_view english, std::uint64_t count)
{
    const std::string digits = std::to_string(count);
    const FillArgument args[] = {{"count", digits}};
    return tr_fill(tr_for_direction(english), args);
}

}

// The label gets the tab's width less 35, so 48 leaves a little slack beside a short name. A name
// of 40 gives the minimum of 104, one of 100 gives 148, and one of 200 is held at 220 and elided.
float document_tab_width(float name_width) { return std::clamp(name_width + 48, 104.0f, 220.0f); }

// Finds the longest run of leading characters that fits together with an ellipsis, by binary
// search over the character count. This relies on a longer prefix never measuring narrower, and it
// keeps the calls to `measure` few for long names.
std::string elide_tab_label(std::string_view text, float width, const std::function<float(std::string_view)>& measure)
{
    if (measure(text) <= width)
        return std::string(text);
    // Character starts, so that a cut never splits one.
    std::vector<std::size_t> ends;
    // Each entry is the byte offset just past one character. The min keeps a sequence cut short at
    // the end of the text from pointing beyond it; the loop relies on decode reporting a length of
    // at least 1.
    for (std::size_t at = 0; at < text.size();) {
        at += base::utf8::decode(text, at).length;
        ends.push_back(std::min(at, text.size()));
    }
    const std::string_view ellipsis = "\u2026";
    // All characters are known not to fit, since the full text was already too wide without the
    // ellipsis. With ten characters of which six fit, the tries are 5, 7 and 6, and the search
    // ends at 6.
    std::size_t low = 0, high = ends.size();  // characters kept: low fits, high does not
    while (high - low > 1) {
        // The loop runs only while the bounds are more than 1 apart, so mid is at least 1 and mid
        // - 1 is a valid index.
        const std::size_t mid = (low + high) / 2;
        std::string candidate(text.substr(0, ends[mid - 1]));
        candidate += ellipsis;
        if (measure(candidate) <= width)
            low = mid;
        else
            high = mid;
    }
    // When not even one character fits, the result is the ellipsis alone, although that may itself
    // be wider than asked for.
    std::string out(text.substr(0, low == 0 ? 0 : ends[low - 1]));
    out += ellipsis;
    return out;
}

// Counts whole units of the largest size that fits, rounding down: 7,500,000 ms is two hours and
// five minutes and reads as two hours.
std::string relative_time_text(std::int64_t now_ms, std::int64_t then_ms, bool arabic)
{
    // A time ahead of now counts as no age at all and reads as "just now".
    const std::int64_t age = std::max<std::int64_t>(0, now_ms - then_ms);
    if (age < 60'000)
        return std::string(tr_for_direction(tr_noop("just now")));
    // The length of a unit in milliseconds and its phrases. `two` is used only for Arabic; English
    // takes `many` for two.
    struct Forms {
        std::int64_t unit;
        std::string_view one, two, many;
    };
    static constexpr Forms kForms[] = {
        {60'000, tr_noop("{count} minute ago"), tr_noop("two minutes ago"), tr_noop("{count} minutes ago")},
        {3'600'000, tr_noop("{count} hour ago"), tr_noop("two hours ago"), tr_noop("{count} hours ago")},
        {86'400'000, tr_noop("{count} day ago"), tr_noop("two days ago"), tr_noop("{count} days ago")},
    };
    // An age under a minute has already returned, so the chosen unit fits at least once and the
    // count is never 0. Days are the largest unit, so a year reads as 365 days.
    const Forms& forms = age < 3'600'000 ? kForms[0] : age < 86'400'000 ? kForms[1] : kForms[2];
    const auto count = static_cast<std::uint64_t>(age / forms.unit);
    if (!arabic)
        return count_text(count == 1 ? forms.one : forms.many, count);
    // Arabic counts: a dual of its own, the plural for 3 to 10 (and 103 to 110 ...), and the
    // singular noun after 1 and after 11 and above.
    if (count == 2)
        return count_text(forms.two, count);
    // Only the last two digits decide: 5 and 105 take the plural, while 1, 11, 23 and 102 take the
    // singular noun.
    const std::uint64_t rest = count % 100;
    return count_text(rest >= 3 && rest <= 10 ? forms.many : forms.one, count);
}

// Turns a drop beside a tab into the dragged tab's index after the move, or nothing when it would
// stay where it is. Dragging tab 0 past the middle of tab 2 gives gap 3 and index 2; dragging tab
// 3 to before tab 1 gives 1.
std::optional<std::uint64_t> tab_drop_index(std::size_t dragged, std::size_t target, bool after)
{
    // The gap is counted in the order before the move. The gaps on both sides of the dragged tab
    // leave it in place, and taking it out shifts every later gap down by one.
    const std::size_t n = after ? target + 1 : target;
    if (n == dragged || n == dragged + 1)
        return std::nullopt;
    return dragged < n ? n - 1 : n;
}

// The rows follow tab_order, and their positions serve as the indexes for drawing, numbering and
// dropping. Before the tabs are ready the list is empty, which makes draw_documents_bar draw
// nothing.
std::vector<DocumentsRow> documents_rows(const AppState& state)
{
    std::vector<DocumentsRow> rows;
    if (!state.workspace.tabs_ready)
        return rows;
    for (std::uint64_t id : state.workspace.tab_order) {
        const OpenTab tab = find_open_tab(state, id);
        // An id without a session has nothing to show and gets no row.
        if (!tab.session)
            continue;
        DocumentsRow row{id, untitled_document_name(*tab.session, tab.display_name ? *tab.display_name : std::optional<std::string>()),
                         tab.session->modified, id == state.workspace.active_tab};
        row.location = tab.session->file_path;
        // Without recorded times both fields stay empty: the tooltip then leaves out those lines
        // and the chip's list puts the row last.
        if (const auto times = state.workspace.tab_times.find(id); times != state.workspace.tab_times.end()) {
            row.created_ms = times->second.created;
            row.last_edit_ms = times->second.modified;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// False while a close review is under way or operation_gate holds something back. The bar is still
// drawn then, but faded and without acting on clicks.
bool documents_bar_enabled(const AppState& state) { return !state.close.review && !operation_gate(state); }

namespace {

// The session of an open tab, the active one included; null for an unknown id.
engine::Session* tab_session(AppState& state, std::uint64_t id)
{
    // The active document's session is kept in `state` itself, not among the background tabs. The
    // pointer leads into `state`, so use it before anything switches or closes tabs.
    if (id == state.workspace.active_tab)
        return &state.session;
    for (DocumentTab& tab : state.workspace.background_tabs) {
        if (tab.id == id)
            return &tab.state.session;
    }
    return nullptr;
}

// The document as it stands, unsaved edits included, is exported into a staging folder and that
// copy goes out; the tab keeps its file, its identity and its unsaved state.
void drag_tab_out(AppState& state, std::uint64_t id)
{
    DragOutFlow& flow = filetab::file_tab_state(state).drag_out;
    // Set before anything can fail. dragged_out tests it, so a failed export is not tried again on
    // every frame while the button is still held.
    flow.gesture_taken = true;
    engine::Session* session = tab_session(state, id);
    if (!session)
        return;
    const OpenTab open = find_open_tab(state, id);
    const std::string name =
        untitled_document_name(*session, open.display_name ? *open.display_name : std::optional<std::string>());
    // Runs the export on this tab's own session, so a background document can be dragged out
    // without being activated first. A failure is passed on as plain message text.
    const auto write_copy = [&](const std::string& path) -> tl::expected<void, std::string> {
        auto written = engine::execute(*session, "file.exportCopy", json::Value::object({{"path", path}}));
        if (!written)
            return tl::make_unexpected(written.error().message());
        return {};
    };
    // A returned text is shown to the user as a notice; no text means there is nothing to report.
    if (const std::optional<std::string> said = drag_document_out(flow, name, revision_names(state.ui), write_copy))
        show_notice(state, *said);
}

}

// The outcome starts as a success and each branch replaces it only on failure, so one notice at
// the end covers them all.
void perform_documents_action(AppState& state, const DocumentsAction& action)
{
    tl::expected<void, std::string> outcome;
    if (const auto* select = std::get_if<SelectTab>(&action)) {
        outcome = activate_document_tab(state, select->id);
        // The canvas gets the focus only once the switch has worked; after a failure the focus
        // stays where it was.
        if (outcome)
            state.canvas_focus_request = true;
    } else if (const auto* close = std::get_if<CloseTab>(&action)) {
        // The tab is not closed directly but handed to the close review as a list of one.
        if (auto reply = start_close_review(state, {close->id}, false); !reply)
            outcome = tl::make_unexpected(reply.error());
    } else if (const auto* move = std::get_if<MoveTab>(&action)) {
        if (auto reply = move_document_tab(state, move->id, move->to); !reply)
            outcome = tl::make_unexpected(reply.error());
    } else if (const auto* out = std::get_if<DragTabOut>(&action)) {
        // Reports its own failures, so the outcome here stays a success and no second notice
        // appears.
        drag_tab_out(state, out->id);
    } else if (const auto* choice = std::get_if<TabMenuChoice>(&action)) {
        // A greyed entry does nothing here either, so the rule does not depend on the menu alone.
        if (!choice->entry.enabled)
            return;
        const TabCloseCommand command = tab_close_command(choice->entry);
        if (auto reply = dispatch_command(state, command.id, command.params); !reply)
            outcome = tl::make_unexpected(reply.error());
    } else if (auto reply = dispatch_command(state, "file.new", json::Value::object()); !reply) {
        // A request that matched none of the tests above, NewTab among them, is taken as one for a
        // new document. A new kind of action therefore needs its own branch before this one.
        outcome = tl::make_unexpected(reply.error());
    }
    if (!outcome)
        show_notice(state, outcome.error());
}

namespace {

// Compact is the narrow rail and Vertical the full one. Both stack their tabs, so tab() treats
// everything but Horizontal as vertical when it places a drop.
enum class TabForm : std::uint8_t { Horizontal, Vertical, Compact };

// Filled by position in bar_colours, so the order of the members must match both palettes.
struct BarColours {
    ImU32 background, card, idle, hover, outline, text, muted, accent;
};

BarColours bar_colours(bool dark)
{
    return dark ? BarColours{IM_COL32(36, 37, 40, 255), IM_COL32(52, 54, 58, 255), IM_COL32(44, 45, 49, 255),
                             IM_COL32(60, 63, 68, 255), IM_COL32(70, 72, 78, 255), IM_COL32(225, 226, 228, 255),
                             IM_COL32(150, 152, 156, 255), IM_COL32(110, 170, 240, 255)}
                : BarColours{IM_COL32(236, 236, 236, 255), IM_COL32(255, 255, 255, 255), IM_COL32(244, 244, 244, 255),
                             IM_COL32(225, 228, 232, 255), IM_COL32(208, 208, 208, 255), IM_COL32(50, 49, 48, 255),
                             IM_COL32(120, 120, 120, 255), IM_COL32(43, 87, 154, 255)};
}

// What every tab of one frame shares.
struct TabPainter {
    AppState& state;
    // draw_documents_bar leaves this null until its window has begun, so nothing may be painted
    // before it is set.
    ImDrawList* dl;
    BarColours colours;
    bool rtl;
    bool enabled;
    std::int64_t now_ms;
    float window_width;
    std::optional<std::size_t> dragged_index;  // the tab being dragged, while one is
    // Refers to the caller's variable. The tabs, the buttons and the menu all write to it, and the
    // last one to do so in a frame wins.
    std::optional<DocumentsAction>& action;

    // Scales only the alpha and keeps the colour itself: an opaque 255 becomes 114 while the bar
    // is disabled.
    ImU32 faded(ImU32 colour) const
    {
        if (enabled)
            return colour;
        const auto alpha = static_cast<unsigned>(static_cast<float>((colour >> IM_COL32_A_SHIFT) & 0xFF) * 0.45f);
        return (colour & ~IM_COL32_A_MASK) | (alpha << IM_COL32_A_SHIFT);
    }

    // Uses the size and direction the tab labels are drawn with, so the widths computed from it
    // suit what is painted.
    float measure(std::string_view t) const { return chrome_text_size(kTabTextSize, t, rtl).width; }

    // Returns clicked and hovered. While the bar is disabled both are false, but the item is still
    // submitted and so keeps its place under the mouse.
    std::pair<bool, bool> button(const std::string& id, const Rect& r) const
    {
        ImGui::SetCursorScreenPos(im(r.min));
        const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(r.width(), r.height()));
        return {clicked && enabled, ImGui::IsItemHovered() && enabled};
    }

    // The square new-document or options button with its tooltip.
    bool icon_button(const std::string& id, const Rect& r, std::string_view icon, std::string_view tooltip) const
    {
        const auto [clicked, hovered] = button(id, r);
        if (hovered) {
            dl->AddRectFilled(im(r.min), im(r.max), colours.hover, 4);
            show_tooltip(tr(tooltip), rtl);
        }
        // An inset of 6 on each side leaves a 16 unit icon in the 28 unit button.
        paint_icon(dl, Rect{{r.min.x + 6, r.min.y + 6}, {r.max.x - 6, r.max.y - 6}}, icon, faded(colours.text),
                   faded(colours.accent));
        state.widgets.push_back({id, r, enabled, false});
        return clicked;
    }

    void details(const DocumentsRow& row) const
    {
        ImGui::BeginTooltip();
        // Long names and paths wrap at the window's width less 64, within 120 to 440: a window 300
        // wide wraps them at 236.
        ImGui::PushTextWrapPos(std::clamp(window_width - 64, 120.0f, 440.0f));
        bidi_label(row.name, rtl, kTabTextSize);
        if (row.location)
            bidi_label(*row.location, rtl, kTabTextSize);
        // Adds one line for a time that is known and nothing for a missing one.
        const auto timed = [&](std::string_view english, const std::optional<std::int64_t>& when) {
            if (!when)
                return;
            const std::string age = relative_time_text(now_ms, *when, rtl);
            const FillArgument args[] = {{"time", age}};
            bidi_label(tr_fill(tr_for_direction(english), args), rtl, kTabTextSize);
        };
        timed(tr_noop("Created {time}"), row.created_ms);
        timed(tr_noop("Last edit {time}"), row.last_edit_ms);
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }

    // Works in a fixed order: the mouse is tested first because the colours depend on it, then the
    // tab is painted, then tooltips and drops are handled and the action is chosen. `index` is the
    // place in `rows`, which the compact number and the drop both use.
    void tab(const std::vector<DocumentsRow>& rows, std::size_t index, const Rect& r, TabForm form)
    {
        const DocumentsRow& row = rows[index];
        const bool vertical = form != TabForm::Horizontal;
        // The start and end edges swap when mirrored, and everything below is placed from them, so
        // the close box is at the right in one direction and at the left in the other.
        const float end_edge = rtl ? r.min.x : r.max.x;
        const float start_edge = rtl ? r.max.x : r.min.x;
        const float close_cx = rtl ? end_edge + kCloseInset : end_edge - kCloseInset;
        const float mid_y = (r.min.y + r.max.y) / 2;
        // In a compact tab 42 high the close box covers 22 to 40 from the top, below the number,
        // which is centred in the band from 1 to 20.
        const float close_cy = form == TabForm::Compact ? r.max.y - 11 : mid_y;
        const Rect close{{close_cx - kCloseBox / 2, close_cy - kCloseBox / 2},
                         {close_cx + kCloseBox / 2, close_cy + kCloseBox / 2}};
        // The close box first, so that a click on it does not also select the tab.
        const auto [close_clicked, close_hovered] = button("doc.close:" + std::to_string(row.id), close);
        const auto [clicked, hovered] = button("doc:" + std::to_string(row.id), r);
        // Applies to the last submitted item, so it must directly follow the tab's own button;
        // after another item it would drag that one.
        if (enabled && ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) {
            // ImGui copies the payload. It carries the document's id and not its index, because
            // the rows are built anew each frame and may have changed by then.
            ImGui::SetDragDropPayload(kTabPayload, &row.id, sizeof row.id);
            ImGui::EndDragDropSource();
        }
        // Remembers which tab was clicked, since the one menu shared by all the tabs is drawn
        // later by menu(). `hovered` is false while the bar is disabled, so no menu opens then.
        if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
            state.tab_menu = row.id;
            ImGui::OpenPopup("doc.menu");
        }
        const ImVec2 a(r.min.x + 0.5f, r.min.y + 0.5f), b(r.max.x - 0.5f, r.max.y - 0.5f);
        dl->AddRectFilled(a, b, faded(row.active ? colours.card : hovered ? colours.hover : colours.idle), 4);
        dl->AddRect(a, b, faded(row.active ? colours.accent : colours.outline), 4, 0, 1);
        const ImU32 ink = faded(row.active ? colours.text : colours.muted);
        if (form == TabForm::Compact) {
            // The narrow rail numbers its tabs instead of naming them.
            const std::string number = std::to_string(index + 1);
            note_drawn_text(number);
            const ChromeTextSize size = chrome_text_size(kTabTextSize, number, false);
            chrome_text(dl, kTabTextSize, ImVec2((r.min.x + r.max.x - size.width) / 2, r.min.y + 1 + (19 - size.height) / 2),
                        ink, number, false);
        } else {
            // The name between 9 points from the start edge and 5 points before the close box.
            const float label_start = rtl ? close.max.x + 5 : start_edge + 9;
            const float label_end = rtl ? start_edge - 9 : close.min.x - 5;
            const std::string label = elide_tab_label(row.name, label_end - label_start,
                                                      [&](std::string_view t) { return measure(t); });
            const ChromeTextSize size = chrome_text_size(kTabTextSize, label, rtl);
            // A label shorter than its room keeps to the leading side, which is the right when
            // mirrored.
            const float label_x = rtl ? label_end - size.width : label_start;
            dl->PushClipRect(ImVec2(label_start, r.min.y), ImVec2(label_end, r.max.y), true);
            note_drawn_text(label);
            chrome_text(dl, kTabTextSize, ImVec2(label_x, mid_y - size.height / 2), ink, label, rtl);
            dl->PopClipRect();
        }
        // Unsaved work shows as a dot at the start corner.
        if (row.modified)
            dl->AddCircleFilled(ImVec2(rtl ? start_edge - 4 : start_edge + 4, r.min.y + 5), 2.5f, faded(colours.accent));
        if (close_hovered)
            dl->AddRectFilled(im(close.min), im(close.max), colours.hover, 3);
        paint_icon(dl, Rect{{close.min.x + 3, close.min.y + 3}, {close.max.x - 3, close.max.y - 3}}, "close",
                   faded(colours.muted), faded(colours.muted));
        // The details stay away during a drag, where they would cover the tabs to drop on, and
        // over the close box, which has a tooltip of its own.
        if (hovered && !dragged_index && !close_hovered) {
            details(row);
        } else if (close_hovered) {
            const FillArgument args[] = {{"name", row.name}};
            show_tooltip(tr_fill(tr_for_direction("Close {name}"), args), rtl);
        }
        // A dragged tab over this one: the drop goes after it past its middle (before it in the
        // mirrored Arabic strip), and a mark shows the edge it lands at.
        if (dragged_index && ImGui::IsMouseHoveringRect(im(r.min), im(r.max), false)) {
            // The mouse is tested against the rectangle because ImGui does not report other items
            // as hovered while the dragged one is held.
            const ImVec2 mouse = ImGui::GetIO().MousePos;
            const bool after = vertical ? mouse.y >= mid_y
                                        : rtl ? mouse.x < (r.min.x + r.max.x) / 2 : mouse.x >= (r.min.x + r.max.x) / 2;
            // Nothing comes back when the tab would stay where it is, so such a drop shows no mark
            // and asks for no move.
            if (const auto to = tab_drop_index(*dragged_index, index, after)) {
                if (vertical) {
                    const float y = after ? r.max.y : r.min.y;
                    dl->AddLine(ImVec2(r.min.x, y), ImVec2(r.max.x, y), colours.accent, 2);
                } else {
                    // The mark goes to the left edge for a drop before the tab when reading left
                    // to right, and for a drop after it when mirrored; the other two cases use the
                    // right edge.
                    const float x = after == rtl ? r.min.x : r.max.x;
                    dl->AddLine(ImVec2(x, r.min.y), ImVec2(x, r.max.y), colours.accent, 2);
                }
                // The mark shows for as long as the drag hovers, but the move is asked for only in
                // the frame the button comes up.
                if (ImGui::IsMouseReleased(ImGuiMouseButton_Left))
                    action = MoveTab{rows[*dragged_index].id, *to};
            }
        }
        // Closing takes precedence over selecting, and a click on the active tab asks for nothing.
        if (close_clicked)
            action = CloseTab{row.id};
        else if (clicked && !row.active)
            action = SelectTab{row.id};
        state.widgets.push_back({"doc:" + std::to_string(row.id), r, enabled, row.active});
        state.widgets.push_back({"doc.close:" + std::to_string(row.id), close, enabled, false});
    }

    // Called once per frame after the tabs, since it is a tab that opens this popup and sets
    // tab_menu.
    void menu(bool vertical)
    {
        if (!ImGui::BeginPopup("doc.menu"))
            return;
        for (const TabCloseAction& entry : tab_close_actions(state.workspace.tab_order, state.tab_menu, vertical, rtl)) {
            // An entry must be allowed by itself and the bar must be enabled; the greying of the
            // text and of the icon both follow from this.
            const bool live = entry.enabled && enabled;
            // Each entry leads with the close icon, greyed with the entry.
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const float line = ImGui::GetTextLineHeight();
            // Reserves a square as high as the text for the icon, which is painted at the saved
            // position once the entry itself has been added.
            ImGui::Dummy(ImVec2(line, line));
            ImGui::SameLine();
            if (ImGui::MenuItem(widget_label(translate_to_string(entry.label), rtl).c_str(), nullptr, false, live))
                action = TabMenuChoice{entry};
            const ImU32 colour = ImGui::GetColorU32(live ? ImGuiCol_Text : ImGuiCol_TextDisabled);
            paint_icon(ImGui::GetWindowDrawList(), Rect{{at.x, at.y}, {at.x + line, at.y + line}}, "close", colour,
                       colour);
        }
        ImGui::EndPopup();
    }

    // The layout choices and the auto-hide box, below the options button.
    void options(const Rect& anchor)
    {
        DocumentTabSettings& settings = state.chrome.document_tabs;
        // The options buttons only raise this flag. It is turned into OpenPopup here, beside the
        // BeginPopup it must share an id level with, and cleared so that the popup can be
        // dismissed again.
        if (settings.options_open) {
            ImGui::OpenPopup("doc.options");
            settings.options_open = false;
        }
        ImGui::SetNextWindowPos(ImVec2(rtl ? anchor.max.x - 176 : anchor.min.x, anchor.max.y + 2));
        if (!ImGui::BeginPopup("doc.options"))
            return;
        bidi_label(tr("Document tabs"), rtl, 13);
        static constexpr std::pair<DocumentTabLayout, std::string_view> kLayouts[] = {
            {DocumentTabLayout::Automatic, tr_noop("Automatic")},
            {DocumentTabLayout::Horizontal, tr_noop("Horizontal")},
            {DocumentTabLayout::Vertical, tr_noop("Vertical")},
        };
        for (const auto& [layout, label] : kLayouts) {
            // Read before the entry is added, because adding it moves the cursor to the next line.
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const bool chosen = document_tab_layout(state) == layout;
            if (ImGui::Selectable(widget_label(tr(label), rtl).c_str(), chosen, 0, ImVec2(160, 24))) {
                set_document_tab_layout(state, layout);
                ImGui::CloseCurrentPopup();
            }
            // The id uses the English label, so it stays the same in every interface language.
            state.widgets.push_back({"doc.layout:" + std::string(label), Rect{{at.x, at.y}, {at.x + 160, at.y + 24}}, true,
                                     chosen});
        }
        ImGui::Separator();
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // The checkbox flips this local copy, and the setting is written only in the frame it
        // changes.
        bool auto_hide = document_tabs_auto_hide(state);
        if (ImGui::Checkbox(widget_label(tr("Auto-hide document tabs"), rtl).c_str(), &auto_hide))
            set_document_tabs_auto_hide(state, auto_hide);
        // The checkbox's width depends on its translated label, so it is known only after it has
        // been drawn.
        const ImVec2 size = ImGui::GetItemRectSize();
        state.widgets.push_back({"doc.autoHide", Rect{{at.x, at.y}, {at.x + size.x, at.y + size.y}}, true, auto_hide});
        ImGui::EndPopup();
    }
};

// Finds the dragged tab among this frame's rows. There is no result without a drag, with the bar
// disabled, or when the dragged document is no longer open.
std::optional<std::size_t> dragged_tab(const std::vector<DocumentsRow>& rows, bool enabled)
{
    const ImGuiPayload* payload = ImGui::GetDragDropPayload();
    if (!enabled || !payload || !payload->IsDataType(kTabPayload))
        return std::nullopt;
    const std::uint64_t dragged = *static_cast<const std::uint64_t*>(payload->Data);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == dragged)
            return i;
    return std::nullopt;
}

// A tab dragged past the window's edge leaves the window as a file, once for the gesture; the
// toolkit still reports the drag for a frame after the button came up, which is no drag out. The
// same for the tabs under the title strip, in the rail and in the strip itself.
std::optional<DocumentsAction> dragged_out(AppState& state, const std::vector<DocumentsRow>& rows,
                                           std::optional<std::size_t> dragged)
{
    if (!dragged || !ImGui::IsMouseDown(ImGuiMouseButton_Left) || filetab::file_tab_state(state).drag_out.gesture_taken)
        return std::nullopt;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    // The last column inside a window 1280 wide is 1279, so a mouse at 1280 is already out, as is
    // one at a negative position.
    if (mouse.x < 0 || mouse.y < 0 || mouse.x >= size.x || mouse.y >= size.y)
        return DragTabOut{rows[*dragged].id};
    return std::nullopt;
}

// The new-document and options buttons that lead a row of tabs whose top is `row_top`, from
// `cursor` (the leading edge, moved past them); returns the options button, under which its
// popup opens.
Rect tab_row_buttons(TabPainter& painter, float& cursor, float row_top)
{
    const bool rtl = painter.rtl;
    // Cuts the next piece off the leading side and moves the cursor past it and its gap. Starting
    // at 8, the buttons take 8 to 36 and 38 to 66, and after the extra 4 below the tabs begin at
    // 72.
    auto take = [&](float w) {
        const float y = row_top + (kDocumentTabHeight - kIconButton) / 2;
        const Rect r = rtl ? Rect{{cursor - w, y}, {cursor, y + kIconButton}} : Rect{{cursor, y}, {cursor + w, y + kIconButton}};
        cursor += rtl ? -(w + kTabGap) : w + kTabGap;
        return r;
    };
    if (painter.icon_button("doc.new", take(kIconButton), "plus", tr_noop("New document")))
        painter.action = NewTab{};
    const Rect options = take(kIconButton);
    // Only raises the flag; options() opens the popup later, under the rectangle returned here.
    if (painter.icon_button("doc.options", options, "properties", tr_noop("Document tab options")))
        painter.state.chrome.document_tabs.options_open = true;
    cursor += rtl ? -4 : 4;
    return options;
}

// The buttons, then every tab in a row, with the tabs' menu and the options popup.
void tab_row(TabPainter& painter, const std::vector<DocumentsRow>& rows, const std::vector<float>& widths, float cursor,
             float row_top)
{
    // `widths` must hold one entry per row, in the same order. The options rectangle is kept until
    // the end because its popup is drawn after the tabs.
    const Rect options = tab_row_buttons(painter, cursor, row_top);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const float w = widths[index];
        const Rect r = painter.rtl ? Rect{{cursor - w, row_top}, {cursor, row_top + kDocumentTabHeight}}
                                   : Rect{{cursor, row_top}, {cursor + w, row_top + kDocumentTabHeight}};
        cursor += painter.rtl ? -(w + kTabGap) : w + kTabGap;
        painter.tab(rows, index, r, TabForm::Horizontal);
    }
    painter.menu(false);
    painter.options(options);
}

// The bar paints its own background, so ImGui draws none. It also takes no focus when it appears
// and does not come to the front when clicked, so it won't cover other windows.
constexpr ImGuiWindowFlags kBarFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBackground;

}

DocumentTabLayout document_tab_layout(const AppState& state)
{
    // Any name other than the two tested, including an unknown one, means Automatic.
    const std::string_view name = setting(state.ui, kDocumentTabLayout);
    return name == "horizontal" ? DocumentTabLayout::Horizontal
           : name == "vertical" ? DocumentTabLayout::Vertical
                                : DocumentTabLayout::Automatic;
}

// The enum's value is the index into the table of names, so the two must list the layouts in the
// same order.
void set_document_tab_layout(AppState& state, DocumentTabLayout layout)
{
    (void)set_setting(state.ui, kDocumentTabLayout, kDocumentTabLayoutNames[static_cast<std::size_t>(layout)]);
}

bool document_tabs_auto_hide(const AppState& state) { return setting(state.ui, kDocumentTabsAutoHide); }

void set_document_tabs_auto_hide(AppState& state, bool on) { set_setting(state.ui, kDocumentTabsAutoHide, on); }

bool documents_strip_fits(const std::vector<float>& tab_widths, float available)
{
    // The 64 is what the two buttons take: twice 28 + 2, and the extra 4. Three tabs of 104 then
    // need 66 + 3 * 106 = 384, which fits at exactly 384 and not at 383.
    float total = 64 + kTabGap;
    for (float w : tab_widths)
        total += w + kTabGap;
    return total <= available;
}

DocumentsPlace draw_documents_bar(AppState& state, float top, float width, float bottom, std::int64_t now_ms)
{
    // The rows are a snapshot that the whole pass works from, including the drag test after the
    // windows have ended.
    const std::vector<DocumentsRow> rows = documents_rows(state);
    if (rows.empty())
        return {};
    const bool rtl = state.interface_language == "ar";
    DocumentTabSettings& settings = state.chrome.document_tabs;
    std::optional<DocumentsAction> action;
    // The draw list is null here because neither window has begun yet, and `action` is bound by
    // reference so the painter can fill it.
    TabPainter painter{state,    nullptr, bar_colours(interface_is_dark(state)), rtl, documents_bar_enabled(state),
                       now_ms,   width,   dragged_tab(rows, documents_bar_enabled(state)), action};
    // Measured even when the rail ends up being drawn, because Automatic needs the widths to
    // decide between strip and rail.
    std::vector<float> widths;
    for (const DocumentsRow& row : rows)
        widths.push_back(document_tab_width(painter.measure(row.name)));
    const DocumentTabLayout layout = document_tab_layout(state);
    const bool auto_hide = document_tabs_auto_hide(state);
    // One document, or the tabs collapsed, shows the active one's chip across the top instead.
    const bool chip = documents_bar_shows_chip(state, rows.size());
    // The chip rules out the rail whatever the layout setting says. Automatic keeps the strip for
    // as long as the tabs fit and then changes to the rail.
    const bool rail = !chip && (layout == DocumentTabLayout::Vertical ||
                                (layout == DocumentTabLayout::Automatic && !documents_strip_fits(widths, width)));
    DocumentsPlace place;
    // With no padding or border, the bar's contents can reach the edges of its window. Both values
    // stay pushed across the two branches and are popped once after them.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    if (!rail) {
        ImGui::SetNextWindowPos(ImVec2(0, top));
        ImGui::SetNextWindowSize(ImVec2(width, kDocumentsBarHeight));
        if (ImGui::Begin("norvel_document_tabs", nullptr, kBarFlags)) {
            painter.dl = ImGui::GetWindowDrawList();
            painter.dl->AddRectFilled(ImVec2(0, top), ImVec2(width, top + kDocumentsBarHeight), painter.colours.background);
            const float row_top = top + (kDocumentsBarHeight - kDocumentTabHeight) / 2;
            float cursor = rtl ? width - 8 : 8;
            if (chip) {
                const Rect options = tab_row_buttons(painter, cursor, row_top);
                // The room left for the chip is the distance from the cursor to the far edge. In a
                // window 1000 wide the cursor stands at 72, or at 928 when mirrored, and both
                // leave 928.
                if (auto asked = draw_document_chip(state, rows, cursor, row_top, rtl ? cursor : width - cursor,
                                                    painter.enabled, now_ms))
                    action = std::move(asked);
                painter.menu(false);
                painter.options(options);
            } else {
                tab_row(painter, rows, widths, cursor, row_top);
            }
        }
        // ImGui needs End for every Begin, even one that returned false, so it stands outside the
        // test.
        ImGui::End();
        place.strip_height = kDocumentsBarHeight;
    } else {
        // The rail at the window's leading side; auto-hidden it keeps to a column of numbers
        // until the pointer, a menu or a drag comes into it.
        const bool collapsed = auto_hide && !settings.rail_expanded;
        // The expanded state was settled at the end of the previous frame, so the rail changes
        // width one frame after the pointer comes in or leaves.
        const float rail_width = collapsed ? kCompactRailWidth : kRailWidth;
        const bool compact = auto_hide && rail_width < 100;
        const float left = rtl ? width - rail_width : 0;
        ImGui::SetNextWindowPos(ImVec2(left, top));
        ImGui::SetNextWindowSize(ImVec2(rail_width, bottom - top));
        if (ImGui::Begin("calvera_documents_rail", nullptr, kBarFlags)) {
            painter.dl = ImGui::GetWindowDrawList();
            painter.dl->AddRectFilled(ImVec2(left, top), ImVec2(left + rail_width, bottom), painter.colours.background);
            const float inner_min = left + 4, inner_max = left + rail_width - 4;
            float y = top + 4;
            // Both branches place the options button, and the code after them draws it and starts
            // the tabs below it.
            Rect options;
            if (compact) {
                const Rect plus{{(inner_min + inner_max) / 2 - kIconButton / 2, y}, {(inner_min + inner_max) / 2 + kIconButton / 2, y + kIconButton}};
                if (painter.icon_button("doc.new", plus, "plus", tr_noop("New document")))
                    action = NewTab{};
                y += kIconButton + 2;
                // The narrow rail has no room beside the button: the options go below it.
                options = Rect{{plus.min.x, y}, {plus.max.x, y + kIconButton}};
            } else {
                // The wide button takes what the options button and a gap of 4 leave of the row.
                const float button_width = inner_max - inner_min - kIconButton - 4;
                const Rect plus = rtl ? Rect{{inner_max - button_width, y}, {inner_max, y + kIconButton}}
                                      : Rect{{inner_min, y}, {inner_min + button_width, y + kIconButton}};
                // This button carries a label besides its icon, so it does by hand what
                // icon_button would do: the hover fill, the icon and the widget record.
                const auto [clicked, hovered] = painter.button("doc.new", plus);
                if (hovered)
                    painter.dl->AddRectFilled(im(plus.min), im(plus.max), painter.colours.hover, 4);
                // The icon is 16 wide and 6 in from the leading edge, so mirrored it starts 22
                // from the right. The label follows it after a gap of 6.
                const float icon_x = rtl ? plus.max.x - 22 : plus.min.x + 6;
                paint_icon(painter.dl, Rect{{icon_x, y + 6}, {icon_x + 16, y + 22}}, "plus", painter.faded(painter.colours.text),
                           painter.faded(painter.colours.accent));
                const std::string_view label = tr_for_direction("New document");
                note_drawn_text(tr("New document"));
                const ChromeTextSize size = chrome_text_size(13, label, rtl);
                chrome_text(painter.dl, 13, ImVec2(rtl ? icon_x - 6 - size.width : icon_x + 22, y + (kIconButton - size.height) / 2),
                            painter.faded(painter.colours.text), label, rtl);
                state.widgets.push_back({"doc.new", plus, painter.enabled, false});
                if (clicked)
                    action = NewTab{};
                options = rtl ? Rect{{inner_min, y}, {inner_min + kIconButton, y + kIconButton}}
                              : Rect{{inner_max - kIconButton, y}, {inner_max, y + kIconButton}};
            }
            if (painter.icon_button("doc.options", options, "properties", tr_noop("Document tab options")))
                settings.options_open = true;
            // The options button is the lowest control in both forms, so the dividing line can be
            // placed from its bottom edge.
            y = options.max.y + 4;
            painter.dl->AddLine(ImVec2(inner_min, y), ImVec2(inner_max, y), painter.colours.outline);
            y += 4;
            // The compact tab is 42 high because its number stands above the close box instead of
            // beside it.
            const float tab_height = compact ? 42 : kDocumentTabHeight;
            for (std::size_t index = 0; index < rows.size(); ++index) {
                // However narrow the rail is, a tab is at least 32 wide, which leaves room for its
                // close box.
                const Rect r{{inner_min, y}, {std::max(inner_max, inner_min + 32), y + tab_height}};
                painter.tab(rows, index, r, compact ? TabForm::Compact : TabForm::Vertical);
                y += tab_height + kTabGap;
            }
            painter.menu(true);
            painter.options(options);
        }
        ImGui::End();
        if (auto_hide) {
            const ImVec2 mouse = ImGui::GetIO().MousePos;
            const bool inside = mouse.x >= left && mouse.x < left + rail_width && mouse.y >= top && mouse.y < bottom;
            // Decides the width for the next frame. An open popup or a running drag keeps the rail
            // wide after the pointer has left it, so a menu or a drop target does not shift
            // midway.
            settings.rail_expanded = inside || ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId) || painter.dragged_index;
        } else {
            // Cleared while auto-hide is off, so turning it on starts from the narrow rail.
            settings.rail_expanded = false;
        }
        // Tells the caller how much room the rail takes and on which side; strip_height is set
        // only in the other branch.
        place.rail_width = rail_width;
        place.rail_at_right = rtl;
    }
    ImGui::PopStyleVar(2);
    // Leaving the window with a tab counts only when nothing drawn this frame has asked for
    // something else.
    if (!action)
        action = dragged_out(state, rows, painter.dragged_index);
    // Performed after both windows have ended and the styles are popped, since it may switch tabs
    // or begin closing one.
    if (action)
        perform_documents_action(state, *action);
    return place;
}

// Adds up exactly what tab_row lays out: 64 for the two buttons and their gaps, then each tab with
// its gap. A single tab of 148 needs 64 + 150 = 214.
float document_tab_row_width(const AppState& state, const std::vector<DocumentsRow>& rows)
{
    const bool rtl = state.interface_language == "ar";
    float total = 2 * (kIconButton + kTabGap) + 4;
    for (const DocumentsRow& row : rows)
        total += document_tab_width(chrome_text_size(kTabTextSize, row.name, rtl).width) + kTabGap;
    return total;
}

// Draws into the window the caller has begun, so the draw list is there from the start and no
// place is returned. Requests are performed here just as in draw_documents_bar.
void draw_document_tab_row(AppState& state, const std::vector<DocumentsRow>& rows, const Rect& area, std::int64_t now_ms)
{
    const bool rtl = state.interface_language == "ar";
    const bool enabled = documents_bar_enabled(state);
    std::optional<DocumentsAction> action;
    TabPainter painter{state,  ImGui::GetWindowDrawList(), bar_colours(interface_is_dark(state)), rtl, enabled,
                       now_ms, area.width(),               dragged_tab(rows, enabled),            action};
    std::vector<float> widths;
    for (const DocumentsRow& row : rows)
        widths.push_back(document_tab_width(painter.measure(row.name)));
    // The row starts at the area's leading edge, with no margin of its own, and is centred in its
    // height.
    tab_row(painter, rows, widths, rtl ? area.max.x : area.min.x,
            (area.min.y + area.max.y - kDocumentTabHeight) / 2);
    if (!action)
        action = dragged_out(state, rows, painter.dragged_index);
    if (action)
        perform_documents_action(state, *action);
}

}

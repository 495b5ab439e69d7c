#include "ui/chrome/documents_bar.h"

#include "base/utf8.h"
#include "ui/chrome/chrome_text.h"

#include "ui/frame/close_flow.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/frame/document_tabs.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/theme/icon_painter.h"
#include "ui/widgets/ui_text.h"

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
constexpr char kTabPayload[] = "calvera.documentTab";

ImVec2 im(Point2 p) { return ImVec2(p.x, p.y); }

std::string count_text(std::string_view english, std::uint64_t count)
{
    const std::string digits = std::to_string(count);
    const FillArgument args[] = {{"count", digits}};
    return tr_fill(tr_for_direction(english), args);
}

}

float document_tab_width(float name_width) { return std::clamp(name_width + 48, 104.0f, 220.0f); }

std::string elide_tab_label(std::string_view text, float width, const std::function<float(std::string_view)>& measure)
{
    if (measure(text) <= width)
        return std::string(text);
    // Character starts, so that a cut never splits one.
    std::vector<std::size_t> ends;
    for (std::size_t at = 0; at < text.size();) {
        at += base::utf8::decode(text, at).length;
        ends.push_back(std::min(at, text.size()));
    }
    const std::string_view ellipsis = "\u2026";
    std::size_t low = 0, high = ends.size();  // characters kept: low fits, high does not
    while (high - low > 1) {
        const std::size_t mid = (low + high) / 2;
        std::string candidate(text.substr(0, ends[mid - 1]));
        candidate += ellipsis;
        if (measure(candidate) <= width)
            low = mid;
        else
            high = mid;
    }
    std::string out(text.substr(0, low == 0 ? 0 : ends[low - 1]));
    out += ellipsis;
    return out;
}

std::string relative_time_text(std::int64_t now_ms, std::int64_t then_ms, bool arabic)
{
    const std::int64_t age = std::max<std::int64_t>(0, now_ms - then_ms);
    if (age < 60'000)
        return std::string(tr_for_direction(tr_noop("just now")));
    struct Forms {
        std::int64_t unit;
        std::string_view one, two, many;
    };
    static constexpr Forms kForms[] = {
        {60'000, tr_noop("{count} minute ago"), tr_noop("two minutes ago"), tr_noop("{count} minutes ago")},
        {3'600'000, tr_noop("{count} hour ago"), tr_noop("two hours ago"), tr_noop("{count} hours ago")},
        {86'400'000, tr_noop("{count} day ago"), tr_noop("two days ago"), tr_noop("{count} days ago")},
    };
    const Forms& forms = age < 3'600'000 ? kForms[0] : age < 86'400'000 ? kForms[1] : kForms[2];
    const auto count = static_cast<std::uint64_t>(age / forms.unit);
    if (!arabic)
        return count_text(count == 1 ? forms.one : forms.many, count);
    // Arabic counts: a dual of its own, the plural for 3 to 10 (and 103 to 110 ...), and the
    // singular noun after 1 and after 11 and above.
    if (count == 2)
        return count_text(forms.two, count);
    const std::uint64_t rest = count % 100;
    return count_text(rest >= 3 && rest <= 10 ? forms.many : forms.one, count);
}

std::optional<std::uint64_t> tab_drop_index(std::size_t dragged, std::size_t target, bool after)
{
    const std::size_t n = after ? target + 1 : target;
    if (n == dragged || n == dragged + 1)
        return std::nullopt;
    return dragged < n ? n - 1 : n;
}

std::vector<DocumentsRow> documents_rows(const AppState& state)
{
    std::vector<DocumentsRow> rows;
    if (!state.workspace.tabs_ready)
        return rows;
    for (std::uint64_t id : state.workspace.tab_order) {
        const OpenTab tab = find_open_tab(state, id);
        if (!tab.session)
            continue;
        DocumentsRow row{id, untitled_document_name(*tab.session, tab.display_name ? *tab.display_name : std::optional<std::string>()),
                         tab.session->modified, id == state.workspace.active_tab};
        row.location = tab.session->file_path;
        if (const auto times = state.workspace.tab_times.find(id); times != state.workspace.tab_times.end()) {
            row.created_ms = times->second.created;
            row.last_edit_ms = times->second.modified;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

bool documents_bar_enabled(const AppState& state) { return !state.close.review && !operation_gate(state); }

void perform_documents_action(AppState& state, const DocumentsAction& action)
{
    tl::expected<void, std::string> outcome;
    if (const auto* select = std::get_if<SelectTab>(&action)) {
        outcome = activate_document_tab(state, select->id);
        if (outcome)
            state.canvas_focus_request = true;
    } else if (const auto* close = std::get_if<CloseTab>(&action)) {
        if (auto reply = start_close_review(state, {close->id}, false); !reply)
            outcome = tl::make_unexpected(reply.error());
    } else if (const auto* move = std::get_if<MoveTab>(&action)) {
        if (auto reply = move_document_tab(state, move->id, move->to); !reply)
            outcome = tl::make_unexpected(reply.error());
    } else if (const auto* choice = std::get_if<TabMenuChoice>(&action)) {
        if (!choice->entry.enabled)
            return;
        const TabCloseCommand command = tab_close_command(choice->entry);
        if (auto reply = dispatch_command(state, command.id, command.params); !reply)
            outcome = tl::make_unexpected(reply.error());
    } else if (auto reply = dispatch_command(state, "file.new", json::Value::object()); !reply) {
        outcome = tl::make_unexpected(reply.error());
    }
    if (!outcome)
        show_notice(state, outcome.error());
}

float draw_documents_bar(AppState& state, float top, float width, std::int64_t now_ms)
{
    const std::vector<DocumentsRow> rows = documents_rows(state);
    if (rows.empty())
        return 0;
    const bool enabled = documents_bar_enabled(state);
    const bool rtl = state.interface_language == "ar";
    const bool dark = interface_is_dark(state);
    const ImU32 background = dark ? IM_COL32(36, 37, 40, 255) : IM_COL32(236, 236, 236, 255);
    const ImU32 card = dark ? IM_COL32(52, 54, 58, 255) : IM_COL32(255, 255, 255, 255);
    const ImU32 idle = dark ? IM_COL32(44, 45, 49, 255) : IM_COL32(244, 244, 244, 255);
    const ImU32 hover = dark ? IM_COL32(60, 63, 68, 255) : IM_COL32(225, 228, 232, 255);
    const ImU32 outline = dark ? IM_COL32(70, 72, 78, 255) : IM_COL32(208, 208, 208, 255);
    const ImU32 text = dark ? IM_COL32(225, 226, 228, 255) : IM_COL32(50, 49, 48, 255);
    const ImU32 muted = dark ? IM_COL32(150, 152, 156, 255) : IM_COL32(120, 120, 120, 255);
    const ImU32 accent = dark ? IM_COL32(110, 170, 240, 255) : IM_COL32(43, 87, 154, 255);
    const float disabled_alpha = enabled ? 1.0f : 0.45f;
    auto faded = [&](ImU32 colour) {
        const auto alpha = static_cast<unsigned>(static_cast<float>((colour >> IM_COL32_A_SHIFT) & 0xFF) * disabled_alpha);
        return (colour & ~IM_COL32_A_MASK) | (alpha << IM_COL32_A_SHIFT);
    };

    ImGui::SetNextWindowPos(ImVec2(0, top));
    ImGui::SetNextWindowSize(ImVec2(width, kDocumentsBarHeight));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBackground;
    std::optional<DocumentsAction> action;
    if (ImGui::Begin("norvel_document_tabs", nullptr, flags)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(ImVec2(0, top), ImVec2(width, top + kDocumentsBarHeight), background);
        const float row_top = top + (kDocumentsBarHeight - kDocumentTabHeight) / 2;
        float cursor = rtl ? width - 8 : 8;
        auto take = [&](float w, float h) {
            const float y = row_top + (kDocumentTabHeight - h) / 2;
            const Rect r = rtl ? Rect{{cursor - w, y}, {cursor, y + h}} : Rect{{cursor, y}, {cursor + w, y + h}};
            cursor += rtl ? -(w + kTabGap) : w + kTabGap;
            return r;
        };
        auto button = [&](const std::string& id, const Rect& r) {
            ImGui::SetCursorScreenPos(im(r.min));
            const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(r.width(), r.height()));
            return std::pair{clicked && enabled, ImGui::IsItemHovered() && enabled};
        };
        auto measure = [&](std::string_view t) { return chrome_text_size(kTabTextSize, t, rtl).width; };

        // The new-document button leads the row.
        const Rect plus = take(kIconButton, kIconButton);
        const auto [plus_clicked, plus_hovered] = button("doc.new", plus);
        if (plus_hovered) {
            dl->AddRectFilled(im(plus.min), im(plus.max), hover, 4);
            ImGui::SetTooltip("%s", widget_label(tr("New document"), rtl).c_str());
        }
        paint_icon(dl, Rect{{plus.min.x + 6, plus.min.y + 6}, {plus.max.x - 6, plus.max.y - 6}}, "plus", faded(text),
                   faded(accent));
        if (plus_clicked)
            action = NewTab{};
        state.widgets.push_back({"doc.new", plus, enabled, false});
        cursor += rtl ? -4 : 4;

        const ImGuiPayload* payload = ImGui::GetDragDropPayload();
        const bool dragging = enabled && payload && payload->IsDataType(kTabPayload);
        std::optional<std::size_t> dragged_index;
        if (dragging) {
            const std::uint64_t dragged = *static_cast<const std::uint64_t*>(payload->Data);
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i].id == dragged)
                    dragged_index = i;
        }
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const DocumentsRow& row = rows[index];
            const float tab_width = document_tab_width(measure(row.name));
            const Rect r = take(tab_width, kDocumentTabHeight);
            const float end_edge = rtl ? r.min.x : r.max.x;
            const float start_edge = rtl ? r.max.x : r.min.x;
            const float close_cx = rtl ? end_edge + kCloseInset : end_edge - kCloseInset;
            const float mid_y = (r.min.y + r.max.y) / 2;
            const Rect close{{close_cx - kCloseBox / 2, mid_y - kCloseBox / 2}, {close_cx + kCloseBox / 2, mid_y + kCloseBox / 2}};
            // The close box first, so that a click on it does not also select the tab.
            const auto [close_clicked, close_hovered] = button("doc.close:" + std::to_string(row.id), close);
            const auto [clicked, hovered] = button("doc:" + std::to_string(row.id), r);
            if (enabled && ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) {
                ImGui::SetDragDropPayload(kTabPayload, &row.id, sizeof row.id);
                ImGui::EndDragDropSource();
            }
            if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
                state.tab_menu = row.id;
                ImGui::OpenPopup("doc.menu");
            }
            dl->AddRectFilled(ImVec2(r.min.x + 0.5f, r.min.y + 0.5f), ImVec2(r.max.x - 0.5f, r.max.y - 0.5f),
                              faded(row.active ? card : hovered ? hover : idle), 4);
            dl->AddRect(ImVec2(r.min.x + 0.5f, r.min.y + 0.5f), ImVec2(r.max.x - 0.5f, r.max.y - 0.5f),
                        faded(row.active ? accent : outline), 4, 0, 1);
            // The name between 9 points from the start edge and 5 points before the close box.
            const float label_start = rtl ? close.max.x + 5 : start_edge + 9;
            const float label_end = rtl ? start_edge - 9 : close.min.x - 5;
            const std::string label = elide_tab_label(row.name, label_end - label_start, measure);
            const ChromeTextSize size = chrome_text_size(kTabTextSize, label, rtl);
            const float label_x = rtl ? label_end - size.width : label_start;
            dl->PushClipRect(ImVec2(label_start, r.min.y), ImVec2(label_end, r.max.y), true);
            note_drawn_text(label);
            chrome_text(dl, kTabTextSize, ImVec2(label_x, mid_y - size.height / 2), faded(row.active ? text : muted), label, rtl);
            dl->PopClipRect();
            // Unsaved work shows as a dot at the start corner.
            if (row.modified)
                dl->AddCircleFilled(ImVec2(rtl ? start_edge - 4 : start_edge + 4, r.min.y + 5), 2.5f, faded(accent));
            if (close_hovered)
                dl->AddRectFilled(im(close.min), im(close.max), hover, 3);
            paint_icon(dl, Rect{{close.min.x + 3, close.min.y + 3}, {close.max.x - 3, close.max.y - 3}}, "close",
                       faded(muted), faded(muted));
            if (hovered && !dragging && !close_hovered) {
                ImGui::BeginTooltip();
                const float tip_width = std::clamp(width - 64, 120.0f, 440.0f);
                ImGui::PushTextWrapPos(tip_width);
                bidi_label(row.name, rtl, kTabTextSize);
                if (row.location)
                    bidi_label(*row.location, rtl, kTabTextSize);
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
            } else if (close_hovered) {
                const FillArgument args[] = {{"name", row.name}};
                ImGui::SetTooltip("%s", widget_label(tr_fill(tr_for_direction("Close {name}"), args), rtl).c_str());
            }
            // A dragged tab over this one: the drop goes after it past its middle (before it in
            // the mirrored Arabic row), and a mark shows the edge it lands at.
            if (dragged_index && ImGui::IsMouseHoveringRect(im(r.min), im(r.max), false)) {
                const float mouse_x = ImGui::GetIO().MousePos.x;
                const float middle = (r.min.x + r.max.x) / 2;
                const bool after = rtl ? mouse_x < middle : mouse_x >= middle;
                if (const auto to = tab_drop_index(*dragged_index, index, after)) {
                    const float x = after == rtl ? r.min.x : r.max.x;
                    dl->AddLine(ImVec2(x, r.min.y), ImVec2(x, r.max.y), accent, 2);
                    if (ImGui::IsMouseReleased(ImGuiMouseButton_Left))
                        action = MoveTab{rows[*dragged_index].id, *to};
                }
            }
            if (close_clicked)
                action = CloseTab{row.id};
            else if (clicked && !row.active)
                action = SelectTab{row.id};
            state.widgets.push_back({"doc:" + std::to_string(row.id), r, enabled, row.active});
            state.widgets.push_back({"doc.close:" + std::to_string(row.id), close, enabled, false});
        }
        if (ImGui::BeginPopup("doc.menu")) {
            for (const TabCloseAction& entry :
                 tab_close_actions(state.workspace.tab_order, state.tab_menu, false, rtl)) {
                const bool live = entry.enabled && enabled;
                // Each entry leads with the close icon, greyed with the entry.
                const ImVec2 at = ImGui::GetCursorScreenPos();
                const float line = ImGui::GetTextLineHeight();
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
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    if (action)
        perform_documents_action(state, *action);
    return kDocumentsBarHeight;
}

}

#include "ui/chrome/documents_bar.h"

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

constexpr float kFontSize = 13;
constexpr float kTabPaddingX = 10;
constexpr float kCloseBox = 16;
constexpr float kTabGap = 2;
constexpr float kMaxNameWidth = 200;
constexpr float kDotRoom = 10;

ImVec2 im(Point2 p) { return ImVec2(p.x, p.y); }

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
        rows.push_back({id, untitled_document_name(*tab.session, tab.display_name ? *tab.display_name : std::optional<std::string>()),
                        tab.session->modified, id == state.workspace.active_tab});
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

float draw_documents_bar(AppState& state, float top, float width)
{
    const std::vector<DocumentsRow> rows = documents_rows(state);
    if (rows.empty())
        return 0;
    const bool enabled = documents_bar_enabled(state);
    const bool rtl = state.interface_language == "ar";
    const bool dark = interface_is_dark(state);
    const ImU32 background = dark ? IM_COL32(36, 37, 40, 255) : IM_COL32(236, 236, 236, 255);
    const ImU32 card = dark ? IM_COL32(52, 54, 58, 255) : IM_COL32(255, 255, 255, 255);
    const ImU32 hover = dark ? IM_COL32(60, 63, 68, 255) : IM_COL32(225, 228, 232, 255);
    const ImU32 text = dark ? IM_COL32(225, 226, 228, 255) : IM_COL32(50, 49, 48, 255);
    const ImU32 muted = dark ? IM_COL32(150, 152, 156, 255) : IM_COL32(120, 120, 120, 255);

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
        ImFont* font = ImGui::GetFont();
        dl->AddRectFilled(ImVec2(0, top), ImVec2(width, top + kDocumentsBarHeight), background);
        float cursor = rtl ? width - 8 : 8;
        auto take = [&](float w) {
            const Rect r = rtl ? Rect{{cursor - w, top + 2}, {cursor, top + kDocumentsBarHeight}}
                               : Rect{{cursor, top + 2}, {cursor + w, top + kDocumentsBarHeight}};
            cursor += rtl ? -(w + kTabGap) : w + kTabGap;
            return r;
        };
        auto button = [&](const std::string& id, const Rect& r) {
            ImGui::SetCursorScreenPos(im(r.min));
            const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(r.width(), r.height()));
            return std::pair{clicked && enabled, ImGui::IsItemHovered()};
        };
        for (const DocumentsRow& row : rows) {
            const std::string& label = row.name;
            const float name_width =
                std::min(font->CalcTextSizeA(kFontSize, FLT_MAX, 0, label.c_str()).x, kMaxNameWidth);
            // Unsaved work shows as a dot after the name.
            const float dot_room = row.modified ? kDotRoom : 0;
            const Rect r = take(kTabPaddingX + name_width + dot_room + 6 + kCloseBox + 6);
            const Rect close = rtl ? Rect{{r.min.x + 6, r.min.y + 5}, {r.min.x + 6 + kCloseBox, r.min.y + 5 + kCloseBox}}
                                   : Rect{{r.max.x - 6 - kCloseBox, r.min.y + 5}, {r.max.x - 6, r.min.y + 5 + kCloseBox}};
            // The close box first, so that a click on it does not also select the tab.
            const auto [close_clicked, close_hovered] = button("doc.close:" + std::to_string(row.id), close);
            const auto [clicked, hovered] = button("doc:" + std::to_string(row.id), r);
            if (hovered && enabled && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
                state.tab_menu = row.id;
                ImGui::OpenPopup("doc.menu");
            }
            dl->AddRectFilled(im(r.min), im(r.max), row.active ? card : hovered ? hover : background, 4,
                              ImDrawFlags_RoundCornersTop);
            const float name_x = rtl ? r.max.x - kTabPaddingX - name_width : r.min.x + kTabPaddingX;
            dl->PushClipRect(ImVec2(name_x, r.min.y), ImVec2(name_x + name_width, r.max.y), true);
            note_drawn_text(label);
            dl->AddText(font, kFontSize, ImVec2(name_x, r.min.y + (r.height() - kFontSize) / 2 - 1),
                        row.active ? text : muted, label.c_str());
            dl->PopClipRect();
            if (row.modified) {
                const float dot_x = rtl ? name_x - kDotRoom / 2 : name_x + name_width + kDotRoom / 2;
                dl->AddCircleFilled(ImVec2(dot_x, (r.min.y + r.max.y) / 2), 2.5f, row.active ? text : muted);
            }
            if (close_hovered)
                dl->AddRectFilled(im(close.min), im(close.max), hover, 3);
            const float cx = (close.min.x + close.max.x) / 2, cy = (close.min.y + close.max.y) / 2;
            dl->AddLine(ImVec2(cx - 4, cy - 4), ImVec2(cx + 4, cy + 4), muted, 1.25f);
            dl->AddLine(ImVec2(cx + 4, cy - 4), ImVec2(cx - 4, cy + 4), muted, 1.25f);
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
        const Rect plus = take(24);
        const auto [plus_clicked, plus_hovered] = button("doc.new", plus);
        if (plus_hovered)
            dl->AddRectFilled(im(plus.min), im(plus.max), hover, 4);
        const float px = (plus.min.x + plus.max.x) / 2, py = (plus.min.y + plus.max.y) / 2;
        dl->AddLine(ImVec2(px - 5, py), ImVec2(px + 5, py), text, 1.25f);
        dl->AddLine(ImVec2(px, py - 5), ImVec2(px, py + 5), text, 1.25f);
        if (plus_clicked)
            action = NewTab{};
        state.widgets.push_back({"doc.new", plus, enabled, false});
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    if (action)
        perform_documents_action(state, *action);
    return kDocumentsBarHeight;
}

}

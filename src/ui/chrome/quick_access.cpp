#include "ui/chrome/quick_access.h"

#include "ui/chrome/chrome_text.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/icon_painter.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <optional>

namespace calvera::ui {

namespace {

constexpr std::size_t kMostLabels = 100;
constexpr float kButtonWidth = 26, kButtonHeight = 24, kArrowWidth = 12, kGap = 2, kEdge = 8;
constexpr float kListWidth = 210, kListHeight = 360, kRowHeight = 20, kRowText = 6, kFontSize = 12;

ImVec2 im(Point2 p) { return ImVec2(p.x, p.y); }

// A curved arrow, turning back (undo) or forward (redo), drawn facing the way it acts.
void paint_turn_arrow(ImDrawList* dl, const Rect& r, bool back, ImU32 colour)
{
    const float cx = (r.min.x + r.max.x) / 2, cy = (r.min.y + r.max.y) / 2;
    const float s = back ? -1.0f : 1.0f;
    dl->PathArcTo(ImVec2(cx, cy + 1), 5.5f, back ? 3.4f : -0.25f, back ? 6.6f : 2.9f, 12);
    dl->PathStroke(colour, 0, 1.5f);
    const ImVec2 tip(cx + s * 5.5f, cy + 1);
    dl->AddTriangleFilled(ImVec2(tip.x - 3.5f, tip.y - 1), ImVec2(tip.x + 3.5f, tip.y - 1), ImVec2(tip.x, tip.y + 3.5f),
                          colour);
}

}

std::vector<std::string> undo_history_labels(const engine::Session& session)
{
    std::vector<std::string> labels;
    const auto& stack = session.undo_stack;
    for (std::size_t i = stack.size(); i-- > 0 && labels.size() < kMostLabels;)
        labels.push_back(stack[i]->label);
    return labels;
}

std::string undo_history_footer(std::size_t hovered)
{
    if (hovered == 0)
        return std::string(tr("Cancel"));
    if (hovered == 1)
        return std::string(tr("Undo 1 Action"));
    const std::string n = std::to_string(hovered);
    const std::array<FillArgument, 1> args{FillArgument{"n", n}};
    return tr_fill(tr("Undo {n} Actions"), args);
}

float quick_access_extent() { return kEdge + 3 * kButtonWidth + kArrowWidth + 3 * kGap; }

void draw_quick_access(AppState& state, float width, float row_height)
{
    const bool rtl = state.interface_language == "ar";
    const bool dark = interface_is_dark(state);
    const ImU32 icon = dark ? IM_COL32(214, 215, 218, 255) : IM_COL32(60, 59, 58, 255);
    const ImU32 disabled = dark ? IM_COL32(100, 102, 106, 255) : IM_COL32(180, 178, 176, 255);
    const ImU32 hover = dark ? IM_COL32(60, 63, 68, 255) : IM_COL32(225, 223, 221, 255);
    const ImU32 highlight = dark ? IM_COL32(50, 80, 130, 255) : IM_COL32(204, 222, 245, 255);
    const ImU32 text = dark ? IM_COL32(225, 226, 228, 255) : IM_COL32(50, 49, 48, 255);
    const engine::Session& session = state.session;
    const bool can_undo = !session.undo_stack.empty();
    const bool can_redo = !session.redo_stack.empty();

    // From the far end inward: Redo, the list arrow, Undo, Save; they read Save, Undo, arrow, Redo.
    const float total = 3 * kButtonWidth + kArrowWidth + 3 * kGap;
    const float begin = rtl ? kEdge : width - kEdge - total;
    const float top = (row_height - kButtonHeight) / 2;
    float cursor = rtl ? begin + total : begin;
    auto take = [&](float w) {
        const Rect r = rtl ? Rect{{cursor - w, top}, {cursor, top + kButtonHeight}} : Rect{{cursor, top}, {cursor + w, top + kButtonHeight}};
        cursor += rtl ? -(w + kGap) : w + kGap;
        return r;
    };
    const Rect save = take(kButtonWidth), undo = take(kButtonWidth), arrow = take(kArrowWidth), redo = take(kButtonWidth);

    ImGui::SetNextWindowPos(ImVec2(std::min(save.min.x, redo.min.x), top));
    ImGui::SetNextWindowSize(ImVec2(total, kButtonHeight));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoBackground;
    std::optional<std::pair<std::string, json::Value>> command;
    if (ImGui::Begin("norvel_quick_access", nullptr, flags)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        auto button = [&](const char* id, const Rect& r, bool enabled) {
            ImGui::SetCursorScreenPos(im(r.min));
            const bool clicked = ImGui::InvisibleButton(id, ImVec2(r.width(), r.height()));
            const bool hovered = ImGui::IsItemHovered();
            if (hovered && enabled)
                dl->AddRectFilled(im(r.min), im(r.max), hover, 4);
            return clicked && enabled;
        };
        if (button("qat:file.save", save, true))
            command = {"file.save", json::Value::object()};
        paint_icon(dl, Rect{{save.min.x + 5, save.min.y + 4}, {save.max.x - 5, save.max.y - 4}}, "save", icon, icon);
        if (button("qat:edit.undo", undo, can_undo))
            command = {"edit.undo", json::Value::object()};
        paint_turn_arrow(dl, undo, !rtl, can_undo ? icon : disabled);
        if (button("qat_undo_list", arrow, can_undo))
            ImGui::OpenPopup("qat_undo_history");
        paint_icon(dl, Rect{{arrow.min.x + 1.5f, arrow.min.y + 7.5f}, {arrow.max.x - 1.5f, arrow.max.y - 7.5f}}, "dropdown",
                   can_undo ? icon : disabled, can_undo ? icon : disabled);
        if (button("qat:edit.redo", redo, can_redo))
            command = {"edit.redo", json::Value::object()};
        paint_turn_arrow(dl, redo, rtl, can_redo ? icon : disabled);
        state.widgets.push_back({"qat:file.save", save, true, false});
        state.widgets.push_back({"qat:edit.undo", undo, can_undo, false});
        state.widgets.push_back({"qat_undo_list", arrow, can_undo, false});
        state.widgets.push_back({"qat:edit.redo", redo, can_redo, false});

        // The list drops down under its arrow, its start edge on the arrow's.
        ImGui::SetNextWindowPos(ImVec2(rtl ? arrow.min.x : arrow.max.x - kListWidth, arrow.max.y + 2));
        if (ImGui::BeginPopup("qat_undo_history")) {
            const std::vector<std::string> labels = undo_history_labels(session);
            std::optional<std::size_t> hovered, clicked;
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
            const float list_height = std::min(kListHeight, kRowHeight * static_cast<float>(labels.size()));
            if (ImGui::BeginChild("qat_undo_rows", ImVec2(kListWidth, list_height))) {
                ImDrawList* rows = ImGui::GetWindowDrawList();
                std::vector<Rect> boxes;
                for (std::size_t i = 0; i < labels.size(); ++i) {
                    const ImVec2 at = ImGui::GetCursorScreenPos();
                    const std::string id = "qat_undo_row:" + std::to_string(i);
                    if (ImGui::InvisibleButton(id.c_str(), ImVec2(kListWidth, kRowHeight)))
                        clicked = i;
                    if (ImGui::IsItemHovered())
                        hovered = i;
                    const Rect box{{at.x, at.y}, {at.x + kListWidth, at.y + kRowHeight}};
                    boxes.push_back(box);
                    state.widgets.push_back({id, box, true, false});
                }
                // Every row from the newest to the one under the pointer is taken.
                for (std::size_t i = 0; i < boxes.size(); ++i) {
                    const Rect& box = boxes[i];
                    if (hovered && i <= *hovered)
                        rows->AddRectFilled(im(box.min), im(box.max), highlight);
                    note_drawn_text(labels[i]);
                    const ChromeTextSize extent = chrome_text_size(kFontSize, labels[i], rtl);
                    const float x = rtl ? box.max.x - kRowText - extent.width : box.min.x + kRowText;
                    rows->PushClipRect(ImVec2(box.min.x + kRowText, box.min.y), ImVec2(box.max.x - kRowText, box.max.y), true);
                    chrome_text(rows, kFontSize, ImVec2(x, (box.min.y + box.max.y - extent.height) / 2), text, labels[i], rtl);
                    rows->PopClipRect();
                }
            }
            ImGui::EndChild();
            ImGui::PopStyleVar();
            ImGui::Separator();
            const std::string footer = undo_history_footer(hovered ? *hovered + 1 : 0);
            note_drawn_text(footer);
            const ChromeTextSize extent = chrome_text_size(kFontSize, footer, rtl);
            const ImVec2 at = ImGui::GetCursorScreenPos();
            ImGui::Dummy(ImVec2(kListWidth, extent.height + 4));
            chrome_text(ImGui::GetWindowDrawList(), kFontSize,
                        ImVec2(at.x + std::max(0.0f, (kListWidth - extent.width) / 2), at.y + 2), text, footer, rtl);
            if (clicked) {
                command = {"edit.undoTo", json::Value::object({{"count", *clicked + 1}})};
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    if (command) {
        if (auto reply = dispatch_command(state, command->first, command->second); !reply)
            show_notice(state, reply.error());
    }
}

}

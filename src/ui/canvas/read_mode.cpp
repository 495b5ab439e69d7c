/*
 * Turns the canvas's scroll position into a page number and two arrow states, and paints these as
 * a row of four items over the foot of the view. read_mode_nav does the arithmetic alone.
 * draw_read_mode_bar takes its result, measures the items first so that the row can be centred,
 * then draws them and notes at most one click, which it acts on after the overlay has ended.
 */
#include "ui/canvas/read_mode.h"

#include "ui/canvas/canvas.h"
#include "ui/canvas/overlay_window.h"
#include "ui/chrome/chrome_text.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace calvera::ui {
namespace {

constexpr const char* kWindowId = "canvas.read_mode.bar";
constexpr float kTextSize = 13;
constexpr float kArrowSize = 18;
constexpr float kPaddingX = 10;
constexpr float kGap = 6;
constexpr float kCorner = 6;
constexpr float kBottomRoom = 10;
// A scroll this close to an end counts as being there.
constexpr float kEndSlack = 0.5f;

struct Button {
    std::string id;
    std::string label;
    float size = kTextSize;
    bool enabled = true;
    // A view, not a copy: the text it points to must outlive the button, as the string literals
    // used here do.
    std::string_view hover;  // English, translated when shown
    float width = 0;
};

}

ReadModeNav read_mode_nav(const CanvasState& canvas)
{
    ReadModeNav nav;
    const std::vector<Rect>& rects = canvas.placement.rects;
    nav.count = rects.size();
    nav.previous = canvas.scroll_offset.x > kEndSlack;
    nav.next = canvas.max_scroll.x - canvas.scroll_offset.x > kEndSlack;
    std::uint64_t index = 0;
    if (canvas.read_target_page) {
        index = *canvas.read_target_page;
    } else if (rects.size() >= 2) {
        // The distance between the left edges of the first two pages is one page turn. With edges
        // at 0 and 820 and a scroll offset of 1640, the index is 2 and the page shown is 3.
        const float stride = std::abs(rects[1].min.x - rects[0].min.x);
        // A stride of zero, or one that is infinite or not a number, would make the division
        // meaningless, so it counts as the first page.
        const float at = std::isnormal(stride) ? std::round(canvas.scroll_offset.x / stride) : 0;
        // Only a positive value is cast, as converting a negative float to an unsigned integer is
        // undefined.
        index = at > 0 ? static_cast<std::uint64_t>(at) : 0;
    }
    // The upper bound is at least 1 because std::clamp needs ordered bounds; with no pages the
    // result is page 1 of 0.
    nav.page = std::clamp<std::uint64_t>(index + 1, 1, std::max<std::uint64_t>(nav.count, 1));
    return nav;
}

void draw_read_mode_bar(AppState& state)
{
    const CanvasState& canvas = *state.canvas;
    if (!state.session.view.readMode || !canvas.view_rect)
        return;
    const ReadModeNav nav = read_mode_nav(canvas);
    const bool rtl = state.interface_language == "ar";
    Button buttons[] = {
        {"read_mode.previous", "\u2039", kArrowSize, nav.previous, "Previous Page"},
        {"read_mode.page", std::to_string(nav.page) + " / " + std::to_string(nav.count), kTextSize, true, {}},
        {"read_mode.next", "\u203a", kArrowSize, nav.next, "Next Page"},
        {"read_mode.edit", std::string(tr("Edit Document")), kTextSize, true, {}},
    };
    float total = 0;
    for (Button& b : buttons) {
        b.width = chrome_text_size(b.size, b.label, rtl).width + 2 * kPaddingX;
        total += b.width;
    }
    // Three gaps between the four items and one at either end, 30 points in all. The loop below
    // advances by the same gap.
    total += kGap * 3 + 2 * kGap;
    const Rect& view = *canvas.view_rect;
    // A bar wider than the view starts at its left edge and runs over on the right.
    const float left = std::max(view.min.x, (view.min.x + view.max.x - total) / 2);
    const float top = std::max(view.min.y, view.max.y - kReadModeBarHeight - kBottomRoom);
    const Rect bar{{left, top}, {left + total, top + kReadModeBarHeight}};
    const ThemePalette palette = current_palette(state);
    int clicked = -1;
    if (begin_canvas_overlay(kWindowId, bar, OverlayInput::Takes)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(ImVec2(bar.min.x, bar.min.y + 2), ImVec2(bar.max.x, bar.max.y + 2), palette.shadow, kCorner);
        dl->AddRectFilled(ImVec2(bar.min.x, bar.min.y), ImVec2(bar.max.x, bar.max.y), palette.raised_fill, kCorner);
        dl->AddRect(ImVec2(bar.min.x, bar.min.y), ImVec2(bar.max.x, bar.max.y), palette.border, kCorner);
        state.widgets.push_back({"read_mode.bar", bar, true, false});
        float x = bar.min.x + kGap;
        // The indexes are fixed by the order of `buttons`: 1 is the page label, and 0, 2 and 3 are
        // matched again when the click is handled.
        for (int i = 0; i < 4; ++i) {
            const Button& b = buttons[i];
            const Rect r{{x, bar.min.y + 4}, {x + b.width, bar.max.y - 4}};
            const bool is_label = i == 1;
            bool hovered = false;
            if (!is_label) {
                ImGui::SetCursorScreenPos(ImVec2(r.min.x, r.min.y));
                ImGui::PushID(i);
                // The button is submitted even when disabled, so it still shows its tooltip, but
                // its click is dropped. All share one label, hence the pushed index.
                if (ImGui::InvisibleButton("##nav", ImVec2(r.width(), r.height())) && b.enabled)
                    clicked = i;
                hovered = ImGui::IsItemHovered();
                ImGui::PopID();
                if (b.enabled && ImGui::IsItemActive())
                    dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), palette.accent_tint, 4);
                else if (b.enabled && hovered)
                    dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), palette.hover_fill, 4);
                if (hovered && !b.hover.empty()) {
                    const std::string_view hover = tr(b.hover);
                    note_drawn_text(hover);
                    show_tooltip(hover, rtl);
                }
            }
            const ChromeTextSize extent = chrome_text_size(b.size, b.label, rtl);
            chrome_text(dl, b.size, ImVec2(r.min.x + (r.width() - extent.width) / 2, r.min.y + (r.height() - extent.height) / 2),
                        b.enabled ? palette.text : palette.text_faint, b.label, rtl);
            note_drawn_text(b.label);
            state.widgets.push_back({b.id, r, b.enabled, false});
            x = r.max.x + kGap;
        }
    }
    end_canvas_overlay();
    if (clicked == 0)
        (void)read_mode_step(state, -1);
    else if (clicked == 2)
        (void)read_mode_step(state, +1);
    else if (clicked == 3)
        (void)dispatch_command(state, "view.printLayout", json::Value::object());
}

}

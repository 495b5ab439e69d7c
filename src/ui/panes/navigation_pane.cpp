#include "ui/panes/navigation_pane.h"

#include "engine/cmd/routines.h"
#include "ui/chrome/chrome_text.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/navigation_outline.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/side_panes.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"

#include <imgui.h>

#include <cmath>
#include <string>

namespace calvera::ui {
namespace {

constexpr float kHeadingSize = 12.5f;
constexpr float kRowHeight = 24;
constexpr float kEmptyTextSize = 12;
constexpr std::string_view kEmptyOutline = tr_noop("Create an interactive outline of your document.\n\nIt's a great way to keep track of where you are or quickly move your content around.\n\nTo get started, go to the Home tab and apply Heading styles to the headings in your document.");

void go_to_heading(AppState& state, const HeadingEntry& heading)
{
    const doc::Pos pos{doc::StoryRef::body(), heading.path, 0};
    if (!dispatch_command(state, "caret.set", json::Value::object({{"pos", engine::pos_value(pos)}})))
        return;
    // The heading's line comes to the top of the view, not merely into it, and typing goes on there.
    state.canvas.jump_to_caret = true;
    state.canvas_focus_request = true;
}

}

void navigation_pane(AppState& state)
{
    if (side_pane_header(state, "nav_pane", "Navigation")) {
        (void)dispatch_command(state, "view.navigationPane", json::Value::object({{"value", false}}));
        return;
    }
    const bool mirrored = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    const std::vector<HeadingEntry> headings = navigation_headings(state.session.document);
    ImGui::BeginChild("nav_list", ImVec2(0, 0), false);
    const float width = ImGui::GetContentRegionAvail().x;
    if (headings.empty()) {
        const std::string_view text = tr(kEmptyOutline);
        note_drawn_text(text);
        panes_detail::wrapped_text(text, kEmptyTextSize, width, palette.text_muted, mirrored);
    } else {
        const doc::Pos& caret = state.session.selection.focus;
        const auto current = caret.story == doc::StoryRef::body() ? current_heading(headings, caret.path) : std::nullopt;
        ImDrawList* dl = ImGui::GetWindowDrawList();
        for (std::size_t i = 0; i < headings.size(); ++i) {
            const HeadingEntry& heading = headings[i];
            const std::string id = "nav.heading:" + std::to_string(i);
            Rect row;
            const bool clicked = panes_detail::pane_row(id.c_str(), kRowHeight, current == i, palette, row);
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("%s", widget_label(heading.text, heading_is_rtl(heading.text)).c_str());
            // A heading in a right-to-left script stands at the right edge, whatever the interface.
            const bool rtl = heading_is_rtl(heading.text);
            const float indent = std::round(heading.level * kNavHeadingIndent * 32) / 32;
            const float room = row.width() - indent - 8;
            const ChromeTextSize extent = chrome_text_size(kHeadingSize, heading.text, rtl);
            const float x = rtl ? row.max.x - 4 - indent - std::min(extent.width, room) : row.min.x + 4 + indent;
            dl->PushClipRect(ImVec2(row.min.x + 2, row.min.y), ImVec2(row.max.x - 2, row.max.y), true);
            const ImVec2 at(x, row.min.y + (row.height() - extent.height) / 2);
            if (heading.level == 0)
                panes_detail::semibold_text(dl, kHeadingSize, at, palette.text, heading.text, rtl);
            else
                chrome_text(dl, kHeadingSize, at, palette.text, heading.text, rtl);
            dl->PopClipRect();
            note_drawn_text(heading.text);
            state.widgets.push_back({id, row, true, current == i});
            if (clicked)
                go_to_heading(state, heading);
        }
    }
    ImGui::EndChild();
}

}

/*
 * Draws the list of accessibility findings in a side pane and turns a click on a row into document
 * commands. Each frame takes the findings from the pane memory, where they stay until the
 * session's generation or revision moves and the check has to run again. The rows only report what
 * was clicked; the commands are worked out and dispatched after the whole list is drawn, so no row
 * is laid out from a document that changed halfway through the frame.
 */
#include "ui/panes/accessibility_pane.h"

#include "engine/cmd/file/accessibility_check.h"
#include "ui/chrome/chrome_text.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/navigation_outline.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/pane_memory.h"
#include "ui/panes/side_panes.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"

#include <imgui.h>

#include <optional>
#include <string_view>

namespace calvera::ui {
namespace {

using panes_detail::im;

constexpr float kIssueSize = 12.5f;
constexpr float kAdviceSize = 11.5f;
constexpr float kRowGap = 4;

// `is` is a type test of json::Value called through a member pointer, so a missing member and one
// of the wrong type both come back as null and callers need a single check.
const json::Value* member_of(const json::Value& value, std::string_view key, bool (json::Value::*is)() const)
{
    const json::Value* member = value.get(key);
    return member && (member->*is)() ? member : nullptr;
}

const std::vector<json::Value>& current_findings(AppState& state)
{
    AccessibilityFindings& kept = pane_memory(state).accessibility;
    // `keep` answers false once for each new state, because it records that state as it answers;
    // the check must therefore run right here, or the old findings would pass as current.
    if (!kept.stamp.keep(state.session)) {
        kept.issues = engine::run_accessibility_check(state.session.document);
        ++kept.runs;
    }
    return kept.issues;
}

struct Click {
    std::size_t index = 0;
    bool action = false;
};

// One finding: the problem as a frameless button, the advice under it, the fix button. A click on
// the problem or the button is reported; the advice is plain text.
void issue_row(AppState& state, const json::Value& issue, std::size_t index, bool rtl, std::optional<Click>& click)
{
    const ThemePalette palette = current_palette(state);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The floor of 40 keeps the wrap width at 32 or more after the inset of 8, and gives the
    // invisible button a width above zero, which ImGui requires.
    const float width = std::max(ImGui::GetContentRegionAvail().x, 40.0f);
    const json::Value* text = member_of(issue, "issue", &json::Value::is_string);
    const std::string_view shown = text ? tr(text->str()) : std::string_view();
    note_drawn_text(shown);
    // A right-to-left text is aligned right even in an unmirrored interface; the fix button
    // further down follows the interface direction alone.
    const bool text_rtl = rtl || heading_is_rtl(shown);
    const std::vector<std::string> lines = panes_detail::wrap_lines(shown, kIssueSize, width - 8, text_rtl);
    const float line_height = chrome_text_size(kIssueSize, "Ag", false).height;
    // The extra 6 is split into 3 above and 3 below the text: two lines of 15 make a row of 36,
    // with the first line starting 3 down.
    const float height = static_cast<float>(lines.size()) * line_height + 6;
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const std::string id = "a11y.issue:" + std::to_string(index);
    if (ImGui::InvisibleButton(id.c_str(), ImVec2(width, height)))
        click = Click{index, false};
    const Rect row{{top.x, top.y}, {top.x + width, top.y + height}};
    // This asks about the last submitted item, so it has to follow the invisible button directly;
    // the fill is also added before the text so that it lies beneath it.
    if (ImGui::IsItemHovered())
        dl->AddRectFilled(im(row.min), im(row.max), palette.hover_fill, 3);
    float y = row.min.y + 3;
    for (const std::string& line : lines) {
        const ChromeTextSize extent = chrome_text_size(kIssueSize, line, text_rtl);
        const float x = text_rtl ? row.max.x - 4 - extent.width : row.min.x + 4;
        chrome_text(dl, kIssueSize, ImVec2(x, y), palette.accent, line, text_rtl);
        y += line_height;
    }
    state.widgets.push_back({id, row, true, false});

    if (const json::Value* fix = member_of(issue, "fix", &json::Value::is_string)) {
        const std::string_view advice = tr(fix->str());
        note_drawn_text(advice);
        // The invisible button has already moved the cursor below the row, so only x changes here,
        // to line the advice up with the inset of the problem text.
        ImGui::SetCursorScreenPos(ImVec2(top.x + 4, ImGui::GetCursorScreenPos().y));
        panes_detail::wrapped_text(advice, kAdviceSize, width - 8, palette.text_muted, text_rtl);
    }
    const json::Value* action = member_of(issue, "action", &json::Value::is_object);
    const json::Value* label = action ? member_of(*action, "label", &json::Value::is_string) : nullptr;
    if (label) {
        const std::string_view caption = tr(label->str());
        // Mirrored rows need the width to find the button's left edge: a row from 0 to 300 with a
        // caption of 60 puts it at 300 - 4 - 80 = 216.
        const float caption_width = chrome_text_size(panes_detail::kPaneButtonTextSize, caption, rtl).width + 20;
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::Dummy(ImVec2(1, 2));
        Rect button;
        const Point2 corner{rtl ? top.x + width - 4 - caption_width : top.x + 4, at.y + 2};
        if (panes_detail::pane_text_button(state, "a11y.action:" + std::to_string(index), caption, corner, rtl, true, true,
                                           button))
            click = Click{index, true};
        ImGui::SetCursorScreenPos(ImVec2(top.x, button.max.y));
    }
    ImGui::Dummy(ImVec2(width, kRowGap));
}

}

// `valid` starts false, so the first call answers false even for a session whose generation and
// revision are both 0.
bool DocumentStamp::keep(const engine::Session& session)
{
    if (valid && generation == session.generation && revision == session.revision)
        return true;
    generation = session.generation;
    revision = session.revision;
    valid = true;
    return false;
}

std::vector<PaneCommand> accessibility_click_commands(const json::Value& issue, bool action_clicked)
{
    std::vector<PaneCommand> out;
    if (!issue.is_object())
        return out;
    // Going to the place comes before the action, so the fix runs with the selection or caret
    // already there. A finding with both "select" and "pos" gives only "select.range".
    if (const json::Value* select = member_of(issue, "select", &json::Value::is_object))
        out.push_back({"select.range", *select});
    else if (const json::Value* pos = member_of(issue, "pos", &json::Value::is_object))
        out.push_back({"caret.set", json::Value::object({{"pos", *pos}})});
    const json::Value* action = member_of(issue, "action", &json::Value::is_object);
    const json::Value* command = action ? member_of(*action, "command", &json::Value::is_string) : nullptr;
    if (action_clicked && command) {
        const json::Value* params = action->get("params");
        out.push_back({std::string(command->str()), params ? *params : json::Value::object()});
    }
    return out;
}

void accessibility_pane(AppState& state)
{
    if (side_pane_header(state, "accessibility_pane", "Accessibility")) {
        (void)dispatch_command(state, "view.accessibilityPane", json::Value::object({{"value", false}}));
        return;
    }
    const bool rtl = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    // A copy: the commands a click runs change the document, and with it the kept findings.
    const std::vector<json::Value> issues = current_findings(state);
    if (issues.empty()) {
        const std::string_view none = tr("No accessibility issues found.");
        note_drawn_text(none);
        panes_detail::wrapped_text(none, kIssueSize, ImGui::GetContentRegionAvail().x, palette.text_muted, rtl);
        return;
    }
    std::optional<Click> click;
    ImGui::BeginChild("a11y_issues", ImVec2(0, 0), false);
    for (std::size_t i = 0; i < issues.size(); ++i) {
        // Each row in an id scope of its own, so that equal findings never share widget ids.
        ImGui::PushID(static_cast<int>(i));
        issue_row(state, issues[i], i, rtl, click);
        ImGui::PopID();
    }
    // ImGui wants EndChild after every BeginChild, whatever that returned, so nothing may leave
    // the function between the two.
    ImGui::EndChild();
    if (!click)
        return;
    // The index refers to the copy taken above, which stays as it was drawn while the commands
    // change the document.
    const std::vector<PaneCommand> commands = accessibility_click_commands(issues[click->index], click->action);
    state.canvas_focus_request = true;
    for (const PaneCommand& command : commands)
        (void)dispatch_command(state, command.id, command.params);
}

}

/*
 * Draws a one-row toolbar window with three dropdown settings, a navigation button and two buttons
 * that leave the reading view. The row is laid out afresh on every call by a Place, whose x counts
 * from the start edge, so the same code serves both writing directions. Buttons and separators
 * take their space from it in order and move it on. The dropdowns show what the session's reading
 * settings hold and change them only by dispatching commands. Button captions and menu ticks come
 * from the same helper functions, which keeps the two in agreement.
 */
#include "ui/ribbon/read_mode_toolbar.h"

#include "engine/session.h"
#include "ui/chrome/chrome_text.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/navigation_pane.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

constexpr float kRowHeight = 40;
constexpr float kTitleSize = 14;
constexpr float kTextSize = 12.5f;
constexpr float kPadding = 10;
constexpr float kGap = 8;

// English label and the value sent to "view.readColumnWidth". read_column_label picks entries by
// index, so the order must follow its width limits.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kColumns = {{
    {tr_noop("Auto"), "auto"},
    {tr_noop("Narrow"), "narrow"},
    {tr_noop("Medium"), "medium"},
    {tr_noop("Wide"), "wide"},
    {tr_noop("Page"), "page"},
}};
// Whole percentages, compared directly with the result of read_text_percent to find the entry to
// tick.
constexpr std::array<long, 6> kTextSizes = {75, 90, 100, 110, 125, 150};
constexpr std::array<double, 4> kSpacings = {1, 1.25, 1.5, 2};

// "%g" drops trailing zeros and keeps six significant digits: 2.0 gives "2" and 1.25 gives "1.25".
std::string shortest(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The layout cursor of the row. x grows away from the start edge, which is the left one, or the
// right one when rtl is set.
struct Place {
    float x = 0;  // where the next control starts, from the row's start edge
    float top = 0;
    float left = 0, right = 0;
    bool rtl = false;
    // Gives the next rectangle without moving the cursor; the caller adds the width and gap to x.
    // With x 12, width 100 and edges 0 and 1000, it starts at 12 from left to right and at 888
    // from right to left. Six pixels are left free above and below.
    [[nodiscard]] Rect take(float width) const
    {
        const float from = rtl ? right - x - width : left + x;
        return Rect{{from, top + 6}, {from + width, top + kRowHeight - 6}};
    }
};

// A flat button with the text layer's label; true when clicked. Records `id`.
bool row_button(AppState& state, const std::string& id, std::string_view label, Place& place, const ThemePalette& palette,
                bool dropdown = false)
{
    // The arrow is part of the measured text, so the button widens to hold it.
    const std::string shown = dropdown ? std::string(label) + " \u25BE" : std::string(label);
    const float width = chrome_text_size(kTextSize, shown, place.rtl).width + 2 * kPadding;
    const Rect r = place.take(width);
    ImGui::SetCursorScreenPos(ImVec2(r.min.x, r.min.y));
    // The invisible button only supplies the clicks and hover; the look is painted through the
    // draw list, fill first so that the label lies on top.
    const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(r.width(), r.height()));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // A pressed button is usually hovered as well, so the pressed state is tested first.
    if (ImGui::IsItemActive())
        dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), palette.accent_tint, 4);
    else if (ImGui::IsItemHovered())
        dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), palette.hover_fill, 4);
    const ChromeTextSize size = chrome_text_size(kTextSize, shown, place.rtl);
    chrome_text(dl, kTextSize, ImVec2(r.min.x + (r.width() - size.width) / 2, r.min.y + (r.height() - size.height) / 2),
                palette.text, shown, place.rtl);
    note_drawn_text(shown);
    state.widgets.push_back({id, r, true, false});
    // A label 60 wide makes a button of 80, and the next control starts 88 further on.
    place.x += width + kGap;
    return clicked;
}

// A vertical line inset four pixels more than the buttons; it moves the cursor on by its one pixel
// and a gap.
void separator(Place& place, const ThemePalette& palette)
{
    const Rect r = place.take(1);
    ImGui::GetWindowDrawList()->AddLine(ImVec2(r.min.x, r.min.y + 4), ImVec2(r.min.x, r.max.y - 4), palette.border);
    place.x += 1 + kGap;
}

// A menu under a dropdown: one selectable entry a choice; the one chosen runs its command.
struct Choice {
    // The name under which the entry is recorded in state.widgets.
    std::string id;
    std::string label;  // shown as it is
    bool selected = false;
    // A view, so the text behind it must outlive the menu; the toolbar passes string literals.
    std::string_view command;
    json::Value params;
};

void choice_menu(AppState& state, const char* popup, const std::vector<Choice>& choices)
{
    // False while the popup is closed, and EndPopup may be called only after a true result. The
    // name must equal the one given to OpenPopup, in the same ImGui id scope.
    if (!ImGui::BeginPopup(popup))
        return;
    const bool rtl = state.interface_language == "ar";
    for (const Choice& choice : choices) {
        const bool clicked = ImGui::MenuItem(widget_label(choice.label, rtl).c_str(), nullptr, choice.selected);
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        state.widgets.push_back({choice.id, Rect{{lo.x, lo.y}, {hi.x, hi.y}}, true, choice.selected});
        note_drawn_text(choice.label);
        if (clicked) {
            // A refused change leaves the setting as it was; the toolbar shows it as it stands.
            (void)dispatch_command(state, choice.command, choice.params);
            ImGui::CloseCurrentPopup();
        }
    }
    ImGui::EndPopup();
}

}

std::string_view read_column_label(const engine::ReadingSettings& reading)
{
    // With the column switched off, the stored width is ignored.
    if (!reading.column_on)
        return kColumns[0].first;
    // The limits are inclusive and tested in rising order: 180 is still "Narrow" and 240 still
    // "Medium".
    if (reading.column_width <= 180)
        return kColumns[1].first;
    if (reading.column_width <= 240)
        return kColumns[2].first;
    if (reading.column_width <= 350)
        return kColumns[3].first;
    return kColumns[4].first;
}

long read_text_percent(float text_size)
{
    // Rounding absorbs the float's error: 1.1f times 100 is slightly above 110 and becomes exactly
    // 110, so the 110% entry can be ticked by plain equality.
    const double percent = std::round(static_cast<double>(text_size) * 100);
    return percent < 0 ? 0 : static_cast<long>(percent);
}

std::string read_spacing_text(const engine::ReadingSettings& reading)
{
    return reading.spacing_on ? shortest(reading.spacing) + "\u00D7" : std::string();
}

float draw_read_mode_toolbar(AppState& state, float window_width, float top)
{
    // Must come before anything is drawn, since the controls below append their records to this
    // list.
    state.widgets.clear();
    const bool rtl = state.interface_language == "ar";
    const ThemePalette palette = current_palette(state);
    // A reference rather than a copy, so controls further along the row read whatever the settings
    // hold by then.
    const engine::ReadingSettings& reading = state.session.reading;
    // Position and size apply to the next window, so they must be set before Begin.
    ImGui::SetNextWindowPos(ImVec2(0, top));
    ImGui::SetNextWindowSize(ImVec2(window_width, kRowHeight));
    // Three style variables and one colour are pushed here; the pops after End must match those
    // counts.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, palette.panel_fill);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoFocusOnAppearing;
    if (ImGui::Begin("calvera-read-mode-toolbar", nullptr, flags)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddLine(ImVec2(0, top + kRowHeight - 0.5f), ImVec2(window_width, top + kRowHeight - 0.5f), palette.border);
        // The row starts 12 pixels in from the start edge and spans the window's full width.
        Place place{12, top, 0, window_width, rtl};
        state.widgets.push_back({"read_mode.toolbar", Rect{{0, top}, {window_width, top + kRowHeight}}, true, false});

        const std::string_view title = tr("Reading Mode");
        const ChromeTextSize title_size = chrome_text_size(kTitleSize, title, rtl);
        const Rect title_rect = place.take(title_size.width);
        // The heavier look of a heading without a face of its own: drawn twice, a pixel apart.
        for (const float dx : {0.0f, 0.6f})
            chrome_text(dl, kTitleSize, ImVec2(title_rect.min.x + dx, top + (kRowHeight - title_size.height) / 2), palette.text, title,
                        rtl);
        note_drawn_text(title);
        place.x += title_size.width + kGap;
        separator(place, palette);

        const std::string_view column = read_column_label(reading);
        if (row_button(state, "read_mode.column", std::string(tr("Column width")) + ": " + std::string(tr(column)), place, palette, true))
            ImGui::OpenPopup("read_mode.column.menu");
        std::vector<Choice> columns;
        // The tick compares English labels, not translations; read_column_label returns one of
        // these same entries, so exactly one matches.
        for (const auto& [label, value] : kColumns)
            columns.push_back({"read_mode.column:" + std::string(value), std::string(tr(label)), label == column,
                               "view.readColumnWidth", json::Value::object({{"value", value}})});
        choice_menu(state, "read_mode.column.menu", columns);
        separator(place, palette);

        const long percent = read_text_percent(reading.text_size);
        if (row_button(state, "read_mode.textSize", std::string(tr("Text size")) + ": " + std::to_string(percent) + "%", place, palette,
                       true))
            ImGui::OpenPopup("read_mode.textSize.menu");
        std::vector<Choice> sizes;
        // A size outside the list, such as 130%, still shows on the button but leaves every entry
        // without a tick.
        for (const long size : kTextSizes)
            sizes.push_back({"read_mode.textSize:" + std::to_string(size), std::to_string(size) + "%", size == percent,
                             "view.readTextSize", json::Value::object({{"value", size}})});
        choice_menu(state, "read_mode.textSize.menu", sizes);
        separator(place, palette);

        // An empty text means that the document's own spacing applies; it sets the "Document"
        // caption and that entry's tick.
        const std::string spacing = read_spacing_text(reading);
        const std::string spacing_shown = spacing.empty() ? std::string(tr("Document")) : spacing;
        if (row_button(state, "read_mode.lineSpacing", std::string(tr("Line spacing")) + ": " + spacing_shown, place, palette, true))
            ImGui::OpenPopup("read_mode.lineSpacing.menu");
        std::vector<Choice> spacings;
        spacings.push_back({"read_mode.lineSpacing:document", std::string(tr("Document")), spacing.empty(), "view.readLineSpacing",
                            json::Value::object({{"value", "document"}})});
        // The stored multiplier is compared with a small tolerance instead of exact equality. A
        // value such as 1.3 shows on the button and ticks nothing.
        for (const double value : kSpacings)
            spacings.push_back({"read_mode.lineSpacing:" + shortest(value), shortest(value) + "\u00D7",
                                reading.spacing_on && std::abs(reading.spacing - value) < 1e-6, "view.readLineSpacing",
                                json::Value::object({{"value", value}})});
        choice_menu(state, "read_mode.lineSpacing.menu", spacings);
        separator(place, palette);

        // Sends true every time, so this button opens the pane and does not toggle it; the
        // headings tab is then asked for whatever the command answered.
        if (row_button(state, "read_mode.navPane", tr("Navigation Pane"), place, palette)) {
            (void)dispatch_command(state, "view.navigationPane", json::Value::object({{"value", true}}));
            show_navigation_tab(state, "headings");
        }

        // The ways back to editing stand at the row's far end.
        const std::string_view edit = tr("Edit Document"), exit = tr("Exit Read Mode");
        // Two labels, padding on both sides of each, and the one gap between the buttons.
        const float end_width = chrome_text_size(kTextSize, edit, rtl).width + chrome_text_size(kTextSize, exit, rtl).width +
                                4 * kPadding + kGap;
        // x counts from the start edge, so this works in both directions. In a window 1000 wide
        // with labels of 90 and 110, end_width is 248, x becomes 740, and the second button ends
        // at 988, 12 short of the edge. In a narrow window the maximum keeps the buttons after the
        // navigation button, so they run past the far edge instead of covering it.
        place.x = std::max(place.x, window_width - 12 - end_width);
        bool leave = row_button(state, "read_mode.editDocument", edit, place, palette);
        // row_button stands before || so that the exit button is drawn even in the frame where the
        // first one was clicked.
        leave = row_button(state, "read_mode.exit", exit, place, palette) || leave;
        // Both buttons lead to the same command, sent once after the whole row is drawn.
        if (leave)
            (void)dispatch_command(state, "view.printLayout", json::Value::object());
    }
    // ImGui requires End even when Begin returned false, so it stands outside the if.
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    return kRowHeight;
}

}

/*
 * Outlines content controls on the page, tests presses against them and runs their drop-down list
 * or calendar. Geometry flows one way: content_control_rects turns a document range into screen
 * rectangles, painted_content_controls picks and orders the controls, and both the painter and
 * content_control_click read that result, so a press on a button lands where it was drawn. Such a
 * press only stores or clears a ControlPopup in the canvas state; show_content_control_popup draws
 * from it each frame and drops it once the caret's control no longer matches. Edits leave through
 * tool_send as developer commands that name the control by its inside position.
 */
#include "ui/canvas/content_controls.h"

#include "base/civil_date.h"
#include "engine/cmd/fields/controls.h"
#include "engine/cmd/routines.h"
#include "engine/layout_caret_geometry.h"
#include "engine/session.h"
#include "layout/position_geometry.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/object_tools_internal.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/ribbon.h"
#include "ui/theme/theme_palette.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace calvera::ui {

namespace {

// Places of the alternatives in the variant kind.value, compared with index(), so they must follow
// the variant's order. The popup code asks by type with get_if instead; reordering the variant
// would leave that right and these wrong.
constexpr std::size_t kCheckBoxIndex = 2, kComboBoxIndex = 3, kDropDownIndex = 4, kDateIndex = 5;
constexpr float kControlTabHeight = 14;
constexpr float kControlTabMaxWidth = 320;
constexpr float kControlTabTextSize = 9.5f;
constexpr float kControlButtonWidth = 14;
constexpr float kControlButtonMinHeight = 12;

bool same_place(const doc::Pos& a, const doc::Pos& b) { return a == b; }

// Scales all four bytes alike, alpha included, so a factor below 1 also makes the colour more
// transparent. Adding 0.5 rounds to nearest: 255 * 0.55 is 140.25, then 140.75, stored as 140.
ImU32 scaled(ImU32 colour, float factor)
{
    ImU32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float c = static_cast<float>((colour >> shift) & 0xFF) * factor + 0.5f;
        // Without the cap a factor above 1 could carry a byte over into the next channel.
        out |= static_cast<ImU32>(std::min(c, 255.0f)) << shift;
    }
    return out;
}

// All four edges count as inside, so a point on the border shared by two rectangles is in both and
// the one tested first wins.
bool contains(const Rect& r, Point2 p) { return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y; }

// The year and month of a count of days since 1970-01-01.
std::pair<std::int64_t, std::uint32_t> civil_month(std::int64_t days)
{
    const base::CivilDate date = base::civil_from_days(days);
    return {date.year, date.month};
}

std::int64_t today_days()
{
    using namespace std::chrono;
    // The system clock counts from 1970-01-01 UTC; the cast drops the unfinished part of the day.
    return duration_cast<days>(system_clock::now().time_since_epoch()).count();
}

// The calendar of a date control: the month with its arrows, the days in weeks from Monday, and
// Today. The day picked, if any.
std::optional<engine::ControlDate> draw_calendar(AppState& state, ControlPopup& popup)
{
    std::optional<engine::ControlDate> picked;
    // The title, the grid and a picked date all use these clamped copies, so they agree on one
    // month even when popup holds values outside the range.
    const std::int64_t year = std::clamp<std::int64_t>(popup.year, 1, 9999);
    const std::uint32_t month = std::clamp<std::uint32_t>(popup.month, 1, 12);
    const CalendarMonth shown = calendar_month(year, month);
    // Reads the rectangle of the last item drawn, so it must be called straight after the widget
    // it names.
    const auto record = [&](std::string id) {
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        state.widgets.push_back({std::move(id), Rect{{lo.x, lo.y}, {hi.x, hi.y}}, true, false});
    };
    // The header follows the interface's direction: the earlier month's arrow at its start.
    const bool rtl = interface_is_rtl(state);
    char title[16];
    std::snprintf(title, sizeof title, "%04lld-%02u", static_cast<long long>(year), month);
    const auto arrow = [&](int step) {
        // Both arrows carry the label "month"; the step, -1 or 1, keeps their ids apart.
        ImGui::PushID(step);
        // Drawn arrows: the interface's font has no single guillemets. Each points the way its
        // month lies in the interface's direction.
        const bool points_left = (step < 0) != rtl;
        // The step is written to popup while this frame goes on drawing the month already read
        // from it, so the new month appears on the next frame.
        if (ImGui::ArrowButton("month", points_left ? ImGuiDir_Left : ImGuiDir_Right))
            step_calendar_month(popup.year, popup.month, step);
        record(step < 0 ? "calendar:previous" : "calendar:next");
        ImGui::PopID();
    };
    // Seven day buttons of 22 with six gaps of 2 between them: 166. The header and the Today
    // button are fitted to the same width, so a change to the cell size or spacing must be made
    // here too.
    const float width = 7 * 22 + 6 * 2;
    // Items are placed from left to right, so in a right-to-left interface the later month's arrow
    // is drawn first, which leaves the earlier month's at the right.
    arrow(rtl ? 1 : -1);
    ImGui::SameLine();
    const float title_w = ImGui::CalcTextSize(title).x;
    const float arrow_w = ImGui::GetFrameHeight();
    // Centres the title in what the two arrows and 16 of spacing leave. With arrows 20 wide and a
    // title 50 wide it moves on by (166 - 40 - 16 - 50) / 2 = 30; a title too wide for the room
    // stays where it is.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (width - 2 * arrow_w - 16 - title_w) / 2));
    ImGui::TextUnformatted(title);
    record(std::string("calendar:") + title);
    ImGui::SameLine();
    // Lines the second arrow up with the grid's right edge, unless the title already reaches
    // further, in which case the arrow follows it.
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMin().x + width - arrow_w));
    arrow(rtl ? -1 : 1);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
    // Blank cells before the first day are counted in. A month of 31 days that starts on a
    // Wednesday (first_weekday 2) has 33 cells: cell 2 is day 1, and cell 7 starts the second row
    // with day 6.
    const std::uint32_t cells = shown.first_weekday + shown.days;
    for (std::uint32_t cell = 0; cell < cells; ++cell) {
        if (cell % 7 != 0)
            ImGui::SameLine();
        if (cell < shown.first_weekday) {
            // A blank of a button's size keeps the first day under its weekday.
            ImGui::Dummy(ImVec2(22, 18));
            continue;
        }
        const std::uint32_t day = cell - shown.first_weekday + 1;
        const std::string text = std::to_string(day);
        ImGui::PushID(static_cast<int>(day));
        if (ImGui::Button(text.c_str(), ImVec2(22, 18)))
            picked = engine::ControlDate{static_cast<std::int32_t>(year), month, day};
        record("calendar-day:" + text);
        ImGui::PopID();
    }
    ImGui::PopStyleVar();
    const std::string today_label(tr("Today"));
    if (ImGui::Button(today_label.c_str(), ImVec2(width, 0))) {
        // A clock set before 1970 counts as 1970-01-01, as it does for the opening month.
        const std::int64_t now = std::max<std::int64_t>(today_days(), 0);
        const auto [y, m] = civil_month(now);
        // The distance from the first of the month, counted from 1. Day 40 falls in February 1970,
        // whose first is day 31, so it gives 40 - 31 + 1 = 10.
        const std::int64_t day = now - base::days_from_civil(y, m, 1) + 1;
        picked = engine::ControlDate{static_cast<std::int32_t>(y), m, static_cast<std::uint32_t>(day)};
    }
    record("calendar:today");
    return picked;
}

}

doc::Pos control_inside(const doc::ControlEntry& entry)
{
    doc::Pos inside = entry.start;
    // The start marker takes up kObjectCharBytes of text, so this place is inside even when the
    // control is empty. The popup and the commands both identify a control by it.
    inside.off += kObjectCharBytes;
    return inside;
}

std::vector<Rect> content_control_rects(const AppState& state, const doc::ControlEntry& entry)
{
    std::vector<Rect> out;
    std::vector<std::size_t> pages;
    const CanvasState& canvas = *state.canvas;
    if (!canvas.layout)
        return out;
    // Pages are looked up both in the layout and among the screen rectangles, and the two lists
    // may differ in length; only pages present in both are used.
    const std::size_t count = std::min(state.page_screen_rects.size(), canvas.layout->pages.size());
    const doc::Pos inside = control_inside(entry);
    for (const layout::SelectionRect& r :
         layout::selection_rects(*canvas.layout, state.session.document, inside, entry.end, canvas.current_page)) {
        if (r.page >= count)
            continue;
        // Layout rectangles are relative to their page and unscaled. With a page at x = 100 and a
        // scale of 1.5, an r.x of 40 lands at 160.
        const float z = page_screen_scale(state.page_screen_rects, canvas.pages, r.page, canvas.scale);
        const Rect& page = state.page_screen_rects[r.page];
        const Rect screen{{page.min.x + r.x * z, page.min.y + r.y * z},
                          {page.min.x + (r.x + r.width) * z, page.min.y + (r.y + r.height) * z}};
        // pages and out grow together, so the index of a page in one is the index of its merged
        // rectangle in the other.
        const auto at = std::find(pages.begin(), pages.end(), r.page);
        if (at == pages.end()) {
            pages.push_back(r.page);
            out.push_back(screen);
            continue;
        }
        Rect& merged = out[static_cast<std::size_t>(at - pages.begin())];
        merged = Rect{{std::min(merged.min.x, screen.min.x), std::min(merged.min.y, screen.min.y)},
                      {std::max(merged.max.x, screen.max.x), std::max(merged.max.y, screen.max.y)}};
    }
    // An empty range gives no selection rectangle. A box 4 wide at the caret place stands in for
    // it, so the control can still be outlined, labelled and clicked.
    if (out.empty() && canvas.geometry) {
        if (const auto caret = canvas.geometry->caret_rect(inside, canvas.current_page); caret && caret->page < count) {
            const float z = page_screen_scale(state.page_screen_rects, canvas.pages, caret->page, canvas.scale);
            const Rect& page = state.page_screen_rects[caret->page];
            const Point2 top{page.min.x + caret->x * z, page.min.y + caret->y * z};
            out.push_back(Rect{top, {top.x + 4, top.y + caret->height * z}});
        }
    }
    return out;
}

std::vector<ControlOnCanvas> painted_content_controls(const AppState& state)
{
    std::vector<ControlOnCanvas> out;
    const engine::Session& session = state.session;
    // Needed in design mode too, where it decides which of the many controls is marked as current.
    const auto at_caret = doc::content_control_at(session.document, session.selection.focus);
    std::vector<doc::ControlEntry> shown;
    if (session.design_mode) {
        shown = doc::content_controls_in_story(session.document, session.selection.focus.story);
        // The cut comes before the sort by depth, so it keeps the first controls in the order the
        // story lists them.
        if (shown.size() > kMaxPaintedControls)
            shown.resize(kMaxPaintedControls);
    } else if (at_caret) {
        shown.push_back(*at_caret);
    }
    // Outer controls first, so that inner ones are drawn over them.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const doc::ControlEntry& a, const doc::ControlEntry& b) { return a.depth < b.depth; });
    for (doc::ControlEntry& entry : shown) {
        ControlOnCanvas control;
        // Controls are told apart by their start position. This and the rectangles must be read
        // before entry is moved from below.
        control.current = at_caret && same_place(at_caret->start, entry.start);
        control.rects = content_control_rects(state, entry);
        control.entry = std::move(entry);
        out.push_back(std::move(control));
    }
    return out;
}

// Looks through the whole story, not just the painted controls, so a check box can be toggled by a
// press without the caret standing in it first.
std::vector<std::pair<Rect, doc::Pos>> check_box_hits(const AppState& state)
{
    std::vector<std::pair<Rect, doc::Pos>> out;
    for (const doc::ControlEntry& entry :
         doc::content_controls_in_story(state.session.document, state.session.selection.focus.story)) {
        if (entry.control.kind.value.index() != kCheckBoxIndex)
            continue;
        // The limit counts boxes that have a rectangle, not the controls passed over, and bounds
        // how often the layout is asked on a press.
        if (out.size() >= kMaxPaintedControls)
            break;
        const std::vector<Rect> rects = content_control_rects(state, entry);
        if (!rects.empty())
            out.emplace_back(rects.front(), control_inside(entry));
    }
    return out;
}

// Places the button 1 to the right of the control's last rectangle. If that ends at x = 300,
// starts at y = 200 and is 9 high, the button runs from 301 to 315 and from 200 to 212, the least
// height being 12.
std::optional<Rect> control_button_rect(const ControlOnCanvas& control)
{
    const std::size_t kind = control.entry.control.kind.value.index();
    if (!control.current || control.rects.empty() ||
        (kind != kComboBoxIndex && kind != kDropDownIndex && kind != kDateIndex))
        return std::nullopt;
    const Rect& last = control.rects.back();
    const float height = std::max(last.height(), kControlButtonMinHeight);
    return Rect{{last.max.x + 1, last.min.y}, {last.max.x + 1 + kControlButtonWidth, last.min.y + height}};
}

void paint_content_controls(const AppState& state, ImDrawList* list, const ThemePalette& palette)
{
    if (!list || !state.canvas->layout)
        return;
    for (const ControlOnCanvas& control : painted_content_controls(state)) {
        const ImU32 outline = control.current ? palette.accent : scaled(palette.accent, 0.55f);
        for (const Rect& r : control.rects)
            list->AddRect(ImVec2(r.min.x - 1, r.min.y - 1), ImVec2(r.max.x + 1, r.max.y + 1), outline, 1, 0, 1);
        // The tag stands in for a missing title only in design mode; elsewhere an untitled control
        // gets no tab.
        std::string label = control.entry.control.title;
        if (label.empty() && state.session.design_mode)
            label = control.entry.control.tag;
        if (!label.empty() && !control.rects.empty()) {
            const Rect& first = control.rects.front();
            const float text_width = ImGui::GetFont()->CalcTextSizeA(kControlTabTextSize, FLT_MAX, 0, label.c_str()).x;
            const ImVec2 lo(first.min.x, first.min.y - kControlTabHeight);
            // The width allows 5 on either side of the text, up to the limit; a longer title is
            // cut off by the clip rectangle below.
            const ImVec2 hi(lo.x + std::min(text_width + 10, kControlTabMaxWidth), first.min.y);
            list->AddRectFilled(lo, hi, control.current ? palette.accent : palette.accent_tint, 3,
                                ImDrawFlags_RoundCornersTop);
            list->PushClipRect(lo, hi, true);
            list->AddText(nullptr, kControlTabTextSize, ImVec2(lo.x + 5, lo.y + (kControlTabHeight - kControlTabTextSize) / 2 - 1),
                          control.current ? palette.on_accent : palette.accent_shade, label.c_str());
            // Must match the push above, or the button and the controls that follow would be
            // clipped to this tab.
            list->PopClipRect();
        }
        if (const auto button = control_button_rect(control)) {
            const ImVec2 lo(button->min.x, button->min.y), hi(button->max.x, button->max.y);
            list->AddRectFilled(lo, hi, palette.accent_tint, 1);
            list->AddRect(ImVec2(lo.x + 0.5f, lo.y + 0.5f), ImVec2(hi.x - 0.5f, hi.y - 0.5f), palette.accent, 1, 0, 1);
            const float cx = (lo.x + hi.x) / 2, cy = (lo.y + hi.y) / 2;
            list->AddTriangleFilled(ImVec2(cx - 3.5f, cy - 1.5f), ImVec2(cx + 3.5f, cy - 1.5f), ImVec2(cx, cy + 2.5f),
                                    palette.text);
        }
    }
}

CalendarMonth calendar_month(std::int64_t year, std::uint32_t month)
{
    year = std::clamp<std::int64_t>(year, 1, 9999);
    month = std::clamp<std::uint32_t>(month, 1, 12);
    const std::int64_t first = base::days_from_civil(year, month, 1);
    CalendarMonth out;
    // Day 0, 1970-01-01, was a Thursday, hence the 3 with Monday as 0. The remainder of a negative
    // count can be negative, so 7 is added: 1969-11-01 is day -61, (-58) % 7 is -2, and the result
    // is 5, a Saturday.
    out.first_weekday = static_cast<std::uint32_t>(((first + 3) % 7 + 7) % 7);
    // So 2000 and 2024 are leap years and 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        out.days = 30;
        break;
    case 2:
        out.days = leap ? 29 : 28;
        break;
    default:
        out.days = 31;
    }
    return out;
}

void step_calendar_month(std::int64_t& year, std::uint32_t& month, int step)
{
    // Clamping first keeps an unsigned month of 0 from wrapping round when it is decreased. Only
    // the sign of step counts: any negative step goes back one month, so 2024-01 becomes 2023-12,
    // and 0 changes nothing more.
    month = std::clamp<std::uint32_t>(month, 1, 12);
    if (step < 0) {
        if (month == 1) {
            month = 12;
            --year;
        } else {
            --month;
        }
    } else if (step > 0) {
        if (month == 12) {
            month = 1;
            ++year;
        } else {
            ++month;
        }
    }
}

std::pair<std::int64_t, std::uint32_t> calendar_opening_month(std::string_view date_text, std::int64_t today)
{
    if (const auto date = engine::parse_control_date(date_text))
        return {date->year, date->month};
    return civil_month(std::max<std::int64_t>(today, 0));
}

ControlClick content_control_click(AppState& state, Point2 at)
{
    // Buttons are tested before check boxes. Only the current control has one, so the outer and
    // inner controls around it do not compete for the press.
    for (const ControlOnCanvas& control : painted_content_controls(state)) {
        const auto button = control_button_rect(control);
        if (!button || !contains(*button, at))
            continue;
        auto& popup = state.canvas->objects.control_popup;
        const std::size_t kind = control.entry.control.kind.value.index();
        // Null for the list kinds; the month then stored in their popup is not read, since only
        // the calendar uses it.
        const auto* date = std::get_if<doc::ControlKind::Date>(&control.entry.control.kind.value);
        const auto [year, month] = calendar_opening_month(date ? date->fullDate : std::string_view(), today_days());
        // A press on the button closes whatever popup is open, and both cases answer Button.
        if (popup)
            popup.reset();
        else if (kind == kComboBoxIndex || kind == kDropDownIndex || kind == kDateIndex)
            popup = ControlPopup{control_inside(control.entry), *button, year, month};
        return ControlClick::Button;
    }
    for (const auto& [rect, pos] : check_box_hits(state)) {
        if (contains(rect, at)) {
            (void)tool_send(state, "developer.toggleCheckBox", json::Value::object({{"at", engine::pos_value(pos)}}),
                            true);
            // Returns at the first hit, so one press toggles one box even where rectangles
            // overlap.
            return ControlClick::CheckBox;
        }
    }
    return ControlClick::None;
}

void show_content_control_popup(AppState& state, std::span<const InputEvent> events)
{
    auto& popup = state.canvas->objects.control_popup;
    if (!popup)
        return;
    // Both controls are looked up again each frame, since the document or the caret may have
    // changed since the popup opened. It stays only while its stored place is still the inside of
    // the caret's control.
    const auto at_caret = doc::content_control_at(state.session.document, state.session.selection.focus);
    const auto control = doc::content_control_at(state.session.document, popup->at);
    if (!at_caret || !control || !(control_inside(*at_caret) == popup->at)) {
        popup.reset();
        return;
    }
    const std::vector<doc::ListItem>* items = nullptr;
    if (const auto* combo = std::get_if<doc::ControlKind::ComboBox>(&control->control.kind.value))
        items = &combo->items;
    else if (const auto* list = std::get_if<doc::ControlKind::DropDown>(&control->control.kind.value))
        items = &list->items;
    const bool date = std::holds_alternative<doc::ControlKind::Date>(control->control.kind.value);
    // The control at that place may now be of a kind that has neither list nor calendar.
    if (!items && !date) {
        popup.reset();
        return;
    }
    // The copy gives the place and anchor for this frame, while draw_calendar steps the month in
    // the stored popup.
    const ControlPopup open = *popup;
    bool close = false;
    // At its least width of 180 the window's right edge meets the button's; a wider one grows to
    // the right.
    ImGui::SetNextWindowPos(ImVec2(open.anchor.max.x - 180, open.anchor.max.y + 2));
    ImGui::SetNextWindowSizeConstraints(ImVec2(180, 0), ImVec2(360, 400));
    if (ImGui::Begin("content_control_popup", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoFocusOnAppearing)) {
        // The window takes no focus on appearing, so it is raised explicitly to stay above the
        // others.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        if (date) {
            if (const auto picked = draw_calendar(state, *popup)) {
                (void)tool_send(state, "developer.setDate",
                                json::Value::object({{"at", engine::pos_value(open.at)},
                                                     {"date", engine::control_date_text(*picked)}}),
                                true);
                close = true;
            }
        }
        // The null test skips the loop for a date control, which has no items.
        for (std::size_t i = 0; items && i < items->size(); ++i) {
            const std::string& label = (*items)[i].display.empty() ? (*items)[i].value : (*items)[i].display;
            // Items may share a label, so the id and the command both go by index.
            ImGui::PushID(static_cast<int>(i));
            const bool chosen = ImGui::Selectable(label.c_str(), false, 0, ImVec2(170, 0));
            const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
            state.widgets.push_back({"control-item:" + label, Rect{{lo.x, lo.y}, {hi.x, hi.y}}, true, false});
            ImGui::PopID();
            if (chosen) {
                (void)tool_send(state, "developer.chooseItem",
                                json::Value::object({{"at", engine::pos_value(open.at)}, {"index", i}}), true);
                close = true;
            }
        }
    }
    // ImGui wants End after every Begin, even one that returned false.
    ImGui::End();
    // A press outside the list and its button closes it through the frame's popup surface, which
    // decides that for every transient panel at once.
    for (const InputEvent& event : events) {
        if (const auto* key = std::get_if<KeyEvent>(&event); key && key->pressed && key->key.name == "Escape")
            close = true;
    }
    // Closing waits until here because the code above still reads and writes the popup.
    if (close)
        popup.reset();
}

}

/*
 * Draws the classic File tab for one frame as two ImGui windows side by side: the column with Back
 * and the page entries, then the page that the state names. Clicks travel through AppState: the
 * column acts by select_file_tab_entry or classic_back, and the body, drawn afterwards, reads
 * `backstage` and the page id again, so what the column changed counts in the same frame. Page
 * functions take a PageArea and return true while busy. The helpers at the end hold the rules
 * without drawing: which pages need a document, which greeting fits the hour, and what Back and
 * Escape do.
 */
#include "ui/filetab/classic_file_tab.h"

#include "ui/dialogs/file_dialogs.h"
#include "ui/filetab/file_tab.h"
#include "ui/filetab/file_tab_pages.h"
#include "ui/filetab/file_tab_widgets.h"
#include "ui/filetab/recent_work_page.h"
#include "ui/frame/document_tabs.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/icon_painter.h"

#include <imgui.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <optional>

namespace calvera::ui::filetab {

namespace {

constexpr float kBackRowHeight = 40;
constexpr float kEntryRowHeight = 38;
constexpr float kEntryTextInset = 22;
constexpr float kSelectedBarWidth = 3;
constexpr float kCardGap = 18;

// Both windows are placed anew each frame, so ImGui saves nothing for them, and a click in one
// does not raise it over other windows.
constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoFocusOnAppearing;

// Swaps the top byte, where ImGui's packed colours keep alpha by default, and leaves the other
// three: 0xFF203040 with 0x99 becomes 0x99203040.
std::uint32_t with_alpha(std::uint32_t colour, std::uint8_t alpha)
{
    return (colour & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24);
}

// One entry of the column: the selected one filled with the bar at its left edge, a hovered one
// tinted; a disabled one dimmed and deaf to the pointer. True when clicked.
bool classic_entry(AppState& state, const ThemePalette& pal, const ClassicNavEntry& entry, bool selected, bool enabled)
{
    // One id serves the ImGui button, the accessibility record and the entry in state.widgets, so
    // the three stay tied together.
    const std::string id = "filetab.classic." + std::string(entry.id);
    const std::string_view label = tr(entry.label);
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(kClassicNavWidth, kEntryRowHeight));
    const bool hovered = enabled && ImGui::IsItemHovered();
    ImGui::EndDisabled();
    // These give the rectangle of the item submitted last, so they must be read before another
    // item is added.
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (selected) {
        dl->AddRectFilled(a, b, pal.chrome_bg_deep);
        dl->AddRectFilled(a, ImVec2(a.x + kSelectedBarWidth, b.y), pal.accent);
    } else if (hovered) {
        dl->AddRectFilled(a, b, with_alpha(pal.chrome_bg_deep, 0x99));
    }
    const float px = pt(14);
    const TextSize size = shaped_text_size(px, label, false);
    const bool rtl_label = state.interface_language == "ar";
    // A label wider than the column is cut at the row's edge instead of running into the page
    // area.
    dl->PushClipRect(a, b, true);
    shaped_text(px, Point2{a.x + kEntryTextInset, (a.y + b.y - size.height) / 2},
                enabled ? pal.chrome_text : pal.chrome_text_faint, label, rtl_label);
    dl->PopClipRect();
    note_drawn_text(label);
    const Rect row{{a.x, a.y}, {b.x, b.y}};
    (void)widget_access_info(state.widget_access, id, row, [&](WidgetAccessEntry& e) {
        e.record.role = WidgetRole::Button;
        e.record.selected = selected;
        e.record.enabled = enabled;
        e.record.name = std::string(label);
    });
    state.widgets.push_back({id, row, enabled, selected});
    // A press that comes through the accessibility record counts like a click; for a disabled
    // entry neither has an effect.
    return enabled && (clicked || take_access_press(state.widget_access, id));
}

void classic_nav(AppState& state, const ThemePalette& pal, Rect pane)
{
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Deeper at the top, where Back sits, fading into the column's own colour.
    dl->AddRectFilledMultiColor(ImVec2(pane.min.x, pane.min.y), ImVec2(pane.max.x, pane.max.y), pal.chrome_bg_deep,
                                pal.chrome_bg_deep, pal.chrome_bg, pal.chrome_bg);
    const std::string back_id = "filetab.classic.back";
    const bool back = ImGui::InvisibleButton(back_id.c_str(), ImVec2(kClassicNavWidth, kBackRowHeight));
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    // The icon fills an 18 by 18 square centred 26 from the left edge; in the 40 high row it spans
    // heights 11 to 29.
    const float cx = a.x + 26, cy = (a.y + b.y) / 2;
    const std::string_view icon = icon_is_drawn("chevronLeft") ? "chevronLeft" : "previous";
    paint_icon(dl, Rect{{cx - 9, cy - 9}, {cx + 9, cy + 9}}, icon, pal.chrome_text, pal.chrome_text);
    const Rect back_row{{a.x, a.y}, {b.x, b.y}};
    (void)widget_access_info(state.widget_access, back_id, back_row, [&](WidgetAccessEntry& e) {
        e.record.role = WidgetRole::Button;
        e.record.name = std::string(tr("Back"));
    });
    state.widgets.push_back({back_id, back_row, true, false});
    const bool back_pressed = back || take_access_press(state.widget_access, back_id);
    page_space(6);
    const std::string page = file_tab_page(state);
    const bool open = document_open(state);
    // The choice is only noted in the loop and carried out after it, so every entry of this frame
    // is drawn from the same page and document state.
    std::optional<std::string_view> chosen;
    for (const ClassicNavEntry& entry : kClassicNav) {
        if (classic_entry(state, pal, entry, entry.id == page, open || page_works_without_document(entry.id)))
            chosen = entry.id;
    }
    // Back wins when it and an entry are pressed in the same frame.
    if (back_pressed)
        classic_back(state, ClassicBack::Click);
    else if (chosen)
        select_file_tab_entry(state, *chosen);
}

void share_page(PageArea& area)
{
    page_heading(area, "Share");
    page_space(12);
    page_label(area, tr("Online sharing is not available. Export a copy to share it yourself."), 11, area.palette.text);
    page_space(12);
    if (page_button(area, "filetab.classic.share.export", tr("Export a copy")))
        set_file_tab_page(area.state, "export");
}

// Clicks on a card or on the link are remembered while the page is drawn and carried out at the
// very end, so the page never changes under its own drawing.
void greeting_page(PageArea& area)
{
    AppState& state = area.state;
    if (!document_open(state)) {
        previous_versions_section(area);
        page_space(12);
    }
    page_heading(area, greeting_for_hour(greeting_hour(utc_now_iso8601())));
    std::optional<std::string_view> chosen;
    // SameLine takes its gap from the item spacing, so the cards stand 18 apart; four of them make
    // a row of four card widths plus 54.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kCardGap, 0));
    // Right to left the first card stands at the right.
    const float row_width = static_cast<float>(kStartingPoints.size()) * kTemplateCardWidth +
                            kCardGap * static_cast<float>(kStartingPoints.size() - 1);
    // Kept for the link below too. The max with 0 makes a row or link wider than the area start
    // here instead of left of the page.
    const float start_x = ImGui::GetCursorPosX();
    for (std::size_t i = 0; i < kStartingPoints.size(); ++i) {
        // With four cards in a right-to-left page, i = 0 draws index 3 at the left and i = 3 draws
        // index 0 at the right.
        const std::size_t at = area.rtl ? kStartingPoints.size() - 1 - i : i;
        if (i)
            ImGui::SameLine();
        else if (area.rtl)
            ImGui::SetCursorPosX(start_x + std::max(0.0f, area.width - row_width));
        const StartingPoint& point = kStartingPoints[at];
        // "Letter" is a paper size elsewhere; a starting point takes the text's template sense.
        const std::string_view label =
            tr_context(interface_catalogue(), "template", point.label).value_or(point.label);
        if (template_card(area, "filetab.classic.card." + std::string(point.template_id), point.template_id, label))
            chosen = point.template_id;
    }
    ImGui::PopStyleVar();
    page_space(8);
    const std::string_view more = tr("More templates \xE2\x86\x92");
    const float px = pt(13.5f);
    const TextSize size = shaped_text_size(px, more, area.rtl);
    const float x = area.rtl ? start_x + std::max(0.0f, area.width - size.width) : start_x;
    ImGui::SetCursorPosX(x);
    // The button is invisible and exactly as large as the text, which is then drawn over its
    // rectangle.
    const bool more_clicked = ImGui::InvisibleButton("filetab.classic.moreTemplates", ImVec2(size.width, size.height));
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    shaped_text(px, Point2{a.x, a.y}, area.palette.accent, more, area.rtl);
    note_drawn_text(more);
    state.widgets.push_back({"filetab.classic.moreTemplates", Rect{{a.x, a.y}, {b.x, b.y}}, true, false});
    page_space(24);
    recent_documents_section(area);
    if (more_clicked)
        set_file_tab_page(state, "new");
    // Only a successful command closes the File tab; after an error it stays open under the
    // notice, so another starting point can be tried.
    if (chosen) {
        if (auto made = dispatch_command(state, "file.new", json::Value::object({{"template", *chosen}})); !made)
            show_notice(state, made.error());
        else
            state.backstage = false;
    }
}

bool classic_page(PageArea& area, const std::string& page)
{
    // Home opens on the templates, like New; the greeting page stands in for every id without a
    // page of its own.
    if (page == "home")
        return shared_page(area, "new").value_or(false);
    if (page == "print")
        return print_page(area);
    if (page == "share") {
        share_page(area);
        return false;
    }
    // An empty result means that no shared page took the id, and the greeting page follows; false
    // means that a page was drawn and is not busy.
    if (const std::optional<bool> busy = shared_page(area, page))
        return *busy;
    greeting_page(area);
    return false;
}

}

// The column dims entries by this list while no document is open, and check_classic_page sends the
// start document home by it. "home" itself must stay listed, since that is where the check leads.
bool page_works_without_document(std::string_view id)
{
    return id == "new" || id == "home" || id == "open" || id == "exit" || id == "options" || id == "recover";
}

unsigned greeting_hour(std::string_view iso_time)
{
    constexpr unsigned kFallback = 9;
    // Thirteen characters reach just past the hour, so the substr below is in range and yields two
    // characters.
    if (iso_time.size() < 13)
        return kFallback;
    std::string_view digits = iso_time.substr(11, 2);
    // from_chars accepts no plus sign, so "+7" is read as 7 by dropping it first.
    if (digits.front() == '+')
        digits.remove_prefix(1);
    unsigned hour = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), hour);
    // Both characters must be used up: "1:" stops at the colon and gives the fallback.
    if (error != std::errc() || end != digits.data() + digits.size())
        return kFallback;
    return hour;
}

std::string_view greeting_for_hour(unsigned hour)
{
    if (hour < 12)
        return tr_noop("Good morning");
    if (hour < 18)
        return tr_noop("Good afternoon");
    return tr_noop("Good evening");
}

std::string utc_now_iso8601()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // An empty text is too short for greeting_hour, which then answers 9.
    if (!::gmtime_r(&now, &utc))
        return {};
    char text[32];
    // strftime returns the length without the closing zero, 20 for a four-digit year.
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc));
}

void check_classic_page(AppState& state)
{
    // "home" passes this test itself, so running the check again changes nothing.
    if (is_start_placeholder(state) && !page_works_without_document(file_tab_page(state)))
        set_file_tab_page(state, "home");
}

void classic_back(AppState& state, ClassicBack how)
{
    if (how == ClassicBack::Click || file_tab_page(state) == "options") {
        leave_file_tab(state);
        return;
    }
    state.backstage = false;
}

bool classic_escape_goes_back(const AppState& state)
{
    return !state.pending_file_dialog && file_tab_page(state) != "recover";
}

bool draw_classic_file_tab(AppState& state, const ThemePalette& pal, Rect area, bool rtl)
{
    // In an area narrower than the column, the column shrinks to it and the body is left with no
    // width.
    const Rect nav{area.min, {std::min(area.max.x, area.min.x + kClassicNavWidth), area.max.y}};
    const Rect body{{nav.max.x, area.min.y}, area.max};
    ImGui::SetNextWindowPos(ImVec2(nav.min.x, nav.min.y));
    ImGui::SetNextWindowSize(ImVec2(nav.width(), nav.height()));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 12));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, pal.chrome_bg);
    if (ImGui::Begin("nv_classic_file_nav", nullptr, kPanelFlags | ImGuiWindowFlags_NoScrollbar))
        classic_nav(state, pal, nav);
    // ImGui wants End even when Begin returned false, and the pop count must match the four style
    // pushes above.
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(4);
    // Back or an entry may have closed the tab inside classic_nav; the body is then not drawn any
    // more.
    if (!state.backstage)
        return false;

    bool busy = false;
    const std::string page = file_tab_page(state);
    ImGui::SetNextWindowPos(ImVec2(body.min.x, body.min.y));
    ImGui::SetNextWindowSize(ImVec2(body.width(), body.height()));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(40, 30));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, pal.bg);
    if (ImGui::Begin("nv_classic_file_body", nullptr, kPanelFlags | ImGuiWindowFlags_NoScrollbar)) {
        // Print and Recent work draw straight into the body window. Other pages go into a child
        // window that fills it and can scroll, as the body itself has no scrollbar.
        if (page == "print" || page == "recover") {
            PageArea pages{state, pal, rtl, ImGui::GetContentRegionAvail().x};
            busy = page == "print" ? print_page(pages) : recent_work_page(pages);
        } else {
            ImGui::BeginChild("nv_classic_file_page", ImVec2(0, 0), false);
            // Measured inside the child, so the width already leaves out a scrollbar.
            PageArea pages{state, pal, rtl, ImGui::GetContentRegionAvail().x};
            busy = classic_page(pages, page);
            ImGui::EndChild();
        }
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    return busy;
}

}

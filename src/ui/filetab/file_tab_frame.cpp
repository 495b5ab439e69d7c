#include "ui/dialogs/file_dialogs.h"
#include "ui/filetab/file_tab.h"
#include "ui/frame/close_flow.h"

#include "ui/chrome/chrome_text.h"
#include "ui/chrome/quick_access.h"
#include "ui/chrome/status_bar.h"
#include "ui/chrome/title_bar.h"
#include "ui/dialogs/close_dialog.h"
#include "ui/filetab/classic_file_tab.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/file_browser.h"
#include "ui/filetab/file_tab_pages.h"
#include "ui/filetab/recent_batch.h"
#include "ui/filetab/file_tab_widgets.h"
#include "ui/filetab/recent_work_page.h"
#include "ui/frame/open_prompt.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/menu_bar.h"
#include "ui/ribbon/ribbon_layout.h"
#include "ui/theme/appearance.h"
#include "ui/theme/icon_painter.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace calvera::ui::filetab {

namespace {

constexpr float kNavWide = 230;
constexpr float kNavNarrow = 154;
constexpr float kNarrowWindow = 720;
constexpr float kNavRowHeight = 32;

constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoFocusOnAppearing;

std::int64_t seconds_now()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// The drawing an entry's icon has; the icon set names some entries' icons otherwise.
std::string_view drawn_icon(std::string_view name)
{
    static constexpr std::pair<std::string_view, std::string_view> kStandIns[] = {
        {"homeFolder", "onePage"}, {"file", "blankPage"},   {"open", "documentTemplate"}, {"info", "properties"},
        {"print", "preview"},      {"share", "link"},       {"chevronLeft", "previous"},  {"chevronRight", "next"},
    };
    if (icon_is_drawn(name))
        return name;
    for (const auto& [asked, drawn] : kStandIns) {
        if (asked == name)
            return drawn;
    }
    return name;
}

// One navigation entry: a 32 px row, the tone bar when selected, the icon and the label.
bool nav_item(AppState& state, const ThemePalette& pal, const FileTabNavItem& item, std::string_view label,
              bool selected, bool rtl, float width)
{
    const std::string id = "filetab.nav." + std::string(item.id);
    const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(width, kNavRowHeight));
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (selected || hovered)
        dl->AddRectFilled(ImVec2(a.x + 4, a.y + 1), ImVec2(b.x - 4, b.y - 1), selected ? pal.chrome_bg_deep : (pal.chrome_bg_deep & 0x00FFFFFFu) | 0x80000000u, 8);
    const std::uint32_t tone = nav_tone_colour(item.tone);
    auto from_lead = [&](float d) { return rtl ? b.x - d : a.x + d; };
    if (selected) {
        const float x0 = from_lead(4), x1 = from_lead(7);
        dl->AddRectFilled(ImVec2(std::min(x0, x1), a.y + 5), ImVec2(std::max(x0, x1), b.y - 5), tone, 1);
    }
    const float cy = (a.y + b.y) / 2;
    const float icx = from_lead(23);
    paint_icon(dl, Rect{{icx - 9, cy - 9}, {icx + 9, cy + 9}}, drawn_icon(item.icon), tone, tone);
    const float px = pt(11.5f);
    const TextSize size = shaped_text_size(px, label, rtl);
    const float x = rtl ? b.x - 40 - size.width : a.x + 40;
    dl->PushClipRect(ImVec2(a.x + 10, a.y), ImVec2(b.x - 10, b.y), true);
    shaped_text(px, Point2{x, cy - size.height / 2}, item.id == "exit" ? tone : pal.chrome_text, label, rtl);
    dl->PopClipRect();
    note_drawn_text(label);
    const Rect row{{a.x, a.y}, {b.x, b.y}};
    // A screen reader reads the entry by its label, the page shown as the chosen one.
    (void)widget_access_info(state.widget_access, id, row, [&](WidgetAccessEntry& entry) {
        entry.record.role = WidgetRole::Button;
        entry.record.selected = selected;
        entry.record.name = std::string(label);
    });
    state.widgets.push_back({id, row, true, selected});
    return clicked || take_access_press(state.widget_access, id);
}

void draw_nav_pane(AppState& state, const ThemePalette& pal, Rect pane, bool rtl)
{
    ImGui::SetNextWindowPos(ImVec2(pane.min.x, pane.min.y));
    ImGui::SetNextWindowSize(ImVec2(pane.width(), pane.height()));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4, 6));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, pal.chrome_bg);
    std::optional<std::string> chosen;
    bool back = false;
    if (ImGui::Begin("nv_file_nav", nullptr, kPanelFlags)) {
        const float width = pane.width() - 8;
        const FileTabNavItem back_item{"back", is_start_placeholder(state) ? tr_noop("Back") : tr_noop("Back to document"),
                                       rtl ? "chevronRight" : "chevronLeft", NavTone::Amber};
        back = nav_item(state, pal, back_item, tr(back_item.label), false, rtl, width);
        page_space(6);
        const std::vector<NavEntry> entries = valid_nav_entries(state);
        const std::string page = file_tab_page(state);
        const std::string_view selected = normalised_page(page);
        const float spacing = ImGui::GetStyle().ItemSpacing.y;
        const float spacer = std::max(8.0f, ImGui::GetContentRegionAvail().y -
                                                (spacing + kNavRowHeight) * static_cast<float>(entries.size()) - 16);
        for (const NavEntry& e : entries) {
            if (e.group == NavGroup::Bottom)
                continue;
            if (e.item.id == "info")
                page_space(8);
            if (nav_item(state, pal, e.item, tr(e.item.label), e.item.id == selected, rtl, width))
                chosen = std::string(e.item.id);
        }
        page_space(std::round(spacer * 32) / 32);
        for (const NavEntry& e : entries) {
            if (e.group != NavGroup::Bottom)
                continue;
            if (nav_item(state, pal, e.item, tr(e.item.label), e.item.id == selected, rtl, width))
                chosen = std::string(e.item.id);
        }
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    if (back)
        leave_file_tab(state);
    else if (chosen)
        select_file_tab_entry(state, *chosen);
}

bool draw_body(AppState& state, const ThemePalette& pal, Rect body, bool rtl, bool narrow)
{
    ImGui::SetNextWindowPos(ImVec2(body.min.x, body.min.y));
    ImGui::SetNextWindowSize(ImVec2(body.width(), body.height()));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(narrow ? 12 : 30, 18));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, pal.bg);
    bool busy = false;
    const std::string page = file_tab_page(state);
    FileTabState& tab = file_tab_state(state);
    if (page != "about") {
        tab.about_view = 0;
        tab.show_licences = false;
        tab.components_view.selected_licence.reset();
        tab.components_rtl.reset();
    }
    if (ImGui::Begin("nv_file_body_frame", nullptr, kPanelFlags | ImGuiWindowFlags_NoScrollbar)) {
        if (page == "print") {
            PageArea area{state, pal, rtl, ImGui::GetContentRegionAvail().x};
            busy = print_page(area);
        } else {
            ImGui::BeginChild("nv_file_body", ImVec2(0, 0), false);
            PageArea area{state, pal, rtl, ImGui::GetContentRegionAvail().x};
            busy = file_page_body(area, page);
            ImGui::EndChild();
        }
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    return busy;
}

}

FileTabFrame draw_file_tab(AppState& state, float width, float height, const std::vector<InputEvent>& events,
                           bool dialogs_ready, double now_ms)
{
    note_opened_documents(state, seconds_now());
    // A Recent work batch goes on while the File tab is closed, one or two rows a frame, and so
    // does a drag out of the window.
    const bool batch_running = recent_work_step(state);
    const bool dragging_out = recent_work_drag_frame(state);
    if (!state.backstage)
        return {false, batch_running || dragging_out};
    state.widgets.clear();
    // The toolkit learns Ctrl and Shift from key events only; a list's click reads them here. They
    // stay until the frame after the button's release, since a busy frame can see the toolkit
    // register the press a frame after the event came.
    FileTabState& tab_state = file_tab_state(state);
    if (std::exchange(tab_state.pointer_released, false))
        tab_state.pointer_mods = {};
    tab_state.key_presses.clear();
    for (const InputEvent& e : events) {
        if (const auto* press = std::get_if<PointerButtonEvent>(&e); press && press->pressed)
            tab_state.pointer_mods = press->modifiers;
        else if (press)
            tab_state.pointer_released = true;
        if (const auto* key = std::get_if<KeyEvent>(&e); key && key->pressed)
            file_tab_state(state).key_presses.push_back(*key);
    }
    const bool rtl = state.interface_language == "ar";
    const ThemePalette pal = current_palette(state);
    const bool classic = window_layout(state) == "classic";
    // The full-window File tab keeps the workspace's title strip above it.
    const float top = std::min(height, classic ? kTabRowHeight : kTitleStripHeight);
    const float bottom = std::max(top, height - kStatusBarHeight);
    if (classic)
        check_classic_page(state);
    else
        check_file_tab_page(state);
    const bool narrow = width < kNarrowWindow;
    const float nav_width = narrow ? kNavNarrow : kNavWide;
    const Rect nav = rtl ? Rect{{width - nav_width, top}, {width, bottom}} : Rect{{0, top}, {nav_width, bottom}};
    const Rect body = rtl ? Rect{{0, top}, {width - nav_width, bottom}} : Rect{{nav_width, top}, {width, bottom}};

    const bool modal = state.dialog || state.pending_file_dialog || state.password_prompt ||
                       open_close_dialog_key(state).has_value();
    // Escape from the toolkit's keyboard or from the frame's own key events.
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) ||
                        std::any_of(events.begin(), events.end(), [](const InputEvent& e) {
                            const auto* key = std::get_if<KeyEvent>(&e);
                            return key && key->pressed && key->key.name == "Escape";
                        });
    bool busy = false;
    if (classic) {
        // A dialog over the File tab takes the Escape meant for it: leaving the File tab as well
        // would undo two things for one key.
        if (!modal && escape && classic_escape_goes_back(state)) {
            classic_back(state, ClassicBack::Escape);
            if (!state.backstage)
                return {false, dragging_out};
        }
        busy = draw_classic_file_tab(state, pal, Rect{{0, top}, {width, bottom}}, rtl);
    } else {
        if (!modal && file_tab_page(state) != "recover" && escape) {
            leave_file_tab(state);
            if (!state.backstage)
                return {false, dragging_out};
        }
        draw_nav_pane(state, pal, nav, rtl);
        if (state.backstage)
            busy = draw_body(state, pal, body, rtl, narrow);
    }
    draw_status_bar(state, width, height);
    if (classic) {
        draw_quick_access(state, width, kTabRowHeight);
        draw_title(state, width, kTabRowHeight);
    } else {
        (void)draw_title_strip(state, width);
    }
    if (dialogs_ready) {
        draw_close_dialogs(state, now_ms);
        show_file_browser(state);
        settle_password_prompt(state);
        state.dialog_input = events;
        dialog_host_show(state);
        state.dialog_input.clear();
    }
    return {true, busy || batch_running || dragging_out};
}

}

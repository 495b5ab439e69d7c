#include "ui/chrome/title_bar.h"

#include "doc/text/char_class.h"
#include "engine/command_table.h"
#include "ui/chrome/chrome_text.h"
#include "ui/chrome/command_search.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/icon_painter.h"
#include "ui/frame/document_tabs.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

namespace calvera::ui {

namespace {

constexpr float kTitleSize = 12.5f;
constexpr float kTitleMargin = 10;

float measure_title(const std::string& text)
{
    return chrome_text_size(kTitleSize, text, doc::first_strong_char_class(text)).width;
}
}

std::string title_text(const AppState& state)
{
    const engine::Session& session = state.session;
    const std::string name = untitled_document_name(session, state.display_name);
    const std::string_view status = session.modified      ? tr("Edited")
                                    : !session.file_path ? tr("Not saved")
                                                         : tr("Saved");
    return name + " \u2014 " + std::string(status);
}

std::string shortened_title(const std::string& text, float available, float (*measure)(const std::string&))
{
    if (measure(text) <= available)
        return text;
    std::string cut = text;
    while (!cut.empty()) {
        if (measure(cut + "\u2026") <= available)
            return cut + "\u2026";
        // Back over one whole UTF-8 character.
        std::size_t end = cut.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80)
            --end;
        cut.resize(end);
    }
    return "\u2026";
}

namespace {

constexpr float kSearchWidth = 260, kSearchMinWidth = 120, kSearchHeight = 22, kSearchGap = 12, kSearchText = 11.5f;

// The search box of the title row, beside the quick access buttons: a click (or Alt+Q) opens the
// command search. It gives way first when the row is narrow, down to its least width.
void draw_title_search(AppState& state, float width, float row_height, bool rtl)
{
    float quick_start = rtl ? 0 : width, tabs_end = rtl ? width : 0;
    for (const WidgetRecord& w : state.widgets) {
        if (w.rect.min.y >= row_height)
            continue;
        if (w.id.rfind("qat", 0) == 0)
            quick_start = rtl ? std::max(quick_start, w.rect.max.x) : std::min(quick_start, w.rect.min.x);
        else if (w.id.rfind("tab:", 0) == 0)
            tabs_end = rtl ? std::min(tabs_end, w.rect.min.x) : std::max(tabs_end, w.rect.max.x);
    }
    const float room = std::abs(quick_start - tabs_end) - 2 * kSearchGap;
    // Half the room at most, so the document's name keeps the other half.
    const float box_width = std::min(kSearchWidth, room / 2);
    if (box_width < kSearchMinWidth)
        return;
    const float top = (row_height - kSearchHeight) / 2;
    const float left = rtl ? quick_start + kSearchGap : quick_start - kSearchGap - box_width;
    const Rect box{{left, top}, {left + box_width, top + kSearchHeight}};
    const bool dark = interface_is_dark(state);
    ImGui::SetNextWindowPos(ImVec2(box.min.x, box.min.y));
    ImGui::SetNextWindowSize(ImVec2(box.width(), box.height()));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoBackground;
    bool clicked = false;
    if (ImGui::Begin("norvel_title_search", nullptr, flags)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        ImGui::SetCursorScreenPos(ImVec2(box.min.x, box.min.y));
        clicked = ImGui::InvisibleButton("title_search", ImVec2(box.width(), box.height()));
        const bool hovered = ImGui::IsItemHovered();
        const ImU32 fill = dark ? (hovered ? IM_COL32(64, 67, 72, 255) : IM_COL32(50, 52, 56, 255))
                                : (hovered ? IM_COL32(255, 255, 255, 255) : IM_COL32(246, 245, 243, 255));
        const ImU32 border = dark ? IM_COL32(84, 86, 92, 255) : IM_COL32(200, 198, 195, 255);
        const ImU32 muted = dark ? IM_COL32(160, 162, 166, 255) : IM_COL32(110, 108, 106, 255);
        dl->AddRectFilled(ImVec2(box.min.x, box.min.y), ImVec2(box.max.x, box.max.y), fill, 6);
        dl->AddRect(ImVec2(box.min.x, box.min.y), ImVec2(box.max.x, box.max.y), border, 6, 0, 1);
        const float icon_x = rtl ? box.max.x - 16 : box.min.x + 16;
        const float cy = (box.min.y + box.max.y) / 2;
        paint_icon(dl, Rect{{icon_x - 7, cy - 7}, {icon_x + 7, cy + 7}}, "find", muted, muted);
        const std::string placeholder(tr("Search commands and help"));
        note_drawn_text(placeholder);
        const ChromeTextSize extent = chrome_text_size(kSearchText, placeholder, rtl);
        const float x = rtl ? box.max.x - 28 - extent.width : box.min.x + 28;
        dl->PushClipRect(ImVec2(box.min.x + 4, box.min.y), ImVec2(box.max.x - 4, box.max.y), true);
        chrome_text(dl, kSearchText, ImVec2(x, cy - extent.height / 2), muted, placeholder, rtl);
        dl->PopClipRect();
        if (hovered) {
            const engine::CommandSpec* spec =
                state.session.commands ? engine::command_spec_by_id(*state.session.commands, "tools.search") : nullptr;
            const std::string keys = spec ? command_shortcut_text(spec->shortcut) : std::string();
            const std::string tip = std::string(tr("Search")) + (keys.empty() ? "" : " (" + keys + ")");
            ImGui::SetTooltip("%s", widget_label(tip, rtl).c_str());
        }
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    state.widgets.push_back({"title.search", box, true, false});
    if (clicked) {
        if (auto opened = dispatch_command(state, "tools.search", json::Value::object()); !opened)
            show_notice(state, opened.error());
    }
}

// The File tab's page when this build has the File tab; otherwise what stands for it here (the About
// dialog, the Options frame).
void open_backstage_page(AppState& state, std::string_view page, std::string_view fallback, json::Value params)
{
    if (dispatch_command(state, "ui.backstage", json::Value::object({{"value", true}, {"page", std::string(page)}})))
        return;
    if (auto shown = dispatch_command(state, fallback, params); !shown)
        show_notice(state, shown.error());
}

constexpr float kAppButtonWidth = 30, kAppMenuWidth = 220;

// The application menu under its button at the inner edge of the search box: About, Preferences,
// the update check, Hide and Quit.
void draw_app_menu(AppState& state, float row_height, bool rtl)
{
    std::optional<Rect> search;
    for (const WidgetRecord& w : state.widgets) {
        if (w.id == "title.search")
            search = w.rect;
    }
    if (!search)
        return;
    const float top = (row_height - kSearchHeight) / 2;
    const float left = rtl ? search->max.x + 6 : search->min.x - 6 - kAppButtonWidth;
    const Rect button{{left, top}, {left + kAppButtonWidth, top + kSearchHeight}};
    const bool dark = interface_is_dark(state);
    const ImU32 ink = dark ? IM_COL32(214, 215, 218, 255) : IM_COL32(60, 59, 58, 255);
    const ImU32 hover = dark ? IM_COL32(60, 63, 68, 255) : IM_COL32(225, 223, 221, 255);
    ImGui::SetNextWindowPos(ImVec2(button.min.x, button.min.y));
    ImGui::SetNextWindowSize(ImVec2(button.width(), button.height()));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoBackground;
    std::optional<std::string_view> chosen;
    if (ImGui::Begin("norvel_app_menu", nullptr, flags)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        ImGui::SetCursorScreenPos(ImVec2(button.min.x, button.min.y));
        if (ImGui::InvisibleButton("app_menu_button", ImVec2(button.width(), button.height())))
            ImGui::OpenPopup("app_menu");
        if (ImGui::IsItemHovered()) {
            dl->AddRectFilled(ImVec2(button.min.x, button.min.y), ImVec2(button.max.x, button.max.y), hover, 6);
            ImGui::SetTooltip("%s", widget_label(tr("Norvel Calvera"), rtl).c_str());
        }
        // Three bars and a chevron: the menu of the program itself.
        const float cx = (button.min.x + button.max.x) / 2 - 4, cy = (button.min.y + button.max.y) / 2;
        for (int i = -1; i <= 1; ++i)
            dl->AddLine(ImVec2(cx - 5, cy + 4.0f * i), ImVec2(cx + 5, cy + 4.0f * i), ink, 1.4f);
        dl->AddLine(ImVec2(cx + 8, cy - 1), ImVec2(cx + 10.5f, cy + 1.5f), ink, 1.2f);
        dl->AddLine(ImVec2(cx + 10.5f, cy + 1.5f), ImVec2(cx + 13, cy - 1), ink, 1.2f);
        state.widgets.push_back({"title.appMenu", button, true, false});

        ImGui::SetNextWindowPos(ImVec2(rtl ? button.max.x - kAppMenuWidth : button.min.x, button.max.y + 2));
        ImGui::SetNextWindowSizeConstraints(ImVec2(kAppMenuWidth, 0), ImVec2(FLT_MAX, FLT_MAX));
        // The menu keeps the toolkit's own padding, not the button window's none.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 8));
        const bool menu_open = ImGui::BeginPopup("app_menu");
        ImGui::PopStyleVar();
        if (menu_open) {
            struct Row {
                std::string_view key;
                std::string_view label;
                bool separator_before;
            };
            static constexpr Row kRows[] = {
                {"about", tr_noop("About Norvel Calvera"), false},
                {"prefs", tr_noop("Preferences..."), false},
                {"updates", tr_noop("Check for updates"), true},
                {"hide", tr_noop("Hide Norvel Calvera"), false},
                {"quit", tr_noop("Quit Norvel Calvera"), false},
            };
            for (const Row& row : kRows) {
                if (row.separator_before)
                    ImGui::Separator();
                const std::string label(tr(row.label));
                note_drawn_text(label);
                const std::string id = widget_label(label, rtl) + "##app_menu:" + std::string(row.key);
                if (ImGui::Selectable(id.c_str(), false, 0, ImVec2(kAppMenuWidth, 0)))
                    chosen = row.key;
                const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
                state.widgets.push_back({"appMenu:" + std::string(row.key), Rect{{a.x, a.y}, {b.x, b.y}}, true, false});
            }
            ImGui::EndPopup();
        }
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    if (!chosen)
        return;
    if (*chosen == "about") {
        open_backstage_page(state, "about", "ui.dialog", json::Value::object({{"name", "about"}}));
    } else if (*chosen == "prefs") {
        open_backstage_page(state, "prefs", "ui.options", json::Value::object());
    } else if (*chosen == "updates") {
        show_notice(state, std::string(tr("Updates are checked by the Norvel Calvera launcher, not by the program itself.")));
    } else if (*chosen == "hide") {
        state.window_commands.push_back(MinimizeWindow{});
    } else if (*chosen == "quit") {
        // The close-and-save flow asks about each unsaved document; its answer shows itself.
        (void)dispatch_command(state, "ui.documents.closeAll", json::Value::object());
    }
}

}

void draw_title(AppState& state, float width, float row_height)
{
    const bool rtl = state.interface_language == "ar";
    draw_title_search(state, width, row_height, rtl);
    draw_app_menu(state, row_height, rtl);
    // The tabs take the start of the row; the title may use what they leave, centred on the middle.
    float start = 0, end = width;
    // The quick access buttons take its far end.
    for (const WidgetRecord& w : state.widgets) {
        if (w.rect.min.y >= row_height)
            continue;
        const bool tab = w.id.rfind("tab:", 0) == 0,
                   quick = w.id.rfind("qat", 0) == 0 || w.id == "title.search" || w.id == "title.appMenu";
        if ((tab && rtl) || (quick && !rtl))
            end = std::min(end, w.rect.min.x);
        else if (tab || quick)
            start = std::max(start, w.rect.max.x);
    }
    // Centred on the window when the room beside the tabs allows it; otherwise centred in that room,
    // and shortened only when even all of it is too little.
    const std::string full = title_text(state);
    float cx = width / 2;
    float available = 2 * std::min(cx - start - kTitleMargin, end - kTitleMargin - cx);
    if (measure_title(full) > available) {
        cx = (start + end) / 2;
        available = end - start - 2 * kTitleMargin;
    }
    if (available <= 0)
        return;
    const std::string title = shortened_title(full, available, measure_title);
    // The name is the user's and stays as it is; the state after it is the interface's text.
    const std::string name = untitled_document_name(state.session, state.display_name);
    if (title.size() > name.size() && title.compare(0, name.size(), name) == 0) {
        note_drawn_text(name);
        note_drawn_text(std::string_view(title).substr(name.size()));
    } else {
        note_drawn_text(title);
    }
    const bool title_rtl = doc::first_strong_char_class(title);
    const ChromeTextSize extent = chrome_text_size(kTitleSize, title, title_rtl);
    const ImU32 colour = interface_is_dark(state) ? IM_COL32(200, 201, 204, 255) : IM_COL32(72, 70, 68, 255);
    // A window of its own above the ribbon's, which is drawn first; it takes no input, so the row
    // under it stays the ribbon's.
    const ImVec2 at(cx - extent.width / 2, (row_height - extent.height) / 2);
    ImGui::SetNextWindowPos(at);
    ImGui::SetNextWindowSize(ImVec2(extent.width + 1, extent.height + 1));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBackground;
    if (ImGui::Begin("norvel_title", nullptr, flags))
        chrome_text(ImGui::GetWindowDrawList(), kTitleSize, at, colour, title, title_rtl);
    ImGui::End();
    ImGui::PopStyleVar(2);
    state.widgets.push_back({"title", Rect{{at.x, at.y}, {at.x + extent.width, at.y + extent.height}}, true,
                             state.session.modified});
}

}

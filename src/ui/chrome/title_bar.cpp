#include "ui/chrome/title_bar.h"

#include "base/utf8.h"
#include "doc/text/char_class.h"
#include "engine/command_table.h"
#include "ui/chrome/chrome_text.h"
#include "ui/chrome/command_search.h"
#include "ui/chrome/document_chip.h"
#include "ui/chrome/documents_bar.h"
#include "ui/chrome/quick_access.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/document_tabs.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/menu_bar.h"
#include "ui/ribbon/ribbon.h"
#include "ui/shell/control_dispatch.h"
#include "ui/shell/shell.h"
#include "ui/state/interface_settings.h"
#include "ui/theme/command_icons.h"
#include "ui/theme/icon_painter.h"
#include "ui/widgets/band_window.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace calvera::ui {

namespace {

// The name is the user's and stays as it is; the state after it is the interface's text, which the
// drawn-text record keeps apart so that a check of the translations sees it alone.
void note_title_texts(const AppState& state, const std::string& title)
{
    const std::string name = untitled_document_name(state.session, state.display_name);
    if (title.size() > name.size() && title.compare(0, name.size(), name) == 0) {
        note_drawn_text(name);
        note_drawn_text(std::string_view(title).substr(name.size()));
    } else {
        note_drawn_text(title);
    }
}

constexpr float kTitleSize = 12.5f;
constexpr float kTitleMargin = 10;
// Below this the name would be a stub of one or two letters: the strip shows none.
constexpr float kLeastTitleRoom = 24;

float measure_title(const std::string& text)
{
    return chrome_text_size(kTitleSize, text, doc::first_strong_char_class(text)).width;
}

}

std::string title_text(const AppState& state)
{
    // The blank document that stands in once the last one is closed is no document of the user's:
    // the strip names the program instead, in every language, until the user writes in it.
    if (is_start_document_after_close(state))
        return std::string(kProductName);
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

float centred_title_room(float centre, float free_start, float free_end)
{
    return 2 * std::min(centre - free_start - kTitleMargin, free_end - kTitleMargin - centre);
}

float workspace_search_width(float room) { return std::clamp(0.35f * room, 120.0f, 240.0f); }

std::string search_box_caption(float room, const std::function<float(const std::string&)>& measure)
{
    // The box's icon and its padding take 34 points of it.
    const float text_room = room - 34;
    for (std::string_view text : {tr("Search commands  Ctrl+K"), tr("Search")}) {
        std::string caption(text);
        if (measure(caption) <= text_room)
            return caption;
    }
    return {};
}

std::string account_initials(std::string_view initials, std::string_view name)
{
    auto first_characters = [](std::string_view text, std::size_t most) {
        std::string out;
        std::size_t taken = 0;
        for (std::size_t i = 0; i < text.size() && taken < most;) {
            const base::utf8::Decoded d = base::utf8::decode(text, i);
            const std::size_t length = std::max<std::size_t>(d.length, 1);
            out.append(text.substr(i, length));
            ++taken;
            i += length;
        }
        return out;
    };
    const std::string_view stored = base::trim_whitespace(initials);
    if (!stored.empty())
        return first_characters(stored, 2);
    std::string letters;
    bool in_word = false;
    std::size_t words = 0;
    for (std::size_t i = 0; i < name.size() && words < 2;) {
        const base::utf8::Decoded d = base::utf8::decode(name, i);
        const std::size_t length = std::max<std::size_t>(d.length, 1);
        if (base::is_unicode_whitespace(d.scalar)) {
            in_word = false;
        } else if (!in_word) {
            in_word = true;
            letters.append(name.substr(i, length));
            ++words;
        }
        i += length;
    }
    return letters;
}

bool workspace_strip_shows_documents(const AppState& state)
{
    if (window_layout(state) != "workspace")
        return false;
    const std::vector<DocumentsRow> rows = documents_rows(state);
    return !rows.empty() && documents_bar_shows_chip(state, rows.size());
}

bool workspace_strip_takes_tabs(const AppState& state)
{
    if (window_layout(state) != "workspace" || document_tab_layout(state) == DocumentTabLayout::Vertical)
        return false;
    const std::size_t open = documents_rows(state).size();
    return open >= 2 && !documents_bar_shows_chip(state, open);
}

std::string_view language_switch_target(std::string_view current) { return current == "ar" ? "en" : "ar"; }

bool title_strip_moves_window(const TitleStripHits& hits, Point2 at)
{
    const auto inside = [&](const Rect& r) { return at.x >= r.min.x && at.x < r.max.x && at.y >= r.min.y && at.y < r.max.y; };
    if (hits.strip.width() <= 0 || !inside(hits.strip))
        return false;
    return std::none_of(hits.controls.begin(), hits.controls.end(), inside);
}

WindowHit borderless_window_hit(const TitleStripHits& hits, Point2 at, Point2 size, bool maximized)
{
    if (!maximized && size.x > 0 && size.y > 0) {
        const bool top = at.y < kResizeBorder, bottom = at.y >= size.y - kResizeBorder;
        const bool left = at.x < kResizeBorder, right = at.x >= size.x - kResizeBorder;
        if (top && left)
            return WindowHit::ResizeTopLeft;
        if (top && right)
            return WindowHit::ResizeTopRight;
        if (bottom && left)
            return WindowHit::ResizeBottomLeft;
        if (bottom && right)
            return WindowHit::ResizeBottomRight;
        if (top)
            return WindowHit::ResizeTop;
        if (bottom)
            return WindowHit::ResizeBottom;
        if (left)
            return WindowHit::ResizeLeft;
        if (right)
            return WindowHit::ResizeRight;
    }
    return title_strip_moves_window(hits, at) ? WindowHit::Move : WindowHit::Interface;
}

namespace {

ImVec2 im(Point2 p) { return ImVec2(p.x, p.y); }

// The File tab's page when this build has the File tab; otherwise what stands for it here (the About
// dialog, the Options frame).
void open_backstage_page(AppState& state, json::Value page, std::string_view fallback, json::Value params)
{
    page.set("value", true);
    if (dispatch_command(state, "ui.backstage", page))
        return;
    if (auto shown = dispatch_command(state, fallback, params); !shown)
        show_notice(state, shown.error());
}

constexpr float kAppMenuWidth = 220;

// The application menu's rows: About, Preferences, the update check, Hide and Quit. Drawn inside
// an open popup; acts on the row chosen.
void application_menu(AppState& state, bool rtl)
{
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
    std::optional<std::string_view> chosen;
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
    if (!chosen)
        return;
    if (*chosen == "about") {
        open_backstage_page(state, json::Value::object({{"page", "about"}}), "ui.dialog",
                            json::Value::object({{"name", "about"}}));
    } else if (*chosen == "prefs") {
        open_backstage_page(state, json::Value::object({{"page", "prefs"}}), "ui.options", json::Value::object());
    } else if (*chosen == "updates") {
        show_notice(state, std::string(tr("Updates are checked by the Norvel Calvera launcher, not by the program itself.")));
    } else if (*chosen == "hide") {
        state.window_commands.push_back(MinimizeWindow{});
    } else if (*chosen == "quit") {
        // The close-and-save flow asks about each unsaved document; its answer shows itself.
        (void)dispatch_command(state, "ui.documents.closeAll", json::Value::object());
    }
}

// The application menu drops from `button`, its start edge on the button's.
void application_menu_popup(AppState& state, const Rect& button, bool rtl)
{
    ImGui::SetNextWindowPos(ImVec2(rtl ? button.max.x - kAppMenuWidth - 16 : button.min.x, button.max.y + 2));
    ImGui::SetNextWindowSizeConstraints(ImVec2(kAppMenuWidth, 0), ImVec2(FLT_MAX, FLT_MAX));
    // The menu keeps the toolkit's own padding, not the strip's none.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 8));
    const bool open = ImGui::BeginPopup("app_menu");
    ImGui::PopStyleVar();
    if (open) {
        application_menu(state, rtl);
        ImGui::EndPopup();
    }
}

void show_search(AppState& state)
{
    if (auto opened = dispatch_command(state, "tools.search", json::Value::object()); !opened)
        show_notice(state, opened.error());
}

std::string search_tooltip(const AppState& state)
{
    const engine::CommandSpec* spec =
        state.session.commands ? engine::command_spec_by_id(*state.session.commands, "tools.search") : nullptr;
    const std::string keys = spec ? command_shortcut_text(spec->shortcut) : std::string();
    return std::string(tr("Search")) + (keys.empty() ? "" : " (" + keys + ")");
}

// ---- The strip -------------------------------------------------------------------------------

constexpr float kRowHeight = 26;
constexpr float kInsetStart = 8, kInsetEnd = 10;
constexpr float kItemGap = 6, kClusterGap = 8;
constexpr float kButtonText = 11.5f, kSearchText = 11.5f, kWorkspaceSearchText = 11;
constexpr float kClassicSearchWidth = 260;

struct StripColours {
    ImU32 fill, border, text, muted, icon, hover, box_fill, box_hover, box_border, avatar, on_avatar, accent;
};

StripColours strip_colours(bool dark)
{
    StripColours c;
    c.fill = ribbon_tab_row_fill(dark);
    c.border = ribbon_border_colour(dark);
    c.text = dark ? IM_COL32(200, 201, 204, 255) : IM_COL32(60, 59, 58, 255);
    c.muted = dark ? IM_COL32(160, 162, 166, 255) : IM_COL32(110, 108, 106, 255);
    c.icon = dark ? IM_COL32(214, 215, 218, 255) : IM_COL32(60, 59, 58, 255);
    c.hover = dark ? IM_COL32(60, 63, 68, 255) : IM_COL32(225, 223, 221, 255);
    c.box_fill = dark ? IM_COL32(50, 52, 56, 255) : IM_COL32(250, 249, 248, 255);
    c.box_hover = dark ? IM_COL32(64, 67, 72, 255) : IM_COL32(255, 255, 255, 255);
    c.box_border = dark ? IM_COL32(84, 86, 92, 255) : IM_COL32(200, 198, 195, 255);
    c.avatar = dark ? IM_COL32(70, 110, 170, 255) : IM_COL32(43, 87, 154, 255);
    c.on_avatar = IM_COL32(255, 255, 255, 255);
    c.accent = dark ? IM_COL32(110, 160, 235, 255) : IM_COL32(43, 87, 154, 255);
    return c;
}

// Lays the strip's controls out along its row: from the start edge towards the middle, or from
// the far edge towards it; in the Arabic interface the two edges change places.
class StripRow {
public:
    StripRow(float left, float right, float top, bool rtl) : m_left(left), m_right(right), m_top(top), m_rtl(rtl) {}

    // A box `w` wide at the start side (the right in Arabic) or the far side.
    Rect take_start(float w) { return take(w, !m_rtl); }
    Rect take_end(float w) { return take(w, m_rtl); }
    void skip_start(float w) { m_rtl ? m_right -= w : m_left += w; }
    void skip_end(float w) { m_rtl ? m_left += w : m_right -= w; }
    [[nodiscard]] float left() const { return m_left; }
    [[nodiscard]] float right() const { return m_right; }

private:
    Rect take(float w, bool from_left)
    {
        if (from_left) {
            const Rect r{{m_left, m_top}, {m_left + w, m_top + kRowHeight}};
            m_left += w;
            return r;
        }
        const Rect r{{m_right - w, m_top}, {m_right, m_top + kRowHeight}};
        m_right -= w;
        return r;
    }

    float m_left, m_right, m_top;
    bool m_rtl;
};

struct StripFrame {
    AppState& state;
    ImDrawList* dl;
    StripColours colours;
    bool rtl;
};

bool strip_hit(StripFrame& f, std::string_view id, const Rect& r, std::string_view tip)
{
    ImGui::SetCursorScreenPos(im(r.min));
    const std::string imgui_id(id);
    const bool clicked = ImGui::InvisibleButton(imgui_id.c_str(), ImVec2(std::max(r.width(), 1.0f), r.height()));
    if (ImGui::IsItemHovered()) {
        f.dl->AddRectFilled(im(r.min), im(r.max), f.colours.hover, 6);
        if (!tip.empty())
            show_tooltip(tip, f.rtl);
    }
    f.state.widgets.push_back({std::string(id), r, true, false});
    f.state.chrome.title_strip.controls.push_back(r);
    return clicked;
}

// A button of the workspace strip: the command's icon, the label, a drop-down chevron if asked,
// mirrored in Arabic.
bool strip_button(StripFrame& f, StripRow& row, std::string_view id, std::string_view icon_command,
                  std::string_view label, bool chevron, Rect* placed = nullptr)
{
    const float t = chrome_text_size(kButtonText, label, f.rtl).width;
    const Rect r = row.take_start(t + (chevron ? 46 : 36));
    if (placed)
        *placed = r;
    const bool clicked = strip_hit(f, id, r, {});
    const float cy = (r.min.y + r.max.y) / 2;
    const float icon_x = f.rtl ? r.max.x - 14 : r.min.x + 14;
    paint_command_icon(f.dl, Rect{{icon_x - 8, cy - 8}, {icon_x + 8, cy + 8}}, icon_command, f.colours.icon,
                       f.colours.accent);
    note_drawn_text(label);
    const ChromeTextSize extent = chrome_text_size(kButtonText, label, f.rtl);
    const float x = f.rtl ? r.max.x - 28 - extent.width : r.min.x + 28;
    chrome_text(f.dl, kButtonText, ImVec2(x, cy - extent.height / 2), f.colours.text, label, f.rtl);
    if (chevron) {
        const float x0 = f.rtl ? r.max.x - (r.width() - 10) : r.min.x + (r.width() - 10);
        f.dl->AddLine(ImVec2(x0 - 3.5f, cy - 1.5f), ImVec2(x0, cy + 2), f.colours.muted, 1.4f);
        f.dl->AddLine(ImVec2(x0, cy + 2), ImVec2(x0 + 3.5f, cy - 1.5f), f.colours.muted, 1.4f);
    }
    return clicked;
}

void search_box(StripFrame& f, const Rect& box, bool workspace)
{
    const bool clicked = [&] {
        ImGui::SetCursorScreenPos(im(box.min));
        return ImGui::InvisibleButton("title_search", ImVec2(box.width(), box.height()));
    }();
    const bool hovered = ImGui::IsItemHovered();
    f.dl->AddRectFilled(im(box.min), im(box.max), hovered ? f.colours.box_hover : f.colours.box_fill, 6);
    f.dl->AddRect(im(box.min), im(box.max), f.colours.box_border, 6, 0, 1);
    const float cy = (box.min.y + box.max.y) / 2;
    const float icon_x = f.rtl ? box.max.x - 16 : box.min.x + 16;
    paint_icon(f.dl, Rect{{icon_x - 7.5f, cy - 7.5f}, {icon_x + 7.5f, cy + 7.5f}}, "find", f.colours.muted,
               f.colours.muted);
    const float size = workspace ? kWorkspaceSearchText : kSearchText;
    const bool rtl = f.rtl;
    const std::string caption =
        workspace ? search_box_caption(box.width(), [&](const std::string& t) { return chrome_text_size(size, t, rtl).width; })
                  : std::string(tr("Search commands and help"));
    if (!caption.empty()) {
        note_drawn_text(caption);
        const ChromeTextSize extent = chrome_text_size(size, caption, rtl);
        const float inset = workspace ? 28 : 30;
        const float x = rtl ? box.max.x - inset - extent.width : box.min.x + inset;
        f.dl->PushClipRect(ImVec2(box.min.x + 4, box.min.y), ImVec2(box.max.x - 4, box.max.y), true);
        chrome_text(f.dl, size, ImVec2(x, cy - extent.height / 2), f.colours.muted, caption, rtl);
        f.dl->PopClipRect();
    }
    if (hovered)
        show_tooltip(search_tooltip(f.state), rtl);
    f.state.widgets.push_back({"title.search", box, true, false});
    f.state.chrome.title_strip.controls.push_back(box);
    if (clicked)
        show_search(f.state);
}

void account_avatar(StripFrame& f, const Rect& r)
{
    const engine::Session& session = f.state.session;
    std::string tip(tr("{} — set your name in File › Options"));
    if (const std::size_t at = tip.find("{}"); at != std::string::npos)
        tip.replace(at, 2, session.author);
    ImGui::SetCursorScreenPos(im(r.min));
    const bool clicked = ImGui::InvisibleButton("title_account", ImVec2(r.width(), r.height()));
    if (ImGui::IsItemHovered())
        show_tooltip(tip, f.rtl);
    const ImVec2 centre((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
    f.dl->AddCircleFilled(centre, r.height() / 2 - 1, f.colours.avatar, 48);
    const std::string letters = account_initials(session.initials, session.author);
    if (!letters.empty()) {
        const bool rtl = doc::first_strong_char_class(letters);
        const ChromeTextSize extent = chrome_text_size(10.5f, letters, rtl);
        chrome_text(f.dl, 10.5f, ImVec2(centre.x - extent.width / 2, centre.y - extent.height / 2), f.colours.on_avatar,
                    letters, rtl);
    }
    f.state.widgets.push_back({"title.account", r, true, false});
    f.state.chrome.title_strip.controls.push_back(r);
    if (clicked) {
        open_backstage_page(f.state, json::Value::object({{"page", "options"}, {"pane", "general"}}), "ui.options",
                            json::Value::object());
    }
}

void language_switch(StripFrame& f, const Rect& r, std::string_view label)
{
    if (strip_hit(f, "title.language", r, tr("English / Arabic"))) {
        const std::string_view to = language_switch_target(f.state.interface_language);
        if (auto changed = dispatch_command(f.state, "ui.language", json::Value::object({{"value", std::string(to)}}));
            !changed)
            show_notice(f.state, changed.error());
    }
    note_drawn_text(label);
    const ChromeTextSize extent = chrome_text_size(kButtonText, label, false);
    chrome_text(f.dl, kButtonText, ImVec2((r.min.x + r.max.x - extent.width) / 2, (r.min.y + r.max.y - extent.height) / 2),
                f.colours.text, label, false);
}

// The way to the users' community, while the user keeps it on the bar (Options › General).
void community_button(StripFrame& f, const Rect& r)
{
    if (strip_hit(f, "title.community", r, tr("Community"))) {
        if (auto opened = dispatch_command(f.state, "ui.discord", json::Value::object()); !opened)
            show_notice(f.state, opened.error());
    }
    const float cx = (r.min.x + r.max.x) / 2, cy = (r.min.y + r.max.y) / 2;
    paint_command_icon(f.dl, Rect{{cx - 8, cy - 8}, {cx + 8, cy + 8}}, "ui.discord", f.colours.icon, f.colours.accent);
}

constexpr float kChipGap = 8;

// The open documents' chip from the far side in, after the search box; its controls are the
// strip's, so the window system does not take their presses to move the window.
void strip_documents(StripFrame& f, StripRow& row, float top)
{
    const std::vector<DocumentsRow> rows = documents_rows(f.state);
    row.skip_end(kChipGap);
    const float room = row.right() - row.left();
    const float used = document_chip_row_width(rows, room);
    if (used <= 0 || used > room)
        return;
    const Rect area = row.take_end(used);
    const std::size_t first = f.state.widgets.size();
    const std::int64_t now_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::optional<DocumentsAction> action =
        draw_document_chip(f.state, rows, f.rtl ? area.max.x : area.min.x, top + (kTitleStripHeight - kChipSlotHeight) / 2,
                           room, documents_bar_enabled(f.state), now_ms);
    for (std::size_t i = first; i < f.state.widgets.size(); ++i) {
        if (f.state.widgets[i].id.starts_with("doc."))
            f.state.chrome.title_strip.controls.push_back(f.state.widgets[i].rect);
    }
    if (action)
        perform_documents_action(f.state, *action);
}

// The open documents' tabs from the far side in, after the search box, while there is room for
// all of them; their controls are the strip's too. Returns whether they were drawn.
bool strip_tabs(StripFrame& f, StripRow& row, float top)
{
    if (!workspace_strip_takes_tabs(f.state))
        return false;
    const std::vector<DocumentsRow> rows = documents_rows(f.state);
    const float used = document_tab_row_width(f.state, rows);
    if (row.right() - row.left() < used + 2 * kChipGap)
        return false;
    row.skip_end(kChipGap);
    const Rect slot = row.take_end(used);
    const Rect area{{slot.min.x, top}, {slot.max.x, top + kTitleStripHeight}};
    const std::size_t first = f.state.widgets.size();
    const std::int64_t now_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    draw_document_tab_row(f.state, rows, area, now_ms);
    for (std::size_t i = first; i < f.state.widgets.size(); ++i) {
        if (f.state.widgets[i].id.starts_with("doc"))
            f.state.chrome.title_strip.controls.push_back(f.state.widgets[i].rect);
    }
    f.state.chrome.title_strip.tabs = area;
    return true;
}

constexpr float kWindowButtonWidth = 40;

// The window's own buttons at the far edge, in the order the desktop shows them: minimise,
// maximise or restore, close. Closing goes through the close flow, which asks about unsaved work.
void window_buttons(StripFrame& f, StripRow& row)
{
    const bool maximized = f.state.chrome.window.maximized;
    const Rect close = row.take_end(kWindowButtonWidth);
    const Rect maximize = row.take_end(kWindowButtonWidth);
    const Rect minimize = row.take_end(kWindowButtonWidth);
    const auto centre = [](const Rect& r) { return ImVec2((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2); };
    if (strip_hit(f, "window.minimize", minimize, tr("Minimize")))
        f.state.window_commands.push_back(MinimizeWindow{});
    const ImVec2 a = centre(minimize);
    f.dl->AddLine(ImVec2(a.x - 5, a.y + 0.5f), ImVec2(a.x + 5, a.y + 0.5f), f.colours.icon, 1.2f);

    if (strip_hit(f, "window.maximize", maximize, maximized ? tr("Restore Down") : tr("Maximize")))
        f.state.window_commands.push_back(ToggleMaximizeWindow{});
    const ImVec2 b = centre(maximize);
    if (maximized) {
        // Two windows, one behind the other: back to the size it had.
        f.dl->AddRect(ImVec2(b.x - 5, b.y - 3), ImVec2(b.x + 3, b.y + 5), f.colours.icon, 0, 0, 1.2f);
        f.dl->AddLine(ImVec2(b.x - 3, b.y - 5), ImVec2(b.x + 5, b.y - 5), f.colours.icon, 1.2f);
        f.dl->AddLine(ImVec2(b.x + 5, b.y - 5), ImVec2(b.x + 5, b.y + 3), f.colours.icon, 1.2f);
    } else {
        f.dl->AddRect(ImVec2(b.x - 5, b.y - 5), ImVec2(b.x + 5, b.y + 5), f.colours.icon, 0, 0, 1.2f);
    }

    ImGui::SetCursorScreenPos(im(close.min));
    const bool clicked = ImGui::InvisibleButton("window.close", ImVec2(close.width(), close.height()));
    const bool hovered = ImGui::IsItemHovered();
    // Red under the pointer, as every desktop warns before a window goes.
    if (hovered) {
        f.dl->AddRectFilled(im(close.min), im(close.max), IM_COL32(196, 43, 28, 255), 6);
        show_tooltip(tr("Close"), f.rtl);
    }
    const ImU32 cross = hovered ? IM_COL32(255, 255, 255, 255) : f.colours.icon;
    const ImVec2 c = centre(close);
    f.dl->AddLine(ImVec2(c.x - 5, c.y - 5), ImVec2(c.x + 5, c.y + 5), cross, 1.2f);
    f.dl->AddLine(ImVec2(c.x + 5, c.y - 5), ImVec2(c.x - 5, c.y + 5), cross, 1.2f);
    f.state.widgets.push_back({"window.close", close, true, false});
    f.state.chrome.title_strip.controls.push_back(close);
    if (clicked)
        (void)dispatch_command(f.state, "ui.documents.closeAll", json::Value::object());
}

constexpr float kRenameWidth = 280;

// Enter or the button renames the document; Escape or a click elsewhere leaves it as it was. A
// name the command refuses keeps the box open with the refusal shown as a notice.
void rename_box(StripFrame& f, const Rect& under)
{
    RenameBoxState& box = f.state.chrome.rename;
    if (!box.open)
        return;
    if (std::exchange(box.opening, false))
        ImGui::OpenPopup("title_rename");
    const float left = std::clamp((under.min.x + under.max.x - kRenameWidth) / 2 - 8, 4.0f,
                                  std::max(4.0f, ImGui::GetIO().DisplaySize.x - kRenameWidth - 20));
    ImGui::SetNextWindowPos(ImVec2(left, under.max.y + 4), ImGuiCond_Appearing);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 8));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 6));
    const bool shown = ImGui::BeginPopup("title_rename");
    if (!shown) {
        ImGui::PopStyleVar(2);
        box.open = false;
        return;
    }
    const std::string heading(tr("Rename Document"));
    note_drawn_text(heading);
    interface_text(heading);
    if (ImGui::IsWindowAppearing() || std::exchange(box.refocus, false))
        ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(kRenameWidth);
    const bool entered = ImGui::InputText("##title_rename_name", &box.name,
                                          ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_EnterReturnsTrue);
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    f.state.widgets.push_back({"title.renameName", Rect{{a.x, a.y}, {b.x, b.y}}, true, false});
    const std::string apply(tr("Rename"));
    note_drawn_text(apply);
    const bool pressed = ImGui::Button((widget_label(apply, f.rtl) + "##title_rename_ok").c_str());
    const ImVec2 c = ImGui::GetItemRectMin(), d = ImGui::GetItemRectMax();
    f.state.widgets.push_back({"title.renameOk", Rect{{c.x, c.y}, {d.x, d.y}}, true, false});
    if (entered || pressed) {
        if (auto renamed = dispatch_command(f.state, "file.rename", json::Value::object({{"name", box.name}}))) {
            box.open = false;
            ImGui::CloseCurrentPopup();
        } else {
            show_notice(f.state, renamed.error());
            box.refocus = true;
        }
    }
    ImGui::EndPopup();
    ImGui::PopStyleVar(2);
}

// The name, centred on the strip in the room the two groups leave; a click asks for a new name.
void document_name(StripFrame& f, float width, float top, float free_start, float free_end)
{
    const float cx = width / 2, cy = top + kTitleStripHeight / 2;
    const float available = centred_title_room(cx, free_start, free_end);
    if (available <= kLeastTitleRoom)
        return;
    const std::string full = title_text(f.state);
    const std::string title = shortened_title(full, available, measure_title);
    note_title_texts(f.state, title);
    const bool title_rtl = doc::first_strong_char_class(title);
    const ChromeTextSize extent = chrome_text_size(kTitleSize, title, title_rtl);
    const Rect target{{cx - extent.width / 2 - 4, cy - kRowHeight / 2}, {cx + extent.width / 2 + 4, cy + kRowHeight / 2}};
    ImGui::SetCursorScreenPos(im(target.min));
    const bool clicked = ImGui::InvisibleButton("title_name", ImVec2(target.width(), target.height()));
    if (ImGui::IsItemHovered()) {
        f.dl->AddRectFilled(im(target.min), im(target.max), f.colours.hover, 6);
        show_tooltip(tr("Rename Document"), f.rtl);
    }
    chrome_text(f.dl, kTitleSize, ImVec2(cx - extent.width / 2, cy - extent.height / 2), f.colours.text, title, title_rtl);
    f.state.widgets.push_back({"title", target, true, f.state.session.modified});
    f.state.chrome.title_strip.controls.push_back(target);
    // The command needs the new name: a box under the title asks for it, holding the name now.
    if (clicked)
        f.state.chrome.rename =
            RenameBoxState{true, true, untitled_document_name(f.state.session, f.state.display_name), false};
    rename_box(f, target);
}

}

float draw_title_strip(AppState& state, float width)
{
    const bool rtl = state.interface_language == "ar";
    const bool workspace = window_layout(state) == "workspace";
    const float top = 0;
    const Rect strip{{0, top}, {width, top + kTitleStripHeight}};
    TitleStripHits& hits = state.chrome.title_strip;
    hits = TitleStripHits{strip, {}, !workspace};

    // Behind the quick access buttons' window, which lies over it.
    float quick_left = 0;
    bool draw_quick = false;
    if (begin_band_window("norvel_title_strip", im(strip.min), ImVec2(width, kTitleStripHeight))) {
        StripFrame f{state, ImGui::GetWindowDrawList(), strip_colours(interface_is_dark(state)), rtl};
        f.dl->AddRectFilled(im(strip.min), im(strip.max), f.colours.fill);
        f.dl->AddLine(ImVec2(0, strip.max.y - 0.5f), ImVec2(width, strip.max.y - 0.5f), f.colours.border, 1);
        // The handle lies under everything else on the strip; the controls drawn after it take the
        // pointer first.
        ImGui::SetCursorScreenPos(im(strip.min));
        ImGui::InvisibleButton("title_drag", ImVec2(width, kTitleStripHeight));
        ImGui::SetItemAllowOverlap();
        state.widgets.push_back({"title.drag", strip, true, false});

        const float row_top = top + (kTitleStripHeight - kRowHeight) / 2;
        StripRow row(rtl ? kInsetEnd : kInsetStart, width - (rtl ? kInsetStart : kInsetEnd), row_top, rtl);
        if (workspace) {
            Rect app_button;
            if (strip_button(f, row, "title.appMenu", "ui.dialog", tr("Norvel Calvera"), true, &app_button))
                ImGui::OpenPopup("app_menu");
            application_menu_popup(state, app_button, rtl);
            row.skip_start(kItemGap);
            if (strip_button(f, row, "title.file", "ui.backstage", tr("File"), false)) {
                if (auto opened = dispatch_command(state, "ui.backstage",
                                                   json::Value::object({{"value", true}, {"page", "home"}}));
                    !opened)
                    show_notice(state, opened.error());
            }
            row.skip_start(kItemGap);
        }
        // The quick access buttons follow at the start edge, in a window of their own.
        const float quick = quick_access_width(state);
        quick_left = rtl ? row.right() - quick : row.left();
        row.skip_start(quick);
        draw_quick = true;

        // From the far edge in: the window's buttons, the account, the language switch, the
        // community button, the search box.
        row.skip_end(rtl ? 8 : 6);
        if (!state.chrome.window.decorated) {
            window_buttons(f, row);
            row.skip_end(kClusterGap);
        }
        account_avatar(f, row.take_end(kRowHeight));
        row.skip_end(kClusterGap);
        const std::string switch_label(tr_for_direction("EN ⇄ ع"));
        language_switch(f, row.take_end(chrome_text_size(kButtonText, switch_label, false).width + 16), switch_label);
        row.skip_end(kClusterGap);
        if (setting(state.ui, kShowDiscord)) {
            community_button(f, row.take_end(kRowHeight));
            row.skip_end(kClusterGap);
        }
        const float room = row.right() - row.left();
        const float search_width = workspace ? workspace_search_width(room) : std::min(kClassicSearchWidth, room / 2);
        if (search_width >= 60)
            search_box(f, row.take_end(search_width), workspace);
        // The workspace strip shows the open document as its chip beside the search box, which
        // names it; once several are open and shown apart, their tabs stand under the strip and
        // the name comes back to the middle, as in the classic strip.
        if (workspace_strip_shows_documents(state))
            strip_documents(f, row, top);
        else if (!strip_tabs(f, row, top))
            document_name(f, width, top, row.left(), row.right());

        // A double click on the strip's empty part maximises the window or restores it; the
        // workspace strip only moves it.
        if (hits.maximises && ImGui::IsWindowHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
            const ImVec2 at = ImGui::GetIO().MousePos;
            if (title_strip_moves_window(hits, Point2{at.x, at.y}))
                state.window_commands.push_back(ToggleMaximizeWindow{});
        }
    }
    end_band_window();
    if (draw_quick) {
        draw_quick_access_at(state, quick_left, top + (kTitleStripHeight - kRowHeight) / 2, kRowHeight);
        hits.controls.push_back(Rect{{quick_left, top}, {quick_left + quick_access_width(state), top + kTitleStripHeight}});
    }
    return kTitleStripHeight;
}

// ---- The File tab's row ------------------------------------------------------------------------

namespace {

constexpr float kSearchWidth = 260, kSearchMinWidth = 120, kSearchHeight = 22, kSearchGap = 12;

// The search box of the title row, beside the quick access buttons: a click (or Alt+Q) opens the
// command search. It gives way first when the row is narrow, down to its least width.
void draw_row_search(AppState& state, float width, float row_height, bool rtl)
{
    float quick_start = rtl ? 0 : width;
    for (const WidgetRecord& w : state.widgets) {
        if (w.rect.min.y < row_height && w.id.rfind("qat", 0) == 0)
            quick_start = rtl ? std::max(quick_start, w.rect.max.x) : std::min(quick_start, w.rect.min.x);
    }
    const float room = rtl ? width - quick_start - 2 * kSearchGap : quick_start - 2 * kSearchGap;
    // Half the room at most, so the document's name keeps the other half.
    const float box_width = std::min(kSearchWidth, room / 2);
    if (box_width < kSearchMinWidth)
        return;
    const float top = (row_height - kSearchHeight) / 2;
    const float left = rtl ? quick_start + kSearchGap : quick_start - kSearchGap - box_width;
    const Rect box{{left, top}, {left + box_width, top + kSearchHeight}};
    ImGui::SetNextWindowPos(im(box.min));
    ImGui::SetNextWindowSize(ImVec2(box.width(), box.height()));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoBackground;
    if (ImGui::Begin("norvel_title_search", nullptr, flags)) {
        StripFrame f{state, ImGui::GetWindowDrawList(), strip_colours(interface_is_dark(state)), rtl};
        search_box(f, box, false);
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
}

constexpr float kAppButtonWidth = 30;

// The application menu's button at the inner edge of the row's search box: three bars and a
// chevron, the menu of the program itself.
void draw_row_app_menu(AppState& state, float row_height, bool rtl)
{
    std::optional<Rect> search;
    for (const WidgetRecord& w : state.widgets) {
        if (w.id == "title.search" && w.rect.max.y <= row_height)
            search = w.rect;
    }
    if (!search)
        return;
    const float top = (row_height - kSearchHeight) / 2;
    const float left = rtl ? search->max.x + 6 : search->min.x - 6 - kAppButtonWidth;
    const Rect button{{left, top}, {left + kAppButtonWidth, top + kSearchHeight}};
    ImGui::SetNextWindowPos(im(button.min));
    ImGui::SetNextWindowSize(ImVec2(button.width(), button.height()));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoBackground;
    if (ImGui::Begin("norvel_app_menu", nullptr, flags)) {
        StripFrame f{state, ImGui::GetWindowDrawList(), strip_colours(interface_is_dark(state)), rtl};
        if (strip_hit(f, "title.appMenu", button, tr("Norvel Calvera")))
            ImGui::OpenPopup("app_menu");
        const float cx = (button.min.x + button.max.x) / 2 - 4, cy = (button.min.y + button.max.y) / 2;
        for (int i = -1; i <= 1; ++i)
            f.dl->AddLine(ImVec2(cx - 5, cy + 4.0f * i), ImVec2(cx + 5, cy + 4.0f * i), f.colours.icon, 1.4f);
        f.dl->AddLine(ImVec2(cx + 8, cy - 1), ImVec2(cx + 10.5f, cy + 1.5f), f.colours.icon, 1.2f);
        f.dl->AddLine(ImVec2(cx + 10.5f, cy + 1.5f), ImVec2(cx + 13, cy - 1), f.colours.icon, 1.2f);
        application_menu_popup(state, button, rtl);
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
}

}

void draw_title(AppState& state, float width, float row_height)
{
    const bool rtl = state.interface_language == "ar";
    draw_row_search(state, width, row_height, rtl);
    draw_row_app_menu(state, row_height, rtl);
    // The quick access buttons and the search box take the far end of the row; the title may use
    // what they leave, centred on the middle.
    float start = 0, end = width;
    for (const WidgetRecord& w : state.widgets) {
        if (w.rect.min.y >= row_height)
            continue;
        const bool quick = w.id.rfind("qat", 0) == 0 || w.id == "title.search" || w.id == "title.appMenu";
        if (quick && !rtl)
            end = std::min(end, w.rect.min.x);
        else if (quick)
            start = std::max(start, w.rect.max.x);
    }
    // Centred on the window when the room beside the tabs allows it; otherwise centred in that room,
    // and shortened only when even all of it is too little.
    const std::string full = title_text(state);
    float cx = width / 2;
    float available = centred_title_room(cx, start, end);
    if (measure_title(full) > available) {
        cx = (start + end) / 2;
        available = end - start - 2 * kTitleMargin;
    }
    if (available <= 0)
        return;
    const std::string title = shortened_title(full, available, measure_title);
    note_title_texts(state, title);
    const bool title_rtl = doc::first_strong_char_class(title);
    const ChromeTextSize extent = chrome_text_size(kTitleSize, title, title_rtl);
    const ImU32 colour = interface_is_dark(state) ? IM_COL32(200, 201, 204, 255) : IM_COL32(72, 70, 68, 255);
    // A window of its own that takes no input, so the row under it stays the File tab's.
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

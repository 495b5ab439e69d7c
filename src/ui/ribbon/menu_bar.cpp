/*
 * Draws the menu bar of the "menu" window layout from a JSON model and lets pointer, keyboard and
 * screen reader work it. read_menu_model checks the text once; at each draw draw_menu_bar walks
 * the model through menu_items_view, which recurses into submenus and leaves chosen commands to
 * run_entry. The keyboard's part has two halves that share state.chrome.menu_bar: menu_bar_input
 * turns keys into a path of entry indices, and drawing numbers the entries, follows that path and
 * publishes the level sizes the next key needs.
 */
#include "ui/ribbon/menu_bar.h"

#include "base/try.h"
#include "base/utf8.h"
#include "engine/cmd/file/agents.h"
#include "doc/document.h"
#include "engine/session.h"
#include "ui/chrome/command_search.h"
#include "ui/chrome/keytips.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/document_tabs.h"
#include "ui/frame/interface_commands.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/contextual_tabs.h"
#include "ui/ribbon/colour_gallery.h"
#include "ui/ribbon/menu_bar_choices.h"
#include "ui/ribbon/menu_bar_forms.h"
#include "ui/ribbon/menu_entries.h"
#include "ui/ribbon/reading_colours_popup.h"
#include "ui/ribbon/ribbon.h"
#include "ui/ribbon/ribbon_catalogue.h"
#include "ui/ribbon/ribbon_layout.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/theme/command_icons.h"
#include "ui/theme/theme_palette.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace calvera::ui {

namespace {

// An item of this width and no height starts each level menu_items_view draws, so a menu of short
// labels is still at least this wide.
constexpr float kLevelWidth = 220;
constexpr float kBarEndMargin = 8;
// The member of state.ui.kept that holds the chosen layout: menu_bar_command writes it and
// window_layout reads it.
constexpr std::string_view kLayoutKey = "layout";
// Spelt in lower case because names are folded to ASCII lower case before they are looked up here.
constexpr std::string_view kLayouts[] = {"workspace", "classic", "menu"};

using ModelResult = tl::expected<std::vector<MenuModelMenu>, std::string>;

// Ties the model's spelling of a kind to its enumerator. The match is exact, case included, and
// read_item refuses a kind that has no row.
struct KindName {
    std::string_view name;
    MenuItemKind kind;
};
constexpr KindName kKinds[] = {
    {"action", MenuItemKind::Action}, {"dialog", MenuItemKind::Dialog},     {"toggle", MenuItemKind::Toggle},
    {"submenu", MenuItemKind::Submenu}, {"embedded", MenuItemKind::Embedded},
};

// Looked up by the English label, whatever the interface language, so a heading renamed in the
// model loses its icon until its row here is renamed too.
struct HeadingIcon {
    std::string_view label;
    std::string_view key;
};
// The submenu headings and embedded menus that show an icon beside their label.
constexpr HeadingIcon kHeadingIcons[] = {
    {"Appearance", "menu.heading.appearance"},
    {"Colour theme", "menu.heading.colourTheme"},
    {"Accent", "menu.heading.accent"},
    {"Window layout", "menu.heading.windowLayout"},
    {"Language scope", "menu.heading.languageScope"},
    {"Writing register", "menu.heading.writingRegister"},
    {"Page Setup", "menu.heading.pageSetup"},
    {"Select", "menu.heading.select"},
    {"Immersive", "menu.heading.immersive"},
    {"Show", "menu.heading.show"},
    {"Header & Footer", "menu.heading.headerFooter"},
    {"Zoom", "menu.heading.zoom"},
    {"Page Movement", "menu.heading.pageMovement"},
    {"Reading", "menu.heading.reading"},
    {"Interface Theme", "menu.heading.interfaceTheme"},
    {"Window", "menu.heading.window"},
    {"Outline Tools", "menu.heading.outlineTools"},
    {"Pages", "menu.heading.pages"},
    {"References", "menu.heading.references"},
    {"Table of Contents", "menu.heading.toc"},
    {"Footnotes", "menu.heading.footnotes"},
    {"Citations & Bibliography", "menu.heading.citations"},
    {"Captions", "menu.heading.captions"},
    {"Index", "menu.heading.index"},
    {"Table of Authorities", "menu.heading.authorities"},
    {"Illustrations", "menu.heading.illustrations"},
    {"Text", "menu.heading.text"},
    {"Links", "menu.heading.links"},
    {"Controls", "menu.heading.controls"},
    {"Ink", "menu.heading.ink"},
    {"Font", "menu.heading.font"},
    {"Text Effects and Typography", "menu.heading.textEffects"},
    {"Paragraph", "menu.heading.paragraph"},
    {"Align", "menu.heading.align"},
    {"Line Spacing", "menu.heading.lineSpacing"},
    {"Columns", "menu.heading.columns"},
    {"Text Direction", "menu.heading.textDirection"},
    {"Change Case", "menu.heading.case"},
    {"Page Background", "menu.heading.pageBackground"},
    {"Themes", "menu.heading.themes"},
    {"Styles", "menu.heading.styles"},
    {"Chart", "menu.heading.chart"},
    {"SmartArt", "menu.heading.smartArt"},
    {"Drawing Canvas", "menu.heading.canvas"},
    {"Picture", "menu.heading.picture"},
    {"Shape Styles", "menu.heading.shapeStyles"},
    {"Arrange", "menu.heading.arrange"},
    {"Spelling", "menu.heading.spelling"},
    {"Language", "menu.heading.language"},
    {"Tashkeel", "menu.heading.tashkeel"},
    {"I'rab", "menu.heading.irab"},
    {"Reading Colours", "menu.heading.readingColours"},
    {"Numerals", "menu.heading.numerals"},
    {"Speech", "menu.heading.speech"},
    {"Tracking", "menu.heading.tracking"},
    {"Compare", "menu.heading.compare"},
    {"Protect", "menu.heading.protect"},
    {"Mailings", "menu.heading.mailings"},
    {"Macros", "menu.heading.macros"},
    {"Zotero", "menu.heading.zotero"},
    {"Customize", "menu.heading.customize"},
    {"Draw", "menu.heading.draw"},
    {"Rows & Columns", "menu.heading.rowsColumns"},
    {"Insert", "menu.heading.insert"},
    {"Delete", "menu.heading.delete"},
    {"Merge", "menu.heading.merge"},
    {"Cell Size", "menu.heading.cellSize"},
    {"Alignment", "menu.heading.alignment"},
    {"Data", "menu.heading.data"},
    {"Table Styles", "menu.heading.tableStyles"},
};

// The paper sizes the page setup knows; their names are the same in every language.
constexpr std::string_view kPaperSizes[] = {"Letter", "Legal", "A4", "A5"};

// Positions are counted from 1 for the reader of the message: menu 1, item 2 and key "kind" give
// "menu 2, item 3: `kind`".
std::string where(std::size_t menu, std::optional<std::size_t> item, std::string_view key)
{
    std::string out = "menu " + std::to_string(menu + 1);
    if (item)
        out += ", item " + std::to_string(*item + 1);
    return out + ": `" + std::string(key) + "`";
}

// A text member: required, or optional where absent and null both mean none.
using TextMember = tl::expected<std::optional<std::string>, std::string>;

[[nodiscard]] TextMember text_member(const json::Value& object, std::string_view key, bool required,
                                     const std::string& at)
{
    const json::Value* v = object.get(key);
    // Null stands for absence in an optional member alone. A required member that is null passes
    // on to the type test below and is refused there.
    if (!v || (!required && v->is_null())) {
        if (required)
            return tl::make_unexpected(at + " is missing");
        // Success without a text is possible for optional members alone, which is why callers may
        // dereference the result for a required one straight away.
        return std::optional<std::string>();
    }
    if (!v->is_string())
        return tl::make_unexpected(at + " must be a text");
    return std::optional<std::string>(std::string(v->str()));
}

// A flag that may be absent; present, it must be true or false (null included is refused).
[[nodiscard]] tl::expected<bool, std::string> flag_member(const json::Value& object, std::string_view key,
                                                          const std::string& at)
{
    const json::Value* v = object.get(key);
    if (!v)
        return false;
    if (!v->is_bool())
        return tl::make_unexpected(at + " must be true or false");
    return v->boolean();
}

// Reads the members one after another and gives up at the first that is refused, so a message
// names a single place and no half-read item is returned. Each member's place is worded by the
// `at` helper.
[[nodiscard]] tl::expected<MenuModelItem, std::string> read_item(const json::Value& value, std::size_t menu,
                                                                 std::size_t index)
{
    if (!value.is_object())
        return tl::make_unexpected("menu " + std::to_string(menu + 1) + ", item " + std::to_string(index + 1) +
                                   " must be an object");
    MenuModelItem item;
    const auto at = [&](std::string_view key) { return where(menu, index, key); };
    item.label_en = *TRY(text_member(value, "label_en", true, at("label_en")));
    item.command_id = TRY(text_member(value, "command_id", false, at("command_id")));
    const std::string kind = *TRY(text_member(value, "kind", true, at("kind")));
    const auto found = std::ranges::find(kKinds, kind, &KindName::name);
    if (found == std::end(kKinds))
        return tl::make_unexpected(at("kind") + " is not a kind of entry: " + kind);
    item.kind = found->kind;
    item.submenu = TRY(text_member(value, "submenu", false, at("submenu")));
    // Parameters are copied whole with no test of their JSON type; when the member is absent the
    // item keeps its default value.
    if (const json::Value* params = value.get("params"))
        item.params = *params;
    item.check = TRY(flag_member(value, "check", at("check")));
    item.separator_before = TRY(flag_member(value, "separator_before", at("separator_before")));
    item.unavailable_reason = TRY(text_member(value, "unavailable_reason", false, at("unavailable_reason")));
    return item;
}

bool belongs_to(const MenuModelItem& item, std::string_view path)
{
    // An item without a `submenu` stands at the top level, whose path is the empty text. Otherwise
    // the whole path must match, so "References" does not take in the entries of "References >
    // Index".
    return item.submenu ? *item.submenu == path : path.empty();
}

bool view_flag(const AppState& state, std::string_view key) { return state_flag(state, key); }

std::string param_value(const json::Value& params)
{
    // A missing value and one that is not a text both come back empty, so callers that must tell a
    // real choice apart test for the empty text.
    const json::Value* v = params.get("value");
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

// The room an entry's icon takes on the start side of its label.
constexpr float kIconRoom = 24;

// The label padded on its start side, where command entries keep the room of an icon: six spaces,
// or more where the interface font's spaces are too narrow to clear it.
// Whether an entry's label is translated: names of their own (the document themes) are shown as
// they are.
enum class LabelText : std::uint8_t { Translated, OwnName };

std::string entry_label(const AppState& state, std::string_view english, LabelText text = LabelText::Translated)
{
    const bool rtl = interface_is_rtl(state);
    const std::string shown = widget_label(text == LabelText::Translated ? tr(english) : english, rtl);
    // The floor of 1 keeps the division below sound if the font reports no width for a space. A
    // space 3 wide needs 24 / 3 = 8 spaces, while one 5 wide needs 5 and gets the minimum of 6.
    const float space = std::max(1.0f, ImGui::CalcTextSize(" ").x);
    const std::string pad(std::max<std::size_t>(6, static_cast<std::size_t>(std::ceil(kIconRoom / space))), ' ');
    // The pad goes on the side where entry_icon paints: the left edge normally, the right edge in
    // a right-to-left interface.
    return rtl ? shown + pad : pad + shown;
}

// Runs a chosen entry's command as the ribbon runs its items: a command that needs its dialog gets
// it, a refusal becomes the status notice, and the document takes the keyboard back.
void run_entry(AppState& state, std::string_view id, const json::Value& params)
{
    // The dialog is asked for first, and the early return leaves canvas_focus_request alone, so
    // the document does not claim the keyboard as the dialog opens.
    if (std::optional<std::string_view> dialog = dialog_for_command(id, params)) {
        state.session.interface_requests.push_back(dialog_request(id, *dialog));
        return;
    }
    if (auto result = dispatch_command(state, id, params); !result)
        show_notice(state, std::move(result.error()));
    // Commands of the interface itself, whose ids start with "ui.", leave the keyboard focus as it
    // is; the others send it to the document even when they were refused.
    if (!id.starts_with("ui."))
        state.canvas_focus_request = true;
}

// The command's icon in the room the label leaves on its start side, centred 13 points in.
void entry_icon(const AppState& state, const Rect& row, std::string_view command, bool enabled,
                ImDrawList* list = nullptr)
{
    // The icon is a square of 14 with its centre 12 in from the row's start edge, which leaves 5
    // clear on either side within the 24 reserved by entry_label.
    constexpr float kInset = kIconRoom / 2, kHalf = 7;
    const ThemePalette pal = current_palette(state);
    const float cx = interface_is_rtl(state) ? row.max.x - kInset : row.min.x + kInset;
    const float cy = (row.min.y + row.max.y) / 2;
    const std::uint32_t ink = enabled ? pal.text : pal.text_faint;
    paint_command_icon(list ? list : ImGui::GetWindowDrawList(), Rect{{cx - kHalf, cy - kHalf}, {cx + kHalf, cy + kHalf}}, command,
                       ink, enabled ? pal.accent : ink);
}

// Where a submenu's row stands, the list it is painted in, and whether the pointer is on it.
struct MenuRow {
    // The rectangle and the draw list belong to the window the row stands in. Once a submenu is
    // open the current window is the submenu's, so both have to be carried along for painting the
    // icon and the mark.
    Rect rect;
    ImDrawList* list = nullptr;
    bool hovered = false;
};

// A submenu row says it opens its menu and, greyed, that it cannot now.
void submenu_hover_text(const MenuRow& row, std::string_view english, bool enabled)
{
    if (!row.hovered)
        return;
    std::string text(tr("Open {action}."));
    // The placeholder "{action}" is 8 characters long. A translation that lacks it is shown as it
    // is, because replacing at npos would throw.
    if (const std::size_t at = text.find("{action}"); at != std::string::npos)
        text.replace(at, 8, tr(english));
    if (!enabled)
        text += "\n" + std::string(tr("Not available right now"));
    ImGui::BeginTooltip();
    interface_text(text);
    ImGui::EndTooltip();
}

// The heading's icon, where its label has one, in the room its label leaves on the start side.
void heading_icon(const AppState& state, const MenuRow& row, std::string_view english, bool enabled)
{
    // A label without a row in kHeadingIcons simply keeps its empty room, so the labels of a menu
    // stay aligned.
    if (const std::optional<std::string_view> key = submenu_icon_key(english))
        entry_icon(state, row.rect, *key, enabled, row.list);
}

// One level of a menu as the keyboard walks it: the entries are numbered as they are drawn, and
// the one the navigation focuses is marked, runs when asked, or has its submenu held open.
struct NavLevel {
    // A reference to the shared state, through which LevelScope publishes this level's results.
    MenuBarNavigation& nav;
    // 0 for the entries directly under a bar heading, one more for each submenu; it is also the
    // level's index into nav.chain, nav.counts and nav.submenus.
    std::size_t depth;
    // The number the next entry will get, and so, once the level is drawn, its count of entries.
    std::size_t next = 0;
    // One flag per numbered entry, telling whether the right key should step into it or not.
    std::vector<bool> submenus;
};

// The level being drawn; none inside menus drawn by other parts of the interface.
thread_local NavLevel* t_level = nullptr;

// Makes a level current for as long as the scope lives and brings the outer one back afterwards.
// The NavLevel must be declared before its scope, since the destructor still reads it. A null
// level switches numbering off, as embedded_menu does.
class LevelScope {
public:
    explicit LevelScope(NavLevel* level) : m_previous(t_level) { t_level = level; }
    ~LevelScope()
    {
        // Scopes end in reverse order, so t_level is this scope's own level again by now. Its
        // totals go to the shared state, where navigate finds them when the next key arrives.
        if (t_level) {
            MenuBarNavigation& nav = t_level->nav;
            const std::size_t depth = t_level->depth;
            // Grown but not shrunk: deeper levels keep what they last published, which is why
            // navigate checks its indices against these sizes.
            if (nav.counts.size() <= depth)
                nav.counts.resize(depth + 1, 0);
            if (nav.submenus.size() <= depth)
                nav.submenus.resize(depth + 1);
            nav.counts[depth] = t_level->next;
            nav.submenus[depth] = std::move(t_level->submenus);
        }
        t_level = m_previous;
    }
    // A copy would publish the level and restore the outer one a second time.
    LevelScope(const LevelScope&) = delete;
    LevelScope& operator=(const LevelScope&) = delete;

private:
    NavLevel* m_previous;
};

// At most one of the two is set: the last index of the chain marks the focused entry, and the
// indices before it mark the submenus that lead there.
struct NavEntry {
    bool focused = false;    // the keyboard is on this entry
    bool hold_open = false;  // its submenu is on the chain
};

// Numbers the next entry of the level; call before drawing it.
NavEntry nav_entry(bool opens_submenu)
{
    // Outside a numbered level there is nothing to count, and the entry is drawn as one the
    // keyboard is not on.
    if (!t_level)
        return {};
    // Counting comes before the test for an engaged keyboard, so the totals are ready when the
    // first arrow key comes. Each entry the keyboard can stop at must pass here exactly once, in
    // drawing order, or the later indices shift.
    const std::size_t index = t_level->next++;
    t_level->submenus.push_back(opens_submenu);
    const MenuBarNavigation& nav = t_level->nav;
    if (!nav.engaged || !nav.open)
        return {};
    const std::size_t d = t_level->depth;
    // With the chain {2, 0}, entry 2 of depth 0 is held open, as the chain goes on past it, and
    // entry 0 of depth 1 is focused, as the chain ends there.
    const bool on_path = nav.chain.size() > d && nav.chain[d] == index;
    return {on_path && nav.chain.size() == d + 1, on_path && nav.chain.size() > d + 1};
}

// The keyboard's mark around the entry just drawn: a frame, which leaves its label readable.
void nav_mark(const Rect& rect, ImDrawList* list = nullptr)
{
    const ImU32 edge = ImGui::GetColorU32(ImGuiCol_NavHighlight);
    (list ? list : ImGui::GetWindowDrawList())->AddRect(ImVec2(rect.min.x, rect.min.y), ImVec2(rect.max.x, rect.max.y), edge, 2, 0,
                                        2.0f);
}

// A submenu entry under the keyboard: opened while it is on the chain, closed when it left it.
bool nav_begin_menu(const std::string& label, bool enabled, const NavEntry& at, MenuRow* out = nullptr)
{
    // The window, its draw list and the cursor are taken before BeginMenu, which makes the
    // submenu's window current when it opens.
    ImGuiWindow* parent = ImGui::GetCurrentWindow();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 start = ImGui::GetCursorScreenPos();
    // The popup has to be opened before BeginMenu looks for it, and under the same label and ID
    // stack, or the two would not meet. Repeating this at each draw holds the submenu open while
    // the chain runs through it.
    if (at.hold_open && enabled)
        ImGui::OpenPopup(label.c_str());
    const bool open = ImGui::BeginMenu(label.c_str(), enabled);
    // Once its menu is open, the toolkit's last item is that menu's window rather than the row:
    // the row is read back from the window it stands in.
    const Rect row = open ? Rect{{start.x, start.y},
                                 {parent->WorkRect.Max.x, parent->DC.CursorPosPrevLine.y + parent->DC.PrevLineSize.y}}
                          : last_item_rect();
    if (out) {
        out->rect = row;
        out->list = list;
        // With the submenu open the row is tested by hand against its own window. Closed, the
        // toolkit's last item is still the row, and the flag lets a greyed row count as hovered so
        // that its hint can say why.
        out->hovered = open ? GImGui->HoveredWindow == parent && ImGui::IsMouseHoveringRect(ImVec2(row.min.x, row.min.y), ImVec2(row.max.x, row.max.y), false)
                            : ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
    }
    if (at.focused || at.hold_open)
        nav_mark(row, list);
    // While the keyboard leads, a submenu off its chain is shut, even one the pointer opened.
    // EndMenu must answer the BeginMenu that succeeded, and returning false keeps the caller from
    // drawing the entries or ending the menu twice.
    if (open && t_level && t_level->nav.engaged && !at.hold_open && t_level->nav.open) {
        ImGui::CloseCurrentPopup();
        ImGui::EndMenu();
        return false;
    }
    return open;
}

// The keyboard ran an entry: every menu closes and the document takes the keyboard back.
void nav_finish(AppState& state)
{
    // Called in the middle of a draw. With the chain gone, no later entry of this frame counts as
    // focused, so one key press runs one entry; close_menus is picked up by the next
    // draw_menu_bar.
    MenuBarNavigation& nav = state.chrome.menu_bar;
    nav.engaged = false;
    nav.open = false;
    nav.chain.clear();
    nav.close_menus = true;
}

// One entry that runs its command; true when chosen.
bool command_entry(AppState& state, std::string_view english, std::string_view command, const json::Value& params,
                   std::optional<bool> checked, LabelText text = LabelText::Translated)
{
    // Runs the command when the pointer, the keyboard or an accessibility press picks the entry,
    // and also records its row for the accessibility tree and in state.widgets. nav_entry is
    // called for greyed entries as well, so the keyboard can stop on them and the numbering does
    // not depend on what is available.
    const bool enabled = unavailable_reason(state, command, params).empty();
    const NavEntry at = nav_entry(false);
    const std::string_view shown = text == LabelText::Translated ? tr(english) : english;
    bool chosen = ImGui::MenuItem(entry_label(state, english, text).c_str(), nullptr, checked.value_or(false), enabled);
    const Rect row = last_item_rect();
    if (at.focused) {
        nav_mark(row);
        // `activate` was set by navigate and is dropped at the end of the draw, so Enter on a
        // greyed entry has no delayed effect. A click closes the menus by the toolkit's own doing;
        // a key has to ask for it through nav_finish.
        if (state.chrome.menu_bar.activate && enabled) {
            chosen = true;
            nav_finish(state);
        }
    }
    // The shown label is part of the name because several entries of a choice submenu share one
    // command and differ in parameters alone.
    const std::string widget = "menu:" + std::string(command) + ":" + std::string(shown);
    if (access_menu_row(state.widget_access, widget, row, english, enabled, true, at.focused))
        chosen = true;
    state.widgets.push_back({widget, row, enabled, checked.value_or(false)});
    entry_icon(state, row, command, enabled);
    // This asks about the toolkit's last item, so no other item may be submitted between the
    // MenuItem call and here.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        ImGui::BeginTooltip();
        interface_text(item_hover_text(state, shown, command));
        ImGui::EndTooltip();
    }
    // `enabled` is tested once more because an accessibility press sets `chosen` without looking
    // at it.
    if (chosen && enabled)
        run_entry(state, command, params);
    return chosen;
}

void documents_menu(AppState& state)
{
    // Walked as a copy: running the select command takes the state by mutable reference, and the
    // loop must not depend on the tab order staying unchanged meanwhile.
    const std::vector<std::uint64_t> order = state.workspace.tab_order;
    for (std::uint64_t id : order) {
        const OpenTab tab = find_open_tab(state, id);
        // An id without an open session is passed over before nav_entry, so it takes no number.
        if (!tab.session)
            continue;
        const std::string name = untitled_document_name(*tab.session, *tab.display_name);
        // Documents may share a name, and the toolkit tells items apart by label; the document id
        // keeps their entries distinct.
        ImGui::PushID(static_cast<int>(id));
        const NavEntry at = nav_entry(false);
        bool chosen = ImGui::MenuItem(widget_label(name, interface_is_rtl(state)).c_str());
        state.widgets.push_back({"menu:ui.documents.select:" + name, last_item_rect(), true, false});
        if (at.focused) {
            nav_mark(last_item_rect());
            if (state.chrome.menu_bar.activate) {
                chosen = true;
                nav_finish(state);
            }
        }
        ImGui::PopID();
        // Run after PopID, so the ID stack is balanced again before any command code is entered.
        if (chosen)
            run_entry(state, "ui.documents.select", json::Value::object({{"id", id}}));
    }
}

// The proofing language menu the ribbon's Language dropdowns show, as a submenu of its own.
void language_entries(AppState& state)
{
    for (const MenuEntry& entry : language_menu_entries()) {
        const bool checked = !entry.checked_when.empty() && state_flag(state, entry.checked_when);
        // Parameters are stored as JSON text; one that does not parse becomes an empty object
        // rather than dropping the entry.
        auto params = json::parse(entry.params);
        (void)command_entry(state, entry.label, entry.command, params ? *params : json::Value::object(), checked);
    }
}

void embedded_menu(AppState& state, const MenuModelItem& item)
{
    // The embedded menus are other parts' widgets, walked by the pointer; the keyboard stops at
    // their heading.
    const LevelScope outside(nullptr);
    // The widget is chosen by the heading's English label, so these names must match the model's.
    // A popup that reports it is done closes the menu from inside, while it is still current; the
    // caller calls EndMenu either way.
    if (item.label_en == "Reading Colours") {
        if (reading_colours_popup(state, ReadingColoursHost::Menu, interface_is_rtl(state)) ==
            ReadingColoursOutcome::Close)
            ImGui::CloseCurrentPopup();
    } else if (item.label_en == "Language") {
        language_entries(state);
    } else if (item.label_en == "Tashkeel") {
        if (tashkeel_menu(state))
            ImGui::CloseCurrentPopup();
    } else if (item.label_en == "I'rab") {
        if (irab_menu(state))
            ImGui::CloseCurrentPopup();
    } else {
        interface_text(tr(item.label_en));
    }
}

// What the language commands report now: {"scope", "mode", "pin"}.
json::Value language_state(AppState& state)
{
    // A refused command and a reply that is not an object both become an empty object, from which
    // text_of then reads empty texts.
    TabResult result = dispatch_command(state, "language.state", json::Value::object());
    return result && result->is_object() ? std::move(*result) : json::Value::object();
}

std::string text_of(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

// The entries of a choice submenu: colours, alternatives, or the list a placeholder stands for.
void choice_submenu(AppState& state, const MenuModelItem& item)
{
    // The item must have a command; menu_items_view makes sure of that before it gets here. The
    // sources are tried from the most specific to the most general, and the first that knows the
    // command fills the submenu, with a typed form as the last resort.
    const std::string& command = *item.command_id;
    if (auto colours = colour_choices_for(command)) {
        for (const ChoiceEntry& entry : colours->entries)
            (void)command_entry(state, entry.label, command, entry.params, std::nullopt);
        if (colours->palette) {
            // The gallery gets the command with a null `color` member and the path that points at
            // it. The font colour alone is given a colour memory of its own.
            const ColourTarget target{command, json::Value::object({{"color", json::Value()}}), "/color",
                                      command == "format.color" ? ColourMemory::FontColour : ColourMemory::None};
            if (colour_gallery_menu(state, target))
                ImGui::CloseCurrentPopup();
        }
        return;
    }
    if (auto choices = choice_alternatives(command, item.params)) {
        for (const ChoiceEntry& entry : *choices)
            (void)command_entry(state, entry.label, command, entry.params, std::nullopt);
        return;
    }
    if (command == "layout.size") {
        for (std::string_view paper : kPaperSizes) {
            ImGui::PushID(paper.data(), paper.data() + paper.size());
            (void)command_entry(state, paper, command, json::Value::object({{"name", paper}}), std::nullopt);
            ImGui::PopID();
        }
        return;
    }
    if (command == "language.pin") {
        // The pinned language comes first and the language of the current formatting stands in
        // when nothing is pinned: an empty pin with "ar" in the text passes "ar" as the tag, and
        // the pin itself still goes along empty. With neither, no tag is passed.
        const json::Value language = language_state(state);
        const std::string pin = text_of(language, "pin");
        const json::Value format = engine::formatting_state_json(state.session);
        const std::string lang = format.is_object() ? text_of(format, "lang") : std::string();
        const std::string tag = pin.empty() ? lang : pin;
        language_pin_menu(state, tag.empty() ? std::nullopt : std::optional<std::string_view>(tag), std::nullopt, pin);
        return;
    }
    if (auto themes = theme_choices(command)) {
        for (const ThemeChoice& theme : *themes) {
            // The label serves as an ID of its own, so that entries stay apart whatever text the
            // toolkit finally shows.
            ImGui::PushID(theme.label.c_str());
            (void)command_entry(state, theme.label, theme.command, theme.params, std::nullopt, LabelText::OwnName);
            ImGui::PopID();
        }
        return;
    }
    // Any other placeholder is typed. The keyboard that walks into the form hands itself to the
    // field, so that what it types, Enter included, is the field's.
    MenuBarNavigation& nav = state.chrome.menu_bar;
    // True when the chain ends on this very level, which means navigate has just stepped into the
    // form. Because the keyboard state is cleared below, it holds for one draw, and the field is
    // handed the focus once rather than at each frame.
    const bool arrived = t_level && nav.engaged && nav.open && nav.chain.size() == t_level->depth + 1;
    // Disengaging also keeps the form on screen: nav_begin_menu closes submenus off the chain
    // while the bar is engaged, and the chain is emptied here.
    if (arrived) {
        nav.engaged = false;
        nav.open = false;
        nav.chain.clear();
    }
    // A finished form closes its own popup at once; the menus around it follow at the next draw
    // through close_menus.
    if (placeholder_form(state, command, item.params, arrived)) {
        nav_finish(state);
        ImGui::CloseCurrentPopup();
    }
}

// Draws the entries whose `submenu` equals `path` and calls itself for each open submenu with the
// longer path and depth + 1. The depth limit ends the recursion however the model nests its
// headings.
void menu_items_view(AppState& state, const MenuModelMenu& menu, std::string_view path, std::size_t depth)
{
    if (depth > kMenuMaxDepth)
        return;
    // Declared ahead of its scope so that it is still alive when the scope publishes it.
    NavLevel level{state.chrome.menu_bar, depth};
    const LevelScope numbering(&level);
    ImGui::Dummy(ImVec2(kLevelWidth, 0));
    for (std::size_t index = 0; index < menu.items.size(); ++index) {
        const MenuModelItem& item = menu.items[index];
        // Hidden entries are passed over before anything is numbered, so the arrow keys move
        // between visible entries alone.
        if (!belongs_to(item, path) || menu_item_hidden(menu, item, depth))
            continue;
        if (item.separator_before)
            ImGui::Separator();
        // The index in the whole menu is part of the ID, so two entries with the same label do not
        // clash. Every path through the branches below must reach the PopID at the end.
        ImGui::PushID(static_cast<int>(index));
        const std::string label = entry_label(state, item.label_en);
        // A reason given by the model wins over the entry's kind: even a submenu is then drawn as
        // a plain greyed line with the reason under it. It still takes a number, so the keyboard
        // can rest on it.
        if (item.unavailable_reason) {
            const NavEntry at = nav_entry(false);
            ImGui::MenuItem(label.c_str(), nullptr, false, false);
            if (at.focused)
                nav_mark(last_item_rect());
            ImGui::BeginDisabled();
            interface_text(tr(*item.unavailable_reason));
            ImGui::EndDisabled();
        } else if (item.kind == MenuItemKind::Embedded) {
            MenuRow row;
            // Numbered as an entry that opens, so the right key or Enter extends the chain and
            // holds the popup open, though nothing inside is numbered.
            const bool open = nav_begin_menu(label, true, nav_entry(true), &row);
            heading_icon(state, row, item.label_en, true);
            submenu_hover_text(row, item.label_en, true);
            state.widgets.push_back({"submenu:" + item.label_en, row.rect, true, false});
            (void)access_menu_row(state.widget_access, "submenu:" + item.label_en, row.rect, item.label_en, true,
                                  false);
            if (open) {
                const AccessContainerScope described(state.widget_access, "submenu:" + item.label_en,
                                                     ContainerRole::Menu, menu_access_label(item.label_en),
                                                     current_window_rect());
                embedded_menu(state, item);
                ImGui::EndMenu();
            }
        } else if (item.kind == MenuItemKind::Submenu) {
            const std::string own = submenu_path(item);
            // Greyed when the selected object does not suit it or when nothing below could be run.
            // The entries under the heading stand one level deeper, hence depth + 1.
            const bool enabled = object_submenu_available(state, menu.heading, own) &&
                                 submenu_has_available_entry(state, menu, own, depth + 1);
            MenuRow row;
            // A greyed submenu is numbered as one that does not open, so navigate will not step
            // into a menu that cannot appear.
            const bool open = nav_begin_menu(label, enabled, nav_entry(enabled), &row);
            heading_icon(state, row, item.label_en, enabled);
            submenu_hover_text(row, item.label_en, enabled);
            state.widgets.push_back({"submenu:" + own, row.rect, enabled, false});
            (void)access_menu_row(state.widget_access, "submenu:" + own, row.rect, item.label_en, enabled, false);
            if (open) {
                const AccessContainerScope described(state.widget_access, "submenu:" + own, ContainerRole::Menu,
                                                     menu_access_label(item.label_en), current_window_rect());
                menu_items_view(state, menu, own, depth + 1);
                ImGui::EndMenu();
            }
        } else if (!item.command_id) {
            // Nothing to run and nothing to open.
        } else if (*item.command_id == "ui.documents.select") {
            // One model item stands for the whole list here: each open document becomes an entry
            // and takes a number of its own.
            documents_menu(state);
        } else if (params_have_choices(item.params) && !is_state_toggle(*item.command_id)) {
            // A command whose parameters leave a choice open becomes a submenu of its choices.
            // State toggles are kept out, since toggle_params or the command itself settles what
            // they do, and they are drawn as ticked entries further down.
            const bool enabled = is_command_enabled(state, *item.command_id);
            MenuRow row;
            const bool open = nav_begin_menu(label, enabled, nav_entry(enabled), &row);
            entry_icon(state, row.rect, *item.command_id, enabled, row.list);
            submenu_hover_text(row, item.label_en, enabled);
            const std::string widget = "choices:" + *item.command_id + ":" + std::string(tr(item.label_en));
            state.widgets.push_back({widget, row.rect, enabled, false});
            (void)access_menu_row(state.widget_access, widget, row.rect, item.label_en, enabled, false);
            if (open) {
                const AccessContainerScope described(state.widget_access, widget, ContainerRole::Menu,
                                                     menu_access_label(item.label_en), current_window_rect());
                // The choices form a level of their own, one deeper than this one, so the chain
                // can point into them as it does into a submenu.
                NavLevel choices{state.chrome.menu_bar, depth + 1};
                const LevelScope inner(&choices);
                choice_submenu(state, item);
                ImGui::EndMenu();
            }
        } else {
            // The tick is worked out from the model's own parameters, while the command is run
            // with those of toggle_params. Without `check` no state is looked up at all.
            const std::optional<bool> checked =
                item.check ? std::optional<bool>(menu_check_state(state, *item.command_id, item.params)) : std::nullopt;
            (void)command_entry(state, item.label_en, *item.command_id,
                                toggle_params(state, *item.command_id, item.params), checked);
        }
        ImGui::PopID();
    }
}

}

std::optional<std::string_view> submenu_icon_key(std::string_view label_en)
{
    // The comparison is exact, case included, on the English label.
    const auto found = std::ranges::find(kHeadingIcons, label_en, &HeadingIcon::label);
    if (found == std::end(kHeadingIcons))
        return std::nullopt;
    return found->key;
}

// Checks the whole text before anything is drawn: the first fault refuses the entire model, with a
// message that tells the place. An empty array is accepted and gives a bar without menus.
tl::expected<std::vector<MenuModelMenu>, std::string> read_menu_model(std::string_view text)
{
    auto parsed = json::parse(text);
    if (!parsed)
        return tl::make_unexpected(parsed.error().message());
    if (!parsed->is_array())
        return tl::make_unexpected(std::string("the menu model must be an array of menus"));
    std::vector<MenuModelMenu> out;
    const json::Array& menus = *parsed->as_array();
    for (std::size_t m = 0; m < menus.size(); ++m) {
        const json::Value& value = menus[m];
        if (!value.is_object())
            return tl::make_unexpected("menu " + std::to_string(m + 1) + " must be an object");
        MenuModelMenu menu;
        menu.heading = *TRY(text_member(value, "heading", true, where(m, std::nullopt, "heading")));
        const json::Value* items = value.get("items");
        // A menu must have the array, but the array may be empty.
        if (!items || !items->is_array())
            return tl::make_unexpected(where(m, std::nullopt, "items") + " must be an array");
        const json::Array& entries = *items->as_array();
        for (std::size_t i = 0; i < entries.size(); ++i)
            menu.items.push_back(TRY(read_item(entries[i], m, i)));
        out.push_back(std::move(menu));
    }
    return out;
}

const std::vector<MenuModelMenu>* menu_bar_model()
{
    // Read on first use and kept for the life of the process; a static's initialisation is safe
    // against a concurrent first use.
    static const ModelResult model = read_menu_model(menu_bar_model_text());
    // Null when the text was refused, and it stays so for the life of the process. Otherwise the
    // pointer and any view into the model stay valid, which menu_bar_texts relies on.
    return model ? &*model : nullptr;
}

std::vector<std::string_view> menu_bar_texts()
{
    // Gathers the English texts the menus can show, as views into the kept model. Repeated labels
    // are listed each time they occur.
    std::vector<std::string_view> out;
    const std::vector<MenuModelMenu>* model = menu_bar_model();
    if (!model)
        return out;
    for (const MenuModelMenu& menu : *model) {
        out.push_back(menu.heading);
        for (const MenuModelItem& item : menu.items) {
            // The depth is read off the path, to agree with the one menu_items_view would reach:
            // no submenu gives 0, "References" gives 1 and "References > Index" gives 2.
            const std::size_t depth =
                item.submenu ? static_cast<std::size_t>(std::ranges::count(*item.submenu, '>')) + 1 : 0;
            // The document list's own label is left out because the names of the open documents
            // are shown in its place.
            if (menu_item_hidden(menu, item, depth) || item.command_id == "ui.documents.select")
                continue;
            out.push_back(item.label_en);
            if (item.unavailable_reason)
                out.push_back(*item.unavailable_reason);
        }
    }
    return out;
}

std::string submenu_path(const MenuModelItem& heading)
{
    // A heading "Index" under "References" gives "References > Index", the exact text its entries
    // must carry in their own `submenu`.
    return heading.submenu ? *heading.submenu + " > " + heading.label_en : heading.label_en;
}

bool menu_item_hidden(const MenuModelMenu& menu, const MenuModelItem& item, std::size_t depth)
{
    // Beyond the limit everything counts as hidden, which also ends the mutual recursion through
    // the submenus below.
    if (depth > kMenuMaxDepth)
        return true;
    if (item.command_id && command_is_hidden(*item.command_id))
        return true;
    // Other kinds stay visible, greyed if need be. A submenu is hidden when it holds no visible
    // entry, so a heading whose commands are all hidden disappears with them.
    if (item.kind != MenuItemKind::Submenu)
        return false;
    const std::string path = submenu_path(item);
    return std::ranges::none_of(menu.items, [&](const MenuModelItem& inner) {
        // A top-level heading with an empty label has the empty path, the same as its own level;
        // comparing addresses keeps it from counting as its own content. So `item` must be a
        // reference into menu.items and not a copy.
        return belongs_to(inner, path) && &inner != &item && !menu_item_hidden(menu, inner, depth + 1);
    });
}

bool submenu_has_available_entry(const AppState& state, const MenuModelMenu& menu, std::string_view path,
                                 std::size_t depth)
{
    // `depth` is the level of the entries under `path`, not that of the heading. The limit matches
    // the one for drawing, so entries too deep to be shown cannot enable a heading.
    if (depth > kMenuMaxDepth)
        return false;
    for (const MenuModelItem& item : menu.items) {
        if (!belongs_to(item, path) || menu_item_hidden(menu, item, depth))
            continue;
        // Embedded menus are taken as available without asking, since their entries are not in the
        // model.
        if (item.kind == MenuItemKind::Embedded)
            return true;
        if (item.kind == MenuItemKind::Submenu) {
            // A nested submenu without a usable entry does not settle the answer: the search goes
            // on with its neighbours.
            if (submenu_has_available_entry(state, menu, submenu_path(item), depth + 1))
                return true;
            continue;
        }
        if (item.command_id && !item.unavailable_reason && unavailable_reason(state, *item.command_id, item.params).empty())
            return true;
    }
    return false;
}

bool object_submenu_available(const AppState& state, std::string_view heading, std::string_view path)
{
    // The English headings of the model are compared here, not the translated ones. Outside the
    // Format menu the selection has no say.
    if (heading != "Format")
        return true;
    const bool picture = picture_is_selected(state.session);
    const bool drawing = shape_is_selected(state.session);
    if (path == "Picture")
        return picture;
    // Arranging applies to both sorts of object, while the picture and shape submenus each ask for
    // their own.
    if (path == "Arrange")
        return picture || drawing;
    if (path == "Shape Styles")
        return drawing;
    // Charts, diagrams and drawing canvases are never what a selected shape is yet.
    if (path == "Chart" || path == "SmartArt" || path == "Drawing Canvas")
        return false;
    return true;
}

// Tells whether an entry is ticked, going from plain flags to special cases and then to the
// paragraph at the caret, so that its state is not gathered for commands settled earlier. A
// command nobody knows is unticked.
bool menu_check_state(const AppState& state, std::string_view command, const json::Value& params)
{
    const engine::ViewState& view = state.session.view;
    const std::string value = param_value(params);
    struct FlagRow {
        std::string_view command;
        std::string_view key;  // a state key of the ribbon's
    };
    // Many commands share their name with the state key, but not all: "view.navigationPane" reads
    // "view.navPane" and "format.strikethrough" reads "format.strike". Each entry needs its full
    // pair.
    static constexpr FlagRow kFlags[] = {
        {"view.ruler", "view.ruler"},
        {"view.gridlines", "view.gridlines"},
        {"view.navigationPane", "view.navPane"},
        {"view.hideWhiteSpace", "view.hideWhiteSpace"},
        {"view.multiplePages", "view.multiPage"},
        {"view.fullScreen", "view.fullScreen"},
        {"view.onePage", "fit.onePage"},
        {"view.pageWidth", "fit.pageWidth"},
        {"table.viewGridlines", "view.tableGridlines"},
        {"review.trackChanges", "document.trackRevisions"},
        {"review.hideInk", "view.hideInk"},
        {"developer.designMode", "view.designMode"},
        {"outline.firstLineOnly", "outline.firstLineOnly"},
        {"outline.showFormatting", "outline.showFormatting"},
        {"para.ltr", "para.ltr"},
        {"para.rtl", "para.rtl"},
        {"format.bold", "format.bold"},
        {"format.italic", "format.italic"},
        {"format.underline", "format.underline"},
        {"format.subscript", "format.subscript"},
        {"format.superscript", "format.superscript"},
        {"format.border", "format.border"},
        {"format.strikethrough", "format.strike"},
    };
    for (const FlagRow& row : kFlags) {
        if (row.command == command)
            return view_flag(state, row.key);
    }
    if (command == "view.marks")
        return view.marks;
    // Several entries share this command, one per value; without a value there is no theme to ask
    // about, and the key would be a bare "theme.".
    if (command == "ui.theme")
        return !value.empty() && state_flag(state, "theme." + value);
    if (command == "ui.accent")
        return value == accent_name(theme_preference(state.ui).accent);
    if (command == "ui.colorTheme")
        return value == color_theme_name(theme_preference(state.ui).theme);
    // The test for an empty value keeps an entry without one from being ticked when no numeral
    // style is set.
    if (command == "view.numeral")
        return !value.empty() && view.numeral == value;
    if (command == "edit.formatPainter")
        return state.session.painter.chars.has_value();
    if (command == "layout.hyphenation")
        return state.session.document.settings->autoHyphenation;
    if (command == "language.looseSearch")
        return state.session.find.options.looseArabic;
    if (command == "language.detectProofing")
        return state.session.options.detectLanguage;
    // Dropping the five characters of "draw." leaves the mode's name: "draw.eraser" is ticked
    // while the mode is "eraser".
    if (command == "draw.select" || command == "draw.lasso" || command == "draw.eraser" || command == "draw.pen" ||
        command == "draw.pencil" || command == "draw.highlighter")
        return view.draw.mode == command.substr(5);
    if (command == "draw.inkToShape")
        return view.draw.inkToShape;
    const ParagraphState paragraph = caret_paragraph_state(state.session);
    // Pairs each command with the alignment number caret_paragraph_state reports.
    static constexpr std::pair<std::string_view, std::uint8_t> kAlignments[] = {
        {"para.alignLeft", 0}, {"para.alignCenter", 1}, {"para.alignRight", 2}, {"para.justify", 3}};
    for (const auto& [id, side] : kAlignments) {
        if (id == command)
            return paragraph.alignment == side;
    }
    if (command == "para.bullets")
        return paragraph.bulleted;
    if (command == "para.numbering")
        return paragraph.numbered;
    if (command == "para.multilevel")
        return paragraph.multilevel;
    // Last of all, a layout choice is matched by command and parameters together, through the key
    // the ribbon uses for it.
    if (auto key = layout_choice_key(command, params))
        return state_flag(state, *key);
    return false;
}

// These commands are sent the value to set, so the opposite of the present one is worked out at
// each draw. The member's name differs: hyphenation takes `value`, the language switches take
// `on`. Any other command gets the model's parameters unchanged.
json::Value toggle_params(const AppState& state, std::string_view command, const json::Value& params)
{
    if (command == "layout.hyphenation")
        return json::Value::object({{"value", !state.session.document.settings->autoHyphenation}});
    if (command == "language.looseSearch")
        return json::Value::object({{"on", !state.session.find.options.looseArabic}});
    if (command == "language.detectProofing")
        return json::Value::object({{"on", !state.session.options.detectLanguage}});
    return params;
}

std::string window_layout(const AppState& state)
{
    const json::Value* kept = state.ui.kept.get(kLayoutKey);
    // A missing entry, one that is not a text and an unknown name all lead to "workspace", so
    // callers can compare the result with the known names directly. A kept "Menu" is read as
    // "menu".
    const std::string name = kept && kept->is_string() ? base::to_ascii_lower(kept->str()) : std::string();
    return std::ranges::find(kLayouts, name) != std::end(kLayouts) ? name : std::string("workspace");
}

std::optional<TabResult> menu_bar_command(AppState& state, std::string_view id, const json::Value& params)
{
    // The outer optional says whether the command belongs here at all; a refusal is an error
    // inside it. Callers need to tell the two apart.
    if (id != "ui.layout")
        return std::nullopt;
    const json::Value* value = params.get("value");
    // Without `value` the command just reports the layout in force. With one, the new layout is
    // stored after it has passed the test, so a refused value leaves the old one in place.
    if (value) {
        const std::string wanted =
            value->is_string() ? base::to_ascii_lower(base::trim_whitespace(value->str())) : std::string();
        if (std::ranges::find(kLayouts, wanted) == std::end(kLayouts))
            return tl::make_unexpected(std::string("`value` must be workspace, classic or menu"));
        state.ui.kept.set(std::string(kLayoutKey), json::Value(wanted));
    }
    // Read back through window_layout rather than echoed, so the reply is the layout that will be
    // used.
    return TabResult(json::Value::object({{"value", window_layout(state)}}));
}

namespace {

// The first menu whose translated heading starts with the letter.
std::optional<std::size_t> menu_by_letter(const std::vector<MenuModelMenu>& model, char letter)
{
    for (std::size_t i = 0; i < model.size(); ++i) {
        const std::string_view heading = tr(model[i].heading);
        // Only the first byte is compared, with ASCII case folded, so a heading that starts with a
        // letter outside ASCII is not reached this way. Of two headings with the same initial the
        // earlier one wins.
        if (!heading.empty() && base::to_ascii_lower(heading.substr(0, 1)) == base::to_ascii_lower(std::string(1, letter)))
            return i;
    }
    return std::nullopt;
}

std::optional<char> letter_key(const Key& key)
{
    // Letter keys are named "KeyA" to "KeyZ", so the fourth character is the letter; longer names
    // are left alone.
    if (key.name.size() == 4 && key.name.starts_with("Key"))
        return key.name[3];
    return std::nullopt;
}

void disengage(AppState& state)
{
    // Leaves the bar without running anything. Unlike nav_finish it asks for the document's focus
    // itself, since no run_entry call will follow to do so.
    MenuBarNavigation& nav = state.chrome.menu_bar;
    nav.engaged = false;
    nav.open = false;
    nav.chain.clear();
    nav.close_menus = true;
    state.canvas_focus_request = true;
}

// The chain starts empty: the menu is open but no entry is focused until an arrow, Home or End key
// goes into it.
void open_menu(MenuBarNavigation& nav, std::size_t index)
{
    nav.engaged = true;
    nav.button = index;
    nav.open = true;
    nav.chain.clear();
}

// One navigation key on the engaged bar; false when the key means nothing to it.
bool navigate(AppState& state, std::string_view key)
{
    MenuBarNavigation& nav = state.chrome.menu_bar;
    // nav.menus is filled in by drawing; the floor of 1 keeps the remainder in `neighbour` defined
    // before that has happened.
    const std::size_t menus = std::max<std::size_t>(1, nav.menus);
    const bool rtl = interface_is_rtl(state);
    // Right to left the menus follow each other leftwards, so the arrows swap their meaning on the
    // bar and in submenus alike.
    const bool next = key == (rtl ? "ArrowLeft" : "ArrowRight");
    const bool previous = key == (rtl ? "ArrowRight" : "ArrowLeft");
    // Going back adds menus - 1 instead of subtracting, as the index is unsigned: with 9 menus,
    // button 0 goes to (0 + 8) % 9 = 8.
    const auto neighbour = [&](bool forward) { return (nav.button + (forward ? 1 : menus - 1)) % menus; };
    // Each press undoes one level: a chain {2, 1} becomes {2}, then empty with the menu still
    // open, then the menu closes, and the last press leaves the bar.
    if (key == "Escape") {
        if (nav.chain.size() > 1)
            nav.chain.pop_back();
        else if (!nav.chain.empty())
            nav.chain.clear();
        else if (nav.open)
            nav.open = false;
        else
            disengage(state);
        return true;
    }
    // With no menu open the arrows just move the mark along the bar. `next` is false whenever
    // `previous` is true, so it serves as the direction.
    if (!nav.open) {
        if (next || previous)
            nav.button = neighbour(next);
        else if (key == "ArrowDown" || key == "Enter" || key == "Space")
            open_menu(nav, nav.button);
        else
            return false;
        return true;
    }
    // A menu is open but no entry is focused yet. Down or Home enters at the top, Up or End at the
    // bottom. If the level has no entries these four keys are still used up rather than passed on.
    if (nav.chain.empty()) {
        const std::size_t count = nav.counts.empty() ? 0 : nav.counts[0];
        if ((key == "ArrowDown" || key == "Home") && count > 0)
            nav.chain = {0};
        else if ((key == "ArrowUp" || key == "End") && count > 0)
            nav.chain = {count - 1};
        else if (next || previous)
            open_menu(nav, neighbour(next));
        else
            return key == "ArrowDown" || key == "ArrowUp" || key == "Home" || key == "End";
        return true;
    }
    const std::size_t depth = nav.chain.size() - 1;
    const std::size_t count = depth < nav.counts.size() ? nav.counts[depth] : 0;
    // Refers into the chain itself, so assigning to it moves the focus. Growing the chain may move
    // its storage, after which this must not be used.
    std::size_t& at = nav.chain.back();
    const bool opens = depth < nav.submenus.size() && at < nav.submenus[depth].size() && nav.submenus[depth][at];
    // The level may have become shorter since the chain was made; the index is pulled back to the
    // last entry.
    if (count > 0 && at >= count)
        at = count - 1;
    // The order of the tests matters. Enter and Space are first tried as a way into a submenu,
    // with its first entry focused, and run the entry if it opens none. The back arrow leaves a
    // submenu before it may change menus, and the forward arrow on a plain entry goes to the
    // neighbouring menu.
    if (key == "ArrowDown" && count > 0)
        at = (at + 1) % count;
    else if (key == "ArrowUp" && count > 0)
        at = (at + count - 1) % count;
    else if (key == "Home")
        at = 0;
    else if (key == "End" && count > 0)
        at = count - 1;
    else if ((next || key == "Enter" || key == "Space") && opens)
        nav.chain.push_back(0);
    else if (key == "Enter" || key == "Space")
        nav.activate = true;
    else if (previous && depth > 0)
        nav.chain.pop_back();
    else if (next || previous)
        open_menu(nav, neighbour(next));
    else
        return false;
    return true;
}

}

void menu_bar_input(AppState& state, std::vector<InputEvent>& events)
{
    MenuBarNavigation& nav = state.chrome.menu_bar;
    if (window_layout(state) != "menu") {
        // In another layout the keyboard state is wiped, so that no half-finished walk is waiting
        // when the bar comes back; the events pass through untouched.
        nav = MenuBarNavigation{};
        return;
    }
    const std::vector<MenuModelMenu>* model = menu_bar_model();
    // While a text field has the keyboard, Alt and letters are left to it. Once the bar is engaged
    // that no longer holds, since the bar then takes the keys.
    const bool typing = ImGui::GetIO().WantTextInput && !nav.engaged;
    // Events the bar uses are skipped with `continue`; those that reach the end of the loop are
    // kept, in their order, for the rest of the interface.
    std::vector<InputEvent> kept;
    for (InputEvent& event : events) {
        if (const auto* key = std::get_if<KeyEvent>(&event)) {
            bool tapped = false;
            if (follow_alt_tap(nav.alt_down, nav.alt_spoiled, *key, tapped)) {
                if (tapped && !typing && !state.dialog) {
                    // A tap of Alt is a switch: it leaves the bar when engaged, and it also
                    // dismisses any popup the pointer opened. Otherwise it marks the first heading
                    // without opening its menu.
                    if (nav.engaged || ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) {
                        disengage(state);
                    } else {
                        nav.engaged = true;
                        nav.button = 0;
                        nav.open = false;
                        nav.chain.clear();
                    }
                }
                continue;
            }
            const Modifiers& m = key->modifiers;
            const std::optional<char> letter = letter_key(key->key);
            // Alt with a heading's first letter opens that menu straight away.
            if (model && letter && m.alt && !m.ctrl && !m.command && !typing) {
                if (auto index = menu_by_letter(*model, *letter)) {
                    // Acts on the press alone, but the release is swallowed too, so nobody further
                    // on sees a release without its press.
                    if (key->pressed)
                        open_menu(nav, *index);
                    continue;
                }
            }
            if (nav.engaged && !m.ctrl && !m.command && !m.alt) {
                // Once a menu is open a bare letter no longer picks another heading and goes to
                // navigate instead, which has no use for it.
                if (letter && model && !nav.open) {
                    if (auto index = menu_by_letter(*model, *letter)) {
                        if (key->pressed)
                            open_menu(nav, *index);
                        continue;
                    }
                }
                // While the bar is engaged, releases without Ctrl, Command or Alt are dropped, and
                // so are presses navigate has used; a press it does not know stays in the stream.
                if (!key->pressed || navigate(state, key->key.name))
                    continue;
            }
        } else if (std::holds_alternative<TextEvent>(event) && nav.engaged) {
            continue;  // letters typed at the bar never reach the document
        } else if (const auto* button = std::get_if<PointerButtonEvent>(&event); button && button->pressed) {
            // A press of the pointer while Alt is down must not let the release count as a tap. It
            // also ends the keyboard's walk but is itself kept, and close_menus stays unset, so
            // the click can still land on an open menu.
            nav.alt_spoiled = true;
            if (nav.engaged) {
                nav.engaged = false;
                nav.open = false;
                nav.chain.clear();
            }
        }
        kept.push_back(std::move(event));
    }
    events = std::move(kept);
}

float draw_menu_bar(AppState& state, float window_width, float top)
{
    if (window_layout(state) != "menu")
        return 0;
    // The record of drawn widgets starts afresh here, so whatever else records widgets for this
    // frame has to be drawn after the bar.
    state.widgets.clear();
    const bool rtl = interface_is_rtl(state);
    ImGui::SetNextWindowPos(ImVec2(0, top));
    ImGui::SetNextWindowSize(ImVec2(window_width, kTabRowHeight));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    // Half of what the font leaves free goes above the text and half below, so a heading fills the
    // height of the row.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8, (kTabRowHeight - ImGui::GetFontSize()) / 2));
    ImGui::PushStyleColor(ImGuiCol_MenuBarBg, ribbon_fill(interface_is_dark(state)));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_MenuBar;
    // End must be called whatever Begin returns, whereas EndMenuBar belongs inside this block, as
    // it answers a successful BeginMenuBar alone.
    if (ImGui::Begin("nv_menu_bar", nullptr, flags) && ImGui::BeginMenuBar()) {
        const AccessContainerScope bar_described(state.widget_access, "nv_menu_bar", ContainerRole::MenuBar, "",
                                                 Rect{{0, top}, {window_width, top + kTabRowHeight}});
        // Set after the bar's own window has begun, so this padding and spacing apply to the menus
        // that open from it.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 6));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 6));
        const std::vector<MenuModelMenu>* model = menu_bar_model();
        MenuBarNavigation& nav = state.chrome.menu_bar;
        // A close asked for while this frame draws (an entry the keyboard ran) applies to the next.
        const bool closing = std::exchange(nav.close_menus, false);
        if (!model) {
            interface_text(tr("Not available right now"));
        } else {
            // In the Arabic interface the menus run from the right edge. The toolkit lays a bar out
            // left to right, so the row starts where the width it took in the last frame leaves it
            // flush right.
            ImGuiStorage* memory = ImGui::GetStateStorage();
            const ImGuiID extent_id = ImGui::GetID("nv_menu_bar_extent");
            if (rtl) {
                // Before a width has been measured half the window is assumed. With a window 1200
                // wide and a row of 500, the start is 1200 - 500 - 8 = 692; a row wider than the
                // window starts at 0.
                const float extent = memory->GetFloat(extent_id, window_width / 2);
                ImGui::SetCursorPosX(std::max(0.0f, window_width - extent - kBarEndMargin));
            }
            float row_start = 0, row_end = 0;
            for (std::size_t i = 0; i < model->size(); ++i) {
                // Right to left, the last menu is drawn first so the first stands at the right.
                const MenuModelMenu& menu = (*model)[rtl ? model->size() - 1 - i : i];
                ImGui::PushID("nv_menu");
                ImGui::PushID(static_cast<int>(rtl ? model->size() - 1 - i : i));
                // The place in the model, not the drawing position: of 9 menus drawn right to
                // left, the first drawn has index 8. nav.button counts the same way, so the
                // keyboard does not depend on the drawing order.
                const std::size_t index = rtl ? model->size() - 1 - i : i;
                const std::string heading = widget_label(tr(menu.heading), rtl);
                const bool wanted = nav.engaged && nav.open && nav.button == index;
                // Opened under the same heading text and ID stack that BeginMenu uses just below,
                // or it would not find the popup.
                if (wanted)
                    ImGui::OpenPopup(heading.c_str());
                bool open = ImGui::BeginMenu(heading.c_str());
                const Rect button = last_item_rect();
                // Shuts a menu when all were asked to close, or when the keyboard is on the bar
                // and wants another one or none. Clearing `open` skips the drawing below and its
                // EndMenu, since the menu has been ended here.
                if (open && (closing || (nav.engaged && !wanted))) {
                    ImGui::CloseCurrentPopup();
                    ImGui::EndMenu();
                    open = false;
                }
                if (nav.engaged && nav.button == index)
                    nav_mark(button);
                state.widgets.push_back({"menubar:" + menu.heading, button, true, open});
                // A screen reader's press opens the menu as the keyboard would.
                if (access_menu_row(state.widget_access, "menubar:" + menu.heading, button, menu.heading, true, true,
                                    nav.engaged && nav.button == index)) {
                    // `wanted` has already been worked out for this heading, so the menu opens at
                    // the next draw.
                    nav.engaged = true;
                    nav.open = true;
                    nav.button = index;
                }
                // The left edge of the first heading drawn and the right edge of the last give the
                // row's width, in either direction.
                if (i == 0)
                    row_start = button.min.x;
                row_end = button.max.x;
                if (!open && ImGui::IsItemHovered()) {
                    std::string hover(tr("Open {action}."));
                    if (const std::size_t at = hover.find("{action}"); at != std::string::npos)
                        hover.replace(at, 8, tr(menu.heading));
                    ImGui::BeginTooltip();
                    interface_text(hover);
                    ImGui::EndTooltip();
                }
                if (open) {
                    const AccessContainerScope described(state.widget_access, "menubar:" + menu.heading,
                                                         ContainerRole::Menu, menu_access_label(menu.heading),
                                                         current_window_rect());
                    // The empty path stands for the entries directly under the heading, at depth
                    // 0.
                    menu_items_view(state, menu, "", 0);
                    ImGui::EndMenu();
                }
                ImGui::PopID();
                ImGui::PopID();
            }
            // Stored for the next frame's right-to-left start, so a changed set of headings or
            // font is flush again one frame later.
            memory->SetFloat(extent_id, row_end - row_start);
            nav.menus = model->size();
        }
        // Dropped whether or not an entry took it, so a key press cannot run something that is
        // drawn later.
        nav.activate = false;
        ImGui::PopStyleVar(2);
        ImGui::EndMenuBar();
    }
    ImGui::End();
    // These pops must match the pushes before Begin: one colour and three style variables. The two
    // pushed inside the bar have been popped there.
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    return kTabRowHeight;
}

}

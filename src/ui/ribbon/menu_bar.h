#pragma once

// The classic menu bar (File, Edit, View, Insert, Format, Tools, Table, Window, Help) that the menu
// window layout shows in place of the ribbon. Its content is a menu model carried as JSON; the code
// adds what the model cannot say: entries withheld from menus, greyed submenus, the check marks of
// toggles, submenus of alternative values, the open documents and the menus drawn elsewhere in the
// interface.

#include "json/value.h"
#include "ui/frame/app_state.h"
#include "ui/shell/input.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

enum class MenuItemKind : std::uint8_t { Action, Dialog, Toggle, Submenu, Embedded };

struct MenuModelItem {
    std::string label_en;
    std::optional<std::string> command_id;
    MenuItemKind kind = MenuItemKind::Action;
    std::optional<std::string> submenu;  // the path of the submenu it belongs to; none at the top
    json::Value params;                  // null when absent
    bool check = false;
    bool separator_before = false;
    std::optional<std::string> unavailable_reason;
};

struct MenuModelMenu {
    std::string heading;
    std::vector<MenuModelItem> items;
};

// Menus are drawn this many levels deep at most; deeper entries are neither drawn nor counted.
inline constexpr std::size_t kMenuMaxDepth = 8;

// The model's JSON text, as the program carries it.
[[nodiscard]] std::string_view menu_bar_model_text();
// Reads a model: an array of menus, each {"heading", "items"}. A value of the wrong type anywhere
// makes the whole text unreadable (the error says where); keys it does not know are ignored.
[[nodiscard]] tl::expected<std::vector<MenuModelMenu>, std::string> read_menu_model(std::string_view text);
// The program's model, read once; none when it does not read.
[[nodiscard]] const std::vector<MenuModelMenu>* menu_bar_model();

// Every English text the bar can show: headings, the labels of the entries it draws and their fixed
// reasons (the open documents' entry stands for the documents' names and is left out).
[[nodiscard]] std::vector<std::string_view> menu_bar_texts();

// The path the entries of a submenu heading name: its own path, " > ", its label.
[[nodiscard]] std::string submenu_path(const MenuModelItem& heading);

// The icon key ("menu.heading." and a short name) of a submenu heading or embedded menu whose
// English label has one; none for any other label.
[[nodiscard]] std::optional<std::string_view> submenu_icon_key(std::string_view label_en);

// Hidden: below the depth limit, a command withheld from menus, or a submenu with nothing visible.
[[nodiscard]] bool menu_item_hidden(const MenuModelMenu& menu, const MenuModelItem& item, std::size_t depth);
// Whether anything in the submenu at `path` can be used now.
[[nodiscard]] bool submenu_has_available_entry(const AppState& state, const MenuModelMenu& menu,
                                               std::string_view path, std::size_t depth);
// The Format menu's object submenus stay greyed without the object they act on.
[[nodiscard]] bool object_submenu_available(const AppState& state, std::string_view heading, std::string_view path);

// The check mark of a toggle entry, from the state its command sets.
[[nodiscard]] bool menu_check_state(const AppState& state, std::string_view command, const json::Value& params);
// The parameters a toggle entry runs with: for the toggles that flip a state, built from it; for any
// other a copy of the entry's own.
[[nodiscard]] json::Value toggle_params(const AppState& state, std::string_view command, const json::Value& params);

// The window layout the user chose: "workspace", "classic" or "menu".
[[nodiscard]] std::string window_layout(const AppState& state);
// "ui.layout" with {"value": layout}; none for any other id.
[[nodiscard]] std::optional<TabResult> menu_bar_command(AppState& state, std::string_view id,
                                                        const json::Value& params);

// The keyboard at the bar in the menu layout, taken out of `events` before anything else sees it:
// a tap of Alt engages the bar (or lets it go and hands the keyboard back to the page), the arrows
// walk the menu buttons, the entries and their submenus (mirrored in the Arabic interface), Enter
// or Space runs or opens, Escape walks back a level; Alt with a heading's first letter, or that
// letter on the engaged bar, opens its menu. Called each frame before the bar is drawn.
void menu_bar_input(AppState& state, std::vector<InputEvent>& events);

// Draws the bar across the window from `top` in the menu layout, recording its buttons as
// "menubar:<heading>" and its entries as "menu:<command>:<translated label>" (submenus
// "submenu:<path>") in `state.widgets`. Returns the height taken; 0 (and nothing drawn) in the
// other layouts.
float draw_menu_bar(AppState& state, float window_width, float top = 0);

}

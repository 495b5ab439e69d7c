#pragma once

// What a choice submenu offers when its entry's parameters hold a placeholder rather than
// alternatives: the document themes for the theme commands, and for any other placeholder ("<pt>",
// "<family>", "0..8") a small form, a field and a button, that runs the command with the value
// typed. The reading of the typed value is kept apart from the drawing so that it can be checked
// without a window.

#include "engine/cmd/styles/design.h"
#include "engine/param_spec.h"
#include "json/value.h"
#include "ui/frame/app_state.h"
#include "ui/ribbon/menu_bar_choices.h"
#include "ui/ribbon/ribbon_catalogue.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

// A document theme as the design commands know it: its name and its heading and body fonts.
using MenuTheme = engine::ThemeFonts;
// The six themes "design.theme" accepts, in the order "design.themes" lists them.
[[nodiscard]] std::span<const MenuTheme> menu_themes();

// The theme entries of "design.theme", "design.themes", "design.themeColors" (each theme by its
// name) and "design.themeFonts" (each theme's heading and body fonts); none for any other command.
// The list command only reports the themes, so its entries apply one through "design.theme".
// The entries are made once and kept for the life of the process: the menu bar's submenus and the
// ribbon's Themes, Colors and Fonts menus show the same list.
struct ThemeChoice {
    std::string label;  // shown as it is: the names are the themes' own
    std::string command;
    json::Value params;
};
[[nodiscard]] const std::vector<ThemeChoice>* theme_choices(std::string_view command);
// The same entries as the ribbon's menu rows, whose views point into the kept list; empty for a
// command without theme entries.
[[nodiscard]] std::span<const MenuEntry> theme_menu_rows(std::string_view command);

// What the placeholder of an entry's parameters asks for.
struct PlaceholderField {
    std::string key;   // the member the typed value replaces
    bool numeric = false;
    bool whole = false;  // a range of whole numbers ("0..8")
    std::optional<double> min, max;
    // A member the command reads as a number or a word (an outline level or "body"): a typed text
    // that is no number goes to the command as it is, and the command judges it.
    bool words_too = false;
    std::vector<std::string> words;  // the words the command names for the member, for the hint
};
// The first member, in key order, whose value is a placeholder ("<...>" or "a..b"); none when
// there is none.
[[nodiscard]] std::optional<PlaceholderField> placeholder_field(const json::Value& params);
// The field as the command itself declares the member, where it does: the range the command takes
// replaces the menu's own, so that the form never offers a value the command refuses.
[[nodiscard]] PlaceholderField declared_field(PlaceholderField field, engine::ParamList declared);

// The parameters to run with: the entry's own, the field's member holding the typed value (a
// number for a numeric field) and any other placeholder member left out, since no command takes a
// placeholder as a value. An input the field cannot take gives the message to show, in the
// interface's language.
[[nodiscard]] tl::expected<json::Value, std::string> placeholder_params(const PlaceholderField& field,
                                                                        const json::Value& params,
                                                                        std::string_view typed);

// Draws the form into the open submenu, recorded as "form:<command>:field" and
// "form:<command>:apply" (and "form:<command>:message" while a message shows). The button, or Enter
// in the field, runs the command; a bad input or a refusal shows its message under the field and
// nothing runs. True when the command ran, which closes the menus. The field takes the keyboard as
// the form appears, and again when `take_keyboard` asks.
[[nodiscard]] bool placeholder_form(AppState& state, std::string_view command, const json::Value& params,
                                    bool take_keyboard = false);

}

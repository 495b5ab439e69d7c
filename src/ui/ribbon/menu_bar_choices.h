#pragma once

// Menu entries that stand for a choice of values rather than one action: parameters holding
// alternatives ("none|continuous|restartPage") or a placeholder ("<paper name>") open a submenu of
// the single choices; and the language submenus (scope, pinned variety, writing mode), whose rows
// are fixed lists checked against the current setting.

#include "json/value.h"
#include "ui/frame/app_state.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

// A text that stands for a choice: "<...>", one holding "|" or "..", or exactly "RRGGBB".
[[nodiscard]] bool is_choice_text(std::string_view text);
// An object with at least one member whose value is a choice text.
[[nodiscard]] bool params_have_choices(const json::Value& params);
// The toggles whose parameters are built from the state they flip, so their placeholders are no
// choice: automatic hyphenation, loose Arabic matching and proofing-language detection.
[[nodiscard]] bool is_state_toggle(std::string_view command);

// The English label a choice value is shown with (translated when drawn); other values as they are.
[[nodiscard]] std::string_view choice_value_label(std::string_view value);

struct ChoiceEntry {
    std::string label;  // English, before translation
    json::Value params;
};

// One entry per alternative of the first member (in key order) whose text holds "|": the parameters
// with that member replaced by the alternative. Line spacings are numbers, everything else text.
// Table cell alignment and shapes offer their whole lists whatever the parameters name. None when no
// member holds alternatives.
[[nodiscard]] std::optional<std::vector<ChoiceEntry>> choice_alternatives(std::string_view command,
                                                                          const json::Value& params);

// The colour choices of the colour commands: the highlight colours, or the leading "Automatic" or
// "No Color" entry of the others before their palette. None for any other command.
struct ColourChoices {
    std::vector<ChoiceEntry> entries;
    bool palette = false;  // the theme colour gallery follows the entries
};
[[nodiscard]] std::optional<ColourChoices> colour_choices_for(std::string_view command);

// ---- Language submenus -------------------------------------------------------------------------

struct LanguageRow {
    std::string_view value;  // sent to the command
    std::string_view label;  // English, translated when drawn
};

[[nodiscard]] std::span<const LanguageRow> language_scope_rows();
[[nodiscard]] std::span<const LanguageRow> language_mode_rows();
// The family of a language tag: the part before the first "-" or "_", in ASCII lower case; "en"
// for no tag.
[[nodiscard]] std::string language_family(std::optional<std::string_view> tag);
// The varieties a pin may name for the family (the override when given, else the tag's): Arabic,
// English, or only "Automatic" (the empty value, which unpins).
[[nodiscard]] std::span<const LanguageRow> language_variety_rows(std::optional<std::string_view> tag,
                                                                 std::optional<std::string_view> family_override);

// Draw the rows into the current menu, each checked when its value is the current one, recorded as
// "menu:<command>:<translated label>". A chosen row runs its command (the result is not looked at)
// and closes the menu.
void language_scope_menu(AppState& state, std::string_view current_scope);
void language_pin_menu(AppState& state, std::optional<std::string_view> tag,
                       std::optional<std::string_view> family_override, std::string_view current_variety);
void language_mode_menu(AppState& state, std::string_view current_mode);

}

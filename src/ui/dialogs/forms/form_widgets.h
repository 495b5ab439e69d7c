#pragma once

// The pieces the formatting dialogs build their forms from. Each control draws at the cursor,
// mirrors in the Arabic interface (label at the right, the box beside it towards the middle) and
// records where it drew as a widget of the frame, "dialog:" and its id, so that the control
// channel and the window tests find it by name rather than by the layout's constants.

#include "json/value.h"
#include "ui/access/widget_access.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;
struct Rect;

[[nodiscard]] bool dialog_rtl();

// In Arabic, moves the cursor so that a row of items `width` px wide ends at the right edge, where
// its reading starts; nothing in a left-to-right interface.
void start_mirrored_row(float width);
// The width a row of selectable labels takes, with the spacing between them.
[[nodiscard]] float labels_row_width(std::span<const std::string> labels);

// Records the last item drawn under "dialog:" + id, and describes it to screen readers: by `name`,
// else by the label of the form row it fills; a button unless `role` says otherwise.
void record_dialog_control(AppState& state, std::string_view id, std::string_view name = {},
                           WidgetRole role = WidgetRole::Button, std::optional<bool> selected = std::nullopt);

// 6 px of space, then the translated heading in the semibold look.
void section_heading(std::string_view english);
// The message line in the theme's error colour; nothing for an empty text.
void form_message_label(const AppState& state, std::string_view text);

// A line of translated text at the cursor, at the trailing edge of the row in Arabic.
void form_label(std::string_view english);
// The same for a text that is shown as it is (numbers, names).
void form_text(std::string_view text);

// A form of labelled rows: `form_row` starts a row with its translated label; the control drawn
// next fills the row's other column. In Arabic the label column is the right one.
bool begin_form_grid(std::string_view id);
void form_row(std::string_view english);
void end_form_grid();

// A check box bound to `value`; true when clicked.
bool form_checkbox(AppState& state, std::string_view id, std::string_view english, bool& value);

// The three-state box of a paragraph option: while `key` is in `mixed` (a sorted array of texts) it
// shows the undetermined look, and a click sets `value` and takes the key out of the set; otherwise
// an ordinary box. True when clicked.
bool mixed_option_checkbox(AppState& state, std::string_view id, std::string_view english, bool& value,
                           std::string_view key, json::Value& mixed);
[[nodiscard]] bool mixed_has(const json::Value& mixed, std::string_view key);
void mixed_remove(json::Value& mixed, std::string_view key);

// A single-line text field of `width` px (0: the rest of the row) bound to `value`; true when the
// text changed this frame.
bool form_text_field(AppState& state, std::string_view id, std::string& value, float width = 0);

// The colour field: a 16 px swatch (the colour, or an outlined empty square for no colour) and a
// button showing the value or the translated `no_colour` label, which opens the colour menu:
// `no_colour`, a grid of colours and a field for six hexadecimal digits. True when the value changed.
bool color_field(AppState& state, std::string_view id, std::string& value, std::string_view no_colour);

// Reads six hexadecimal digits after any "#"s; none for "auto", empty or anything else.
struct FormRgb {
    unsigned char r = 0, g = 0, b = 0;
    friend bool operator==(const FormRgb&, const FormRgb&) = default;
};
[[nodiscard]] std::optional<FormRgb> parse_form_color(std::string_view text);

}

#pragma once

// The pieces the Customize Ribbon and Customize Keyboard dialogs share: the command categories
// (the ribbon tabs the commands live on, in the ribbon's order, then any other places), the
// commands of a category sorted by their shown label, the keyed list box both dialogs draw their
// lists with, and the ribbon place of a command in the interface's language.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

struct KeyedRow {
    std::string key;    // what the form stores
    std::string label;  // what the row shows
    friend bool operator==(const KeyedRow&, const KeyedRow&) = default;
};

// The first " › " segment of every offered command's group: the tabs present in ribbon order,
// then the other names once each in byte order.
[[nodiscard]] std::vector<std::string> command_categories(const AppState& state);
// The category rows of the choosers: each category under its translated name, then "All Commands"
// with the empty key.
[[nodiscard]] std::vector<KeyedRow> category_rows(const AppState& state);
// Every offered command (all of them for the empty category) as (id, translated label), by the
// lower-cased label, then by id.
[[nodiscard]] std::vector<KeyedRow> commands_of_category(const AppState& state, std::string_view category);
// Each " › " segment translated, joined again.
[[nodiscard]] std::string translate_path(std::string_view path);
// The command's translated label, or the id itself when the table has no such command.
[[nodiscard]] std::string command_label(const AppState& state, std::string_view id);
// "Home › Font · format.bold" for a command of the table; empty for any other id.
[[nodiscard]] std::string command_location_line(const AppState& state, std::string_view id);

// Pieces drawn side by side. In Arabic they come in reverse order and the row ends at the right
// end of `within` px from the cursor (the available width when negative, no alignment at 0),
// measured by the row's width in the frame before.
void mirrored_row(std::string_view id, const std::vector<std::function<void()>>& pieces, float within = -1);

// A translated line at the cursor; in Arabic at the right end of a column `width` px wide that
// starts at the cursor (0: no alignment).
void column_label(std::string_view english, float width = 0);
// 4 px of space, then the translated heading in the semibold look, placed as `column_label`.
void section_caption(std::string_view english, float width = 0);

// A framed list `width` × `height` px scrolling under `id`; the row whose key is `selected` is
// highlighted. Each visible row is recorded as the widget "dialog:" id ":" key. The key of the row
// clicked this frame, or none.
[[nodiscard]] std::optional<std::string> list_box(AppState& state, std::string_view id, const std::vector<KeyedRow>& rows,
                                                  float width, float height, std::string_view selected);

}

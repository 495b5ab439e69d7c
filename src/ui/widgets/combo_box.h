#pragma once

// An editable combo box: a field the user types in, an arrow beside it, and a list under the field
// filtered by what was typed and walked by the arrow keys. The font and size boxes of the ribbon
// use it; its memory lives in the application state under the caller's id, frame to frame.

#include "ui/shell/window_fit.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::ui {

struct ComboMemory {
    bool open = false;
    std::string filter_text;
    std::size_t filter_count = SIZE_MAX;  // the item count the filtered list was made for
    std::vector<std::uint32_t> filtered;
    std::uint32_t highlighted = 0;
    std::optional<Rect> list_area;  // where the open list was drawn last frame
    std::array<char, 256> field{};  // what the field shows and the user edits
    bool editing = false;            // the field holds the user's text, not the current value
    bool refocus = false;            // give the field the keyboard back next frame
    // The entries of the open list or menu as drawn this frame, where they are on the screen.
    std::vector<std::pair<std::string, Rect>> rows;
    // Where the field and the arrow were drawn, in the last frame that drew the box.
    std::optional<Rect> field_area;
    std::optional<Rect> arrow_area;
};

// The items that match the typed text: trimmed and lower-cased, an empty query keeps every item;
// otherwise exact matches first, then those starting with it, then those containing it, each group
// in item order.
[[nodiscard]] std::vector<std::uint32_t> combo_filter(std::string_view query, const std::vector<std::string>& items);

// The highlighted entry after `steps` arrow presses (negative up, positive down) moves it one
// place, clamped to the list.
[[nodiscard]] std::uint32_t combo_highlight(std::uint32_t highlighted, int steps, std::size_t count);

// What Enter takes from an open list: the highlighted item unless the field holds only blanks or
// the list is empty, when the field's own text is taken.
[[nodiscard]] std::string combo_enter_choice(std::string_view field, std::uint32_t highlighted,
                                             const std::vector<std::uint32_t>& filtered,
                                             const std::vector<std::string>& items);

// Rows the caller draws: each row of the list and the menu is `height` tall, and `paint` draws the
// item over the row's background. When it returns false it drew nothing, and the box writes the
// item's text itself.
struct ComboRowPlace {
    bool first = false;     // the list's first row
    bool filtered = false;  // the list shows the items that match typed text, in the order of the match
};
struct ComboRowPainter {
    float height = 0;
    std::function<bool(const std::string& item, const Rect& row, ComboRowPlace place)> paint;
};

// A row after the items of the arrow's menu, under a rule, that stands for an action rather than
// a value: choosing it gives `value`, which the caller keeps apart from every item (the font box
// starts its values with the byte 0x01, which no family name has).
struct ComboAction {
    std::string label;  // the plain text, in the interface language: the box shapes it
    std::string value;
};

struct ComboSpec {
    std::string_view id;                       // the caller's id: the memory's key and the widgets' ids
    float width = 0;                           // of the whole control
    float height = 0;                          // of the field
    std::string_view current;                  // the value shown while the user is not typing
    const std::vector<std::string>* items = nullptr;
    bool search = false;                       // typing opens the list
    const ComboRowPainter* rows = nullptr;     // none: the toolkit's own rows
    bool rtl = false;                          // a right-to-left interface: the arrow on the left
    std::span<const ComboAction> actions;      // rows under the arrow's menu, after a rule
};

// Where the field and the arrow go in a control of `width` starting at `left`: the arrow at the
// trailing edge, which is the left one in a right-to-left interface.
struct ComboParts {
    float field_left = 0;
    float field_width = 0;
    float arrow_left = 0;
};
[[nodiscard]] ComboParts combo_parts(float left, float width, bool rtl);

// Draws the field at the cursor and runs one frame of the box; the value chosen in this frame, if
// any.
[[nodiscard]] std::optional<std::string> combo_box(ComboMemory& memory, const ComboSpec& spec);

// The toolkit's own drop-down, mirrored in a right-to-left interface: its arrow at the left edge
// and the shown value at the right. `shown` is a stock widget's label (`widget_label`); the list
// is open, to be filled and then ended with ImGui::EndCombo, when `open`. `frame` and `arrow` are
// where the box and its arrow were drawn, in screen points.
struct ToolkitCombo {
    bool open = false;
    Rect frame;
    Rect arrow;
};
[[nodiscard]] ToolkitCombo begin_toolkit_combo(const char* id, const std::string& shown, bool rtl, int flags = 0);

}

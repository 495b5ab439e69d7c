#pragma once

// The SmartArt graphic's Text Pane: one line per item with a bullet and an indent for its level,
// Enter opening a new line below the item's subtree, and "Add", "Promote", "Demote" and "Remove".
// A run of typing in one item is one undo step. Shown while the Text Pane is on and a SmartArt
// graphic is selected. Records "smartart.item:<n>", "smartart.add", "smartart.promote",
// "smartart.demote" and "smartart.remove".

#include "doc/inline_object.h"
#include "json/value.h"
#include "ui/frame/app_state.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace calvera::ui {

inline constexpr std::size_t kSmartArtMaxItems = 100;

// What the pane remembers between frames: the item the buttons act on, the item whose typing the
// next change joins, and the line that takes the keyboard in the next frame.
struct SmartArtPaneState {
    std::optional<std::size_t> current;
    std::optional<std::size_t> last_edit;
    std::optional<std::size_t> focus;
    std::optional<std::size_t> active;  // the line that had the keyboard at the end of the last frame
};

// {"items": [{"text", "level"}...]} with the item at `index` holding `text`.
[[nodiscard]] json::Value smart_art_items_edited(std::span<const doc::SmartArtItem> items, std::size_t index,
                                                 std::string_view text);
// The same without the item at `index`; the rest of its subtree moves up one level. An index
// beyond the list leaves it as it is.
[[nodiscard]] json::Value smart_art_items_removed(std::span<const doc::SmartArtItem> items, std::size_t index);
// Where "smartArt.addShape" after `index` puts the new item: after the item's subtree.
[[nodiscard]] std::size_t smart_art_item_after_subtree(std::span<const doc::SmartArtItem> items, std::size_t index);

[[nodiscard]] bool smart_art_pane_shown(const AppState& state);
void smart_art_text_pane(AppState& state);

}

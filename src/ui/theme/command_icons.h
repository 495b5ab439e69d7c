#pragma once

// The icon drawn beside a command wherever the interface shows one by its id alone (menus, the
// File tab, lists of commands): one table, exact and case-sensitive.

#include "ui/shell/window_fit.h"

#include <cstdint>
#include <string_view>

struct ImDrawList;

namespace calvera::ui {

// The icon name of the command; empty when it has none.
[[nodiscard]] std::string_view command_icon_name(std::string_view command);

// Paints the command's icon filling the rectangle in `colour`, with `accent` for the parts that
// carry the meaning; nothing for a command without a drawable icon (no placeholder letter).
void paint_command_icon(ImDrawList* list, const Rect& rect, std::string_view command, std::uint32_t colour,
                        std::uint32_t accent);

}

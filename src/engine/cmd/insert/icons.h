#pragma once

// insert.icon: a line icon of the built-in library drawn as a picture at the caret, or, without an
// id, the library listed (the icon dialog searches it the same way).

#include "engine/command_spec.h"
#include "render/icon_library.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace calvera::engine {

// The icons, in library order, of the category (when given) whose id, lower-cased name, lower-cased
// category name or one of whose keywords holds every white-space separated word of the query, each
// word lower-cased. A query without words lists the whole category (or library).
[[nodiscard]] std::vector<const render::IconRecord*> search_icons(std::string_view query,
                                                                  std::optional<render::IconCategory> category);

// The category a name stands for: trimmed, compared without regard to ASCII case; none for a name
// of no category (the empty one included), which filters nothing.
[[nodiscard]] std::optional<render::IconCategory> icon_category_named(std::string_view name);

[[nodiscard]] std::span<const CommandSpec> icon_insert_commands();

}

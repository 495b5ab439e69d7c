#pragma once

// The view commands: how the session shows its document and which panes the interface opens.
// None of them changes the document.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

struct Session;

// The view list of the command table, in its order.
[[nodiscard]] std::span<const CommandSpec> view_commands();
[[nodiscard]] std::span<const CommandSpec> immersive_view_commands();
// "view.plainView" and "view.plainColumn", which the table places after the language commands.
[[nodiscard]] std::span<const CommandSpec> plain_view_commands();

// The next preset step of the plain view's zoom from a percent: +1 the smallest greater, -1 the
// largest smaller, staying at 500 and 25 at the ends.
[[nodiscard]] int plain_zoom_step(int direction, double percent);

// A document's saved zoom as the open command restores it: fit "onePage", "pageWidth",
// "textWidth" or empty.
void apply_saved_zoom(Session& session, double percent, std::string_view fit);

}

#pragma once

// Files dropped on the window from a file manager: a document opens in a tab of its own, a font
// is added to the user's fonts, a picture is inserted at the caret.

#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

enum class DroppedKind : unsigned char { Document, Font, Picture };

// By the file name's extension; anything that is neither a font nor a picture is a document,
// which the open command accepts or refuses by its content.
[[nodiscard]] DroppedKind dropped_kind(std::string_view path);

// Each in the order dropped; a failure shows as the notice and the rest go on.
void open_dropped_files(AppState& state, const std::vector<std::string>& paths);

}

#pragma once

// The system clipboard's plain text, beside the copy and paste the interface toolkit does by
// itself. Runs on the interface thread; failures are an empty result, never a stop.

#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

// The window system's clipboard is there only while the window system is up.
struct ClipboardHandle {};

// Logs "clipboard: {}" at warn level under "NorvelCalvera::clipboard" when it cannot be opened.
[[nodiscard]] std::optional<ClipboardHandle> open_clipboard();

// The plain text on the clipboard; none when there is none or the clipboard cannot be read.
[[nodiscard]] std::optional<std::string> clipboard_text();

// Puts plain text on the clipboard; false when the clipboard did not take it.
bool set_clipboard_text(std::string_view text);

}

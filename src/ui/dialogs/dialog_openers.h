#pragma once

// The one way a dialog opens: its short name gives the form filled from the document, the
// selection and the settings, or none for a name this window has no dialog for and for a dialog
// that cannot open here (the Paragraph dialog without a paragraph).

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

[[nodiscard]] std::optional<Dialog> dialog_for_name(AppState& state, std::string_view name);
// Whether `dialog_for_name` answers for the name (it may still give none where the dialog cannot open).
[[nodiscard]] bool dialog_name_known(std::string_view name);

// Member getters of the forms and of command parameters: the text, or empty; the number as a
// 32-bit float (any JSON number), or 0.
[[nodiscard]] std::string json_string_or_empty(const json::Value& object, std::string_view key);
[[nodiscard]] float json_number_as_f32(const json::Value& object, std::string_view key);

// The dialogs that commands ask for through the session's interface requests ({"open": name})
// open here, and those requests are taken; requests of other kinds stay for their readers.
void open_requested_dialogs(AppState& state);

}

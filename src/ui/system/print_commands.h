#pragma once

// The interface's commands of the desktop around it: "ui.printers" looks for the spooler's
// destinations again, "ui.print" hands the active document's chosen pages to the spooler as a PDF,
// "ui.printStatus" tells how the last of these went (none of them waits for the spooler), and
// "ui.makeDefaultApp" makes this program the desktop's default for word-processing documents.

#include "json/value.h"

#include <tl/expected.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

using PrintOutcome = tl::expected<json::Value, std::string>;

// "ui.print": the chosen pages of the active document to the spooler; answers the job's status.
[[nodiscard]] PrintOutcome print_document(AppState& state, const json::Value& params);
// "ui.printers": the spooler's destinations looked for again.
[[nodiscard]] PrintOutcome find_printers(AppState& state, const json::Value& params);
// "ui.printStatus": how the last print went.
[[nodiscard]] PrintOutcome print_status(AppState& state, const json::Value& params);
// "ui.makeDefaultApp".
[[nodiscard]] PrintOutcome make_default_app(AppState& state, const json::Value& params);

}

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

// None for any other id.
[[nodiscard]] std::optional<tl::expected<json::Value, std::string>> print_command(AppState& state, std::string_view id,
                                                                                  const json::Value& params);

}

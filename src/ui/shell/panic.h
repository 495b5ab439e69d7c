#pragma once

// The process's last words: an exception that nobody caught becomes one error record, with the
// values it quoted in backticks (names, paths, user text) left out.

#include <string>
#include <string_view>

namespace calvera::ui {

// Every piece between an opening and a closing backtick becomes "…"; the backticks stay. An
// opening backtick without a closing one turns the rest into "`…".
[[nodiscard]] std::string elide_quoted(std::string_view message);

// "panic at {location}: {message}", location "an unknown place" when empty, message "(no message)"
// when there is none, quoted values elided.
[[nodiscard]] std::string panic_report(std::string_view location, const std::string* message);

// Installs the terminate handler that logs the report under "NorvelCalvera::logging" (or writes
// "calvera: {report}" to standard error when the log would not take it) and then aborts.
void install_panic_hook();

}

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::cli {

inline constexpr const char* kVersion = "0.8.0 r21 build 1032";

struct Success {};
struct QuietSuccess {};  // standard output was closed by its reader
struct Failure {
    std::string message;
};
struct CodedFailure {
    std::string message;
    std::uint8_t code;
};
using CliOutcome = std::variant<Success, QuietSuccess, Failure, CodedFailure>;

[[nodiscard]] const std::string& usage_text();

// The sub-command dispatcher: `args` are the process arguments after the program name, raw bytes.
[[nodiscard]] CliOutcome run_cli(const std::vector<std::string>& args);

// Turns an outcome into at most one line on standard error; returns the exit code.
int finish(const CliOutcome& outcome);

// An option of a sub-command's table: its name with the leading "--", and whether a value follows.
struct OptionSpec {
    std::string_view name;
    bool takes_value = false;
};

// An argument at least two bytes long that begins with "--"; "-h" and "-" are not options.
[[nodiscard]] bool is_option(std::string_view arg);

// Every option must be in the table exactly ("--page=3" is unknown); a value-taking option skips the
// argument after it unless that is an option too. Fails with "{command}: unknown option --{name}".
[[nodiscard]] std::optional<Failure> check_options(std::string_view command, std::span<const std::string> args,
                                                   std::span<const OptionSpec> table);

enum class Position : std::uint8_t { First, Second };
// The first or second argument that is not an option (an empty argument counts); when there is none
// a Failure "missing argument", a blank line and the usage text.
[[nodiscard]] std::variant<std::string, Failure> positional_argument(std::span<const std::string> args, Position which);
// The argument after the first one equal to `name`, taken unchanged even when it begins with "--";
// none when the name is absent or last.
[[nodiscard]] std::optional<std::string> option_value(std::span<const std::string> args, std::string_view name);
[[nodiscard]] bool has_flag(std::span<const std::string> args, std::string_view name);

// Absent (monostate), the value, or the Failure that ends the run. Pages count from 1.
[[nodiscard]] std::variant<std::monostate, std::uint64_t, Failure> parse_page_option(std::string_view command,
                                                                                   std::span<const std::string> args);
[[nodiscard]] std::variant<std::monostate, double, Failure> parse_scale_option(std::string_view command,
                                                                             std::span<const std::string> args);

// Writes and flushes standard output under its lock. A reader that closed the pipe gives
// QuietSuccess; any other error a Failure with the system's text.
[[nodiscard]] CliOutcome write_stdout(std::string_view text);

// The argument (index into the process arguments after the program name, the sub-command being 0)
// that may name the document in bytes that are not UTF-8; none for sub-commands without one.
[[nodiscard]] std::optional<std::size_t> document_path_argument(std::span<const std::string> decoded);

// The hidden self-test: for every variable of the environment proof list, whether it is set, as one
// compact JSON object with its members in byte order of the names.
[[nodiscard]] std::string env_proof_json();

}

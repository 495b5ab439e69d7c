#pragma once

#include <cstdint>
#include <string>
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

}

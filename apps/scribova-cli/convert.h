#pragma once

#include "cli.h"

#include "engine/command_error.h"

#include <csignal>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace calvera::cli {

// The failure classes of `convert`, in the order that gives their exit codes (Usage is 2).
enum class FailureClass : std::uint8_t { Usage, Input, Encrypted, Output, Unsupported, Internal };

enum class PageSize : std::uint8_t { A4, Letter };

struct ConvertArgs {
    std::string input;
    std::string output;
    std::optional<std::string> format;  // passed to the save command unchecked
    bool markup = false;
    std::optional<PageSize> page_size;
};

// Any detail as one line: white-space runs become one space, at most 400 characters, and an empty
// result reads "no detail".
[[nodiscard]] std::string one_line_detail(std::string_view detail);
// "{class name}: {one_line_detail(detail)}" with the class's exit code.
[[nodiscard]] CodedFailure convert_failure(FailureClass kind, std::string_view detail);
[[nodiscard]] CodedFailure output_failure(std::string_view path, std::string_view detail);

[[nodiscard]] std::variant<ConvertArgs, CodedFailure> parse_convert_args(std::span<const std::string> args);
// The checks of the output path made before anything is written: a file name, not a folder, not
// read-only, an existing folder to write into, and a probe file created and removed there.
[[nodiscard]] std::optional<CodedFailure> check_convert_output(std::string_view output);
// Which class an open failure belongs to, by the kind of error behind it.
[[nodiscard]] FailureClass classify_open_failure(const engine::CommandError& error);

// Which class a failure of the save or export command belongs to, by its kind and cause.
[[nodiscard]] FailureClass classify_command_failure(const engine::CommandError& error);

// While it lives, a SIGBUS ends the process as an input failure of `input`, with its line and exit
// code, instead of as a crash: a mapped input that another program cuts short under the read raises
// it at the first page past the new end. Nothing of the output is written while the input is read.
class CutInputGuard {
public:
    explicit CutInputGuard(const std::string& input);
    CutInputGuard(const CutInputGuard&) = delete;
    CutInputGuard& operator=(const CutInputGuard&) = delete;
    ~CutInputGuard();

private:
    struct sigaction m_before {};
};

// `args` are the arguments after "convert"; `raw_input` the input path's bytes when they are not
// valid UTF-8.
[[nodiscard]] CliOutcome run_convert(std::span<const std::string> args, const std::optional<std::string>& raw_input);

}

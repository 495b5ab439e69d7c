#pragma once

// The command-line program run as users run it: a child process judged by its exit code and what
// it writes.

#include <string>
#include <string_view>
#include <vector>

namespace calvera::cli_test {

struct ProcessRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// What the child's standard output is: a pipe read to its end, a pipe whose reader is gone before
// the program writes, closed, or a device that is always full.
enum class Stdout { Captured, ClosedByReader, Closed, Full };

// The program with `args`; its environment is this process's without the variable `drop` (when
// given) and with `extra_env` added. Output is read until both streams close or nothing arrives
// for a minute.
[[nodiscard]] ProcessRun run_cli_process(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {},
                                         Stdout stdout_mode = Stdout::Captured, std::string_view drop = {});

}

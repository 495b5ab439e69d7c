#include "cli.h"

#include "base/env.h"
#include "base/log.h"
#include "base/settings_paths.h"

#include "documents.h"

#include <csignal>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

// "calvera-cli.log" in the logs folder of the settings folder, beside the desktop program's own
// files; without a settings folder, or when the file cannot be made, the records are dropped.
void open_log_file(calvera::base::log::ProcessLogger& logger)
{
    const std::optional<std::string> settings = calvera::base::settings_dir();
    if (!settings || !logger.open_file(calvera::base::join_path(*settings, "logs"), "calvera-cli"))
        logger.stop_buffering();
}

}

int main(int argc, char** argv)
{
    // The overrides the command-line program reads (the paper region among them) stay in place.
    calvera::base::env::apply_env_guard(calvera::base::env::GuardKeeps::CommandLineReads);
    // Standard error is the program's own report: one line for a failure, the reader's notes on a
    // damaged document as "warning:" lines, "wrote …" after a conversion. Log records of the
    // libraries go to the program's log file instead, opened at the end and only when there is
    // something to keep, so that a run without any leaves no file behind.
    auto logger = calvera::base::log::init_logging("warn", calvera::base::log::Echo::None);
    std::vector<std::string> args(argv + 1, argv + argc);
    // A closed pipe on standard output must end in a quiet success, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Running out of memory ends every sub-command, the MCP server included, with one line and the
    // internal-error code of convert rather than an abort; outputs are written whole or not at all,
    // so nothing partial stays behind.
    constexpr int kInternalErrorCode = 7;
    int code = kInternalErrorCode;
    try {
        code = calvera::cli::finish(calvera::cli::run_cli(args));
    } catch (const std::bad_alloc&) {
        calvera::cli::write_error_line("internal: out of memory");
        return kInternalErrorCode;
    }
    if (logger && logger->has_waiting_lines())
        open_log_file(*logger);
    return code;
}

#include "cli.h"

#include "base/env.h"
#include "base/log.h"

#include "documents.h"

#include <csignal>
#include <new>

int main(int argc, char** argv)
{
    // The overrides the command-line program reads (the paper region among them) stay in place.
    calvera::base::env::apply_env_guard(calvera::base::env::GuardKeeps::CommandLineReads);
    // The command-line program keeps no log file: warnings and errors go to standard error, where
    // the reader's notes on a damaged document are seen by whoever runs it, and nothing more
    // verbose, so that standard error stays the program's own report.
    if (auto logger = calvera::base::log::init_logging("warn", calvera::base::log::Echo::StandardError))
        logger->stop_buffering();
    // A closed pipe on standard output must end in a quiet success, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Running out of memory ends every sub-command, the MCP server included, with one line and the
    // internal-error code of convert rather than an abort; outputs are written whole or not at all,
    // so nothing partial stays behind.
    constexpr int kInternalErrorCode = 7;
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        return calvera::cli::finish(calvera::cli::run_cli(args));
    } catch (const std::bad_alloc&) {
        calvera::cli::write_error_line("internal: out of memory");
        return kInternalErrorCode;
    }
}

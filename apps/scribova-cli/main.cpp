#include "cli.h"

#include "base/env.h"

#include <csignal>

int main(int argc, char** argv)
{
    calvera::base::env::apply_env_guard();
    // A closed pipe on standard output must end in a quiet success, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    return calvera::cli::finish(calvera::cli::run_cli(args));
}

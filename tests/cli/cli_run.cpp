/*
 * Spawns the command-line program with chosen arguments, environment and standard output, then
 * gathers what it writes and how it ended. File actions wire the child's streams according to the
 * Stdout mode; the parent drains its pipe ends through one poll loop, so a child that fills one
 * pipe is not stuck while the parent waits on the other, and reaps the child last. A pipe or spawn
 * failure returns a default ProcessRun, whose exit code is -1.
 */
#include "cli_run.h"

#include "test_paths.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace calvera::cli_test {

ProcessRun run_cli_process(const std::vector<std::string>& args, const std::vector<std::string>& extra_env,
                           Stdout stdout_mode, std::string_view drop)
{
    int out_pipe[2], err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdout_mode == Stdout::Closed)
        posix_spawn_file_actions_addclose(&actions, 1);
    else if (stdout_mode == Stdout::Full)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);

    // argv and envp hold bare pointers into these strings, so each list of strings is complete
    // before its pointers are taken.
    std::vector<std::string> owned_args = {CALVERA_CLI_PATH};
    owned_args.insert(owned_args.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : owned_args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> owned_env;
    // The `=` makes the match cover the whole name: dropping `LEX` keeps `LEX_PACK=x`.
    const std::string dropped = std::string(drop) + "=";
    for (char** e = environ; *e != nullptr; ++e)
        if (drop.empty() || !std::string_view(*e).starts_with(dropped))
            owned_env.emplace_back(*e);
    owned_env.insert(owned_env.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> envp;
    for (auto& e : owned_env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    if (stdout_mode != Stdout::Captured)
        ::close(out_pipe[0]);  // the reader is gone before the program writes
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, CALVERA_CLI_PATH, &actions, nullptr, argv.data(), envp.data());
    // The parent's write ends have to go too, or the pipes would never reach their end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    ProcessRun run;
    if (rc != 0)
        return run;

    std::vector<pollfd> fds = {{err_pipe[0], POLLIN, 0}};
    if (stdout_mode == Stdout::Captured)
        fds.push_back({out_pipe[0], POLLIN, 0});
    std::size_t open_count = fds.size();
    while (open_count > 0 && ::poll(fds.data(), fds.size(), 60'000) > 0) {
        for (auto& p : fds) {
            if (p.fd < 0 || p.revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(p.fd);
                // poll skips negative descriptors, so a finished stream stays in the list without
                // waking the loop.
                p.fd = -1;
                --open_count;
                continue;
            }
            (p.fd == err_pipe[0] ? run.err : run.out).append(buffer, static_cast<std::size_t>(n));
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Death by a signal follows the shell's convention: signal 9 gives 137.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}

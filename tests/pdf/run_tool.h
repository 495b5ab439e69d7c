/*
 * Spawns a program found through PATH, reads its output from a pipe to the end, then collects its
 * exit status.
 */
#pragma once

// Runs a checking tool (qpdf, pdftotext, pdfinfo …) with its arguments as a vector, no shell in
// between, and keeps what it writes to standard output.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace calvera::pdf::tools {

struct ToolResult {
    // Stays -1 when the pipe or the spawn fails, and is also the result for a child ended by a
    // signal.
    int status = -1;
    std::string out;
};

inline ToolResult run_tool(std::vector<std::string> args)
{
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end before reading: while that stays open, read never
    // reports end of file and the loop hangs.
    close(pipe_fds[1]);
    ToolResult result;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0)
        result.out.append(buf, std::size_t(n));
    close(pipe_fds[0]);
    if (rc != 0)
        return result;
    // The wait follows the reading, as a child blocked on a full pipe would never exit.
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}

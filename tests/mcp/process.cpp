/*
 * Runs child programs for the tests and collects what they produce. A test joins `tool_call` lines
 * into one input, `run_server` feeds it to the command-line server while draining both outputs,
 * and `output_lines` splits the result for checking. `office_text` runs a second kind of child,
 * which converts a saved document inside a folder such as one from `TempFolder`. Both children
 * inherit this process's environment, so a variable must be set before the call that should see
 * it.
 */
#include "process.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace calvera::mcp::testing {

std::string tool_call(int id, std::string_view name, const json::Value& arguments)
{
    return json::Value::object({{"id", id},
                                {"jsonrpc", "2.0"},
                                {"method", "tools/call"},
                                {"params", json::Value::object({{"name", name}, {"arguments", arguments}})}})
        .to_compact();
}

// If the pipes or the child cannot be created, the result keeps its default exit code of -1 and
// empty outputs.
ServerRun run_server(const std::vector<std::string>& args, const std::string& input, Output output)
{
    // A child that stops reading early must not take the test down with it.
    std::signal(SIGPIPE, SIG_IGN);
    // Close-on-exec leaves the child only the duplicates at 0, 1 and 2. If it also inherited the
    // write end of its own input, it would never see the end of that input.
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    // `argv` points into these strings, so nothing may be added to `owned` once the pointers have
    // been taken.
    std::vector<std::string> owned = {CALVERA_CLI_PATH, "mcp"};
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, CALVERA_CLI_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    // The read end goes away before any input is sent, so whatever the server writes to standard
    // output meets a closed pipe.
    if (output == Output::ClosedByReader) {
        ::close(out_pipe[0]);
        out_pipe[0] = -1;
    }
    ServerRun run;
    if (spawned != 0) {
        ::close(in_pipe[1]);
        return run;
    }
    std::size_t written = 0;
    int in_fd = in_pipe[1];
    if (input.empty()) {
        ::close(in_fd);
        in_fd = -1;
    } else {
        ::fcntl(in_fd, F_SETFL, O_NONBLOCK);
    }
    // Input and output move together, so that neither side can fill a pipe and wait on the other.
    while (in_fd >= 0 || out_pipe[0] >= 0 || err_pipe[0] >= 0) {
        // `poll` ignores negative descriptors, so a closed stream stays in its slot as -1. A full
        // minute without any event ends the exchange.
        pollfd fds[3] = {{in_fd, POLLOUT, 0}, {out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
        if (::poll(fds, 3, 60000) <= 0)
            break;
        if (in_fd >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
            // The descriptor is non-blocking, so a write may take only part of the input. If 65536
            // of 200000 bytes fit, `written` becomes 65536 and the next round continues from
            // there.
            const ssize_t n = ::write(in_fd, input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            // EAGAIN and EINTR mean trying again later. Another error gives up on the input but
            // keeps reading the outputs; after the last byte, closing tells the child that its
            // input has ended.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
                ::close(in_fd);
                in_fd = -1;
            }
        }
        for (int i = 1; i < 3; ++i) {
            // A reference, so that setting it to -1 below changes the pipe array and lets the
            // outer loop end.
            int& fd = i == 1 ? out_pipe[0] : err_pipe[0];
            // A hang-up can arrive while data is still in the pipe, so it leads to a read too;
            // only a read of 0 bytes marks the end.
            if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 1 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fd);
                fd = -1;
            }
        }
    }
    // Descriptors are still open here only after a timeout or a failed `poll`. Closing them before
    // the wait gives a child that is still reading the end of its input.
    for (int fd : {in_fd, out_pipe[0], err_pipe[0]}) {
        if (fd >= 0)
            ::close(fd);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal reports 128 plus the signal number, as shells do: SIGSEGV, 11 on
    // Linux, gives 139.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// "a\nb\n" gives "a" and "b". "a\nb" gives the same two lines but also records a test failure, and
// empty output gives no lines.
std::vector<std::string> output_lines(const std::string& out)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "output ends without a line feed: " << out.substr(start);
            lines.push_back(out.substr(start));
            break;
        }
        lines.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TempFolder::TempFolder()
{
    // `mkdtemp` writes the final name over the X's in place. On failure `m_path` stays empty,
    // which the destructor checks before it removes anything.
    std::string pattern = (std::filesystem::temp_directory_path() / "calvera-mcp-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        m_path = pattern;
}

TempFolder::~TempFolder()
{
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}


namespace {

std::string read_whole_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}

// soffice, when it is installed: converts `document` to UTF-8 text in `folder`.
std::optional<std::string> office_text(const std::filesystem::path& document, const std::filesystem::path& folder)
{
    // A profile of its own keeps the conversion apart from the user's settings and from an office
    // instance that is already running.
    const std::string profile = "-env:UserInstallation=file://" + (folder / "profile").string();
    std::vector<std::string> args = {"soffice",      "--headless", profile, "--convert-to", "txt:Text (encoded):UTF8",
                                     "--outdir", folder.string(), document.string()};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "soffice", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The converter names its output after the document's stem: agent.docx becomes agent.txt.
    const std::filesystem::path text = folder / (document.stem().string() + ".txt");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::filesystem::exists(text))
        return std::string();
    std::string out = read_whole_file(text);
    // The byte order mark and the carriage returns are dropped, so that callers can compare plain
    // text with "\n" line ends.
    if (out.starts_with("\xEF\xBB\xBF"))
        out.erase(0, 3);
    std::erase(out, '\r');
    return out;
}

}

/*
 * Starts a program with posix_spawn, waits for it against a deadline and collects its exit status
 * and output. The argument and environment vectors become null-terminated pointer arrays, and the
 * child writes to two files in the scratch folder, which are read back once it has ended. Files
 * rather than pipes mean that a child with much output never blocks on a reader, and that its
 * errors can be read while it runs. A Child owns its process: the destructor kills and reaps one
 * that was not waited for to its end.
 */
#pragma once

// Running a program from a test: arguments as a vector, the environment given whole, standard
// output and standard error captured.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace calvera::ui::testing {

struct ProcessResult {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

inline std::vector<std::string> current_environment()
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    return env;
}

// The environment with `name` set to `value` (replacing it), or removed when value is none.
inline std::vector<std::string> with_env(std::vector<std::string> env, const std::string& name,
                                         const std::optional<std::string>& value)
{
    // The "=" belongs to the match: setting HOME must not remove HOMEPAGE.
    std::erase_if(env, [&](const std::string& e) { return e.starts_with(name + "="); });
    if (value)
        env.push_back(name + "=" + *value);
    return env;
}

// A program on the search path, as posix_spawn (which does not search) needs it.
inline std::optional<std::string> find_program(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string candidate = std::string(rest.substr(0, colon)) + "/" + name;
        if (::access(candidate.c_str(), F_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            break;
        rest = rest.substr(colon + 1);
    }
    return std::nullopt;
}

inline std::string read_whole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A started child; its output goes to files in a temporary folder.
class Child {
public:
    // The scratch folder must exist, since O_CREAT makes files but no folders, and argv must hold
    // at least the program's path. Two children sharing one scratch folder would truncate each
    // other's output.
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& scratch)
        : m_out(scratch + "/child.out"), m_err(scratch + "/child.err")
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        // The pid is not specified after a failed spawn, so it is set back to -1, which started(),
        // wait() and the destructor test.
        if (posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        // The pid test matters: kill with -1 would signal every process this user may signal.
        // Reaping after the kill leaves no zombie.
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            (void)wait();
        }
    }

    [[nodiscard]] bool started() const { return m_pid > 0; }
    [[nodiscard]] pid_t pid() const { return m_pid; }

    // Waits at most `limit`; none when the child still runs then.
    std::optional<ProcessResult> wait(std::chrono::milliseconds limit = std::chrono::minutes(2))
    {
        if (m_pid <= 0)
            return std::nullopt;
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (true) {
            // WNOHANG gives 0 while the child runs, so the loop can check the deadline and sleep
            // 10 ms between looks. An interrupted call is simply tried again.
            const pid_t got = ::waitpid(m_pid, &status, WNOHANG);
            if (got == m_pid)
                break;
            if (got < 0 && errno != EINTR)
                return std::nullopt;
            if (std::chrono::steady_clock::now() > end)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // From here the pid may be reused by the system, so the destructor must no longer signal
        // it.
        m_reaped = true;
        ProcessResult r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = read_whole(m_out);
        r.err = read_whole(m_err);
        return r;
    }

    [[nodiscard]] std::string err_so_far() const { return read_whole(m_err); }

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    std::string m_out;
    std::string m_err;
};

inline ProcessResult run_process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                 const std::string& scratch)
{
    // On a failed start or after two minutes the caller gets status -1 and empty texts; leaving
    // this scope kills a child that still runs.
    Child child(argv, env, scratch);
    auto result = child.wait();
    return result ? *result : ProcessResult{};
}

}

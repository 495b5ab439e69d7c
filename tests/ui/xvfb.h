#pragma once

// A virtual display for the tests that open a window: its own Xvfb on a display number the server
// picks itself, stopped when the test ends.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace calvera::ui::testing {

class VirtualDisplay {
public:
    // "-screen 0 1920x1080x24"; none of this throws: `display()` is empty when it did not start.
    // With a folder, the server keeps its screen in a file there ("Xvfb_screen0", XWD), so a test
    // sees what the display shows without asking the program.
    explicit VirtualDisplay(std::optional<std::string> screen_folder = std::nullopt)
    {
        const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
        const char* program = nullptr;
        for (const char* c : candidates) {
            if (::access(c, X_OK) == 0) {
                program = c;
                break;
            }
        }
        if (!program) {
            m_problem = "Xvfb is not installed";
            return;
        }
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            m_problem = "no pipe";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> argv = {program, "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"};
        if (screen_folder) {
            argv.push_back("-fbdir");
            argv.push_back(*screen_folder);
        }
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        const int spawned = posix_spawn(&m_pid, program, &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            ::close(fds[0]);
            m_pid = -1;
            m_problem = "Xvfb could not be started";
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 15000) > 0) {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            m_problem = "Xvfb did not report its display";
            return;
        }
        m_display = ":" + number;
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            (void)::waitpid(m_pid, &status, 0);
        }
    }

    [[nodiscard]] const std::string& display() const { return m_display; }
    [[nodiscard]] const std::string& problem() const { return m_problem; }

private:
    pid_t m_pid = -1;
    std::string m_display;
    std::string m_problem;
};

}

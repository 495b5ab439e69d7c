/*
 * Runs a message bus and a keyring daemon as child processes and hands tests a SecretStore that
 * talks to them. The first call of get() runs the constructor, which works through programs,
 * folder, bus, address, keyring and a trial write; a step that fails leaves its reason in m_why
 * and m_ready stays false. The address the bus prints into a file links the steps: it goes to the
 * keyring daemon and into this process's environment before the store is made. The destructor goes
 * backwards: store, keyring, bus, folder.
 */
#pragma once

// A real secret service for the key store's tests: a private session bus (dbus-daemon with a
// configuration of our own, which activates nothing) and gnome-keyring-daemon on it, unlocked
// with a password of the test's, in a scratch home. The process's DBUS_SESSION_BUS_ADDRESS points
// at it from then on. Started once per process, because the bus client keeps its first session
// connection; stopped at exit.

#include "ai-config/key_vault.h"
#include "ai-config/secret_service/secret_service_store.h"
#include "base/env.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace calvera::ai::testing_keyring {

// Gives the full path that spawn() needs, since posix_spawn does not search PATH. Folders are
// tried in order and empty entries skipped: "/a::/b" tries /a and then /b.
inline std::optional<std::string> find_program(const std::string& name)
{
    const std::optional<std::string> path = base::env::get("PATH");
    std::stringstream dirs(path.value_or("/usr/bin:/bin"));
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/" + name;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// A file that cannot be opened reads as an empty string, which the wait for the bus address relies
// on.
inline std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts argv[0] with its three standard streams on files and returns its pid, or -1. `env` is the
// child's whole environment: nothing is inherited, so what the child needs must be listed. The
// caller has to reap the child.
inline pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& in,
                   const std::string& out, const std::string& err)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The pointers refer to the strings in `argv` and `env`, which outlive the call. Both arrays
    // must end in a null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

class PrivateSecretService {
public:
    // The running service, or none with the reason in `why`.
    static PrivateSecretService* get(std::string& why)
    {
        // Built on the first call and destroyed at exit. A failed start is not tried again: later
        // calls return null with the same reason.
        static PrivateSecretService service;
        why = service.m_why;
        return service.m_ready ? &service : nullptr;
    }
    // True once the constructor has begun, even if it then failed. Asking does not start the
    // service.
    static bool started_in_this_process() { return s_started; }

    const std::string& home() const { return m_scratch; }
    std::shared_ptr<SecretStore> store() const { return m_store; }

    PrivateSecretService(const PrivateSecretService&) = delete;
    PrivateSecretService& operator=(const PrivateSecretService&) = delete;

private:
    PrivateSecretService()
    {
        s_started = true;
        const auto bus_daemon = find_program("dbus-daemon");
        const auto keyring_daemon = find_program("gnome-keyring-daemon");
        if (!bus_daemon || !keyring_daemon) {
            m_why = "no dbus-daemon or gnome-keyring-daemon";
            return;
        }
        // mkdtemp writes the final name over the six X's, so it needs a writable buffer. m_scratch
        // is set after it succeeds, which keeps the destructor from removing a folder that was
        // never made.
        std::string pattern = ::testing::TempDir() + "calvera-keyring-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            m_why = "no scratch folder";
            return;
        }
        m_scratch = pattern;
        std::filesystem::create_directories(m_scratch + "/data");
        std::filesystem::create_directories(m_scratch + "/run");
        ::chmod((m_scratch + "/run").c_str(), 0700);
        {
            // No service folders: nothing is started on demand, so only our daemon can answer.
            std::ofstream config(m_scratch + "/bus.conf");
            // With unix:dir the daemon picks the socket's name itself, so the address has to be
            // read back from its output.
            config << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                      "<busconfig><type>session</type><listen>unix:dir="
                   << m_scratch
                   << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                      "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                      "<allow own=\"*\"/></policy></busconfig>\n";
            // The end of this block closes both streams, so the files are complete before a daemon
            // opens them.
            std::ofstream password(m_scratch + "/password");
            password << "calvera-test-keyring";
        }
        // --nofork keeps the daemon under the pid we hold, so the destructor signals and reaps the
        // right process. The address goes to descriptor 1, which is bus.out.
        m_bus = spawn({*bus_daemon, "--nofork", "--print-address=1", "--config-file=" + m_scratch + "/bus.conf"},
                      {"PATH=/usr/bin:/bin"}, "/dev/null", m_scratch + "/bus.out", m_scratch + "/bus.err");
        std::string address;
        // Waits up to 500 x 20 ms, 10 seconds in all, and not at all if the spawn gave -1. An
        // address counts once its newline is there; a partly written line is dropped and read
        // again.
        for (int i = 0; i < 500 && m_bus > 0 && address.empty(); ++i) {
            address = read_file(m_scratch + "/bus.out");
            if (const auto end = address.find('\n'); end != std::string::npos)
                address.resize(end);
            else
                address.clear();
            if (address.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (address.empty()) {
            m_why = "the private bus did not start: " + read_file(m_scratch + "/bus.err");
            return;
        }
        // The password file is the daemon's standard input. HOME and the XDG folders point into
        // the scratch folder, which keeps the user's own keyring out of the tests.
        m_keyring = spawn({*keyring_daemon, "--foreground", "--unlock", "--components=secrets"},
                          {"PATH=/usr/bin:/bin", "HOME=" + m_scratch, "XDG_DATA_HOME=" + m_scratch + "/data",
                           "XDG_RUNTIME_DIR=" + m_scratch + "/run", "DBUS_SESSION_BUS_ADDRESS=" + address},
                          m_scratch + "/password", m_scratch + "/keyring.out", m_scratch + "/keyring.err");
        if (m_keyring <= 0 || !base::env::set("DBUS_SESSION_BUS_ADDRESS", address)) {
            m_why = "gnome-keyring-daemon did not start";
            return;
        }
        // Must come after the environment is set, because the bus client takes the session address
        // from there.
        m_store = make_secret_service_store();
        // The service answers once it has taken its bus name and opened the login collection.
        for (int i = 0; i < 250; ++i) {
            // Writing and removing the same entry tries both ways of changing the store and leaves
            // nothing behind. The pauses add up to 250 x 40 ms, 10 seconds, besides the time of
            // the calls.
            if (m_store->write(kSecretService, "calvera-readiness", "ready") &&
                m_store->remove(kSecretService, "calvera-readiness")) {
                m_ready = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        m_why = "the secret service did not answer: " + read_file(m_scratch + "/keyring.err");
    }

    ~PrivateSecretService()
    {
        m_store.reset();
        // The keyring goes first, while its bus still runs. A pid of -1 must be skipped, because
        // kill(-1) would signal every process we may signal. Waiting for each child means neither
        // still uses the folder when it is removed.
        for (pid_t pid : {m_keyring, m_bus}) {
            if (pid <= 0)
                continue;
            ::kill(pid, SIGTERM);
            int status = 0;
            (void)::waitpid(pid, &status, 0);
        }
        if (!m_scratch.empty()) {
            // The error code overload keeps a failed removal from throwing out of a destructor.
            std::error_code ignored;
            std::filesystem::remove_all(m_scratch, ignored);
        }
    }

    inline static bool s_started = false;
    std::string m_scratch;
    std::string m_why;
    pid_t m_bus = -1;
    pid_t m_keyring = -1;
    std::shared_ptr<SecretStore> m_store;
    bool m_ready = false;
};

}

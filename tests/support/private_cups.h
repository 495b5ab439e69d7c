/*
 * Runs a real cupsd out of a temporary folder so that tests can print and look at the resulting
 * files. The constructor makes the folder; start() fills it with directories, the backend script
 * and the two configuration files, spawns the daemon, waits for its socket and then adds the
 * printer with lpadmin. Jobs go from the daemon to the backend, which leaves finished files in
 * out() for printed() to list. Failures come back from start() as text, with the daemon's log
 * where it helps. Both child programs go through spawn(), which points them at the private socket.
 */
#pragma once

// A print spooler of the test's own: the system's cupsd with a configuration in a folder of its
// own, listening only on a socket in that folder, and one printer whose backend writes each copy
// of each job as a PDF file into the folder's "out". Clients reach it with CUPS_SERVER set to
// socket(). The daemon is stopped (killed and reaped) by stop() or when the object goes.

#include "reach_by_others.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace calvera::testing_support {

class PrivateCups {
public:
    static constexpr const char* kPrinter = "calvera-pdf";

    PrivateCups()
    {
        // The backend runs as the spooler's own user, and clients reach the spooler by a socket in
        // "calvera-cups-XXXXXX/cups.sock".
        std::string pattern = temp_parent_for_services(40) + "calvera-cups-XXXXXX";
        // mkdtemp() replaces the X's in the string itself, so pattern holds the real name
        // afterwards. A failure is kept in m_problem for start() to report, and m_root stays
        // empty.
        if (::mkdtemp(pattern.data()) == nullptr) {
            m_problem = "no temporary folder";
            return;
        }
        m_root = pattern;
    }
    ~PrivateCups()
    {
        // The daemon writes into the folder, so it has to be gone before the folder is removed.
        // The empty check covers a constructor that got no folder.
        stop();
        std::error_code ignored;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ignored);
    }
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Empty when the spooler runs with its printer; else why not (the caller skips).
    std::string start()
    {
        if (!m_problem.empty())
            return m_problem;
        // Looked up before anything is written, so a machine without the programs gets a plain
        // reason to skip.
        if (::access("/usr/sbin/cupsd", X_OK) != 0 || ::access("/usr/sbin/lpadmin", X_OK) != 0)
            return "cupsd is not installed (scripts/setup installs cups-daemon and cups-client)";
        namespace fs = std::filesystem;
        // mkdtemp() makes a folder that only its owner can enter, hence the wider modes below; out
        // is writable by everyone because the backend, under its other user, creates files there.
        for (const char* d : {"conf", "spool", "cache", "state", "log", "bin/backend", "out", "tmp"})
            fs::create_directories(m_root / d);
        // The backend runs as the spooler's own user, which must reach its script and the output.
        ::chmod(m_root.c_str(), 0755);
        ::chmod((m_root / "bin").c_str(), 0755);
        ::chmod((m_root / "bin/backend").c_str(), 0755);
        ::chmod((m_root / "out").c_str(), 0777);
        // ServerBin points at this folder's bin, so the daemon looks there for all its helper
        // programs. The system's own directories are linked in, except backend, which holds just
        // the script below. A link that cannot be made is passed over.
        for (const char* d : {"filter", "cgi-bin", "daemon", "notifier", "monitor", "driver"}) {
            std::error_code ignored;
            fs::create_directory_symlink(fs::path("/usr/lib/cups") / d, m_root / "bin" / d, ignored);
        }
        // A raw queue hands the document to the backend unchanged, with the copies to make.
        const fs::path backend = m_root / "bin/backend/calvera-pdf";
        // Called without arguments, the script announces its device. Otherwise $1 is the job, $4
        // the number of copies and $6 the document, which comes on standard input when $6 is
        // missing. Job 7 with two copies gives job-7-copy-1.pdf and job-7-copy-2.pdf. Each copy is
        // written under a ".part" name and then renamed, so a ".pdf" name appears only once the
        // file is whole. The stream is a temporary, closed at the end of the statement, before the
        // script can be run.
        std::ofstream(backend) << "#!/bin/sh\n"
                                  "if [ $# -eq 0 ]; then echo 'direct calvera-pdf \"Unknown\" \"PDF files\"'; exit 0; fi\n"
                                  "umask 022\n"
                                  "out=${DEVICE_URI#calvera-pdf:}\n"
                                  "file=$out/job-$1.part\n"
                                  "if [ -n \"$6\" ]; then cp \"$6\" \"$file\"; else cat > \"$file\"; fi\n"
                                  "i=1\n"
                                  "while [ $i -le \"$4\" ]; do cp \"$file\" \"$out/job-$1-copy-$i.pdf.part\";"
                                  " mv \"$out/job-$1-copy-$i.pdf.part\" \"$out/job-$1-copy-$i.pdf\"; i=$((i+1)); done\n"
                                  "rm -f \"$file\"\n";
        ::chmod(backend.c_str(), 0755);
        // The socket is the only address listened on.
        std::ofstream(m_root / "conf/cupsd.conf") << "Listen " << socket() << "\n"
                                                  << "LogLevel warn\nWebInterface No\nBrowsing No\n"
                                                     "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                                     "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                                     "  </Limit>\n</Policy>\n";
        // Keeps the spool, cache, state, temporary files and logs inside the folder, apart from
        // those of the system's own spooler; only the data directory is shared with it.
        std::ofstream(m_root / "conf/cups-files.conf")
            << "ServerRoot " << (m_root / "conf").string() << "\nServerBin " << (m_root / "bin").string()
            << "\nDataDir /usr/share/cups\nRequestRoot " << (m_root / "spool").string() << "\nCacheDir "
            << (m_root / "cache").string() << "\nStateDir " << (m_root / "state").string() << "\nTempDir "
            << (m_root / "tmp").string() << "\nAccessLog " << (m_root / "log/access_log").string() << "\nErrorLog "
            << (m_root / "log/error_log").string() << "\nPageLog " << (m_root / "log/page_log").string()
            << "\nFileDevice No\nSandboxing Relaxed\n";
        const std::string conf = (m_root / "conf/cupsd.conf").string();
        const std::string files = (m_root / "conf/cups-files.conf").string();
        // "-f" keeps cupsd in the foreground, so the pid returned here is the daemon's own and can
        // be waited for and signalled.
        m_daemon = spawn({"/usr/sbin/cupsd", "-f", "-c", conf, "-s", files}, false);
        if (m_daemon <= 0)
            return "cupsd did not start";
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The socket's appearance is the sign that clients can connect. Both a daemon that exits
        // and one that hangs end this wait, the latter after 20 seconds.
        while (!std::filesystem::exists(socket())) {
            int status = 0;
            if (::waitpid(m_daemon, &status, WNOHANG) == m_daemon) {
                // waitpid() has reaped the child, so its number may be used again; -1 keeps stop()
                // from signalling a stranger.
                m_daemon = -1;
                return "cupsd ended at once (it needs to run as root here): " + log();
            }
            if (std::chrono::steady_clock::now() > give_up)
                return "cupsd made no socket";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The scheme before the colon is the name of the backend script, and the script strips it
        // to get the output folder.
        const std::string uri = "calvera-pdf:" + (m_root / "out").string();
        // "-E" after the printer's name enables the queue and lets it accept jobs. If this fails
        // the daemon is still running, until stop() or the destructor ends it.
        if (run({"/usr/sbin/lpadmin", "-p", kPrinter, "-v", uri, "-E"}) != 0)
            return "lpadmin could not add the printer: " + log();
        return "";
    }

    // Does nothing when no daemon runs, so it can be called again, and the destructor can follow
    // an explicit call.
    void stop()
    {
        if (m_daemon <= 0)
            return;
        ::kill(m_daemon, SIGTERM);
        int status = 0;
        // SIGTERM lets the daemon shut down in its own way. After 10 seconds it is killed, and the
        // blocking waitpid() then reaps it so that no zombie is left.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (::waitpid(m_daemon, &status, WNOHANG) != m_daemon) {
            if (std::chrono::steady_clock::now() > give_up) {
                ::kill(m_daemon, SIGKILL);
                (void)::waitpid(m_daemon, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_daemon = -1;
    }

    std::string socket() const { return (m_root / "cups.sock").string(); }
    std::filesystem::path out() const { return m_root / "out"; }
    // Empty when the log does not exist yet.
    std::string log() const
    {
        std::ifstream in(m_root / "log/error_log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The PDF files the backend wrote, in name order ("job-N-copy-K.pdf").
    std::vector<std::filesystem::path> printed() const
    {
        // Files still being written end in ".part" and are left out. The order is that of the
        // text, so copy-10 comes before copy-2. A folder that cannot be read gives an empty list.
        std::vector<std::filesystem::path> files;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(out(), ignored)) {
            if (entry.path().extension() == ".pdf")
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

private:
    // Returns the child's pid, or -1 if it could not be started. argv[0] must be a full path,
    // since posix_spawn() does not search PATH.
    pid_t spawn(const std::vector<std::string>& argv, bool quiet_output) const
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.push_back("CUPS_SERVER=" + socket());
        // These arrays point into the strings of argv and env, so env must be complete first:
        // growing it later could move the strings and leave the pointers dangling. Both arrays end
        // in a null pointer, as posix_spawn() requires.
        std::vector<char*> args, envp;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string sink = (m_root / "log/daemon_out").string();
        // The actions run in the order added: standard output is opened first and then copied to
        // standard error, so both go to the same place. The daemon's goes to a file in log, which
        // start() has created by then.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, quiet_output ? "/dev/null" : sink.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // Waits for the program to end and gives its exit status; -1 stands for one that did not start
    // or was ended by a signal.
    int run(const std::vector<std::string>& argv) const
    {
        const pid_t pid = spawn(argv, true);
        if (pid <= 0)
            return -1;
        int status = 0;
        (void)::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path m_root;
    std::string m_problem;
    // Above 0 only while there is a child that has not been reaped.
    pid_t m_daemon = -1;
};

}

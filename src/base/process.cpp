/*
 * Starts programs with posix_spawn and moves data through their pipes. Child::spawn turns each
 * Stdio into a file action, keeps the parent's pipe ends in the Child and closes the child's ends.
 * run takes those ends over and serves them in one poll loop until they are closed, the deadline
 * passes or poll fails, and then reaps the child. m_pid ties the Child methods together: it is
 * positive while a child is held and -1 once it has been reaped, so a later call cannot signal or
 * wait on a process number that the system has given to another process.
 */
#include "base/process.h"

#include "base/env.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace calvera::base::process {

namespace {

// The reset to -1 makes a repeated call harmless, so close_all and the closes at the end of run
// may pass over descriptors that are already closed.
void close_fd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

struct Pipe {
    int read = -1;
    int write = -1;
};

ExitStatus decode_status(int status)
{
    ExitStatus result;
    if (WIFEXITED(status))
        result.code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

std::vector<std::string> child_environment(const Command& command)
{
    std::vector<std::string> entries = env::snapshot();
    for (const auto& [name, value] : command.env) {
        // Old entries go before the new one is added, so a later change overrides an earlier one:
        // A=1 followed by A=2 leaves only A=2. The "=" in the prefix keeps a change to PATH from
        // removing PATHS.
        const std::string prefix = name + "=";
        std::erase_if(entries, [&](const std::string& e) { return e.starts_with(prefix); });
        if (value)
            entries.push_back(prefix + *value);
    }
    return entries;
}

// Adds the file action that gives the child its stream `target`; a new pipe's two ends go to
// `pipe_ends`, so the parent can close the child's end after the start.
bool wire(posix_spawn_file_actions_t& actions, const Stdio& stdio, int target, bool child_reads, Pipe& pipe_ends,
          int& error)
{
    switch (stdio.kind) {
    case Stdio::Kind::Null:
        posix_spawn_file_actions_addopen(&actions, target, "/dev/null", child_reads ? O_RDONLY : O_WRONLY, 0);
        return true;
    case Stdio::Kind::Inherit:
        return true;
    case Stdio::Kind::Fd:
        posix_spawn_file_actions_adddup2(&actions, stdio.fd, target);
        return true;
    case Stdio::Kind::Pipe: {
        int ends[2];
        // Close-on-exec keeps these two descriptors out of the child; the copy made by dup2 lacks
        // the flag and survives. If the child inherited the write end of its own input, it would
        // never see the end of that input.
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            error = errno;
            return false;
        }
        pipe_ends = {ends[0], ends[1]};
        posix_spawn_file_actions_adddup2(&actions, child_reads ? ends[0] : ends[1], target);
        return true;
    }
    }
    return true;
}

}

std::string Error::message() const
{
    return std::strerror(code);
}

Result<Child> Child::spawn(const Command& command)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    Pipe in, out, err;
    int error = 0;
    // The chain stops at the first pipe that cannot be made, so `error` holds that errno, and
    // close_all then closes the ends opened for earlier streams.
    const bool wired = wire(actions, command.in, 0, true, in, error) && wire(actions, command.out, 1, false, out, error)
                       && wire(actions, command.err, 2, false, err, error);
    auto close_all = [&] {
        for (Pipe* p : {&in, &out, &err}) {
            close_fd(p->read);
            close_fd(p->write);
        }
    };
    if (wired && command.cwd)
        posix_spawn_file_actions_addchdir_np(&actions, command.cwd->c_str());
    if (!wired) {
        posix_spawn_file_actions_destroy(&actions);
        close_all();
        return tl::make_unexpected(Error{error});
    }

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Programs may ignore the broken-pipe signal (the desktop program does); the child starts with
    // the default handling, as a program started from a shell would.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    // argv and envp point into these strings, so each string vector must be complete before its
    // pointers are taken and must stay alive until the spawn call returns.
    std::vector<std::string> argv_strings;
    argv_strings.reserve(command.args.size() + 1);
    argv_strings.push_back(command.program);
    argv_strings.insert(argv_strings.end(), command.args.begin(), command.args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_strings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_strings = child_environment(command);
    std::vector<char*> envp;
    for (std::string& e : env_strings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    // Both calls return the error number instead of setting errno. The search follows this
    // program's own PATH, even when command.env changes PATH for the child.
    const int started = command.lookup == Lookup::SearchPath
                            ? ::posix_spawnp(&pid, command.program.c_str(), &actions, &attributes, argv.data(), envp.data())
                            : ::posix_spawn(&pid, command.program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child has its copies by now. If the parent kept a write end open, reading that output
    // would never reach the end of the stream.
    close_fd(in.read);
    close_fd(out.write);
    close_fd(err.write);
    if (started != 0) {
        close_all();
        return tl::make_unexpected(Error{started});
    }
    Child child;
    child.m_pid = pid;
    child.m_in = in.write;
    child.m_out = out.read;
    child.m_err = err.read;
    return child;
}

Child::Child(Child&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_in(std::exchange(other.m_in, -1)),
      m_out(std::exchange(other.m_out, -1)), m_err(std::exchange(other.m_err, -1))
{
}

Child& Child::operator=(Child&& other) noexcept
{
    // The child held so far is killed and reaped before its number is overwritten, or nothing
    // would be left to reap it. The self check keeps an assignment to itself from killing its own
    // child.
    if (this != &other) {
        kill();
        close_fd(m_in);
        close_fd(m_out);
        close_fd(m_err);
        m_pid = std::exchange(other.m_pid, -1);
        m_in = std::exchange(other.m_in, -1);
        m_out = std::exchange(other.m_out, -1);
        m_err = std::exchange(other.m_err, -1);
    }
    return *this;
}

Child::~Child()
{
    // The child's end goes first, so a reader of its output sees the end of the stream.
    kill();
    close_fd(m_in);
    close_fd(m_out);
    close_fd(m_err);
}

Result<std::optional<ExitStatus>> Child::try_wait()
{
    if (m_pid <= 0)
        return tl::make_unexpected(Error{ECHILD});
    int status = 0;
    pid_t got = 0;
    do {
        got = ::waitpid(m_pid, &status, WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return tl::make_unexpected(Error{errno});
    // With WNOHANG, 0 means that the child has not ended; m_pid stays, so the caller can ask
    // again. Once a status is returned, m_pid is -1 and a further call gives ECHILD.
    if (got == 0)
        return std::optional<ExitStatus>();
    m_pid = -1;
    return std::optional<ExitStatus>(decode_status(status));
}

Result<ExitStatus> Child::wait()
{
    if (m_pid <= 0)
        return tl::make_unexpected(Error{ECHILD});
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0) {
        if (errno != EINTR) {
            const int error = errno;
            m_pid = -1;
            return tl::make_unexpected(Error{error});
        }
    }
    m_pid = -1;
    return decode_status(status);
}

void Child::kill()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    // SIGKILL cannot be caught or ignored, so a blocking wait fits here. A child that had already
    // ended is collected by the same call, and its status is dropped.
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

Result<RunResult> run(const Command& command, const RunOptions& options)
{
    auto child = Child::spawn(command);
    if (!child)
        return tl::make_unexpected(child.error());
    RunResult result;
    const bool timed = options.timeout.has_value();
    const auto deadline = std::chrono::steady_clock::now() + options.timeout.value_or(std::chrono::milliseconds(0));
    int in = child->take_stdin();
    int out = child->take_stdout();
    int err = child->take_stderr();
    std::size_t written = 0;
    if (in >= 0 && options.input.empty())
        close_fd(in);
    // A blocking write of a large input could deadlock: the child stops reading while its full
    // output pipe waits to be drained, and this loop would be stuck in the write.
    if (in >= 0)
        ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) | O_NONBLOCK);

    // A child that ended its input early must show as a short write, not as a broken-pipe signal
    // that ends this program.
    sigset_t pipe_signal, previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    bool broke = false;
    char buffer[4096];
    while (in >= 0 || out >= 0 || err >= 0) {
        pollfd fds[3];
        nfds_t count = 0;
        if (in >= 0)
            fds[count++] = {in, POLLOUT, 0};
        if (out >= 0)
            fds[count++] = {out, POLLIN, 0};
        if (err >= 0)
            fds[count++] = {err, POLLIN, 0};
        int wait_ms = -1;
        if (timed) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                result.timed_out = true;
                break;
            }
            // The cast drops fractions, so 2.7 ms left counts as 2 and waits 3, which avoids
            // waking just short of the deadline. The cap keeps the value within int; a longer
            // timeout simply takes more rounds.
            wait_ms = static_cast<int>(std::min<std::int64_t>(left.count() + 1, 60'000));
        }
        const int ready = ::poll(fds, count, wait_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        for (nfds_t i = 0; i < count; ++i) {
            // Hang-ups and errors are reported here even though only POLLIN or POLLOUT was asked
            // for; the read or write below then meets the end or the error and closes the stream.
            if (fds[i].revents == 0)
                continue;
            if (fds[i].fd == in) {
                const ssize_t n = ::write(in, options.input.data() + written, options.input.size() - written);
                if (n > 0)
                    written += static_cast<std::size_t>(n);
                // EAGAIN and EINTR leave the pipe open, and the next round continues from
                // `written`. Another error ends the input without failing the run, and EPIPE is
                // remembered because it leaves a signal to clear.
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == options.input.size()) {
                    broke = broke || (n < 0 && errno == EPIPE);
                    close_fd(in);
                }
                continue;
            }
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            std::string& sink = fds[i].fd == out ? result.out : result.err;
            if (n <= 0) {
                close_fd(fds[i].fd == out ? out : err);
                continue;
            }
            // Reading goes on past the limit, since a full pipe would block the child. With a
            // limit of 5000, a first read of 4096 bytes is kept whole and the next adds at most
            // 904.
            if (sink.size() < options.keep_output_bytes)
                sink.append(buffer, std::min(static_cast<std::size_t>(n), options.keep_output_bytes - sink.size()));
        }
    }
    close_fd(in);
    close_fd(out);
    close_fd(err);
    // The failed write left SIGPIPE pending on this thread, and restoring the mask first would
    // deliver it. The zero timeout returns at once when none is pending, as when the signal is
    // ignored.
    if (broke) {
        const timespec none{0, 0};
        while (sigtimedwait(&pipe_signal, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    if (result.timed_out) {
        child->kill();
        // kill() returns no status, so the signal is filled in here; shell_code() then gives 128 +
        // 9 = 137.
        result.status.signal = SIGKILL;
        return result;
    }
    // Both outputs closed, but the child may still run (it closed them itself): wait within the
    // deadline, polling, so a timeout still holds.
    while (timed) {
        auto ended = child->try_wait();
        if (!ended)
            return tl::make_unexpected(ended.error());
        if (*ended) {
            result.status = **ended;
            return result;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            child->kill();
            result.timed_out = true;
            result.status.signal = SIGKILL;
            return result;
        }
        ::usleep(5000);
    }
    // Reached only without a timeout, as the loop above leaves only by returning.
    auto status = child->wait();
    if (!status)
        return tl::make_unexpected(status.error());
    result.status = *status;
    return result;
}

}

#pragma once

// Child processes: one way to start a program, with its arguments as a vector (never a shell, so
// no argument can change what runs), its standard streams wired as the caller asks, its
// environment as ours plus stated changes, and a handle that never lets the child outlive it.

#include <tl/expected.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calvera::base::process {

// Where one standard stream of the child goes.
struct Stdio {
    enum class Kind : std::uint8_t {
        Null,     // the null device
        Inherit,  // ours
        Pipe,     // a pipe whose other end the Child holds
        Fd,       // a copy of `fd`; the caller keeps (and closes) its own descriptor
    };
    Kind kind = Kind::Null;
    int fd = -1;

    [[nodiscard]] static Stdio null() { return {Kind::Null, -1}; }
    [[nodiscard]] static Stdio inherit() { return {Kind::Inherit, -1}; }
    [[nodiscard]] static Stdio pipe() { return {Kind::Pipe, -1}; }
    [[nodiscard]] static Stdio from_fd(int fd) { return {Kind::Fd, fd}; }
};

// Whether `program` is a path run as it stands or a name looked up along PATH.
enum class Lookup : std::uint8_t { ExactPath, SearchPath };

struct Command {
    std::string program;
    std::vector<std::string> args;  // after the program's own name, which is `program`
    // Changes to the inherited environment, in order: a value sets the variable, none removes it.
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
    Lookup lookup = Lookup::ExactPath;
    std::optional<std::string> cwd;  // the child's working folder; ours when none
    Stdio in = Stdio::null();
    Stdio out = Stdio::null();
    Stdio err = Stdio::null();
};

struct ExitStatus {
    std::optional<int> code;    // the exit code, when the child exited
    std::optional<int> signal;  // the signal that ended it otherwise

    [[nodiscard]] bool success() const { return code && *code == 0; }
    // The shell's convention: the exit code, or 128 plus the signal.
    [[nodiscard]] int shell_code() const { return code ? *code : 128 + signal.value_or(0); }
};

// A failed system call, by its errno value.
struct Error {
    int code = 0;
    [[nodiscard]] std::string message() const;
};

template <typename T>
using Result = tl::expected<T, Error>;

// A started child. Dropping the handle while the child runs kills it (SIGKILL) and reaps it; the
// pipe ends it still holds are closed.
class Child {
public:
    [[nodiscard]] static Result<Child> spawn(const Command& command);

    Child() = default;
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    [[nodiscard]] int pid() const { return m_pid; }
    // True until its end has been seen (by try_wait, wait or kill).
    [[nodiscard]] bool running() const { return m_pid > 0; }

    // The pipe ends, for a stream started with Stdio::pipe(): taking one hands its ownership to the
    // caller; -1 for another stream or once taken.
    [[nodiscard]] int take_stdin() { return std::exchange(m_in, -1); }
    [[nodiscard]] int take_stdout() { return std::exchange(m_out, -1); }
    [[nodiscard]] int take_stderr() { return std::exchange(m_err, -1); }

    // Without blocking: none while the child runs, its status once it has ended (it is reaped).
    [[nodiscard]] Result<std::optional<ExitStatus>> try_wait();
    [[nodiscard]] Result<ExitStatus> wait();
    // SIGKILL when it still runs (a failure to signal is ignored), then reaps it.
    void kill();

private:
    int m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_err = -1;
};

struct RunOptions {
    std::optional<std::chrono::milliseconds> timeout;  // the child is killed when it runs longer
    std::size_t keep_output_bytes = static_cast<std::size_t>(-1);  // per stream; the rest is read and dropped
    std::string input;  // written to a piped standard input, which is then closed
};

struct RunResult {
    ExitStatus status;
    std::string out;  // what a piped standard output wrote (up to keep_output_bytes)
    std::string err;  // the same for standard error
    bool timed_out = false;
};

// Starts the command, feeds and drains its pipes until it ends (or the timeout kills it) and
// reaps it.
[[nodiscard]] Result<RunResult> run(const Command& command, const RunOptions& options = {});

}

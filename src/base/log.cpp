/*
 * Routes log records through one process-wide logger and writes them to standard error and to a
 * capped, rotated file. The facade reads a published pointer and passes on the records that the
 * filter allows; the process logger formats each into a line and, under its sink's mutex, writes
 * it to the open file or keeps it until open_file flushes the waiting lines. Reader warnings first
 * pass collect_warning, which also stores them in the calling thread's innermost scope. Once the
 * sink has stopped, only a successful open_file starts it again.
 */
#include "base/log.h"

#include "base/civil_date.h"
#include "base/utf8.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>

namespace calvera::base::log {

namespace {

std::optional<LevelFilter> level_from_name(std::string_view name)
{
    // The index is cast straight to LevelFilter, so this order must follow the enumerators: "warn"
    // at index 2 is LevelFilter::Warn.
    static constexpr std::array<std::string_view, 6> kNames = {"off", "error", "warn", "info", "debug", "trace"};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (equals_ignore_ascii_case(name, kNames[i]))
            return static_cast<LevelFilter>(i);
    }
    return std::nullopt;
}

std::string_view trim_ascii(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

bool matches(std::string_view name, std::string_view target)
{
    // A lone "*" leaves an empty prefix, which matches every target.
    if (name.ends_with('*'))
        return target.starts_with(name.substr(0, name.size() - 1));
    if (!target.starts_with(name))
        return false;
    const std::string_view rest = target.substr(name.size());
    // The match must end at a "::" boundary: "scribova_docx" takes "scribova_docx::read" but not
    // "scribova_docx2".
    return rest.empty() || rest.starts_with("::");
}

// Read on every record without a lock: the pointer is published once, and the logger behind it lives
// until the process ends, because g_owner never lets it go.
std::atomic<Logger*> g_logger{nullptr};
// Serialises installers only; readers go through the atomic pointer.
std::mutex g_install;
std::shared_ptr<Logger> g_owner;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b)
{
    // Compares with the room left above a, since a + b itself could wrap round and look small.
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::string thread_label()
{
    // On Linux the first thread's id equals the process id.
    if (::getpid() == static_cast<pid_t>(::syscall(SYS_gettid)))
        return "main";
    std::array<char, 32> name{};
    if (::pthread_getname_np(::pthread_self(), name.data(), name.size()) != 0 || name[0] == '\0')
        return "?";
    // A thread nobody named carries the name it inherited from the process.
    const std::string_view process(program_invocation_short_name);
    const std::string_view own(name.data());
    // Linux keeps at most 15 characters of a thread name, so the process name is cut to that
    // length before the two are compared.
    if (own == process.substr(0, 15))
        return "?";
    return std::string(own);
}

std::int64_t now_unix_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

struct UtcTime {
    long long year;
    int month, day, hour, minute, second;
};

// The proleptic Gregorian calendar's date and time of a count of seconds since 1970 (not negative),
// worked out here rather than by gmtime_r: the C library reads the local time zone's file on its
// first conversion of any kind, which a stamp in UTC has no use for.
UtcTime utc_time(std::int64_t seconds)
{
    // For 90061 seconds this gives day 1 with 3661 seconds left, which the divisions below turn
    // into 01:01:01.
    const std::int64_t days = seconds / 86400;
    const std::int64_t of_day = seconds % 86400;
    const CivilDate date = civil_from_days(days);
    UtcTime out{};
    out.year = static_cast<long long>(date.year);
    out.month = static_cast<int>(date.month);
    out.day = static_cast<int>(date.day);
    out.hour = static_cast<int>(of_day / 3600);
    out.minute = static_cast<int>(of_day % 3600 / 60);
    out.second = static_cast<int>(of_day % 60);
    return out;
}

std::string os_error_text(int error)
{
    std::array<char, 256> buffer{};
    // The GNU strerror_r returns the text, which may or may not be the buffer.
    return ::strerror_r(error, buffer.data(), buffer.size());
}

}

Filter parse_filter(std::string_view text)
{
    Filter filter;
    while (true) {
        const auto comma = text.find(',');
        // Without a comma the count is npos, and substr takes all the text that remains.
        const std::string_view piece = trim_ascii(text.substr(0, comma));
        if (!piece.empty()) {
            if (const auto eq = piece.find('='); eq != std::string_view::npos) {
                const std::string_view name = trim_ascii(piece.substr(0, eq));
                const auto level = level_from_name(trim_ascii(piece.substr(eq + 1)));
                // A bad directive is skipped alone and the rest of the filter still counts. Only
                // the first "=" splits, so "a=b=info" has the unknown level "b=info" and is
                // ignored.
                if (!name.empty() && level)
                    filter.directives.push_back({std::string(name), *level});
            } else if (const auto level = level_from_name(piece)) {
                // Of several bare levels the last one wins, wherever it stands among the
                // directives.
                filter.default_level = *level;
            } else {
                filter.directives.push_back({std::string(piece), LevelFilter::Trace});
            }
        }
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return filter;
}

bool filter_allows(const Filter& filter, Level level, std::string_view target)
{
    LevelFilter deciding = filter.default_level;
    std::size_t longest = 0;
    bool found = false;
    for (const auto& directive : filter.directives) {
        // The length counts the "*" as well: for "scribova::x" the name "scribova*" (9) beats
        // "scribova" (8), whichever was written first.
        if (matches(directive.name, target) && (!found || directive.name.size() >= longest)) {
            deciding = directive.level;
            longest = directive.name.size();
            found = true;
        }
    }
    // The cast works because both enums number Error to Trace as 1 to 5. Off is 0, below every
    // level, so it lets nothing through.
    return static_cast<std::uint8_t>(level) <= static_cast<std::uint8_t>(deciding);
}

LevelFilter most_verbose(const Filter& filter)
{
    LevelFilter most = filter.default_level;
    for (const auto& directive : filter.directives)
        most = std::max(most, directive.level);
    return most;
}

std::string_view level_name(Level level)
{
    switch (level) {
    case Level::Error:
        return "ERROR";
    case Level::Warn:
        return "WARN";
    case Level::Info:
        return "INFO";
    case Level::Debug:
        return "DEBUG";
    case Level::Trace:
        return "TRACE";
    }
    return "TRACE";
}

bool install_logger(std::shared_ptr<Logger> logger)
{
    if (!logger)
        return false;
    const std::lock_guard lock(g_install);
    if (g_owner)
        return false;
    g_owner = std::move(logger);
    // Stored after the owner is set. The release pairs with the acquire loads in enabled and
    // write, so a thread that sees the pointer also sees a fully built logger.
    g_logger.store(g_owner.get(), std::memory_order_release);
    return true;
}

bool enabled(Level level, std::string_view target)
{
    const Logger* logger = g_logger.load(std::memory_order_acquire);
    return logger && logger->enabled(level, target);
}

void write(Level level, std::string_view target, std::string_view message)
{
    Logger* logger = g_logger.load(std::memory_order_acquire);
    // Keeps the Logger interface's promise that write receives only records that enabled let
    // through.
    if (logger && logger->enabled(level, target))
        logger->write(level, target, message);
}

namespace {
std::atomic<WarningSink> g_warning_sink{nullptr};
thread_local CollectedWarnings* t_collecting = nullptr;
}

// The scopes of a thread form a stack linked through m_outer, so they must end in reverse order
// and on the thread that began them; otherwise t_collecting could point at a dead scope.
CollectedWarnings::CollectedWarnings() : m_outer(t_collecting) { t_collecting = this; }

CollectedWarnings::~CollectedWarnings() { t_collecting = m_outer; }

void set_warning_sink(WarningSink sink) { g_warning_sink.store(sink, std::memory_order_release); }

void collect_warning(std::string_view target, std::string_view message, bool once)
{
    CollectedWarnings* scope = t_collecting;
    // The held messages are the only memory of what was already said. Without a scope, or for a
    // message that came when the scope was full, each call is logged again.
    if (scope && once && std::find(scope->m_messages.begin(), scope->m_messages.end(), message) != scope->m_messages.end())
        return;
    if (const WarningSink sink = g_warning_sink.load(std::memory_order_acquire))
        sink(target, message);
    else
        write(scope ? Level::Info : Level::Warn, target, message);
    // Past the limit a warning has still been logged above; only the collecting ends.
    if (scope && scope->m_messages.size() < CollectedWarnings::kMaxCollected)
        scope->m_messages.emplace_back(message);
}

void reader_warning(std::string_view target, std::string_view message) { collect_warning(target, message, false); }

void reader_warning_once(std::string_view target, std::string_view message) { collect_warning(target, message, true); }

std::string format_line(std::int64_t unix_ms, Level level, std::string_view thread, std::string_view target,
                        std::string_view message)
{
    // A negative time would leave negative remainders in the clock fields below.
    if (unix_ms < 0)
        unix_ms = 0;
    const UtcTime utc = utc_time(unix_ms / 1000);
    // Room for any year the calendar fields can hold, so the stamp is never cut.
    std::array<char, 96> stamp{};
    std::snprintf(stamp.data(), stamp.size(), "%04lld-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.year, utc.month, utc.day,
                  utc.hour, utc.minute, utc.second, static_cast<int>(unix_ms % 1000));
    if (message.ends_with('\n'))
        message.remove_suffix(1);
    std::string line(stamp.data());
    line += ' ';
    std::string name(level_name(level));
    // Pads the four-letter names to five, so that the thread column lines up.
    name.resize(5, ' ');
    line += name;
    line += " [";
    line += thread;
    line += "] ";
    line += target;
    line += ": ";
    line += message;
    line += '\n';
    return line;
}

// The mutex guards all the other fields. With no fd and not stopped, lines wait in memory; with an
// fd they go to the file; once stopped they go to neither. After the size cap, stopped is set
// while fd is still open, so both must be checked before writing.
struct ProcessLogger::Sink {
    std::mutex mutex;
    std::vector<std::string> pending_lines;
    std::uint64_t dropped_lines = 0;
    std::uint64_t bytes_written = 0;
    int fd = -1;
    bool stopped = false;

    void close_file()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

ProcessLogger::ProcessLogger(Filter filter, Echo echo)
    : m_filter(std::move(filter)), m_echo(echo), m_sink(std::make_unique<Sink>())
{
}

// Takes no lock, since no other call may still be running on an object that is being destroyed.
ProcessLogger::~ProcessLogger() { m_sink->close_file(); }

bool ProcessLogger::enabled(Level level, std::string_view target) const
{
    return filter_allows(m_filter, level, target);
}

void ProcessLogger::write(Level level, std::string_view target, std::string_view message)
{
    if (!enabled(level, target))
        return;
    // The time is taken and the line built before the lock, which keeps the lock short; lines of
    // different threads can therefore reach the file slightly out of time order.
    const std::string line = format_line(now_unix_ms(), level, thread_label(), target, message);
    if (m_echo == Echo::StandardError)
        (void)std::fwrite(line.data(), 1, line.size(), stderr);
    const std::lock_guard lock(m_sink->mutex);
    if (m_sink->fd >= 0) {
        write_bytes(*m_sink, line);
    } else if (!m_sink->stopped) {
        // The earliest lines are kept and the newer ones are only counted.
        if (m_sink->pending_lines.size() < kMaxPendingLines)
            m_sink->pending_lines.push_back(line);
        else
            m_sink->dropped_lines = saturating_add(m_sink->dropped_lines, 1);
    }
}

// The caller must hold the sink's mutex.
void ProcessLogger::write_bytes(Sink& sink, std::string_view bytes)
{
    if (sink.stopped || sink.fd < 0)
        return;
    // Declared outside the branch because bytes may point into it until the loop below ends.
    std::string notice;
    // A line that fills the file exactly to the cap is still written. The one that would cross it
    // is replaced by the notice, which goes beyond the cap once; stopped then turns later calls
    // away at the top.
    if (saturating_add(sink.bytes_written, bytes.size()) > kMaxFileBytes) {
        // The cap keeps a runaway warning loop from filling the disk; the notice says where the rest went.
        sink.stopped = true;
        notice = "log file reached " + std::to_string(kMaxFileBytes) +
                 " bytes; later records go to standard error only\n";
        bytes = notice;
    } else {
        sink.bytes_written += bytes.size();
    }
    // A write may take only part of the bytes, so the loop goes on with the rest. An interrupted
    // call is repeated, while any other failure closes the file and gives it up.
    while (!bytes.empty()) {
        const ssize_t n = ::write(sink.fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            sink.close_file();
            sink.stopped = true;
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

tl::expected<std::string, std::string> ProcessLogger::open_file(std::string_view folder)
{
    return open_file(folder, kFileStem);
}

tl::expected<std::string, std::string> ProcessLogger::open_file(std::string_view folder, std::string_view stem)
{
    namespace fs = std::filesystem;
    // Held until the end, so lines from other threads wait and land after the buffered ones.
    const std::lock_guard lock(m_sink->mutex);
    Sink& sink = *m_sink;
    const fs::path dir{std::string(folder)};
    const auto fail = [&](int error) -> tl::expected<std::string, std::string> {
        sink.close_file();
        sink.pending_lines.clear();
        sink.stopped = true;
        return tl::make_unexpected(std::string(folder) + ": " + os_error_text(error));
    };
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        return fail(ec.value());
    const auto named = [&](std::string_view suffix) { return (dir / (std::string(stem) + std::string(suffix))).string(); };
    const auto rotate = [&](std::string_view from, std::string_view to) {
        // A missing file counts as moved, as on a first run, when there is nothing to rotate.
        return ::rename(named(from).c_str(), named(to).c_str()) == 0 || errno == ENOENT;
    };
    // The oldest file goes before the others move, so no move replaces a file: ext4 starts writing a
    // file that is renamed over another one to the disk at once, and the first record of a run then
    // waited for the previous run's log to be written.
    if (::unlink(named(".2.log").c_str()) != 0 && errno != ENOENT)
        return fail(errno);
    // The older file must move first; the other way round, ".log" would replace ".1.log" before it
    // was saved.
    if (!rotate(".1.log", ".2.log") || !rotate(".log", ".1.log"))
        return fail(errno);
    const std::string path = named(".log");
    // O_NOFOLLOW makes the open fail when the path itself is a symbolic link, and O_CLOEXEC keeps
    // the descriptor out of programs started later.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return fail(errno);
    // A file from an earlier call is closed only now that the new one is open. The resets below
    // let logging start afresh even after it had stopped.
    sink.close_file();
    sink.fd = fd;
    sink.bytes_written = 0;
    sink.stopped = false;
    std::vector<std::string> pending = std::move(sink.pending_lines);
    sink.pending_lines.clear();
    // The waiting lines go out in one write as long as they stay under the cap; the line that
    // would cross it goes alone, so the cap cuts the file where it cuts a line written singly.
    std::string batch;
    for (const auto& line : pending) {
        // The batch is not yet in bytes_written, so both are added. When a line would cross the
        // cap, the batch goes out first so that the notice follows it; shorter lines after that
        // may still gather, but write_bytes drops them.
        if (saturating_add(saturating_add(sink.bytes_written, batch.size()), line.size()) > kMaxFileBytes) {
            write_bytes(sink, batch);
            batch.clear();
            write_bytes(sink, line);
            continue;
        }
        batch += line;
    }
    if (!batch.empty())
        write_bytes(sink, batch);
    // The dropped lines came after the waiting ones, so the notice stands where the gap is.
    if (sink.dropped_lines != 0) {
        write_bytes(sink, std::to_string(sink.dropped_lines) +
                          " earlier log lines were dropped before the log file was opened\n");
        sink.dropped_lines = 0;
    }
    return path;
}

bool ProcessLogger::has_waiting_lines() const
{
    const std::lock_guard lock(m_sink->mutex);
    return m_sink->fd < 0 && !m_sink->stopped && (!m_sink->pending_lines.empty() || m_sink->dropped_lines != 0);
}

void ProcessLogger::stop_buffering()
{
    const std::lock_guard lock(m_sink->mutex);
    m_sink->close_file();
    m_sink->pending_lines.clear();
    m_sink->dropped_lines = 0;
    // Without this flag, write would start to queue lines again as soon as the file was closed.
    m_sink->stopped = true;
}

std::shared_ptr<ProcessLogger> init_logging(std::string_view filter_text, Echo echo)
{
    auto logger = std::make_shared<ProcessLogger>(parse_filter(filter_text), echo);
    // The logger is shared from here on: the facade writes through the same object that the caller
    // gets back to open its file.
    if (!install_logger(logger))
        return nullptr;
    return logger;
}

}

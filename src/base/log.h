#pragma once

// The logging facade every module writes to, and the process logger the programs install behind
// it. A record is a level, a target and a message; each module logs under one target of its own
// ("scribova_docx::package"), so a filter can choose by module. Nothing is written until a program
// installs a logger: a library never decides where its lines go. Never log secrets or document text.

#include <tl/expected.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::base::log {

enum class Level : std::uint8_t { Error = 1, Warn, Info, Debug, Trace };

// From least to most verbose; a record passes a filter when its level is at most as verbose.
enum class LevelFilter : std::uint8_t { Off, Error, Warn, Info, Debug, Trace };

// A target pattern: a name ending in "*" matches every target that begins with the rest; any other
// name matches itself and the targets below it ("scribova_docx" matches "scribova_docx::read").
struct Directive {
    std::string name;
    LevelFilter level = LevelFilter::Off;

    friend bool operator==(const Directive&, const Directive&) = default;
};

struct Filter {
    LevelFilter default_level = LevelFilter::Error;
    std::vector<Directive> directives;  // in the order written

    friend bool operator==(const Filter&, const Filter&) = default;
};

// The filter of the desktop program.
inline constexpr std::string_view kDesktopFilter = "warn,scribova*=info";

// "warn,scribova*=info": pieces split at ",", trimmed, empty ones skipped. "name=level" is a
// directive (ignored when the name is empty or the level unknown); a bare level name sets the
// default level; any other bare name is a directive at trace. Level names ignore ASCII case.
[[nodiscard]] Filter parse_filter(std::string_view text);
// The longest matching directive decides (the later one between equals), else the default level.
[[nodiscard]] bool filter_allows(const Filter& filter, Level level, std::string_view target);
// The most verbose level the filter can let through for any target.
[[nodiscard]] LevelFilter most_verbose(const Filter& filter);

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
[[nodiscard]] std::string_view level_name(Level level);

// What a program installs behind the facade. Both calls may come from any thread at once.
class Logger {
public:
    virtual ~Logger() = default;
    [[nodiscard]] virtual bool enabled(Level level, std::string_view target) const = 0;
    // Called only for records that `enabled` lets through.
    virtual void write(Level level, std::string_view target, std::string_view message) = 0;
};

// The first logger installed stays for the rest of the process: false, and nothing changes, when
// one is in place already.
bool install_logger(std::shared_ptr<Logger> logger);
// Whether a record would reach the installed logger; false without one. Ask before building an
// expensive message.
[[nodiscard]] bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message);

inline void error(std::string_view target, std::string_view message) { write(Level::Error, target, message); }
inline void warn(std::string_view target, std::string_view message) { write(Level::Warn, target, message); }
// What a document reader passed over or cut: a warning that is also collected by the innermost
// CollectedWarnings of its thread, and taken by the warning sink when one is set. Other warnings
// (a picture the Word 97 reader could not decode, a font that failed) only reach the log.
void reader_warning(std::string_view target, std::string_view message);
// The same for a cut that may repeat many times in one document (every table of a long file cut
// the same way): while a scope collects, a message it holds already is neither kept nor logged again.
void reader_warning_once(std::string_view target, std::string_view message);
inline void info(std::string_view target, std::string_view message) { write(Level::Info, target, message); }
inline void debug(std::string_view target, std::string_view message) { write(Level::Debug, target, message); }

// While one lives, the warnings of this thread are collected for whoever opened the document (the
// command line prints them, the session's open result lists them), so that a document that lost
// content on reading is never taken for whole. They are logged at info level only meanwhile, so a
// program that echoes warnings from the log does not show each one twice. Scopes nest; the
// innermost collects, at most kMaxCollected of them: a damaged file can fail the same way many
// times, and the user needs the first few.
class CollectedWarnings {
public:
    static constexpr std::size_t kMaxCollected = 100;

    CollectedWarnings();
    ~CollectedWarnings();
    CollectedWarnings(const CollectedWarnings&) = delete;
    CollectedWarnings& operator=(const CollectedWarnings&) = delete;

    [[nodiscard]] std::vector<std::string> take() { return std::move(m_messages); }

private:
    friend void collect_warning(std::string_view target, std::string_view message, bool once);
    std::vector<std::string> m_messages;
    CollectedWarnings* m_outer;
};

// For tests that look at the warnings of every thread: a sink set here takes them in place of the
// logger (a collecting scope still keeps them); nullptr gives them back to the logger.
using WarningSink = void (*)(std::string_view target, std::string_view message);
void set_warning_sink(WarningSink sink);

// One line of the log: "2026-01-31T09:05:07.042Z WARN  [main] scribova_docx::package: message\n";
// `unix_ms` is the wall-clock time in milliseconds since 1970 (negative times give 1970's start),
// one trailing line feed of the message is dropped.
[[nodiscard]] std::string format_line(std::int64_t unix_ms, Level level, std::string_view thread,
                                      std::string_view target, std::string_view message);

// Where the process logger copies its lines besides the file.
enum class Echo : std::uint8_t { None, StandardError };

// The programs' logger: a fixed filter, every line copied to standard error when asked, and a log
// file. Until the file is open, up to kMaxPendingLines lines wait in memory (the rest are counted
// and a notice says so when the file opens); `stop_buffering` gives the file up.
class ProcessLogger final : public Logger {
public:
    static constexpr std::size_t kMaxPendingLines = 512;
    static constexpr std::uint64_t kMaxFileBytes = 16 * 1024 * 1024;
    static constexpr std::string_view kFileName = "scribova.log";
    static constexpr std::string_view kFileStem = "scribova";

    ProcessLogger(Filter filter, Echo echo);
    ~ProcessLogger() override;
    ProcessLogger(const ProcessLogger&) = delete;
    ProcessLogger& operator=(const ProcessLogger&) = delete;

    [[nodiscard]] bool enabled(Level level, std::string_view target) const override;
    void write(Level level, std::string_view target, std::string_view message) override;

    // Creates the folder, keeps the two files of earlier runs ("scribova.1.log", "scribova.2.log"),
    // starts "scribova.log" with the waiting lines and returns its path; on failure the waiting
    // lines are dropped, the file is given up, and the text is "{folder}: {system error}".
    [[nodiscard]] tl::expected<std::string, std::string> open_file(std::string_view folder);
    // The same for files named after `stem` ("calvera-cli" gives "calvera-cli.log" and the two
    // before it), so that another program keeps its own files beside the desktop program's.
    [[nodiscard]] tl::expected<std::string, std::string> open_file(std::string_view folder, std::string_view stem);
    // Whether lines wait for a file that was neither opened nor given up.
    [[nodiscard]] bool has_waiting_lines() const;
    // Closes the file, drops the waiting lines; later lines reach standard error only.
    void stop_buffering();

private:
    struct Sink;
    void write_bytes(Sink& sink, std::string_view bytes);

    Filter m_filter;
    Echo m_echo;
    std::unique_ptr<Sink> m_sink;
};

// Builds the process logger from `filter_text` and installs it; none when a logger was installed
// already. The desktop program passes kDesktopFilter.
[[nodiscard]] std::shared_ptr<ProcessLogger> init_logging(std::string_view filter_text, Echo echo);

}

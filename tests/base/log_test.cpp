/*
 * Runs the log module from filter text to finished file. The first tests parse filters and format
 * lines as plain values; the ProcessLogger tests then write records into a temporary folder and
 * read the file back, covering the time before and after open_file. The LogFacade tests work on
 * state shared by the whole process, the installed logger and the warning sink. The logger
 * installed there stays for later tests, while the sink is taken out again before its test ends.
 */
#include "base/log.h"

#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace calvera::base::log {
namespace {

using calvera::testing_support::TempFolder;

namespace stdfs = std::filesystem;


// A file that cannot be opened also gives an empty string, so a test expecting "" must first
// assert that open_file succeeded.
std::string read_text(const stdfs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// A line without ": " is kept whole, so a notice that has no target can be compared as it stands.
std::vector<std::string> messages_in(const std::string& text)
{
    // Each line is "stamp LEVEL [thread] target: message"; the message follows the first ": ".
    std::vector<std::string> out;
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The space matters: "09:05:07" and "scribova_docx::read" hold colons but no ": ", so "...
        // [main] scribova_docx::read: first" is cut down to "first".
        const auto colon = line.find(": ");
        out.push_back(colon == std::string::npos ? line : line.substr(colon + 2));
    }
    return out;
}

TEST(LogFilter, ParsesDirectivesAndTheDefaultLevel)
{
    // The star stays in the parsed name; it is filter_allows that later treats it as a prefix
    // match.
    EXPECT_EQ(parse_filter(kDesktopFilter),
              (Filter{LevelFilter::Warn, {{"scribova*", LevelFilter::Info}}}));
    EXPECT_EQ(parse_filter(""), (Filter{LevelFilter::Error, {}}));
    // The empty first item, the nameless "=info" and the unknown level "loud" are all passed over
    // without spoiling the rest. A bare level sets the default in either case of letters, spaces
    // around "=" are trimmed, and a name without a level lets everything through at Trace.
    EXPECT_EQ(parse_filter(" , DEBUG ,=info, a=loud, b = Trace, scribova_docx"),
              (Filter{LevelFilter::Debug, {{"b", LevelFilter::Trace}, {"scribova_docx", LevelFilter::Trace}}}));
    // The default is Warn but the directive asks for Info, so the more verbose of the two is the
    // answer.
    EXPECT_EQ(most_verbose(parse_filter(kDesktopFilter)), LevelFilter::Info);
    EXPECT_EQ(most_verbose(parse_filter("off")), LevelFilter::Off);
}

// A longer match wins even when it is the stricter one: "scribova_docx::read=off" silences an
// Error that "scribova*=info" would pass. A target matched by no directive falls back to the
// default level.
TEST(LogFilter, TheLongestMatchingDirectiveDecides)
{
    struct Case {
        std::string_view filter;
        Level level;
        std::string_view target;
        bool passes;
    };
    const Case cases[] = {
        {kDesktopFilter, Level::Info, "scribova_docx::package", true},
        {kDesktopFilter, Level::Debug, "scribova_docx::package", false},
        {kDesktopFilter, Level::Info, "NorvelCalvera", false},
        {kDesktopFilter, Level::Warn, "NorvelCalvera", true},
        {kDesktopFilter, Level::Error, "anything", true},
        {"warn", Level::Info, "scribova_docx", false},
        {"off", Level::Error, "scribova_docx", false},
        // A plain name takes its own target and those below it, not others that share its start.
        {"error,scribova_docx=debug", Level::Debug, "scribova_docx::read", true},
        {"error,scribova_docx=debug", Level::Debug, "scribova_docxy", false},
        // Longest first, then the later of two equals.
        {"scribova*=info,scribova_docx::read=off", Level::Error, "scribova_docx::read", false},
        {"scribova_docx=off,scribova_docx=trace", Level::Trace, "scribova_docx", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " " + std::string(c.target));
        EXPECT_EQ(filter_allows(parse_filter(c.filter), c.level, c.target), c.passes);
    }
}

TEST(LogLine, HasTheStampLevelThreadTargetAndMessage)
{
    // 2026-01-31 09:05:07.042 UTC
    const std::int64_t ms = 1769850307042;
    // The message brings its own newline and the line still ends in just one. WARN is padded to
    // the width of ERROR, which gives the two spaces before the thread.
    EXPECT_EQ(format_line(ms, Level::Warn, "main", "NorvelCalvera", "no log file: x\n"),
              "2026-01-31T09:05:07.042Z WARN  [main] NorvelCalvera: no log file: x\n");
    // A time before 1970 is held at the epoch, so -5 ms gives all zeros rather than a date in
    // 1969.
    EXPECT_EQ(format_line(-5, Level::Error, "?", "t", "m"), "1970-01-01T00:00:00.000Z ERROR [?] t: m\n");
}

TEST(ProcessLogger, BuffersUntilTheFileOpensThenWritesThrough)
{
    TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    ProcessLogger logger(parse_filter(kDesktopFilter), Echo::None);
    // Nothing is open yet, so these records wait in memory. The filter applies at once: Info
    // passes for the scribova target but not for NorvelCalvera, which has only the Warn default.
    logger.write(Level::Info, "scribova_docx::read", "first");
    logger.write(Level::Info, "NorvelCalvera", "filtered out");
    logger.write(Level::Warn, "NorvelCalvera", "second");
    // Neither of the two folders exists, so open_file has to create the whole chain.
    const std::string folder = temp.path() + "/logs/deeper";
    const auto path = logger.open_file(folder);
    // The streamed part is evaluated only when the assertion fails, so error() is not read on a
    // result that holds a path.
    ASSERT_TRUE(path.has_value()) << path.error();
    EXPECT_EQ(*path, folder + "/scribova.log");
    logger.write(Level::Error, "scribova_docx", "third");
    // The logger is still alive here, so "third" must have reached the file without waiting for
    // the destructor.
    EXPECT_EQ(messages_in(read_text(*path)), (std::vector<std::string>{"first", "second", "third"}));
}

TEST(ProcessLogger, CountsTheLinesThatDidNotFit)
{
    TempFolder temp;
    ProcessLogger logger(parse_filter("info"), Echo::None);
    // The earliest lines are the ones kept. With a limit of N, the messages 0 to N-1 wait and N,
    // N+1 and N+2 are only counted, which gives the 3 in the notice and N+1 lines in the file.
    for (std::size_t i = 0; i < ProcessLogger::kMaxPendingLines + 3; ++i)
        logger.write(Level::Info, "t", std::to_string(i));
    const auto path = logger.open_file(temp.path());
    ASSERT_TRUE(path.has_value()) << path.error();
    const auto lines = messages_in(read_text(*path));
    ASSERT_EQ(lines.size(), ProcessLogger::kMaxPendingLines + 1);
    EXPECT_EQ(lines.front(), "0");
    EXPECT_EQ(lines[ProcessLogger::kMaxPendingLines - 1], std::to_string(ProcessLogger::kMaxPendingLines - 1));
    EXPECT_EQ(lines.back(), "3 earlier log lines were dropped before the log file was opened");
}

TEST(ProcessLogger, KeepsTheTwoEarlierRuns)
{
    TempFolder temp;
    const stdfs::path dir = temp.path();
    // A new logger each turn stands for a new run. The third open_file moves "one" from
    // scribova.1.log to scribova.2.log and "two" from scribova.log to scribova.1.log before
    // "three" is written.
    for (const char* run : {"one", "two", "three"}) {
        ProcessLogger logger(parse_filter("info"), Echo::None);
        ASSERT_TRUE(logger.open_file(temp.path()).has_value());
        logger.write(Level::Info, "t", run);
    }
    EXPECT_EQ(messages_in(read_text(dir / "scribova.log")), std::vector<std::string>{"three"});
    EXPECT_EQ(messages_in(read_text(dir / "scribova.1.log")), std::vector<std::string>{"two"});
    EXPECT_EQ(messages_in(read_text(dir / "scribova.2.log")), std::vector<std::string>{"one"});
}

TEST(ProcessLogger, AFolderThatCannotBeMadeGivesTheFileUp)
{
    TempFolder temp;
    // A regular file cannot have a folder beneath it, so creating the log folder fails whatever
    // the permissions are.
    const std::string blocker = temp.path() + "/file";
    std::ofstream(blocker) << "x";
    ProcessLogger logger(parse_filter("info"), Echo::None);
    logger.write(Level::Info, "t", "pending");
    const auto failed = logger.open_file(blocker + "/logs");
    ASSERT_FALSE(failed.has_value());
    // rfind from position 0 tests for a prefix. The system's own wording after the folder name may
    // differ, so it is left out of the check.
    EXPECT_EQ(failed.error().rfind(blocker + "/logs: ", 0), 0U) << failed.error();
    // The waiting line went with the file: a later file starts empty.
    ASSERT_TRUE(logger.open_file(temp.path()).has_value());
    EXPECT_EQ(read_text(stdfs::path(temp.path()) / "scribova.log"), "");
}

TEST(ProcessLogger, StoppingDropsTheWaitingLines)
{
    TempFolder temp;
    ProcessLogger logger(parse_filter("info"), Echo::None);
    logger.write(Level::Info, "t", "dropped");
    // This discards what is waiting and also stops later lines from waiting, yet the logger can
    // still open a file and write to it afterwards.
    logger.stop_buffering();
    logger.write(Level::Info, "t", "also dropped");
    ASSERT_TRUE(logger.open_file(temp.path()).has_value());
    logger.write(Level::Info, "t", "kept");
    EXPECT_EQ(messages_in(read_text(stdfs::path(temp.path()) / "scribova.log")), std::vector<std::string>{"kept"});
}

// Keeps records as "LEVEL target message" text. Its write() does no filtering of its own, so a
// record below Warn missing from the list shows that the facade asked enabled() first.
class Capture final : public Logger {
public:
    bool enabled(Level level, std::string_view) const override { return level <= Level::Warn; }
    // Installed for the rest of the process, so later tests' threads log here side by side.
    void write(Level level, std::string_view target, std::string_view message) override
    {
        const std::lock_guard guard(m_lock);
        lines.push_back(std::string(level_name(level)) + " " + std::string(target) + " " + std::string(message));
    }
    // Appended to under m_lock; the test reads it directly, at a point where it has started no
    // threads.
    std::vector<std::string> lines;

private:
    std::mutex m_lock;
};

// Needs to be the first in the process to install a logger, since a second install is refused, and
// so is init_logging. The shared pointer lets the test look at the records while the facade holds
// the same object.
TEST(LogFacade, RecordsReachTheFirstInstalledLoggerOnly)
{
    warn("scribova_test", "before any logger");  // goes nowhere
    auto capture = std::make_shared<Capture>();
    ASSERT_TRUE(install_logger(capture));
    EXPECT_FALSE(install_logger(std::make_shared<Capture>()));
    EXPECT_FALSE(init_logging(kDesktopFilter, Echo::None));
    warn("scribova_test", "kept");
    info("scribova_test", "too verbose");
    EXPECT_TRUE(enabled(Level::Error, "x"));
    EXPECT_FALSE(enabled(Level::Info, "x"));
    EXPECT_EQ(capture->lines, std::vector<std::string>{"WARN scribova_test kept"});
}

// The sink lambda captures nothing and reaches its list through this function. There is no lock:
// the one other thread that adds to it is joined before the test goes on.
std::vector<std::string>& sunk()
{
    static std::vector<std::string> lines;
    return lines;
}

TEST(LogFacade, CollectedWarningsKeepWhatTheirThreadWarnsOf)
{
    set_warning_sink([](std::string_view target, std::string_view message) {
        sunk().push_back(std::string(target) + " " + std::string(message));
    });
    std::vector<std::string> outer_kept;
    std::vector<std::string> inner_kept;
    {
        CollectedWarnings outer;
        reader_warning("scribova_a", "first");
        {
            CollectedWarnings inner;  // the innermost scope collects
            reader_warning("scribova_b", "cut");
            reader_warning("scribova_b", "cut");
            reader_warning_once("scribova_b", "table cut");
            reader_warning_once("scribova_b", "table cut");  // neither kept nor sunk again
            error("scribova_b", "errors are not collected");
            warn("scribova_b", "nor the warnings of other than readers");
            // Taken before the scope closes, as the collector is gone after the brace; the outer
            // one then collects again.
            inner_kept = inner.take();
        }
        reader_warning_once("scribova_a", "table cut");  // another scope: kept again
        // Two warnings are already held, so the limit is reached after kMaxCollected - 2 of these.
        // The surplus is not kept but still goes to the sink.
        for (std::size_t i = 0; i < CollectedWarnings::kMaxCollected + 5; ++i)
            reader_warning("scribova_a", "many");
        outer_kept = outer.take();
    }
    reader_warning("scribova_a", "after");
    std::thread([] { reader_warning("scribova_c", "on another thread"); }).join();
    // Taken out only after the join, so the other thread's warning has arrived, and later tests no
    // longer add to the list.
    set_warning_sink(nullptr);

    EXPECT_EQ(inner_kept, (std::vector<std::string>{"cut", "cut", "table cut"}));
    ASSERT_EQ(outer_kept.size(), CollectedWarnings::kMaxCollected);
    EXPECT_EQ(outer_kept[0], "first");
    EXPECT_EQ(outer_kept[1], "table cut");
    EXPECT_EQ(outer_kept.back(), "many");
    // The sink sees every reader warning, collected or not, of every thread; a repeated one
    // given once not, and no other warning.
    ASSERT_EQ(sunk().size(), 4 + 1 + CollectedWarnings::kMaxCollected + 5 + 2);
    // The total above is 4 up to the inner "table cut", 1 for the outer one, the "many" loop, then
    // "after" and the other thread's warning. Index 3 and 4 are thus the two "table cut" entries,
    // one for each scope.
    EXPECT_EQ(sunk()[3], "scribova_b table cut");
    EXPECT_EQ(sunk()[4], "scribova_a table cut");
    EXPECT_EQ(sunk().back(), "scribova_c on another thread");
}

}
}

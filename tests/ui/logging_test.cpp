// The desktop program's log: its filter, the lines buffered before the file opens, rotation and
// the size cap, as the program installs the process logger.

#include "base/log.h"
#include "test_process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;
using base::log::Level;

// Counts newline characters, so a last line without one would not be counted.
std::size_t line_count(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(DesktopLog, FilterOfTheDesktopProgram)
{
    const base::log::Filter filter = base::log::parse_filter(base::log::kDesktopFilter);
    // Info passes for the scribova_zotero target but not for the others tried here, which need at
    // least a warning. Debug is refused even for "scribova".
    const std::vector<std::tuple<Level, std::string, bool>> cases = {
        {Level::Info, "scribova_zotero::bridge", true},
        {Level::Info, "NorvelCalvera::print", false},
        {Level::Warn, "scribova_zotero::bridge", true},
        {Level::Warn, "NorvelCalvera::print", true},
        {Level::Debug, "scribova", false},
        {Level::Info, "NorvelCalvera", false},
        {Level::Error, "anything", true},
    };
    for (const auto& [level, target, passes] : cases)
        EXPECT_EQ(base::log::filter_allows(filter, level, target), passes) << target;
    // The most verbose level is taken over all the filter's rules, so the one target allowed at
    // Info raises it above the general Warn.
    EXPECT_EQ(base::log::most_verbose(filter), base::log::LevelFilter::Info);
}

TEST(DesktopLog, BufferedLinesRotationAndTheCap)
{
    const fs::path dir = fs::temp_directory_path() / ("calvera-log-" + std::to_string(::getpid()));
    // Files left by an earlier process with the same id would be rotated too and upset the names
    // checked below.
    fs::remove_all(dir);
    const base::log::Filter filter = base::log::parse_filter(base::log::kDesktopFilter);

    // 600 records before the file: the first 512, then the notice of the 88 others.
    {
        base::log::ProcessLogger logger(filter, base::log::Echo::None);
        for (int i = 0; i < 600; ++i)
            logger.write(Level::Warn, "NorvelCalvera", "line " + std::to_string(i) + "\n");
        auto path = logger.open_file(dir.string());
        ASSERT_TRUE(path) << path.error();
        const std::string text = testing::read_whole(*path);
        EXPECT_EQ(line_count(text), 513u);
        EXPECT_NE(text.find("] NorvelCalvera: line 511\n"), std::string::npos);
        EXPECT_EQ(text.find("line 512\n"), std::string::npos);
        EXPECT_TRUE(text.ends_with("88 earlier log lines were dropped before the log file was opened\n")) << text.substr(text.size() - 100);
    }
    // Three more runs: the oldest is dropped.
    for (int run = 1; run <= 3; ++run) {
        // Each open shifts the existing files by one number. The file of the 600 records becomes
        // .1 in run 1, .2 in run 2, and is gone after run 3, which leaves runs 3, 2 and 1 in that
        // order.
        base::log::ProcessLogger logger(filter, base::log::Echo::None);
        logger.write(Level::Warn, "NorvelCalvera", "run " + std::to_string(run));
        ASSERT_TRUE(logger.open_file(dir.string()));
    }
    EXPECT_NE(testing::read_whole((dir / "scribova.log").string()).find("run 3"), std::string::npos);
    EXPECT_NE(testing::read_whole((dir / "scribova.1.log").string()).find("run 2"), std::string::npos);
    EXPECT_NE(testing::read_whole((dir / "scribova.2.log").string()).find("run 1"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "scribova.3.log"));

    // A line that would pass 16 MiB is not written; the notice is, and nothing after it.
    {
        base::log::ProcessLogger logger(filter, base::log::Echo::None);
        // This open rotates once more, so scribova.log starts empty and holds only what this block
        // writes.
        ASSERT_TRUE(logger.open_file(dir.string()));
        const std::string big(10 * 1024 * 1024, 'x');
        logger.write(Level::Warn, "NorvelCalvera", big);
        // Each line is 10,485,760 bytes. The first fits, but two make 20,971,520, past the cap of
        // 16,777,216, so the notice takes the place of the second.
        logger.write(Level::Warn, "NorvelCalvera", big);
        // This short line would still fit by size, yet it is dropped: once the notice is written
        // the file is closed to records. The two lines counted are the first big one and the
        // notice.
        logger.write(Level::Warn, "NorvelCalvera", "after");
        const std::string text = testing::read_whole((dir / "scribova.log").string());
        EXPECT_EQ(line_count(text), 2u);
        EXPECT_TRUE(text.ends_with("log file reached 16777216 bytes; later records go to standard error only\n"));
        EXPECT_LE(text.size(), 16777216u + 100u);
    }
    fs::remove_all(dir);
}

}
}

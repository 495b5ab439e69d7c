#include "base/log.h"

#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace calvera::base::log {
namespace {

using calvera::testing_support::TempFolder;

namespace stdfs = std::filesystem;

std::string file_text(const stdfs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::vector<std::string> names_in(const stdfs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ProcessLoggerFile, LaterRunsDropTheOldestFile)
{
    TempFolder temp;
    const stdfs::path dir = temp.path();
    for (const char* run : {"one", "two", "three", "four", "five"}) {
        ProcessLogger logger(parse_filter("info"), Echo::None);
        logger.write(Level::Info, "t", run);
        ASSERT_TRUE(logger.open_file(temp.path()).has_value());
    }
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"scribova.1.log", "scribova.2.log", "scribova.log"}));
    EXPECT_NE(file_text(dir / "scribova.log").find(": five\n"), std::string::npos);
    EXPECT_NE(file_text(dir / "scribova.1.log").find(": four\n"), std::string::npos);
    EXPECT_NE(file_text(dir / "scribova.2.log").find(": three\n"), std::string::npos);
}

TEST(ProcessLoggerFile, AnOldestNameThatCannotGoGivesTheFileUp)
{
    TempFolder temp;
    const stdfs::path dir = temp.path();
    stdfs::create_directory(dir / "scribova.2.log");
    std::ofstream(dir / "scribova.2.log" / "inside") << "x";
    ProcessLogger logger(parse_filter("info"), Echo::None);
    logger.write(Level::Info, "t", "waiting");
    EXPECT_FALSE(logger.open_file(temp.path()).has_value());
    EXPECT_FALSE(stdfs::exists(dir / "scribova.log"));
}

// The waiting lines reach the file together; the cap must still cut it at the line that crosses
// it, with the notice in that line's place and nothing after it.
TEST(ProcessLoggerFile, WaitingLinesStopAtTheCap)
{
    TempFolder temp;
    ProcessLogger logger(parse_filter("info"), Echo::None);
    const std::string long_message(64 * 1024, 'm');
    const std::size_t lines = ProcessLogger::kMaxFileBytes / long_message.size() + 8;
    ASSERT_LT(lines, ProcessLogger::kMaxPendingLines);
    for (std::size_t i = 0; i < lines; ++i)
        logger.write(Level::Info, "t", std::to_string(i) + long_message);
    const auto path = logger.open_file(temp.path());
    ASSERT_TRUE(path.has_value()) << path.error();
    logger.write(Level::Info, "t", "after");
    const std::string text = file_text(*path);
    ASSERT_LE(text.size(), ProcessLogger::kMaxFileBytes + 200);
    std::vector<std::string> found;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        found.push_back(line);
    ASSERT_GE(found.size(), 2U);
    EXPECT_EQ(found.back(), "log file reached " + std::to_string(ProcessLogger::kMaxFileBytes) +
                                " bytes; later records go to standard error only");
    // Every line before the notice is whole and in order.
    for (std::size_t i = 0; i + 1 < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(found[i].find(": " + std::to_string(i) + long_message), std::string::npos);
    }
    // The line that crossed the cap would have ended past it.
    const std::size_t kept = text.size() - found.back().size() - 1;
    const std::size_t prefix = found[0].size() - std::string("0").size() - long_message.size();
    const std::size_t crossing = prefix + std::to_string(found.size() - 1).size() + long_message.size() + 1;
    EXPECT_GT(kept + crossing, ProcessLogger::kMaxFileBytes);
}

}
}

#include "base/log.h"

#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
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

// The stamp's calendar is worked out without the C library; it must give the C library's dates.
TEST(LogLine, StampsAgreeWithTheCLibrarysCalendar)
{
    const std::int64_t seconds[] = {
        0,
        86399,
        951782400,           // 2000-02-29, a leap day of a year divisible by 400
        951868800,           // 2000-03-01
        4107542400,          // 2100-03-01, after the 28th of February of a year that is no leap year
        1709164800,          // 2024-02-29
        253402300799,        // 9999-12-31T23:59:59
        253402300800,        // the first second of year 10000
        1735689599,          // 2024-12-31T23:59:59
        9223372036854775,    // the largest count of milliseconds, in seconds
    };
    for (const std::int64_t s : seconds) {
        SCOPED_TRACE(s);
        const std::time_t t = static_cast<std::time_t>(s);
        std::tm utc{};
        ASSERT_NE(::gmtime_r(&t, &utc), nullptr);
        char expected[96];
        std::snprintf(expected, sizeof expected, "%04lld-%02d-%02dT%02d:%02d:%02d.%03dZ",
                      static_cast<long long>(utc.tm_year) + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                      utc.tm_sec, 7);
        const std::string line = format_line(s * 1000 + 7, Level::Info, "main", "t", "m");
        EXPECT_EQ(line.substr(0, line.find(' ')), expected);
    }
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

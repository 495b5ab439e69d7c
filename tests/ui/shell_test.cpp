/*
 * Checks the command line in two ways: by running the built program as a child process and
 * comparing its exit status, output and error text, and by calling the parser in this process and
 * reading the options it returns. The child-process rows are command lines that print something
 * and exit. A last table passes saved window geometry through its check, which gives back a usable
 * geometry or nothing.
 */
#include "ui/shell/shell.h"

#include "test_process.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace calvera::ui {
namespace {

const std::string kBinary = std::string(CALVERA_BINARY_DIR) + "/apps/scribova/calvera";
// The byte E9 opens a three-byte sequence in UTF-8, and the full stop after it cannot continue
// one, so this name is ill-formed.
const std::string kBadUtf8 = "caf\xE9.docx";

struct ExitCase {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
};

TEST(CommandLine, ArgumentEdgesThroughTheBinary)
{
    const std::string version = "Norvel Calvera 0.8.0 r21 build 1032\n";
    const std::string bad = "calvera: --control needs a port number from 1 to 65535";
    // The word after --control is taken as its value even when it looks like an option, so
    // "--control --help" is an error. A later good port does not excuse a bad one: 1, 2x, 3 fails
    // on 2x. Yet --version wins over the bad port zz. In the last row arguments count from 1, and
    // the ill-formed port value at 3 is reported, not the file name at 1.
    const std::vector<ExitCase> cases = {
        {{"--control", "8080", "--help"}, 0, std::string(usage_text()), ""},
        {{"-h"}, 0, std::string(usage_text()), ""},
        {{"--control", "--help"}, 2, "", bad + ", got --help\n"},
        {{"--control"}, 2, "", bad + "\n"},
        {{"--control", "0"}, 2, "", bad + ", got 0\n"},
        {{"--control", "65536"}, 2, "", bad + ", got 65536\n"},
        {{"--control", "-1"}, 2, "", bad + ", got -1\n"},
        {{"--control", " 80"}, 2, "", bad + ", got  80\n"},
        {{"--control", "x", "--control", "9000"}, 2, "", bad + ", got x\n"},
        {{"--control", "1", "--control", "2x", "--control", "3"}, 2, "", bad + ", got 2x\n"},
        {{"a.docx", "--control", "zz", "--version"}, 0, version, ""},
        {{"--version"}, 0, version, ""},
        {{kBadUtf8, "--control", kBadUtf8, "--help"}, 2, "", "calvera: argument 3 is not valid Unicode: caf\xEF\xBF\xBD.docx\n"},
    };
    // The process id keeps test runs that overlap from sharing, and then deleting, one directory.
    const auto scratch = std::filesystem::temp_directory_path() / ("calvera-cli-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    for (const ExitCase& c : cases) {
        std::vector<std::string> argv = {kBinary};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto env = testing::with_env(testing::current_environment(), "DISPLAY", std::nullopt);
        const testing::ProcessResult r = testing::run_process(argv, env, scratch.string());
        SCOPED_TRACE(c.args.size() > 1 ? c.args[0] + " " + c.args[1] : c.args[0]);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    std::filesystem::remove_all(scratch);
}

TEST(CommandLine, FilesPortsAndRawNames)
{
    // std::get throws when the parser returns anything but launch options, so an unexpected error
    // or help result fails the test here.
    auto run = [](std::vector<std::string> args) { return std::get<LaunchOptions>(parse_command_line(args)); };

    // An unknown option counts as a file name. "--" does not end the options either: it is kept as
    // a file, and the --sample after it still takes effect.
    LaunchOptions a = run({"--foo", "report.docx", "--", "--sample"});
    EXPECT_EQ(a.files, (std::vector<std::string>{"--foo", "report.docx", "--"}));
    EXPECT_TRUE(a.sample);
    EXPECT_FALSE(a.control_port);

    EXPECT_EQ(run({"--control", "+80"}).control_port, 80);
    EXPECT_EQ(run({"--control", "00080"}).control_port, 80);
    EXPECT_EQ(run({"--control", "9000", "--control", "9001"}).control_port, 9001);
    EXPECT_EQ(run({"--control", "65535"}).control_port, 65535);

    // A name that is not valid UTF-8 goes to a list of its own.
    LaunchOptions raw = run({kBadUtf8, "b.docx"});
    EXPECT_EQ(raw.raw_files, std::vector<std::string>{kBadUtf8});
    EXPECT_EQ(raw.files, std::vector<std::string>{"b.docx"});
}

TEST(CommandLine, PortValues)
{
    // Leading zeros do not count against the length, and the twenty-digit number, too large even
    // for 64 bits, must be refused rather than wrap round.
    const std::vector<std::pair<std::string, std::optional<std::uint16_t>>> cases = {
        {"1", 1}, {"+1", 1}, {"0065535", 65535}, {"0", std::nullopt}, {"65536", std::nullopt},
        {"+", std::nullopt}, {"", std::nullopt}, {"-5", std::nullopt}, {"8 0", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"++8", std::nullopt},
    };
    for (const auto& [text, port] : cases)
        EXPECT_EQ(parse_port(text), port) << text;
}

TEST(SavedWindow, IsCheckedAndClamped)
{
    struct Case {
        WindowGeometry saved;
        std::optional<WindowGeometry> restored;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Sizes are clamped: 100 by 50 becomes 760 by 480. A point out of range is dropped and the
    // size kept, but a zero, negative or non-finite size rejects the whole geometry.
    const std::vector<Case> cases = {
        {{std::nullopt, 100, 50, false, std::nullopt}, WindowGeometry{std::nullopt, 760, 480, false, std::nullopt}},
        {{std::nullopt, 20000, 300, true, std::nullopt}, WindowGeometry{std::nullopt, 16384, 480, true, std::nullopt}},
        {{Point2{40000, 10}, 1000, 700, false, std::nullopt}, WindowGeometry{std::nullopt, 1000, 700, false, std::nullopt}},
        {{Point2{-32768, 32768}, 1000, 700, false, Point2{1920, 1080}},
         WindowGeometry{Point2{-32768, 32768}, 1000, 700, false, Point2{1920, 1080}}},
        {{Point2{nan, 0}, 1000, 700, false, Point2{0, 1080}}, WindowGeometry{std::nullopt, 1000, 700, false, std::nullopt}},
        {{std::nullopt, 1000, 700, false, Point2{16385, 1080}}, WindowGeometry{std::nullopt, 1000, 700, false, std::nullopt}},
        {{std::nullopt, 0, 700, false, std::nullopt}, std::nullopt},
        {{std::nullopt, nan, 700, false, std::nullopt}, std::nullopt},
        {{std::nullopt, 900, -1, false, std::nullopt}, std::nullopt},
        {{std::nullopt, inf, 700, false, std::nullopt}, std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(check_saved_window(cases[i].saved), cases[i].restored) << "case " << i;
}

}
}

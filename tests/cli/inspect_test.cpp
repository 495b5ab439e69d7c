// `calvera-cli inspect` as a script meets it: the report of a small document, byte for byte, and
// its failures.

#include "json/value.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Ran {
    int exit_code = -1;
    std::string out;
    std::string err;
};

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The arguments are this file's own literals and fixture paths, quoted for the shell.
Ran run_inspect(const std::string& arguments)
{
    const std::string base = testing::TempDir() + "calvera-inspect-" + std::to_string(::getpid());
    const std::string command = std::string("'") + CALVERA_CLI_PATH + "' inspect " + arguments + " > '" + base +
                                ".out' 2> '" + base + ".err'";
    const int status = std::system(command.c_str());
    Ran ran;
    ran.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ran.out = read_text(base + ".out");
    ran.err = read_text(base + ".err");
    std::remove((base + ".out").c_str());
    std::remove((base + ".err").c_str());
    return ran;
}

std::string fixture(const std::string& name) { return std::string(CALVERA_SOURCE_DIR) + "/tests/data/inspect/" + name; }

TEST(CliInspect, PrintsTheStructureOfASmallDocument)
{
    const Ran ran = run_inspect("'" + fixture("small.docx") + "'");
    ASSERT_EQ(ran.exit_code, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    // A heading, formatted runs, an Arabic paragraph, a list item, a tracked deletion, a table
    // whose spanning row is wider than its grid, and a header.
    EXPECT_EQ(ran.out, read_text(fixture("small.json")))
        << "when the report changes on purpose, write the new output to tests/data/inspect/small.json";
    EXPECT_TRUE(calvera::json::parse(ran.out));
}

TEST(CliInspect, RefusesOptionsAndNeedsAReadableFile)
{
    struct Case {
        std::string arguments;
        std::string first_error_line;
    };
    const std::string small = "'" + fixture("small.docx") + "'";
    const std::string missing = testing::TempDir() + "calvera-no-such-inspect.docx";
    const Case cases[] = {
        {small + " --json", "calvera-cli: inspect: unknown option --json"},
        {"--text " + small, "calvera-cli: inspect: unknown option --text"},
        {"", "calvera-cli: missing argument"},
        {"'" + missing + "'", "calvera-cli: " + missing + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Ran ran = run_inspect(c.arguments);
        EXPECT_EQ(ran.exit_code, 1);
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(ran.err.substr(0, ran.err.find('\n')), c.first_error_line);
    }
}

}

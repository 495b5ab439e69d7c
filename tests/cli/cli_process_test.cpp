// The program as users meet it: run as a child process, judged by its exit code and output.

#include "cli.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct ProcessRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

enum class Stdout { Captured, ClosedByReader, Closed, Full };

ProcessRun run_cli_process(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {},
                    Stdout stdout_mode = Stdout::Captured)
{
    int out_pipe[2], err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdout_mode == Stdout::Closed)
        posix_spawn_file_actions_addclose(&actions, 1);
    else if (stdout_mode == Stdout::Full)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);

    std::vector<std::string> owned_args = {CALVERA_CLI_PATH};
    owned_args.insert(owned_args.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : owned_args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> owned_env;
    for (char** e = environ; *e != nullptr; ++e)
        owned_env.emplace_back(*e);
    owned_env.insert(owned_env.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> envp;
    for (auto& e : owned_env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    if (stdout_mode != Stdout::Captured)
        ::close(out_pipe[0]);  // the reader is gone before the program writes
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, CALVERA_CLI_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    ProcessRun run;
    if (rc != 0)
        return run;

    std::vector<pollfd> fds = {{err_pipe[0], POLLIN, 0}};
    if (stdout_mode == Stdout::Captured)
        fds.push_back({out_pipe[0], POLLIN, 0});
    std::size_t open_count = fds.size();
    while (open_count > 0 && ::poll(fds.data(), fds.size(), 10'000) > 0) {
        for (auto& p : fds) {
            if (p.fd < 0 || p.revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(p.fd);
                p.fd = -1;
                --open_count;
                continue;
            }
            (p.fd == err_pipe[0] ? run.err : run.out).append(buffer, static_cast<std::size_t>(n));
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

std::string first_line(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

}

TEST(CliProcess, EachFailureClassGivesItsExitCodeAndOneLine)
{
    const std::string missing = testing::TempDir() + "calvera-no-such-file.docx";
    const std::string missing_raw = testing::TempDir() + "calvera-\xff-missing.docx";
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string line;  // the first line on standard error
    };
    const Case cases[] = {
        {{"foo"}, 1, "calvera-cli: unknown command `foo`"},
        {{"foo", "-h"}, 1, "calvera-cli: unknown command `foo`"},
        {{"info", "a.docx", "--json"}, 1, "calvera-cli: info: unknown option --json"},
        {{"render", "a.docx", "b.png", "--page=3"}, 1, "calvera-cli: render: unknown option --page=3"},
        {{"render", "a.docx"}, 1, "calvera-cli: missing argument"},
        {{"render", "a.docx", "b.png", "--page", "0"}, 1, "calvera-cli: render: invalid --page `0`: page numbers start at 1"},
        {{"render", "a.docx", "b.png", "--page", "-1"}, 1, "calvera-cli: render: invalid --page `-1`: not a valid integer"},
        {{"render", "a.docx", "b.png", "--page", "2", "--page"}, 1, "calvera-cli: render: duplicate --page option"},
        {{"render", "a.docx", "b.png", "--scale", "--page", "2"}, 1, "calvera-cli: render: --scale requires a value"},
        {{"render", "a.docx", "b.png", "--scale", "abc"}, 1, "calvera-cli: render: invalid --scale `abc`: not a number"},
        {{"render", "a.docx", "b.png", "--scale", "inf"}, 1,
         "calvera-cli: render: invalid --scale `inf`: scale must be a positive number"},
        {{"run", "--cmd", "x", "--save", "\xff.docx"}, 1, "calvera-cli: argument 5 is not valid Unicode: \xEF\xBF\xBD.docx"},
        {{"convert", "in.docx", "\xfe.txt"}, 1, "calvera-cli: argument 3 is not valid Unicode: \xEF\xBF\xBD.txt"},
        {{"mcp", "--automation-write-root", "-x"}, 1,
         "calvera-cli: --automation-write-root needs a folder; use --automation-write-root=<dir> for a folder starting with '-'"},
        {{"convert", "a.docx"}, 2, "calvera-cli: usage: convert: missing argument: expected <in> <out>"},
        {{"convert", "a", "b", "--page-size", "A5"}, 2, "calvera-cli: usage: convert: bad --page-size `A5`: expected a4 or letter"},
        {{"convert", "--markup=1", "a", "b"}, 2, "calvera-cli: usage: convert: unknown option --markup"},
        {{"convert", missing, "out.txt"}, 3, "calvera-cli: input: " + missing + ": No such file or directory"},
        {{"convert", missing_raw, "out.txt"}, 3, "calvera-cli: input: " + missing_raw + ": No such file or directory"},
        {{"convert", ".", "out.txt"}, 3, "calvera-cli: input: .: is a folder"},
        {{"--version", "--env-analysis"}, 1, "calvera-cli: env analysis: not available in this build"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        const ProcessRun run = run_cli_process(c.args);
        EXPECT_EQ(run.exit_code, c.exit_code);
        EXPECT_EQ(first_line(run.err), c.line);
        EXPECT_EQ(run.out, "");
    }
}

TEST(CliProcess, MessagesWithUsageCarryItAfterABlankLine)
{
    const ProcessRun run = run_cli_process({"nope"});
    EXPECT_EQ(run.err, "calvera-cli: unknown command `nope`\n\n" + calvera::cli::usage_text() + "\n");
}

TEST(CliProcess, HelpAndVersionGoToStandardOutput)
{
    const std::string version = "calvera-cli 0.8.0 r21 build 1032\n";
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{}, calvera::cli::usage_text()},
        {{""}, calvera::cli::usage_text()},
        {{"help"}, calvera::cli::usage_text()},
        {{"render", "x", "-h"}, calvera::cli::usage_text()},
        {{"convert", "--help", "--bogus"}, calvera::cli::usage_text()},
        {{"-V"}, version},
        {{"--version", "--env-proof", "more"}, version},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
        const ProcessRun run = run_cli_process(c.args);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST(CliProcess, ReaderClosingStandardOutputIsAQuietSuccess)
{
    const ProcessRun run = run_cli_process({"--help"}, {}, Stdout::ClosedByReader);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
}

TEST(CliProcess, OtherWriteErrorsFailWithTheSystemText)
{
    struct Case {
        Stdout mode;
        std::string line;
    };
    const Case cases[] = {
        {Stdout::Closed, "calvera-cli: Bad file descriptor\n"},
        {Stdout::Full, "calvera-cli: No space left on device\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ProcessRun run = run_cli_process({"--version"}, {}, c.mode);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.err, c.line);
    }
}

TEST(CliProcess, EnvironmentProofShowsTheGuardRanFirst)
{
    const ProcessRun run = run_cli_process({"--version", "--env-proof"},
                                    {"SCRIBOVA_CONTROL_KEY=secret", "CALVERA_LEX_PACK=/x/ar.pack", "CALVERA_LOG=trace"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.out.starts_with("{\"CALVERA_CATT_MODEL\":false,")) << run.out;
    EXPECT_TRUE(run.out.ends_with("}\n"));
    EXPECT_EQ(run.out.find("true"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"SCRIBOVA_CONTROL_KEY\":false"), std::string::npos);
    EXPECT_NE(run.out.find("\"CALVERA_LEX_PACK\":false"), std::string::npos);
}

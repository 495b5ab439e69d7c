// `calvera-cli zotero` as a process against the stand-in manager: its messages and exit codes.

#include "citation_manager.h"
#include "temp_folder.h"
#include "test_paths.h"

#include "zotero/fields.h"
#include "zotero_command.h"

#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "doc/construct.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

// POSIX leaves it to the program to declare environ; posix_spawn below passes it on so the child
// gets the same environment.
extern char** environ;

namespace calvera::zotero {
namespace {

using testing_support::CitationManagerStandIn;
using testing_support::ManagerPeer;

// Result of one run. The exit code stays -1 when the pipe or the process could not be made, which
// no real exit status can equal.
struct ProcessRun {
    int exit_code = -1;
    std::string err;
};

// Runs the command line tool, collects what it writes to standard error until it closes it, then
// waits for its exit code.
ProcessRun run_cli(const std::vector<std::string>& args)
{
    int err_pipe[2];
    // Close-on-exec keeps the child from inheriting either end of the pipe under its own number.
    if (::pipe2(err_pipe, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Becomes the child's standard error. A descriptor made by dup2 doesn't carry close-on-exec,
    // so this one stays open in the tool.
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    // Owns the argument strings for as long as argv points into them. The list is complete before
    // the pointers are taken, so no reallocation can move them.
    std::vector<std::string> owned = {CALVERA_CLI_PATH};
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : owned)
        argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, CALVERA_CLI_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(err_pipe[1]);
    ProcessRun run;
    if (rc != 0) {
        ::close(err_pipe[0]);
        return run;
    }
    char buffer[4096];
    // Read returns 0 once no write end is open, which is why the parent closed its own above.
    // Emptying the pipe before waiting also keeps a tool with much output from blocking on a full
    // pipe.
    for (ssize_t n; (n = ::read(err_pipe[0], buffer, sizeof buffer)) > 0;)
        run.err.append(buffer, static_cast<std::size_t>(n));
    ::close(err_pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A tool killed by a signal gives 128 plus the signal number, as shells do, so a crash never
    // looks like exit code 1.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// Gives a test a real one-paragraph document in a temporary folder and a path for the result,
// which doesn't exist until the tool saves.
class CliZotero : public ::testing::Test {
protected:
    void SetUp() override
    {
        input = folder.path() + "/in.docx";
        output = folder.path() + "/out.docx";
        auto bytes = docx::write_docx(doc::document_from_plain_text("A claim."));
        ASSERT_TRUE(bytes);
        std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()),
                                                     static_cast<std::streamsize>(bytes->size()));
    }

    testing_support::TempFolder folder;
    std::string input;
    std::string output;
};

TEST_F(CliZotero, ServesTheTransactionTracesItAndSaves)
{
    CitationManagerStandIn manager;
    std::string first;
    // The script captures locals by reference, so they may be read only after join.
    manager.serve([&](ManagerPeer& peer) {
        first = peer.first_message();
        auto doc = peer.call("Application_getActiveDocument", {json::Value(3)});
        // The reply is [3,1]; its second value is the document id that the later calls must send.
        const json::Value id = *doc->at(1);
        (void)peer.call("Document_displayAlert", {id, json::Value("Pick a style first"), json::Value(0), json::Value(0)});
        // The reply's first value is the new field's id, used for setting its code and text.
        auto field = peer.call("Document_insertField", {id, json::Value("Field"), json::Value(0)});
        (void)peer.call("Field_setCode", {id, *field->at(0), json::Value("CSL_CITATION " + std::string(300, 'x'))});
        (void)peer.call("Field_setText", {id, *field->at(0), json::Value("(Roe 2001)"), json::Value(false)});
        (void)peer.call("Document_complete", {id});
    });
    // The command is given in lower case and the port with a leading plus; both must be accepted.
    const auto run = run_cli({"zotero", "addeditcitation", input, "--cmd", "text.insert={\"text\":\"Also \"}", "--trace",
                              "--port", "+" + std::to_string(manager.port()), "--save", output});
    manager.join();
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // Whatever case the user typed, the manager gets the protocol's own spelling.
    EXPECT_EQ(first, R"({"command":"addEditCitation","templateVersion":1})");
    EXPECT_NE(run.err.find("← Application_getActiveDocument [3]\n→ [3,1]\n"), std::string::npos) << run.err;
    // The long code is cut in the trace after 200 characters.
    const std::string cut = "← Field_setCode " + cli::trace_text("[1,1,\"CSL_CITATION " + std::string(300, 'x') + "\"]");
    EXPECT_NE(run.err.find(cut + "\n"), std::string::npos);
    EXPECT_TRUE(cut.ends_with("…"));
    // The script makes six calls, from Application_getActiveDocument to Document_complete, and the
    // alert counts as one. Its text is printed ahead of the summary.
    EXPECT_NE(run.err.find("Zotero: Pick a style first\n6 calls, completed\nwrote " + output + "\n"), std::string::npos)
        << run.err;

    std::ifstream in(output, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto saved = docx::read_docx(bytes);
    ASSERT_TRUE(saved);
    const auto fields = collect_citation_fields(*saved);
    ASSERT_EQ(fields.size(), 1u);
    // The trace shortens only what it prints; the saved field has the full 300 characters.
    EXPECT_EQ(fields[0].code, "CSL_CITATION " + std::string(300, 'x'));
}

TEST_F(CliZotero, AnUnfinishedTransactionStillReportsAndSaves)
{
    CitationManagerStandIn manager;
    // The script ends after one call, which closes the connection without Document_complete.
    manager.serve([](ManagerPeer& peer) { (void)peer.call("Application_getActiveDocument"); });
    const auto run = run_cli({"zotero", "refresh", input, "--port", std::to_string(manager.port()), "--save", output});
    manager.join();
    // A user who cancels in Zotero causes the same ending, so it is not treated as a failure.
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The whole output is compared, so without --trace no other line may appear.
    EXPECT_EQ(run.err, "1 calls, ended without completing (cancelled?)\nwrote " + output + "\n");
}

TEST_F(CliZotero, FailuresEndWithExitCodeOneAndOneLine)
{
    const std::string unused = std::to_string(testing_support::unused_loopback_port());
    struct Case {
        std::vector<std::string> args;
        std::string err_start;
    };
    // 65536 is one more than the largest port. With options ahead of the command, the value `1` is
    // what gets read as its name. Only the last case tries to connect, on a port where nothing
    // listens.
    const Case cases[] = {
        {{"zotero", "refresh", input, "--port", "65536"}, "calvera-cli: bad port `65536`\n"},
        {{"zotero", "refresh", input, "--port", "http"}, "calvera-cli: bad port `http`\n"},
        {{"zotero", "--port", "1", "refresh", input}, "calvera-cli: unknown Zotero command `1`"},
        {{"zotero", "refresh", input, "--cmd", "nope.nothing"}, "calvera-cli: nope.nothing: unknown command"},
        {{"zotero", "refresh", input, "--port", unused, "--save", output},
         "calvera-cli: Zotero isn't running (start Zotero and try again): "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto run = run_cli(c.args);
        EXPECT_EQ(run.exit_code, 1);
        // Just the start is compared, since some messages go on with text the test doesn't fix,
        // such as the system's reason for a failed connection.
        EXPECT_TRUE(run.err.starts_with(c.err_start)) << run.err;
    }
    // The last case asked for --save, so a failed session must not leave a file.
    EXPECT_FALSE(std::ifstream(output).good());  // nothing saved
}

}
}

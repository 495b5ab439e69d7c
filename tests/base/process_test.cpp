/*
 * Runs real child processes to check arguments, streams, environment, exit status, output caps,
 * timeouts and clean-up. Commands built by sh() go to run(), which hands back the collected output
 * together with the exit status. The last test also uses Child directly, to see what its
 * destructor does to a program that is still running.
 */
#include "base/process.h"

#include "base/env.h"

#include <gtest/gtest.h>

#include <csignal>

namespace calvera::base::process {
namespace {

// The word after the script becomes $0, so the extra words start at $1 and "$@" holds exactly
// those. Without it the first extra word would be lost as $0.
Command sh(std::string script, std::vector<std::string> extra = {})
{
    Command command;
    command.program = "/bin/sh";
    command.args = {"-c", std::move(script), "sh"};
    command.args.insert(command.args.end(), extra.begin(), extra.end());
    command.out = Stdio::pipe();
    command.err = Stdio::pipe();
    return command;
}

TEST(Process, ArgumentsReachTheChildUnchangedAndNeverThroughAShell)
{
    // Each argument arrives as one word, metacharacters and all.
    const std::vector<std::string> words = {"a b", "$(echo no)", "; rm -rf x", "*", "\"q\""};
    auto ran = run(sh("for a in \"$@\"; do printf '[%s]' \"$a\"; done", words));
    ASSERT_TRUE(ran.has_value());
    EXPECT_TRUE(ran->status.success());
    EXPECT_EQ(ran->out, "[a b][$(echo no)][; rm -rf x][*][\"q\"]");
}

TEST(Process, StreamsStatusAndEnvironment)
{
    ASSERT_TRUE(env::set("CALVERA_PROCESS_TEST_KEPT", "kept"));
    ASSERT_TRUE(env::set("CALVERA_PROCESS_TEST_GONE", "gone"));
    // ${NAME-unset} gives "unset" only for an absent variable, not for an empty one, so it tells
    // removal from blanking.
    Command command = sh("cat; echo \"$CALVERA_PROCESS_TEST_KEPT/${CALVERA_PROCESS_TEST_GONE-unset}/$EXTRA\" >&2; exit 3");
    command.in = Stdio::pipe();
    // nullopt removes an inherited variable for the child. The KEPT variable is not listed and
    // must still arrive from this process.
    command.env = {{"CALVERA_PROCESS_TEST_GONE", std::nullopt}, {"EXTRA", "added"}};
    auto ran = run(command, {.input = "to stdout"});
    ASSERT_TRUE(ran.has_value());
    EXPECT_EQ(ran->out, "to stdout");
    EXPECT_EQ(ran->err, "kept/unset/added\n");
    EXPECT_EQ(ran->status.code, 3);
    EXPECT_FALSE(ran->status.success());
    EXPECT_EQ(ran->status.shell_code(), 3);
    ASSERT_TRUE(env::unset("CALVERA_PROCESS_TEST_KEPT"));
    ASSERT_TRUE(env::unset("CALVERA_PROCESS_TEST_GONE"));
}

TEST(Process, OutputIsCappedAndTheTimeoutKills)
{
    auto capped = run(sh("printf 0123456789"), {.keep_output_bytes = 4});
    ASSERT_TRUE(capped.has_value());
    EXPECT_EQ(capped->out, "0123");

    // The child keeps its output open and never ends by itself.
    auto slow = run(sh("sleep 30"), {.timeout = std::chrono::milliseconds(100)});
    ASSERT_TRUE(slow.has_value());
    EXPECT_TRUE(slow->timed_out);
    EXPECT_EQ(slow->status.signal, SIGKILL);

    // One that closes its outputs but goes on running is waited for only until the deadline.
    auto detached = run(sh("exec >&- 2>&-; sleep 30"), {.timeout = std::chrono::milliseconds(100)});
    ASSERT_TRUE(detached.has_value());
    EXPECT_TRUE(detached->timed_out);
}

TEST(Process, MissingProgramsFailAndDroppedChildrenAreReaped)
{
    Command missing;
    missing.program = "/nonexistent/calvera-no-such-program";
    EXPECT_FALSE(Child::spawn(missing).has_value());
    missing.program = "calvera-no-such-program";
    missing.lookup = Lookup::SearchPath;
    EXPECT_FALSE(run(missing).has_value());

    int pid = -1;
    {
        auto child = Child::spawn(sh("sleep 30"));
        ASSERT_TRUE(child.has_value());
        pid = child->pid();
        // The outer value says whether the query worked; the inner one stays empty while the child
        // is running.
        auto still = child->try_wait();
        ASSERT_TRUE(still.has_value());
        EXPECT_FALSE(still->has_value());
    }
    // Killed and reaped: the process id no longer names a child of ours.
    EXPECT_NE(::kill(pid, 0), 0);
}

}
}

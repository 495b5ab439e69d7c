/*
 * Checks the environment helpers and the guard that strips listed variables from the process. The
 * guard's tests run inside EXPECT_EXIT children, which fold their findings into an exit code of 0
 * or 1. Its effect is looked at through env::get, through the raw environ array and through a
 * spawned env program, which shows what a child process inherits.
 */
#include "base/env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace calvera::base;

namespace {

// The environment a child process sees, as "NAME=value" lines.
std::string child_environment()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char arg0[] = "env";
    char* argv[] = {arg0, nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "env", &actions, nullptr, argv, environ);
    // Closing the write end right after this is essential: while this process still holds it, read
    // never sees the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    // Reads to the end before waitpid: a child with more output than the pipe holds would block on
    // writing while the parent waited for it. After a failed spawn rc is not 0 and the result is
    // empty.
    while (rc == 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    if (rc == 0)
        ::waitpid(pid, nullptr, 0);
    return out;
}

}

TEST(EnvGuard, ListHoldsDistinctPlainNames)
{
    std::set<std::string_view> seen;
    for (auto name : env::kRemovedEnvVars) {
        SCOPED_TRACE(std::string(name));
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name.find('='), std::string_view::npos);
        // Bytes from 0x80 up fail whether char is signed (negative, so not above ' ') or unsigned
        // (not below 0x7F).
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7F; }));
        EXPECT_TRUE(seen.insert(name).second) << "listed twice";
    }
}

// The guard acts once per process, so each case runs in a child of its own.
TEST(EnvGuard, RemovesListedVariablesAndKeepsTheRest)
{
    // The spawned program's output is searched for a listed name after a line break or at the very
    // start, so a longer name that merely ends in it does not count.
    EXPECT_EXIT(
        {
            bool ok = env::set("SCRIBOVA_CONTROL_PORT", "9000") && env::set("CALVERA_LEX_DEV", "") &&
                      env::set(env::kLogFilterVar, "trace") && env::set("CALVERA_TEST_KEEP", "kept") &&
                      env::unset("NV_NO_SPLASH");
            env::apply_env_guard();
            for (auto name : env::kRemovedEnvVars)
                ok = ok && !env::is_set(name);
            ok = ok && env::get("CALVERA_TEST_KEEP") == std::optional<std::string>("kept");
            const std::string seen_by_child = child_environment();
            ok = ok && seen_by_child.find("CALVERA_TEST_KEEP=kept") != std::string::npos;
            for (auto name : env::kRemovedEnvVars)
                ok = ok && seen_by_child.find("\n" + std::string(name) + "=") == std::string::npos &&
                     !seen_by_child.starts_with(std::string(name) + "=");
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Every entry of a listed name goes, a repeated one too, and a longer name that begins with a
// listed one stays. Runs in a child: the guard acts once per process.
[[noreturn]] void guard_repeated_and_longer_names()
{
    static char repeated_a[] = "SCRIBOVA_CONTROL_PORT=1";
    static char repeated_b[] = "SCRIBOVA_CONTROL_PORT=2";
    static char longer[] = "SCRIBOVA_CONTROL_PORT_EXTRA=3";
    static char bare[] = "SCRIBOVA_CONTROL_PORT";
    static char other[] = "CALVERA_TEST_KEEP=kept";
    static char* entries[] = {repeated_a, longer, bare, repeated_b, other, nullptr};
    // Replaces the whole array, since setenv cannot create a repeated name or an entry without
    // '='. The strings are static, so they stay valid for as long as environ points at them.
    environ = entries;
    env::apply_env_guard();
    std::vector<std::string> left;
    for (char** entry = environ; *entry != nullptr; ++entry)
        left.emplace_back(*entry);
    // The survivors keep their order. The bare entry stays although its text equals the listed
    // name, because no '=' follows it.
    const std::vector<std::string> expected = {"SCRIBOVA_CONTROL_PORT_EXTRA=3", "SCRIBOVA_CONTROL_PORT",
                                               "CALVERA_TEST_KEEP=kept"};
    std::_Exit(left == expected ? 0 : 1);
}

TEST(EnvGuard, RemovesRepeatedEntriesAndOnlyWholeNames)
{
    EXPECT_EXIT(guard_repeated_and_longer_names(), testing::ExitedWithCode(0), "");
}

// SCRIBOVA_LANGUAGE is set after the first call, so it must survive the four calls made from
// threads and the last one.
TEST(EnvGuard, LaterCallsChangeNothing)
{
    EXPECT_EXIT(
        {
            env::apply_env_guard();
            bool ok = env::set("SCRIBOVA_LANGUAGE", "ar");
            std::vector<std::thread> threads;
            for (int i = 0; i < 4; ++i)
                threads.emplace_back([] { env::apply_env_guard(); });
            for (auto& t : threads)
                t.join();
            env::apply_env_guard();
            ok = ok && env::get("SCRIBOVA_LANGUAGE") == std::optional<std::string>("ar");
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Env, ReadsRawBytesAndTellsUtf8Apart)
{
    ASSERT_TRUE(env::set("CALVERA_TEST_BYTES", "caf\xE9"));
    EXPECT_EQ(env::get("CALVERA_TEST_BYTES"), std::optional<std::string>("caf\xE9"));
    EXPECT_EQ(env::get_utf8("CALVERA_TEST_BYTES"), std::nullopt);
    ASSERT_TRUE(env::set("CALVERA_TEST_BYTES", ""));
    EXPECT_TRUE(env::is_set("CALVERA_TEST_BYTES"));
    EXPECT_EQ(env::get_utf8("CALVERA_TEST_BYTES"), std::optional<std::string>(""));
    ASSERT_TRUE(env::unset("CALVERA_TEST_BYTES"));
    EXPECT_FALSE(env::is_set("CALVERA_TEST_BYTES"));
    EXPECT_FALSE(env::set("A=B", "x"));
    EXPECT_FALSE(env::set("", "x"));
    // The view is six bytes long with a NUL inside. A lookup that stopped at the NUL would look
    // for PATH instead.
    EXPECT_EQ(env::get(std::string_view("PATH\0X", 6)), std::nullopt);
}

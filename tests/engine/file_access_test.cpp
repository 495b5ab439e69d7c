/*
 * Exercises the checks that decide which paths automation may read or write. A policy built from
 * an optional read root and an optional write root takes force through a scope object, through a
 * helper that runs a callable under it, or once for the whole process, and the path checks consult
 * whichever policy the calling thread sees. Expected messages are compared whole, with success
 * rendered as "ok". Where a test uses a temporary folder it declares it first, so scopes and
 * working-folder changes are undone before that object is destroyed.
 */
#include "engine/file_access.h"

#include "base/try.h"

#include "../support/in_child_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

using namespace calvera::engine;
namespace fs = std::filesystem;

namespace {

using calvera::testing_support::TempFolder;

// Changes the working folder for the scope.
class WorkingDir {
public:
    // The initializer runs before the body, so the old folder is recorded before the change.
    // Recording it afterwards would make the destructor "restore" the new folder.
    explicit WorkingDir(const fs::path& path) : m_previous(fs::current_path()) { fs::current_path(path); }
    // The recorded folder must still exist at this point: this overload throws on failure, and an
    // exception leaving a destructor ends the process.
    ~WorkingDir() { fs::current_path(m_previous); }
    // A copy would switch the folder back a second time, at a moment unrelated to the scope that
    // made the change.
    WorkingDir(const WorkingDir&) = delete;
    WorkingDir& operator=(const WorkingDir&) = delete;

private:
    // An absolute path, as current_path() returns one, so going back works from whichever folder
    // is current by then.
    fs::path m_previous;
};

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller goes on.
void touch(const std::string& path) { std::ofstream(path) << "x"; }

// Builds a policy for a test from owned strings. Two absent roots give null, which stands for no
// restriction; a failed build also returns null, after recording a test failure.
SharedFileAccessPolicy policy_of(std::optional<std::string> read, std::optional<std::string> write)
{
    // These stay empty unless a root was given, so an absent root isn't mistaken for an empty
    // path. They point into the parameters, which outlive the call below.
    std::optional<std::string_view> read_view;
    std::optional<std::string_view> write_view;
    if (read)
        read_view = *read;
    if (write)
        write_view = *write;
    auto policy = FileAccessPolicy::from_roots(read_view, write_view);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so can't be used in a
    // function that returns one.
    EXPECT_TRUE(policy.has_value()) << (policy ? "" : policy.error().message());
    return policy ? *policy : nullptr;
}

std::string outcome(const Result<void>& result) { return result ? "ok" : result.error().message(); }

}

// Null means the checks are skipped, not that these paths are acceptable: the empty path, the one
// with a NUL and a `..` below a missing folder are each refused once a root is set, as the
// containment test shows.
TEST(FileAccess, NoPolicyPassesEveryPath)
{
    FileAccessScope unrestricted(nullptr);
    EXPECT_EQ(current_file_access_policy(), nullptr);
    for (std::string_view path : {std::string_view(""), std::string_view("relative/x"),
                                  std::string_view("/no/such/folder/../x"), std::string_view("/a\0b", 4)}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(outcome(automation_read_path(path)), "ok");
        EXPECT_EQ(outcome(automation_write_path(path)), "ok");
    }
}

TEST(FileAccess, AbsentAuthorityRefusesBeforeAnyOtherTest)
{
    TempFolder dir;
    FileAccessScope scope(policy_of(dir.path(), std::nullopt));
    const std::string inside = dir / "a.docx";
    EXPECT_EQ(outcome(automation_read_path(inside)), "ok");
    EXPECT_EQ(outcome(automation_write_path(inside)),
              "automation filesystem access is not granted: write authority is absent: " + inside);
    // With write authority granted, an empty path would be answered with "path is empty". Getting
    // the authority message instead shows which test comes first; nothing follows the last colon
    // because the path is echoed as given.
    EXPECT_EQ(outcome(automation_write_path("")),
              "automation filesystem access is not granted: write authority is absent: ");

    // The inner scope replaces the outer policy and doesn't merge with it, so the read root
    // granted above no longer counts.
    FileAccessScope write_only(policy_of(std::nullopt, dir.path()));
    EXPECT_EQ(outcome(automation_read_path("")),
              "automation filesystem access is not granted: read authority is absent: ");
    EXPECT_EQ(outcome(automation_write_path(inside)), "ok");
}

TEST(FileAccess, JudgesContainmentAfterFollowingLinks)
{
    TempFolder dir;
    // The root sits one level down so that `..` from it lands in a folder the test controls.
    const std::string root = dir / "root";
    fs::create_directories(root + "/sub");
    // Shares the root's spelling as a prefix. Comparing plain strings would let `rootx/a` in;
    // containment has to compare whole path components.
    fs::create_directories(dir / "rootx");
    fs::create_directories(dir / "other");
    touch(root + "/file.txt");
    // The target comes first, the link second. `out` and `in` differ only in where they lead, so
    // adding a new file name to each gives opposite verdicts.
    fs::create_directory_symlink(dir / "other", root + "/out");
    fs::create_directory_symlink(root + "/sub", root + "/in");
    // Creating a link doesn't require its target to exist. This one points at nothing and the next
    // at itself, and both must give the same "leads nowhere" message.
    fs::create_symlink(dir / "nothing-here", root + "/dangling");
    fs::create_symlink(root + "/loop", root + "/loop");
    FileAccessScope scope(policy_of(root, root));

    // A policy shows its root with links resolved, so this text matches only while the temporary
    // folder's own path contains none.
    const std::string outside_read = "automation path rejected: outside the read root " + root + ": ";
    const std::string nowhere = "automation path rejected: a link that leads nowhere: ";
    struct Case {
        std::string path;
        std::string expected;  // "ok" or the message
    };
    // A missing tail is fine, so `new/deeper/file.docx` passes and a file can be created there.
    // `sub/..` passes since `sub` exists, but `missing/../x` is refused even though dropping the
    // pair textually would leave `root/x`. Refusals quote the path as typed, not as resolved.
    const Case cases[] = {
        {root, "ok"},
        {root + "/", "ok"},
        {root + "/./sub/.", "ok"},
        {root + "/sub/../file.txt", "ok"},
        {root + "/new.docx", "ok"},
        {root + "/new/deeper/file.docx", "ok"},
        {root + "/in/x.docx", "ok"},
        {"/" + root, "ok"},
        {root + "/../other", outside_read + root + "/../other"},
        {root + "/../not-made-yet", outside_read + root + "/../not-made-yet"},
        {dir / "rootx/a", outside_read + dir / "rootx/a"},
        {dir / "root-sibling", outside_read + dir / "root-sibling"},
        {root + "/out", outside_read + root + "/out"},
        {root + "/out/new.docx", outside_read + root + "/out/new.docx"},
        {root + "/missing/../x",
         "automation path rejected: parent traversal below a folder that doesn't exist: " + root + "/missing/../x"},
        {root + "/dangling", nowhere + root + "/dangling"},
        {root + "/dangling/x.docx", nowhere + root + "/dangling/x.docx"},
        {root + "/loop", nowhere + root + "/loop"},
        {root + "/file.txt/x",
         "automation path rejected: cannot resolve " + root + "/file.txt/x: Not a directory (os error 20)"},
        {"", "automation path rejected: path is empty"},
        {root + std::string("/a\0b", 4),
         "automation path rejected: cannot resolve " + root + std::string("/a\0b", 4) +
             ": file name contained an unexpected NUL byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(outcome(automation_read_path(c.path)), c.expected);
    }
    // The table runs on the read side; this one case shows that a write refusal names the write
    // root.
    EXPECT_EQ(outcome(automation_write_path(root + "/../other")),
              "automation path rejected: outside the write root " + root + ": " + root + "/../other");
}

// The policy is built before either folder change, yet "a.docx" passes from one folder and fails
// from the other. The working folder is therefore looked up at each check, not stored with the
// policy.
TEST(FileAccess, JudgesRelativePathsFromTheWorkingFolder)
{
    TempFolder dir;
    fs::create_directories(dir / "root");
    fs::create_directories(dir / "other");
    FileAccessScope scope(policy_of(dir / "root", std::nullopt));
    {
        WorkingDir cwd(dir / "root");
        EXPECT_EQ(outcome(automation_read_path("a.docx")), "ok");
        EXPECT_EQ(outcome(automation_read_path("../other/a.docx")),
                  "automation path rejected: outside the read root " + dir / "root" + ": ../other/a.docx");
    }
    WorkingDir cwd(dir / "other");
    EXPECT_EQ(outcome(automation_read_path("a.docx")),
              "automation path rejected: outside the read root " + dir / "root" + ": a.docx");
    // Leading `..` isn't refused in itself; what counts is that the path ends up inside the root.
    EXPECT_EQ(outcome(automation_read_path("../root/a.docx")), "ok");
}

TEST(FileAccess, RelativePathFailsWhenTheWorkingFolderIsGone)
{
    TempFolder dir;
    fs::create_directories(dir / "gone");
    FileAccessScope scope(policy_of(dir.path(), std::nullopt));
    // Entered before it is removed, so the process is left standing in a folder that no longer
    // exists. The read root itself is intact, which pins the error on the working folder.
    WorkingDir cwd(dir / "gone");
    fs::remove(dir / "gone");
    EXPECT_EQ(outcome(automation_read_path("a.docx")),
              "automation path rejected: cannot resolve a.docx: No such file or directory (os error 2)");
}

TEST(FileAccessPolicy, FromRootsOpensEachRootAsAFolder)
{
    TempFolder dir;
    fs::create_directories(dir / "real");
    fs::create_directory_symlink(dir / "real", dir / "alias");
    touch(dir / "file.txt");

    // Asking for no roots succeeds with a null policy; it isn't an error.
    auto none = FileAccessPolicy::from_roots(std::nullopt, std::nullopt);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(*none, nullptr);

    // The root is given through a link, and both stored forms hold the folder behind it.
    auto read_only = FileAccessPolicy::from_roots(dir / "alias", std::nullopt);
    ASSERT_TRUE(read_only.has_value());
    ASSERT_TRUE((*read_only)->read.has_value());
    EXPECT_EQ((*read_only)->read->root, dir / "real");
    EXPECT_EQ((*read_only)->read->shown_root, dir / "real");
    EXPECT_FALSE((*read_only)->write.has_value());

    struct Case {
        std::optional<std::string> read;
        std::optional<std::string> write;
        std::string expected;
    };
    // One bad root fails the whole build, even beside a good one. With both bad, as in the last
    // case, the read root's error is the one reported.
    const Case cases[] = {
        {dir / "file.txt", std::nullopt,
         "cannot open the automation read root `" + dir / "file.txt" + "`: not a directory"},
        {std::nullopt, dir / "missing",
         "cannot open the automation write root `" + dir / "missing" +
             "`: No such file or directory (os error 2)"},
        {dir / "real", dir / "file.txt",
         "cannot open the automation write root `" + dir / "file.txt" + "`: not a directory"},
        {dir / "missing", dir / "file.txt",
         "cannot open the automation read root `" + dir / "missing" + "`: No such file or directory (os error 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The type is spelled out because a string and nullopt have no common type for the
        // conditional. The views point into the table, which outlives the loop.
        std::optional<std::string_view> read = c.read ? std::optional<std::string_view>(*c.read) : std::nullopt;
        std::optional<std::string_view> write = c.write ? std::optional<std::string_view>(*c.write) : std::nullopt;
        auto policy = FileAccessPolicy::from_roots(read, write);
        ASSERT_FALSE(policy.has_value());
        EXPECT_EQ(policy.error().kind(), calvera::engine::CommandErrorKind::Failed);
        EXPECT_EQ(policy.error().message(), c.expected);
    }
}

TEST(FileAccessScope, NestsAndRestoresInReverseOrder)
{
    TempFolder dir;
    const auto outer_policy = policy_of(dir.path(), std::nullopt);
    const auto inner_policy = policy_of(std::nullopt, dir.path());
    // Captured instead of assumed null, so the test holds whatever policy is in force when it
    // starts.
    const auto before = current_file_access_policy();
    {
        FileAccessScope outer(outer_policy);
        EXPECT_EQ(current_file_access_policy(), outer_policy);
        {
            FileAccessScope inner(inner_policy);
            EXPECT_EQ(current_file_access_policy(), inner_policy);
            {
                // A null override is a level of its own: it lifts the restriction and doesn't fall
                // through to the policies around it.
                FileAccessScope unrestricted(nullptr);
                EXPECT_EQ(current_file_access_policy(), nullptr);
            }
            EXPECT_EQ(current_file_access_policy(), inner_policy);
        }
        EXPECT_EQ(current_file_access_policy(), outer_policy);
    }
    EXPECT_EQ(current_file_access_policy(), before);
}

TEST(FileAccessScope, WithPolicyRestoresWhenTheBodyLeavesEarly)
{
    TempFolder dir;
    const auto policy = policy_of(dir.path(), std::nullopt);
    const auto before = current_file_access_policy();
    // The return type must be written out, since TRY returns an error while the last line returns
    // an int. The policy has no write root, so TRY leaves here and `return 1` isn't reached.
    const auto body = [&]() -> Result<int> {
        EXPECT_EQ(current_file_access_policy(), policy);
        TRY(automation_write_path(dir / "x"));
        return 1;
    };
    const auto result = with_file_access_policy(policy, body);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(current_file_access_policy(), before);
    // The callable's own return value comes back to the caller, and here it shows the null policy
    // in force during the call.
    EXPECT_EQ(with_file_access_policy(nullptr, [] { return current_file_access_policy(); }), nullptr);
}

TEST(FileAccessScope, OverrideStaysOnItsThread)
{
    TempFolder dir;
    const auto policy = policy_of(dir.path(), std::nullopt);
    // Read before the scope below is made; afterwards this thread would see the override.
    const auto process_wide = current_file_access_policy();
    FileAccessScope scope(policy);
    // Starts as the overriding policy, so a worker that inherited it, or wrote nothing, would fail
    // the comparison.
    SharedFileAccessPolicy seen_on_worker = policy;
    std::thread([&] { seen_on_worker = current_file_access_policy(); }).join();
    EXPECT_EQ(seen_on_worker, process_wide);

    // A job handed over carries the starting thread's policy and installs it itself.
    const auto carried = current_file_access_policy();
    std::thread([&] { seen_on_worker = with_file_access_policy(carried, [] { return current_file_access_policy(); }); })
        .join();
    EXPECT_EQ(seen_on_worker, policy);
}

// The process-wide policy stays for the rest of the process once installed, so this test installs
// it in a child process of its own: the other tests of this program, run in the same process, stay
// unrestricted.
TEST(FileAccess, ProcessPolicyIsInstalledOnceAndOverridable)
{
    TempFolder dir;
    fs::create_directories(dir / "first");
    fs::create_directories(dir / "second");
    // Each failed check returns a text that names it. The order matters: the first policy must be
    // in before the second attempt can be refused.
    const auto checks = [&]() -> std::string {
        const auto first = policy_of(dir / "first", std::nullopt);
        const auto second = policy_of(dir / "second", std::nullopt);
        if (!set_process_file_access_policy(first))
            return "the first policy was not installed";
        if (set_process_file_access_policy(second))
            return "a second policy replaced the first";
        if (current_file_access_policy() != first)
            return "the installed policy is not in force";
        if (outcome(automation_write_path(dir / "first/a")) !=
            "automation filesystem access is not granted: write authority is absent: " + dir / "first/a")
            return "a write was allowed under a read-only policy";
        SharedFileAccessPolicy seen_on_worker;
        std::thread([&] { seen_on_worker = current_file_access_policy(); }).join();
        if (seen_on_worker != first)
            return "a new thread does not see the process policy";
        {
            // An override to null has to win over the process policy, so "overridden with none"
            // and "not overridden" must be distinct states.
            FileAccessScope unrestricted(nullptr);
            if (current_file_access_policy() != nullptr)
                return "an override to no policy did not take";
            if (outcome(automation_write_path(dir / "first/a")) != "ok")
                return "the override did not lift the restriction";
        }
        if (current_file_access_policy() != first)
            return "the process policy did not come back after the override";
        return "";
    };
    EXPECT_CHECKS_PASS_IN_CHILD_PROCESS(checks);
    // Still null here, since the installation took place in the child alone.
    EXPECT_EQ(current_file_access_policy(), nullptr);
}

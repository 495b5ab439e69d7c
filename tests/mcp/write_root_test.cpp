// Saves under a write root while a folder inside the root keeps turning into a link that leads out
// of it: whatever the timing, nothing may be written outside the root.

#include "mcp/backend.h"
#include "mcp/server.h"

#include "engine/file_access.h"
#include "json/value.h"

#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace calvera::mcp {
namespace {

using testing_support::TempFolder;

// Swaps the two names in one step, so that "sub" is always either the folder or the link.
bool exchange(const std::string& a, const std::string& b)
{
    // The raw system call takes the exchange flag by value. Without it the rename would replace
    // the second name instead of trading the two; with it both names must already exist, or the
    // call fails and nothing moves.
    constexpr unsigned kRenameExchange = 1U << 1;
    return ::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), kRenameExchange) == 0;
}

// Races 1500 saves to "sub/doc.txt" against a thread that keeps trading "sub" with "spare". A path
// check followed by a separate open could meet the folder first and the link next, so the test
// looks into the outside folder at the end instead of relying on the answers.
TEST(McpWriteRoot, ALinkFlippedDuringSavesNeverLetsAFileOut)
{
    TempFolder root;
    TempFolder outside;
    ASSERT_EQ(::mkdir((root / "sub").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(outside.path().c_str(), (root / "spare").c_str()), 0);
    // Two trades show that the exchange works on this file system and leave the folder under "sub"
    // again; after one alone "sub" would be the link.
    ASSERT_TRUE(exchange(root / "sub", root / "spare"));
    ASSERT_TRUE(exchange(root / "sub", root / "spare"));

    auto policy = engine::FileAccessPolicy::from_roots(std::nullopt, root.path());
    ASSERT_TRUE(policy.has_value());
    auto backend = std::make_unique<HeadlessBackend>();
    backend->set_access_policy(*policy);
    McpServer server(std::move(backend));
    ASSERT_TRUE(server.handle_line(R"({"id":0,"method":"tools/call","params":{"name":"type_text","arguments":{"text":"secret"}}})"));

    std::atomic<bool> stop{false};
    std::atomic<long> flips{0};
    std::thread flipper([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            if (exchange(root / "sub", root / "spare"))
                flips.fetch_add(1, std::memory_order_relaxed);
        }
    });
    const std::string request = R"({"id":1,"method":"tools/call","params":{"name":"save_document","arguments":{"path":")" +
                                (root / "sub/doc.txt") + R"("}}})";
    int saved = 0;
    constexpr int kSaves = 1500;
    for (int i = 0; i < kSaves; ++i) {
        const auto answer = server.handle_line(request);
        ASSERT_TRUE(answer.has_value());
        if (answer->find(R"("isError":false)") != std::string::npos)
            ++saved;
    }
    stop = true;
    // The count of flips is final only once the thread has been joined.
    flipper.join();

    // Without a single successful trade the saves would have met a plain folder and shown nothing
    // about the race.
    EXPECT_GT(flips.load(), 0);
    // Some saves find the folder, some find the link and are refused; none goes through the link.
    EXPECT_GT(saved, 0);
    // The streamed message is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(outside.entries().empty()) << outside.entries().size() << " entries outside, the first "
                                           << outside.entries().front();
}

TEST(McpWriteRoot, ALinkThatStaysInsideIsFollowedAndOneThatLeadsOutIsRefused)
{
    TempFolder root;
    TempFolder outside;
    ASSERT_EQ(::mkdir((root / "sub").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((root / "sub").c_str(), (root / "inner").c_str()), 0);
    ASSERT_EQ(::symlink(outside.path().c_str(), (root / "away").c_str()), 0);
    auto policy = engine::FileAccessPolicy::from_roots(std::nullopt, root.path());
    ASSERT_TRUE(policy.has_value());
    auto backend = std::make_unique<HeadlessBackend>();
    backend->set_access_policy(*policy);
    McpServer server(std::move(backend));
    // A missing answer becomes an empty string, which holds neither text looked for below, so both
    // checks fail on it.
    const auto save = [&](const std::string& path) {
        return server
            .handle_line(R"({"id":1,"method":"tools/call","params":{"name":"save_document","arguments":{"path":")" + path +
                         R"("}}})")
            .value_or("");
    };
    EXPECT_NE(save(root / "inner/doc.txt").find(R"("isError":false)"), std::string::npos);
    EXPECT_EQ(root.entries(), (std::vector<std::string>{"away", "inner", "sub"}));
    struct stat saved {};
    // lstat does not follow links, so this asks about the name "doc.txt" in the real folder.
    EXPECT_EQ(::lstat((root / "sub/doc.txt").c_str(), &saved), 0);
    EXPECT_NE(save(root / "away/doc.txt").find("automation path rejected: outside the write root"), std::string::npos);
    EXPECT_TRUE(outside.entries().empty());
}

}
}

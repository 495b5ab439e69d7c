/*
 * Checks which limits process_limits asks for, given an environment and a number of cores. Each
 * case hands it a lookup over a map of its own, so the outcome does not depend on the machine that
 * runs the test.
 */
#include "ui/shell/process_limits.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace calvera::ui {
namespace {

// The limits leave alone whatever the user set for the allocator or the software renderer.
TEST(ProcessLimits, BoundWhatTheUserLeftUnset)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string, std::less<>> env;
        unsigned cores;
        ProcessLimits want;
    };
    const std::string threads = std::to_string(kSoftwareRendererThreads);
    // An empty optional means the limit is left alone. A variable that is present but empty counts
    // as set, while GLIBC_TUNABLES counts only if it names arena_max. Threads are limited only
    // above kSoftwareRendererThreads cores; an equal number is not enough.
    const Case cases[] = {
        {"nothing set, many cores", {}, 32, {kMallocArenas, threads}},
        {"as many cores as renderer threads", {}, kSoftwareRendererThreads, {kMallocArenas, std::nullopt}},
        {"one core: the renderer starts no thread", {}, 1, {kMallocArenas, std::nullopt}},
        {"arena count set", {{"MALLOC_ARENA_MAX", "16"}}, 32, {std::nullopt, threads}},
        {"arena count set empty", {{"MALLOC_ARENA_MAX", ""}}, 32, {std::nullopt, threads}},
        {"arena count as a tunable", {{"GLIBC_TUNABLES", "glibc.malloc.tcache_count=0:glibc.malloc.arena_max=2"}}, 32,
         {std::nullopt, threads}},
        {"other tunables", {{"GLIBC_TUNABLES", "glibc.malloc.tcache_count=0"}}, 32, {kMallocArenas, threads}},
        {"renderer threads set", {{"LP_NUM_THREADS", "12"}}, 32, {kMallocArenas, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto env = [&](std::string_view name) -> std::optional<std::string> {
            auto found = c.env.find(name);
            return found == c.env.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
        EXPECT_EQ(process_limits(env, c.cores), c.want);
    }
}

}
}

#include "ui/shell/process_limits.h"

#include "base/env.h"
#include "base/log.h"

#include <malloc.h>

#include <string>
#include <thread>

namespace calvera::ui {

namespace {

constexpr std::string_view kLogTarget = "NorvelCalvera::process_limits";

// The address sanitizer's allocator stands in for the C library's: it has no arenas, and its
// mallopt only refuses.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnAllocator = false;
#else
constexpr bool kOwnAllocator = true;
#endif
#else
constexpr bool kOwnAllocator = true;
#endif

}

ProcessLimits process_limits(const std::function<std::optional<std::string>(std::string_view)>& env, unsigned cores)
{
    ProcessLimits limits;
#if defined(__GLIBC__)
    // Both of the C library's own ways of setting the arena count win over ours.
    const std::optional<std::string> tunables = env("GLIBC_TUNABLES");
    const bool user_arenas =
        env("MALLOC_ARENA_MAX").has_value() || (tunables && tunables->find("glibc.malloc.arena_max") != std::string::npos);
    if (!user_arenas)
        limits.malloc_arenas = kMallocArenas;
#endif
    // On fewer cores the renderer's own choice is no larger than ours; on one it starts no thread
    // at all, which a value would change.
    if (!env(kSoftwareRendererThreadsVar) && cores > kSoftwareRendererThreads)
        limits.software_renderer_threads = std::to_string(kSoftwareRendererThreads);
    return limits;
}

void apply_process_limits()
{
    const ProcessLimits limits =
        process_limits([](std::string_view name) { return base::env::get(name); }, std::thread::hardware_concurrency());
#if defined(__GLIBC__)
    if (kOwnAllocator && limits.malloc_arenas && ::mallopt(M_ARENA_MAX, *limits.malloc_arenas) != 1)
        base::log::warn(kLogTarget, "the allocator refused its arena bound");
#endif
    if (limits.software_renderer_threads &&
        !base::env::set(kSoftwareRendererThreadsVar, *limits.software_renderer_threads))
        base::log::warn(kLogTarget, "the software renderer's thread count could not be set");
}

}

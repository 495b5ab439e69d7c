#pragma once

// What the desktop program reserves of its address space before any thread starts. Idle, the
// program is a few dozen sleeping threads: the C library's allocator gives each thread that
// allocates an arena of its own, reserving 64 MB of address space a piece, and the software GL
// renderer starts two pools of as many threads as there are cores, each with a stack of the
// default 8 MB. Together they took about 3 GB, so the program could not start under a
// `ulimit -v` of 2 GB. A value the user set for either keeps its place.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

// The allocator's arenas are shared beyond this many threads: the interface thread, the layout
// and picture workers and the renderer's threads then share them, and contend little, as they
// spend their time drawing rather than allocating.
inline constexpr int kMallocArenas = 4;
// The software renderer only puts the canvas's finished page tiles and the interface on screen;
// more threads than this add stacks, not frames.
inline constexpr unsigned kSoftwareRendererThreads = 4;

// The software renderer's thread count; the hardware drivers do not read it.
inline constexpr std::string_view kSoftwareRendererThreadsVar = "LP_NUM_THREADS";

struct ProcessLimits {
    std::optional<int> malloc_arenas;  // none: the user chose, or the C library is not glibc
    std::optional<std::string> software_renderer_threads;  // the variable's value to set; none: leave it

    friend bool operator==(const ProcessLimits&, const ProcessLimits&) = default;
};

// The limits for a machine of `cores` cores, given the environment's variables (none when unset).
[[nodiscard]] ProcessLimits process_limits(const std::function<std::optional<std::string>(std::string_view)>& env,
                                           unsigned cores);

// Applies process_limits() for this process and this machine. The first statement after the
// environment guard: the allocator's bound holds only for arenas made after it, and the renderer
// reads its variable when the GL context is made.
void apply_process_limits();

}

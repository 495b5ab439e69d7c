#pragma once

// Named worker threads. Every thread the programs start goes through spawn_thread, so the logs can
// tell them apart and nothing that escapes a worker takes the process down silently.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace calvera::base {

// Starts `body` on a new, detached thread named `name` (the system keeps the first 15 bytes; the
// full name stays readable through current_thread_name). An exception that escapes `body` is
// logged as an error under "calvera_base::thread" and ends the thread only. False when the system
// refused the thread; `body` has not run then.
[[nodiscard]] bool spawn_thread(std::string name, std::function<void()> body);
// The same for a thread the caller joins, so that it has ended, thread-local storage and all,
// before what it used goes; none when the system refused the thread.
[[nodiscard]] std::optional<std::thread> start_thread(std::string name, std::function<void()> body);

// Runs `body` on the calling thread as start_thread would run it on a thread of its own: named
// `name` while it runs, and what escapes it logged. The thread's own name comes back afterwards.
void run_named(const std::string& name, const std::function<void()>& body);

// The name given to spawn_thread on this thread; empty on threads it did not start.
[[nodiscard]] std::string_view current_thread_name();

}

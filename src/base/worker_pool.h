#pragma once

// The one pool of worker threads the process's parallel stages share, sized once from the cores
// the process may run on. Work goes to it in task groups: a group's tasks run on the pool's
// workers, and whoever waits for a task that no worker has started runs it itself, so a task that
// waits for tasks of its own never waits for a worker that is not coming, and nested groups add no
// threads beyond the pool's.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace calvera::base {

// The environment variable that sets the pool's size instead of the cores available (a whole
// number from 1 to kMaxWorkers; anything else is ignored).
inline constexpr std::string_view kWorkersVariable = "CALVERA_WORKERS";
inline constexpr std::size_t kMaxWorkers = 64;

// The threads the process's parallel work may keep busy at once, the caller's included: the cores
// the process may run on, or kWorkersVariable. Read once; at least 1.
[[nodiscard]] std::size_t worker_count();

class TaskGroup {
public:
    TaskGroup() = default;
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;
    // Waits for every task, running here those no worker has started.
    ~TaskGroup();

    // Queues `task` for the pool; its index in this group is the number of tasks queued before.
    std::size_t run(std::function<void()> task);
    // Waits for task `index` (running it here when no worker has started it) and rethrows what
    // escaped it.
    void wait(std::size_t index);
    // wait() for every task, in order; the first escaped exception is rethrown once all are done.
    void wait();
    [[nodiscard]] std::size_t size() const { return m_tasks.size(); }

    struct Task;

private:
    std::vector<std::shared_ptr<Task>> m_tasks;
};

}

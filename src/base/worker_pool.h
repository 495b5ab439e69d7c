#pragma once

// The one pool of worker threads the process's parallel stages share, sized once from the cores
// the process may run on. Work goes to it in task groups: a group's tasks run on the pool's
// workers, and whoever waits for a task that no worker has started runs it itself, so a task that
// waits for tasks of its own never waits for a worker that is not coming, and nested groups add no
// threads beyond the pool's. A stage whose bodies block for as long as it runs (on channels, on
// each other) cannot be tasks, since a waiter would run them inline; it borrows workers instead
// (LentWorkers), each for the whole of one body.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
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

// Bodies that run side by side for as long as a stage runs, each on a worker the pool lends for the
// body's duration: a lent worker takes no task-group work until its body returns. When the pool has
// no worker to lend (a pool of one, every worker lent or busy), a body gets a thread of its own, as
// if the pool were not there. So the stage's caller decides how many bodies run, and where each one
// runs never changes what they compute; task groups inside a body still finish, since their waiter
// runs what no worker takes.
class LentWorkers {
public:
    LentWorkers() = default;
    LentWorkers(const LentWorkers&) = delete;
    LentWorkers& operator=(const LentWorkers&) = delete;
    // Waits for every body.
    ~LentWorkers();

    // Starts `body` under `name` (see start_thread: the name while it runs, and what escapes the
    // body is logged and ends that body only). False when no thread could be had; `body` has not
    // run then. What the body captures is destroyed before join() counts it done.
    [[nodiscard]] bool start(std::string name, std::function<void()> body);
    // Waits for every body started so far.
    void join();

    struct Body;

private:
    std::vector<std::shared_ptr<Body>> m_bodies;
};

}

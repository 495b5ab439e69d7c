#include "base/worker_pool.h"

#include "base/env.h"
#include "base/thread.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace calvera::base {

enum class TaskState : std::uint8_t { Pending, Running, Done };

struct TaskGroup::Task {
    std::function<void()> body;
    std::atomic<TaskState> state{TaskState::Pending};
    std::exception_ptr failure;
    std::mutex lock;
    std::condition_variable finished;
};

namespace {

std::size_t cores_available()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<std::size_t>(count);
    }
    return std::max(1U, std::thread::hardware_concurrency());
}

std::size_t read_worker_count()
{
    if (const auto value = env::get(kWorkersVariable)) {
        std::size_t n = 0;
        const auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), n);
        if (ec == std::errc() && end == value->data() + value->size() && n >= 1 && n <= kMaxWorkers)
            return n;
    }
    return std::clamp<std::size_t>(cores_available(), 1, kMaxWorkers);
}

// Runs a task claimed by whoever calls it: the body, what escapes it, then the waiters told.
void run_claimed(TaskGroup::Task& task)
{
    try {
        task.body();
    } catch (...) {
        task.failure = std::current_exception();
    }
    task.body = nullptr;
    {
        const std::lock_guard guard(task.lock);
        task.state.store(TaskState::Done, std::memory_order_release);
    }
    task.finished.notify_all();
}

bool claim(TaskGroup::Task& task)
{
    TaskState expected = TaskState::Pending;
    return task.state.compare_exchange_strong(expected, TaskState::Running, std::memory_order_acq_rel);
}

// The workers beside the callers: worker_count() - 1 threads, started on first use and kept for
// the life of the process. A queued task that a waiter ran itself is skipped when a worker reaches it.
class Pool {
public:
    static Pool& instance()
    {
        // Never destroyed: workers may still wait for work when the process ends.
        static Pool* const pool = new Pool();
        return *pool;
    }

    void push(std::shared_ptr<TaskGroup::Task> task)
    {
        start_workers();
        {
            const std::lock_guard guard(m_lock);
            m_queue.push_back(std::move(task));
        }
        m_ready.notify_one();
    }

private:
    void start_workers()
    {
        std::call_once(m_started, [this] {
            for (std::size_t i = 1; i < worker_count(); ++i) {
                {
                    const std::lock_guard guard(m_lock);
                    ++m_running;
                }
                auto thread = start_thread("worker " + std::to_string(i), [this] { work(); });
                if (!thread) {
                    const std::lock_guard guard(m_lock);
                    --m_running;
                    break;
                }
                m_threads.push_back(std::move(*thread));
            }
            std::atexit([] { instance().stop(); });
        });
    }

    // At exit the idle workers end and are joined, so no thread of ours is left waiting while the
    // runtime and the tools that check it at exit tear the process down. A worker still busy after
    // the grace period is left as it is, and so is every worker when exit is called from one.
    void stop()
    {
        std::unique_lock guard(m_lock);
        m_stopping = true;
        m_ready.notify_all();
        if (!m_idle.wait_for(guard, kExitGrace, [this] { return m_running == 0; }))
            return;
        guard.unlock();
        const std::thread::id self = std::this_thread::get_id();
        for (const std::thread& thread : m_threads) {
            if (thread.get_id() == self)
                return;
        }
        for (std::thread& thread : m_threads) {
            if (thread.joinable())
                thread.join();
        }
    }

    void work()
    {
        for (;;) {
            std::shared_ptr<TaskGroup::Task> task;
            {
                std::unique_lock guard(m_lock);
                m_ready.wait(guard, [this] { return !m_queue.empty() || m_stopping; });
                if (m_queue.empty()) {
                    --m_running;
                    m_idle.notify_all();
                    return;
                }
                task = std::move(m_queue.front());
                m_queue.pop_front();
            }
            if (claim(*task))
                run_claimed(*task);
        }
    }

    static constexpr std::chrono::seconds kExitGrace{2};

    std::once_flag m_started;
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::condition_variable m_idle;
    std::deque<std::shared_ptr<TaskGroup::Task>> m_queue;
    std::vector<std::thread> m_threads;
    std::size_t m_running = 0;
    bool m_stopping = false;
};

}

std::size_t worker_count()
{
    static const std::size_t count = read_worker_count();
    return count;
}

std::size_t TaskGroup::run(std::function<void()> task)
{
    auto shared = std::make_shared<Task>();
    shared->body = std::move(task);
    m_tasks.push_back(shared);
    if (worker_count() > 1)
        Pool::instance().push(std::move(shared));
    return m_tasks.size() - 1;
}

void TaskGroup::wait(std::size_t index)
{
    Task& task = *m_tasks.at(index);
    if (claim(task)) {
        run_claimed(task);
    } else {
        std::unique_lock guard(task.lock);
        task.finished.wait(guard, [&] { return task.state.load(std::memory_order_acquire) == TaskState::Done; });
    }
    if (task.failure)
        std::rethrow_exception(std::exchange(task.failure, nullptr));
}

void TaskGroup::wait()
{
    std::exception_ptr first;
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        try {
            wait(i);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

TaskGroup::~TaskGroup()
{
    try {
        wait();
    } catch (...) {
        // A failure nobody waited for is dropped with the group, as a thread's would be.
    }
}

}

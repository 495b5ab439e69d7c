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
#include <optional>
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

// A body lent a worker, or given a thread of its own when none could be lent.
struct LentWorkers::Body {
    std::string name;
    std::function<void()> body;
    std::optional<std::thread> own;
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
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

using LentBody = LentWorkers::Body;

void run_body(LentBody& lent)
{
    run_named(lent.name, lent.body);
    // What the body holds goes before its stage hears that it is done.
    lent.body = nullptr;
    {
        const std::lock_guard guard(lent.lock);
        lent.done = true;
    }
    lent.finished.notify_all();
}

// The workers beside the callers: up to worker_count() - 1 threads, each started when queued work
// or a lent body finds no worker waiting, and kept for the life of the process. A queued task that
// a waiter ran itself is skipped when a worker reaches it.
//
// A waiting worker is woken by a ticket: whoever queues a task or lends a body takes one waiting
// worker off the count of those waiting and leaves a ticket for it, so that a burst of tasks wakes
// as many workers as it needs and no more, and a lent body never waits for a worker that is busy
// (that worker may be running the very task that waits for the body).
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
        std::unique_lock guard(m_lock);
        m_queue.push_back(std::move(task));
        // Once the workers are stopping, no thread starts that exit would not wait for: the waiter
        // runs the task itself.
        if (m_stopping)
            return;
        if (m_waiting > 0) {
            --m_waiting;
            ++m_tickets;
            guard.unlock();
            m_ready.notify_one();
            return;
        }
        if (m_started == m_capacity)
            return;  // a busy worker takes the task when its own is done, or the waiter runs it
        const std::size_t number = reserve_worker();
        guard.unlock();
        (void)start_worker(number, nullptr);
    }

    // False when no worker can be lent: the pool is full of lent or busy workers, or the system
    // refused a thread.
    bool lend(const std::shared_ptr<LentBody>& body)
    {
        std::unique_lock guard(m_lock);
        if (m_stopping)
            return false;
        if (m_waiting > 0) {
            --m_waiting;
            ++m_lent;
            m_handed.push_back(body);
            guard.unlock();
            // Every waiting worker looks, since a plain wake-up might go to one that only takes tasks.
            m_ready.notify_all();
            return true;
        }
        if (m_started == m_capacity)
            return false;
        const std::size_t number = reserve_worker();
        ++m_lent;
        guard.unlock();
        if (start_worker(number, body))
            return true;
        guard.lock();
        --m_lent;
        return false;
    }

private:
    std::size_t reserve_worker()
    {
        ++m_running;
        return ++m_started;
    }

    bool start_worker(std::size_t number, std::shared_ptr<LentBody> first)
    {
        std::call_once(m_exit_handler, [] { std::atexit([] { instance().stop(); }); });
        auto thread = start_thread("worker " + std::to_string(number),
                                   [this, first = std::move(first)]() mutable { work(std::move(first)); });
        const std::lock_guard guard(m_lock);
        if (!thread) {
            --m_started;
            --m_running;
            m_idle.notify_all();
            return false;
        }
        m_threads.push_back(std::move(*thread));
        return true;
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
        std::vector<std::thread> threads = std::move(m_threads);
        guard.unlock();
        const std::thread::id self = std::this_thread::get_id();
        for (const std::thread& thread : threads) {
            if (thread.get_id() == self)
                return;
        }
        for (std::thread& thread : threads) {
            if (thread.joinable())
                thread.join();
        }
    }

    void work(std::shared_ptr<LentBody> lent)
    {
        std::unique_lock guard(m_lock);
        for (;;) {
            if (lent) {
                guard.unlock();
                run_body(*lent);
                lent.reset();
                guard.lock();
                --m_lent;
                continue;
            }
            if (!m_queue.empty()) {
                std::shared_ptr<TaskGroup::Task> task = std::move(m_queue.front());
                m_queue.pop_front();
                guard.unlock();
                if (claim(*task))
                    run_claimed(*task);
                task.reset();
                guard.lock();
                continue;
            }
            if (m_stopping)
                break;
            ++m_waiting;
            m_ready.wait(guard, [this] { return !m_handed.empty() || m_tickets > 0 || m_stopping; });
            if (!m_handed.empty()) {
                lent = std::move(m_handed.front());
                m_handed.pop_front();
            } else if (m_tickets > 0) {
                --m_tickets;
            } else {
                --m_waiting;
                break;
            }
        }
        --m_running;
        m_idle.notify_all();
    }

    static constexpr std::chrono::seconds kExitGrace{2};

    const std::size_t m_capacity = worker_count() - 1;
    std::once_flag m_exit_handler;
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::condition_variable m_idle;
    std::deque<std::shared_ptr<TaskGroup::Task>> m_queue;
    std::deque<std::shared_ptr<LentBody>> m_handed;
    std::vector<std::thread> m_threads;
    std::size_t m_started = 0;  // workers started, or about to be
    std::size_t m_running = 0;  // of those, the ones that have not ended
    std::size_t m_waiting = 0;  // waiting for work, without a ticket or a body handed to them
    std::size_t m_tickets = 0;
    std::size_t m_lent = 0;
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

bool LentWorkers::start(std::string name, std::function<void()> body)
{
    auto lent = std::make_shared<Body>();
    lent->name = std::move(name);
    lent->body = std::move(body);
    if (!Pool::instance().lend(lent)) {
        lent->own = start_thread(lent->name, [lent] { run_body(*lent); });
        if (!lent->own)
            return false;
    }
    m_bodies.push_back(std::move(lent));
    return true;
}

void LentWorkers::join()
{
    for (const std::shared_ptr<Body>& lent : m_bodies) {
        if (lent->own) {
            lent->own->join();
            continue;
        }
        std::unique_lock guard(lent->lock);
        lent->finished.wait(guard, [&] { return lent->done; });
    }
    m_bodies.clear();
}

LentWorkers::~LentWorkers() { join(); }

}

#include "fonts/font_work.h"

#include "base/assert.h"
#include "base/log.h"
#include "base/thread.h"
#include "fonts/internal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace calvera::fonts {

namespace {

// The cancel flag of the set whose work runs on this thread.
thread_local const std::atomic<bool>* t_cancel = nullptr;

constexpr std::string_view kLogTarget = "scribova_fonts::work";

struct Worker {
    std::string name;
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
};

}

struct FontWork::State {
    std::mutex lock;
    bool stopped = false;
    std::atomic<bool> cancel{false};
    std::vector<Worker> workers;
};

FontWork::FontWork() : m_state(std::make_unique<State>()) {}

FontWork::~FontWork()
{
    stop();
}

bool FontWork::start(std::string name, std::function<void()> body)
{
    State& s = *m_state;
    const std::lock_guard guard(s.lock);
    if (s.stopped)
        return false;
    // The threads of work that has ended are joined here, so that a long session keeps none.
    std::erase_if(s.workers, [](Worker& w) {
        if (!w.ended->load(std::memory_order_acquire))
            return false;
        w.thread.join();
        return true;
    });
    auto ended = std::make_shared<std::atomic<bool>>(false);
    // The state outlives the thread: stop() joins it before the set goes.
    const std::atomic<bool>* cancel = &s.cancel;
    std::optional<std::thread> thread = base::start_thread(name, [cancel, ended, body = std::move(body)] {
        // Marked ended on the way out, an escaping exception too, so that the next start joins it.
        struct EndMark {
            const std::shared_ptr<std::atomic<bool>>& ended;
            ~EndMark()
            {
                t_cancel = nullptr;
                ended->store(true, std::memory_order_release);
            }
        };
        t_cancel = cancel;
        const EndMark mark{ended};
        body();
    });
    if (!thread)
        return false;
    s.workers.push_back({std::move(name), std::move(*thread), std::move(ended)});
    return true;
}

void FontWork::stop()
{
    State& s = *m_state;
    std::vector<Worker> workers;
    {
        const std::lock_guard guard(s.lock);
        s.stopped = true;
        s.cancel.store(true, std::memory_order_release);
        workers = std::move(s.workers);
        s.workers.clear();
    }
    const std::thread::id self = std::this_thread::get_id();
    const auto began = std::chrono::steady_clock::now();
    std::string running;
    for (Worker& w : workers) {
        CALVERA_ASSERT(w.thread.get_id() != self);
        if (!w.ended->load(std::memory_order_acquire))
            running += (running.empty() ? "" : ", ") + w.name;
        w.thread.join();
    }
    // How long quitting waited for a scan, should a slow one ever hold it up.
    if (!running.empty()) {
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
        base::log::info(kLogTarget, "ended the font work still running (" + running + ") in " +
                                        std::to_string(waited.count()) + " ms");
    }
}

FontWork& background_font_work()
{
    // Never destroyed: the desktop program stops it itself while the shaping library is still whole,
    // and a static destructor would run after the library's own.
    static FontWork* const work = new FontWork;
    return *work;
}

bool font_work_cancelled()
{
    return t_cancel && t_cancel->load(std::memory_order_acquire);
}

const std::atomic<bool>* detail::font_work_cancel_flag() { return t_cancel; }

}

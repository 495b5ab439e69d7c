/*
 * Runs the spooler client on threads of its own and hands each result back through a channel whose
 * receiving end is returned at once. A discovery thread sends the printer list; a submission
 * thread builds its job from the settings and sends the spooler's answer. Submission threads also
 * enter a shared registry with two flags, which each later submission uses to drop those that have
 * ended and join_print_workers uses to wait for the rest. Discovery threads are not registered, so
 * nothing here waits for them.
 */
#include "ui/system/print_worker.h"

#include "base/log.h"
#include "base/thread.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace calvera::ui {

namespace {

constexpr std::uint32_t kMaxCopies = 999;

// The flags are shared because the thread's body and this entry each hold them, and either may go
// first.
struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
    std::shared_ptr<std::atomic<bool>> failed;  // something escaped the worker's body
};

struct Registry {
    std::mutex mutex;
    std::vector<Worker> workers;
};

// Kept for the life of the process: workers may still register while statics go away.
Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

}

PrintJob print_job_for(const PrintSettings& settings, bool collate,
                       std::vector<std::pair<std::string, std::string>> options)
{
    PrintJob job;
    job.title = std::string(kPrintJobTitle);
    job.printer = settings.printer;
    // A request for 0 copies becomes 1, one for 5000 becomes 999.
    job.copies = std::clamp<std::uint32_t>(settings.copies, 1, kMaxCopies);
    job.collate = collate;
    job.duplex = settings.duplex;
    job.fit_to_page = true;
    job.monochrome = settings.grayscale;
    job.options = std::move(options);
    return job;
}

base::chan::Receiver<std::vector<Printer>> spawn_printer_discovery()
{
    auto channel = base::chan::unbounded<std::vector<Printer>>();
    // A failed start drops the sender with the body, so the receiver sees a closed channel.
    (void)base::spawn_thread("print-discovery",
                             [sender = std::move(channel.sender)] { (void)sender.send(discover_printers()); });
    return std::move(channel.receiver);
}

base::chan::Receiver<PrintResult<std::string>> spawn_print_submission(
    std::string document, PrintSettings settings, bool collate, std::vector<std::pair<std::string, std::string>> options)
{
    auto channel = base::chan::unbounded<PrintResult<std::string>>();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // Starts as true and is cleared by the body's last step, so leaving the body early by an
    // exception keeps it set.
    auto failed = std::make_shared<std::atomic<bool>>(true);
    auto body = [sender = std::move(channel.sender), document = std::move(document), settings = std::move(settings),
                 collate, options = std::move(options), finished, failed]() mutable {
        // Sets the flag on every way out of the body, by exception too; otherwise the entry would
        // never be pruned.
        struct Done {
            std::atomic<bool>& flag;
            ~Done() { flag = true; }
        } done{*finished};
        const PrintJob job = print_job_for(settings, collate, std::move(options));
        (void)sender.send(submit_job(job, document));
        *failed = false;
    };
    auto thread = base::start_thread("print-submit", std::move(body));
    if (!thread)
        return std::move(channel.receiver);
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Finished workers are let go without waiting; the rest stay for the exit.
    std::erase_if(r.workers, [](Worker& w) {
        if (!*w.finished)
            return false;
        w.thread.detach();
        return true;
    });
    r.workers.push_back(Worker{std::move(*thread), finished, failed});
    return std::move(channel.receiver);
}

void join_print_workers()
{
    std::vector<Worker> workers;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        // Taking the list out frees the lock before the joins, which may last as long as a spooler
        // call.
        workers.swap(r.workers);
    }
    for (Worker& w : workers) {
        w.thread.join();
        // Read after the join, when the body can no longer change it.
        if (*w.failed)
            base::log::error("NorvelCalvera::print", "the print worker stopped unexpectedly during shutdown");
    }
}

}

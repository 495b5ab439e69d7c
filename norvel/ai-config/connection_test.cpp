/*
 * Runs one AI connection test on a worker thread and hands the result to a caller that polls for
 * it. spawn_connection_test claims the process-wide slot, starts the worker and fills the handle,
 * whose receiver marks a test as running. poll_connection_test returns nothing until the worker
 * has sent, then joins it and empties the handle. Cancelling drops the receiver and detaches the
 * worker, which keeps the slot until it finishes, so a new test can still be refused for a while.
 */
#include "ai-config/connection_test.h"

#include "base/thread.h"

namespace calvera::ai {

namespace {

// 1 while a connection test is in flight anywhere in the process, whoever started it.
std::atomic<int> g_test_slot{0};

}

ConnectionTestHandle::~ConnectionTestHandle() { cancel_connection_test(*this); }

std::optional<ProviderError> spawn_connection_test(ConnectionTestHandle& handle, ConnectionTestRequest request)
{
    if (handle.receiver)
        return ProviderError::AlreadyRunning;
    if (auto endpoint = provider_endpoint(request.profile); !endpoint)
        return endpoint.error();
    int idle = 0;
    if (!g_test_slot.compare_exchange_strong(idle, 1))
        return ProviderError::AlreadyRunning;
    auto channel = base::chan::unbounded<ConnectionTestResult>();
    // Each test gets a flag of its own: a detached worker still reads its old one, which stays
    // true when the handle is used again.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto worker = base::start_thread(
        "AI connection test",
        [sender = std::move(channel.sender), request = std::move(request), cancel]() mutable {
            ConnectionTestResult result = run_connection_test(std::move(request), *cancel);
            if (cancel->load())
                result = tl::unexpected(ProviderError::TestCancelled);
            (void)sender.send(std::move(result));
            // The slot is freed after the send, and poll_connection_test joins after receiving, so
            // a caller that holds a result can start the next test at once.
            g_test_slot.store(0);
        });
    if (!worker) {
        g_test_slot.store(0);
        return ProviderError::Unavailable;
    }
    if (handle.worker && handle.worker->joinable())
        handle.worker->detach();
    handle.receiver = std::move(channel.receiver);
    handle.cancel = std::move(cancel);
    handle.worker = std::move(*worker);
    return std::nullopt;
}

std::optional<ConnectionTestResult> poll_connection_test(ConnectionTestHandle& handle)
{
    if (!handle.receiver)
        return std::nullopt;
    auto received = handle.receiver->try_recv();
    if (received.status == base::chan::RecvStatus::Empty || received.status == base::chan::RecvStatus::TimedOut)
        return std::nullopt;
    handle.receiver.reset();
    if (handle.worker && handle.worker->joinable())
        handle.worker->join();
    handle.worker.reset();
    if (handle.cancel->load())
        return ConnectionTestResult(tl::unexpected(ProviderError::TestCancelled));
    if (received.status != base::chan::RecvStatus::Ok || !received.value)
        return ConnectionTestResult(tl::unexpected(ProviderError::Unreachable));
    return std::move(*received.value);
}

void cancel_connection_test(ConnectionTestHandle& handle)
{
    handle.cancel->store(true);
    handle.receiver.reset();
    if (handle.worker && handle.worker->joinable())
        handle.worker->detach();
    handle.worker.reset();
}

}

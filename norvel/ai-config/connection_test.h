#pragma once

// Connection tests away from the interface thread: one at a time in the whole process, polled once
// per frame, and cancellable at once (the worker runs on to its next check and its result is
// dropped).

#include "ai-config/requests.h"
#include "base/chan.h"

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace calvera::ai {

using ConnectionTestResult = tl::expected<ConnectionTestOk, ProviderError>;

struct ConnectionTestHandle {
    std::optional<base::chan::Receiver<ConnectionTestResult>> receiver;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    std::optional<std::thread> worker;

    ConnectionTestHandle() = default;
    ConnectionTestHandle(const ConnectionTestHandle&) = delete;
    ConnectionTestHandle& operator=(const ConnectionTestHandle&) = delete;
    // Giving the handle up cancels its test.
    ~ConnectionTestHandle();
};

[[nodiscard]] std::optional<ProviderError> spawn_connection_test(ConnectionTestHandle& handle,
                                                                 ConnectionTestRequest request);
[[nodiscard]] std::optional<ConnectionTestResult> poll_connection_test(ConnectionTestHandle& handle);
void cancel_connection_test(ConnectionTestHandle& handle);

}

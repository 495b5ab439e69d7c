/*
 * Drives a background connection test through its handle: spawning starts it, polling hands over
 * its result once, and cancelling drops the result. One process-wide slot admits a single running
 * test, so the cases share state although each makes its own handle. That is why the second case
 * retries its spawn until the slot is free.
 */
#include "ai-config/connection_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace calvera::ai {
namespace {

AiProfile ollama_on(std::string base)
{
    AiProfile p = default_ai_profile();
    p.id = "ai-9";
    p.name = "Local";
    p.model = "llama3";
    p.baseUrl = std::move(base);
    return p;
}

ConnectionTestResult wait_for(ConnectionTestHandle& handle)
{
    // Polls up to 500 times, 10 ms apart, so a stuck test costs about five seconds. ADD_FAILURE
    // does not leave the function, hence the return after it.
    for (int i = 0; i < 500; ++i) {
        if (auto result = poll_connection_test(handle))
            return *result;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "no result";
    return tl::unexpected(ProviderError::Unavailable);
}

TEST(AiConnectionTest, RunsInTheBackgroundAndReportsOnce)
{
    ConnectionTestHandle handle;
    EXPECT_FALSE(poll_connection_test(handle).has_value());
    // Refused before a thread starts.
    EXPECT_EQ(spawn_connection_test(handle, {ollama_on("http://localhost:11434/v1"), std::nullopt}),
              ProviderError::UnsupportedEndpoint);
    EXPECT_FALSE(handle.receiver.has_value());

    // Port and path are those refused above; the literal loopback address in place of the name
    // localhost makes the difference.
    ASSERT_EQ(spawn_connection_test(handle, {ollama_on("http://[::1]:11434/v1"), std::nullopt}), std::nullopt);
    EXPECT_EQ(spawn_connection_test(handle, {ollama_on("http://[::1]:11434/v1"), std::nullopt}),
              ProviderError::AlreadyRunning);
    const auto result = wait_for(handle);
    // No local model server answers here; what matters is that the one result arrives.
    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(handle.receiver.has_value());
    EXPECT_FALSE(poll_connection_test(handle).has_value());
}

TEST(AiConnectionTest, ACancelledTestReportsNothing)
{
    ConnectionTestHandle handle;
    // Wait for any test of an earlier case to give the process-wide slot back.
    std::optional<ProviderError> started = ProviderError::AlreadyRunning;
    // Only AlreadyRunning is retried. Any other error ends the loop and fails the assertion below.
    for (int i = 0; i < 500 && started == ProviderError::AlreadyRunning; ++i) {
        started = spawn_connection_test(handle, {ollama_on("http://127.0.0.1:11434/v1"), std::nullopt});
        if (started)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(started, std::nullopt);
    // Cancelling empties the receiver at once, while the worker may still hold the slot.
    cancel_connection_test(handle);
    EXPECT_FALSE(handle.receiver.has_value());
    EXPECT_FALSE(poll_connection_test(handle).has_value());
    // The slot comes back once the abandoned worker ends.
    ConnectionTestHandle next;
    std::optional<ProviderError> again = ProviderError::AlreadyRunning;
    for (int i = 0; i < 500 && again == ProviderError::AlreadyRunning; ++i) {
        again = spawn_connection_test(next, {ollama_on("http://127.0.0.1:11434/v1"), std::nullopt});
        if (again)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(again, std::nullopt);
    (void)wait_for(next);
}

}
}

#pragma once

// Channels between threads: many senders, one receiver, messages moved through a queue under one
// mutex. When the last sender goes, the receiver drains what is left and then sees the channel as
// disconnected; when the receiver goes, every send fails at once and gives the message back.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace calvera::base::chan {

namespace detail {

template <typename T>
struct Shared {
    std::mutex mutex;
    std::condition_variable readable;
    std::condition_variable writable;
    std::deque<T> queue;
    std::size_t capacity = 0;  // 0: unbounded
    std::size_t senders = 1;
    bool receiver_alive = true;
};

}

enum class RecvStatus : std::uint8_t { Ok, Empty, TimedOut, Disconnected };

template <typename T>
struct Received {
    RecvStatus status = RecvStatus::Empty;
    std::optional<T> value;  // set exactly when status is Ok
};

template <typename T>
class Sender {
public:
    Sender() = default;
    explicit Sender(std::shared_ptr<detail::Shared<T>> shared) : m_shared(std::move(shared)) {}
    Sender(const Sender& other) : m_shared(other.m_shared)
    {
        if (m_shared) {
            std::lock_guard lock(m_shared->mutex);
            ++m_shared->senders;
        }
    }
    Sender(Sender&& other) noexcept : m_shared(std::move(other.m_shared)) {}
    Sender& operator=(Sender other) noexcept
    {
        std::swap(m_shared, other.m_shared);
        return *this;
    }
    ~Sender() { reset(); }

    // False when the receiver is gone (or this sender is empty); a bounded channel waits for room.
    [[nodiscard]] bool send(T value) const
    {
        if (!m_shared)
            return false;
        std::unique_lock lock(m_shared->mutex);
        if (m_shared->capacity != 0) {
            m_shared->writable.wait(lock, [&] {
                return !m_shared->receiver_alive || m_shared->queue.size() < m_shared->capacity;
            });
        }
        if (!m_shared->receiver_alive)
            return false;
        m_shared->queue.push_back(std::move(value));
        lock.unlock();
        m_shared->readable.notify_one();
        return true;
    }

    // Never waits: false when a bounded channel is full, the receiver is gone or this sender is empty.
    [[nodiscard]] bool try_send(T value) const
    {
        if (!m_shared)
            return false;
        {
            std::lock_guard lock(m_shared->mutex);
            if (!m_shared->receiver_alive)
                return false;
            if (m_shared->capacity != 0 && m_shared->queue.size() >= m_shared->capacity)
                return false;
            m_shared->queue.push_back(std::move(value));
        }
        m_shared->readable.notify_one();
        return true;
    }

    [[nodiscard]] bool receiver_alive() const
    {
        if (!m_shared)
            return false;
        std::lock_guard lock(m_shared->mutex);
        return m_shared->receiver_alive;
    }

    void reset()
    {
        if (!m_shared)
            return;
        bool last = false;
        {
            std::lock_guard lock(m_shared->mutex);
            last = --m_shared->senders == 0;
        }
        if (last)
            m_shared->readable.notify_all();
        m_shared.reset();
    }

private:
    std::shared_ptr<detail::Shared<T>> m_shared;
};

template <typename T>
class Receiver {
public:
    Receiver() = default;
    explicit Receiver(std::shared_ptr<detail::Shared<T>> shared) : m_shared(std::move(shared)) {}
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    Receiver(Receiver&& other) noexcept : m_shared(std::move(other.m_shared)) {}
    Receiver& operator=(Receiver&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_shared = std::move(other.m_shared);
        }
        return *this;
    }
    ~Receiver() { reset(); }

    [[nodiscard]] Received<T> try_recv()
    {
        if (!m_shared)
            return {RecvStatus::Disconnected, std::nullopt};
        std::unique_lock lock(m_shared->mutex);
        return take(lock, RecvStatus::Empty);
    }

    // Waits for a message; none once every sender is gone and the queue is drained.
    [[nodiscard]] std::optional<T> recv()
    {
        if (!m_shared)
            return std::nullopt;
        std::unique_lock lock(m_shared->mutex);
        m_shared->readable.wait(lock, [&] { return !m_shared->queue.empty() || m_shared->senders == 0; });
        return take(lock, RecvStatus::Disconnected).value;
    }

    [[nodiscard]] Received<T> recv_for(std::chrono::steady_clock::duration timeout)
    {
        if (!m_shared)
            return {RecvStatus::Disconnected, std::nullopt};
        std::unique_lock lock(m_shared->mutex);
        const bool ready = m_shared->readable.wait_for(
            lock, timeout, [&] { return !m_shared->queue.empty() || m_shared->senders == 0; });
        return take(lock, ready ? RecvStatus::Disconnected : RecvStatus::TimedOut);
    }

    void reset()
    {
        if (!m_shared)
            return;
        std::deque<T> left;
        {
            std::lock_guard lock(m_shared->mutex);
            m_shared->receiver_alive = false;
            left.swap(m_shared->queue);
        }
        m_shared->writable.notify_all();
        m_shared.reset();
    }

    [[nodiscard]] bool valid() const { return m_shared != nullptr; }

private:
    // `empty_status` is what an empty queue means: Empty for a poll, Disconnected or TimedOut after a wait.
    Received<T> take(std::unique_lock<std::mutex>& lock, RecvStatus empty_status)
    {
        if (!m_shared->queue.empty()) {
            Received<T> out{RecvStatus::Ok, std::move(m_shared->queue.front())};
            m_shared->queue.pop_front();
            lock.unlock();
            m_shared->writable.notify_one();
            return out;
        }
        if (m_shared->senders == 0)
            return {RecvStatus::Disconnected, std::nullopt};
        return {empty_status, std::nullopt};
    }

    std::shared_ptr<detail::Shared<T>> m_shared;
};

template <typename T>
struct Channel {
    Sender<T> sender;
    Receiver<T> receiver;
};

template <typename T>
[[nodiscard]] Channel<T> unbounded()
{
    auto shared = std::make_shared<detail::Shared<T>>();
    return {Sender<T>(shared), Receiver<T>(shared)};
}

// A send waits while `capacity` messages are queued (a capacity of 0 counts as 1).
template <typename T>
[[nodiscard]] Channel<T> bounded(std::size_t capacity)
{
    auto shared = std::make_shared<detail::Shared<T>>();
    shared->capacity = capacity == 0 ? 1 : capacity;
    return {Sender<T>(shared), Receiver<T>(shared)};
}

}

#pragma once

#include "base/assert.h"

#include <memory>
#include <utility>

namespace calvera::base {

// An owned, rarely set sub-record: one pointer when empty, deep copy and deep equality.
template <typename T>
class Box {
public:
    Box() = default;
    Box(T value) : m_ptr(std::make_unique<T>(std::move(value))) {}
    Box(const Box& other) : m_ptr(other.m_ptr ? std::make_unique<T>(*other.m_ptr) : nullptr) {}
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& other)
    {
        if (this != &other)
            m_ptr = other.m_ptr ? std::make_unique<T>(*other.m_ptr) : nullptr;
        return *this;
    }
    Box& operator=(Box&&) noexcept = default;
    Box& operator=(T value)
    {
        m_ptr = std::make_unique<T>(std::move(value));
        return *this;
    }

    bool has_value() const { return m_ptr != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const
    {
        CALVERA_ASSERT(m_ptr);
        return *m_ptr;
    }
    T& operator*()
    {
        CALVERA_ASSERT(m_ptr);
        return *m_ptr;
    }
    const T* operator->() const { return &**this; }
    T* operator->() { return &**this; }
    const T* get() const { return m_ptr.get(); }
    T* get() { return m_ptr.get(); }

    T& ensure()
    {
        if (!m_ptr)
            m_ptr = std::make_unique<T>();
        return *m_ptr;
    }
    void reset() { m_ptr.reset(); }

    friend bool operator==(const Box& a, const Box& b)
    {
        if (!a.m_ptr || !b.m_ptr)
            return !a.m_ptr && !b.m_ptr;
        return *a.m_ptr == *b.m_ptr;
    }

private:
    std::unique_ptr<T> m_ptr;
};

}

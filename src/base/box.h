#pragma once

#include "base/assert.h"

#include <memory>
#include <utility>

namespace calvera::base {

// An owned, rarely set sub-record: one pointer when empty, deep copy and deep equality.
//
// What makes, copies, destroys or compares a T is defined below the class, not inside it: a record
// that many files hold can declare `extern template class base::Box<Record>;` beside its definition
// and instantiate the class once in its own file, so that the records holding it copy, destroy and
// compare it through calls instead of compiling the record's operations again in every file.
template <typename T>
class Box {
public:
    Box() = default;
    Box(T value);
    Box(const Box& other);
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& other);
    Box& operator=(Box&& other) noexcept;
    Box& operator=(T value);
    ~Box();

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

    T& ensure();
    void reset();

    friend bool operator==(const Box& a, const Box& b)
    {
        if (!a.m_ptr || !b.m_ptr)
            return !a.m_ptr && !b.m_ptr;
        return a.equal_contents(b);
    }

private:
    bool equal_contents(const Box& other) const;

    std::unique_ptr<T> m_ptr;
};

template <typename T>
Box<T>::Box(T value) : m_ptr(std::make_unique<T>(std::move(value)))
{
}

template <typename T>
Box<T>::Box(const Box& other) : m_ptr(other.m_ptr ? std::make_unique<T>(*other.m_ptr) : nullptr)
{
}

template <typename T>
Box<T>& Box<T>::operator=(const Box& other)
{
    if (this != &other)
        m_ptr = other.m_ptr ? std::make_unique<T>(*other.m_ptr) : nullptr;
    return *this;
}

template <typename T>
Box<T>& Box<T>::operator=(Box&& other) noexcept
{
    m_ptr = std::move(other.m_ptr);
    return *this;
}

template <typename T>
Box<T>& Box<T>::operator=(T value)
{
    m_ptr = std::make_unique<T>(std::move(value));
    return *this;
}

template <typename T>
Box<T>::~Box() = default;

template <typename T>
T& Box<T>::ensure()
{
    if (!m_ptr)
        m_ptr = std::make_unique<T>();
    return *m_ptr;
}

template <typename T>
void Box<T>::reset()
{
    m_ptr.reset();
}

template <typename T>
bool Box<T>::equal_contents(const Box& other) const
{
    return *m_ptr == *other.m_ptr;
}

}

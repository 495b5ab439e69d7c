#pragma once

#include "base/assert.h"

#include <atomic>
#include <memory>
#include <utility>

namespace calvera::base {

// A value shared between copies until one of them changes it. make_mut() is the only way to a
// mutable T: it copies when another holder exists, so copies of a document for undo or a snapshot
// cost one pointer copy per member and keep sharing what nobody changed.
//
// What makes, copies or compares a T is defined below the class, not inside it: a large record
// declares `extern template class base::Cow<Record>;` beside its definition and instantiates the
// class once in its own file, so that the files which only hold, copy or compare handles do not
// compile the record's construction, copy, destruction and equality again.
template <typename T>
class Cow {
public:
    Cow();
    Cow(T value);
    explicit Cow(std::shared_ptr<T> ptr) : m_ptr(std::move(ptr)) { CALVERA_ASSERT(m_ptr); }

    const T& operator*() const { return *m_ptr; }
    const T* operator->() const { return m_ptr.get(); }
    const T& get() const { return *m_ptr; }

    T& make_mut()
    {
        if (m_ptr.use_count() != 1) {
            unshare();
        } else {
            // libstdc++ reads the use count with a relaxed load; the fence orders our writes after
            // the release by whichever other holder dropped its reference last.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return *m_ptr;
    }

    // Same object, not just equal contents: what tests use to prove sharing.
    bool shares_with(const Cow& other) const { return m_ptr == other.m_ptr; }
    const void* identity() const { return m_ptr.get(); }

    friend bool operator==(const Cow& a, const Cow& b)
    {
        return a.m_ptr == b.m_ptr || a.equal_contents(b);
    }

private:
    void unshare();
    bool equal_contents(const Cow& other) const;

    std::shared_ptr<T> m_ptr;
};

template <typename T>
Cow<T>::Cow() : m_ptr(std::make_shared<T>())
{
}

template <typename T>
Cow<T>::Cow(T value) : m_ptr(std::make_shared<T>(std::move(value)))
{
}

template <typename T>
void Cow<T>::unshare()
{
    m_ptr = std::make_shared<T>(std::as_const(*m_ptr));
}

template <typename T>
bool Cow<T>::equal_contents(const Cow& other) const
{
    return *m_ptr == *other.m_ptr;
}

}

#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace calvera::xml {

// Storage a parse carves its tree from: blocks freed together when the last tree holding them goes.
// A parsed part holds a few hundred thousand elements, and one allocation for each of their lists
// cost more than the parse itself.
class XmlArena {
public:
    XmlArena() = default;
    XmlArena(const XmlArena&) = delete;
    XmlArena& operator=(const XmlArena&) = delete;

    [[nodiscard]] void* allocate(std::size_t bytes, std::size_t align);

    // Keeps another arena for as long as this one lives: a tree read in stretches by several
    // threads has nodes in each stretch's arena, and its root keeps only the first.
    void keep(std::shared_ptr<const XmlArena> other) { m_kept.push_back(std::move(other)); }

    template <typename T>
    [[nodiscard]] T* allocate_array(std::size_t count)
    {
        return static_cast<T*>(allocate(sizeof(T) * count, alignof(T)));
    }

private:
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
    std::size_t m_block_size = 16 * 1024;
    std::vector<std::shared_ptr<const XmlArena>> m_kept;
};

// A list that is either its own (on the heap, like a vector) or borrowed from a parse's arena. A
// borrowed list never leaves the arena: moving from it copies, so whatever is moved or copied out
// of a parsed tree stands alone, and only the lists the parse hands out on the heap keep its arena
// alive. Changing a borrowed list first makes it its own.
template <typename T>
class XmlList {
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;

    XmlList() = default;
    XmlList(std::initializer_list<T> items)
    {
        reserve(items.size());
        for (const T& item : items)
            new (m_data + m_size++) T(item);
    }
    XmlList(std::vector<T>&& items)
    {
        reserve(items.size());
        for (T& item : items)
            new (m_data + m_size++) T(std::move(item));
    }
    XmlList(const std::vector<T>& items)
    {
        reserve(items.size());
        for (const T& item : items)
            new (m_data + m_size++) T(item);
    }
    XmlList(const XmlList& other) { copy_from(other); }
    // Moving never throws but on a borrowed list, where the copy may fail to allocate.
    XmlList(XmlList&& other) noexcept
    {
        if (other.borrowed()) {
            copy_from(other);
            return;
        }
        steal(other);
    }
    XmlList& operator=(const XmlList& other)
    {
        if (this != &other) {
            XmlList copy(other);
            release();
            steal(copy);
        }
        return *this;
    }
    XmlList& operator=(XmlList&& other)
    {
        if (this != &other) {
            XmlList taken(std::move(other));
            release();
            steal(taken);
        }
        return *this;
    }
    XmlList& operator=(std::vector<T>&& items) { return *this = XmlList(std::move(items)); }
    XmlList& operator=(std::initializer_list<T> items) { return *this = XmlList(items); }
    // Most lists of a tree are empty, and the check here spares them the call into release,
    // which recursion keeps from being inlined.
    ~XmlList()
    {
        if (m_data)
            release();
    }

    // Makes an empty list `capacity` slots in the arena, which the parser fills with
    // emplace_back_in_place. (Assigning a borrowed list would copy it.)
    void borrow(XmlArena& arena, std::size_t capacity)
    {
        release();
        if (capacity > 0) {
            m_data = arena.allocate_array<T>(capacity);
            m_capacity = static_cast<std::uint32_t>(capacity);
        }
        m_borrowed = true;
    }
    // Takes the other's storage as it is, borrowed or not, and leaves it empty. Only for a parser
    // placing a finished element where it stays: both lists are then in the same tree, so nothing
    // borrowed leaves its arena.
    void adopt(XmlList& other) noexcept
    {
        if (m_data)
            release();
        steal(other);
    }
    // An own list of `capacity` slots that keeps `keep` alive with it.
    static XmlList keeping(std::shared_ptr<const void> keep, std::size_t capacity)
    {
        XmlList list;
        list.reserve(std::max<std::size_t>(capacity, 1));
        list.header()->keep = std::move(keep);
        return list;
    }

    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] bool empty() const { return m_size == 0; }
    [[nodiscard]] std::size_t capacity() const { return m_capacity; }
    [[nodiscard]] T* data() { return m_data; }
    [[nodiscard]] const T* data() const { return m_data; }
    [[nodiscard]] T* begin() { return m_data; }
    [[nodiscard]] T* end() { return m_data + m_size; }
    [[nodiscard]] const T* begin() const { return m_data; }
    [[nodiscard]] const T* end() const { return m_data + m_size; }
    [[nodiscard]] const T* cbegin() const { return m_data; }
    [[nodiscard]] const T* cend() const { return m_data + m_size; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    T& front() { return m_data[0]; }
    const T& front() const { return m_data[0]; }
    T& back() { return m_data[m_size - 1]; }
    const T& back() const { return m_data[m_size - 1]; }

    void reserve(std::size_t capacity)
    {
        if (capacity <= m_capacity && !borrowed())
            return;
        regrow(std::max<std::size_t>(capacity, m_size));
    }

    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_size == m_capacity || borrowed()) {
            // Made first: the arguments may refer into the list that is about to move.
            T value(std::forward<Args>(args)...);
            regrow(std::max<std::size_t>({std::size_t{4}, std::size_t{m_capacity} * 2, std::size_t{m_size} + 1}));
            return *new (m_data + m_size++) T(std::move(value));
        }
        return *new (m_data + m_size++) T(std::forward<Args>(args)...);
    }
    // The parser fills the slots a borrowed list was given in place; past them the list becomes
    // its own, which costs a copy but keeps the tree whole on input the scan miscounted.
    template <typename... Args>
    T& emplace_back_in_place(Args&&... args)
    {
        if (m_size == m_capacity)
            return emplace_back(std::forward<Args>(args)...);
        return *new (m_data + m_size++) T(std::forward<Args>(args)...);
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    // Shrinking happens in place, borrowed or not.
    void pop_back() { m_data[--m_size].~T(); }
    void clear() { destroy_elements(); }
    void resize(std::size_t count)
    {
        if (count < m_size) {
            shrink_to(count);
            return;
        }
        reserve(count);
        while (m_size < count)
            new (m_data + m_size++) T();
    }

    T* insert(const T* at, T value)
    {
        const std::size_t index = static_cast<std::size_t>(at - m_data);
        emplace_back(std::move(value));
        for (std::size_t i = m_size - 1; i > index; --i)
            std::swap(m_data[i], m_data[i - 1]);
        return m_data + index;
    }
    template <typename It>
    T* insert(const T* at, It first, It last)
    {
        std::size_t index = static_cast<std::size_t>(at - m_data);
        const std::size_t start = index;
        for (; first != last; ++first)
            insert(m_data + index++, T(*first));
        return m_data + start;
    }
    T* erase(const T* first, const T* last)
    {
        const std::size_t from = static_cast<std::size_t>(first - m_data);
        const std::size_t to = static_cast<std::size_t>(last - m_data);
        const std::size_t gone = to - from;
        for (std::size_t i = from; i + gone < m_size; ++i)
            m_data[i] = std::move(m_data[i + gone]);
        for (std::size_t i = m_size - gone; i < m_size; ++i)
            m_data[i].~T();
        m_size = static_cast<std::uint32_t>(m_size - gone);
        return m_data + from;
    }
    T* erase(const T* at) { return erase(at, at + 1); }

    template <typename Pred>
    friend std::size_t erase_if(XmlList& list, Pred pred)
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < list.m_size; ++i) {
            if (pred(std::as_const(list.m_data[i])))
                continue;
            if (kept != i)
                list.m_data[kept] = std::move(list.m_data[i]);
            ++kept;
        }
        const std::size_t gone = list.m_size - kept;
        list.shrink_to(kept);
        return gone;
    }

    friend bool operator==(const XmlList& a, const XmlList& b)
    {
        if (a.m_size != b.m_size)
            return false;
        for (std::size_t i = 0; i < a.m_size; ++i)
            if (!(a.m_data[i] == b.m_data[i]))
                return false;
        return true;
    }

private:
    struct Header {
        std::shared_ptr<const void> keep;
    };
    static constexpr std::size_t kHeaderBytes =
        (sizeof(Header) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

    [[nodiscard]] bool borrowed() const { return m_borrowed; }
    Header* header() const { return reinterpret_cast<Header*>(reinterpret_cast<std::byte*>(m_data) - kHeaderBytes); }

    // New own storage: nothing own points into an arena that it does not keep.
    void regrow(std::size_t capacity)
    {
        capacity = std::max<std::size_t>(capacity, m_size);
        auto* block = static_cast<std::byte*>(::operator new(kHeaderBytes + sizeof(T) * std::max<std::size_t>(capacity, 1)));
        auto* data = reinterpret_cast<T*>(block + kHeaderBytes);
        Header* fresh = new (block) Header{};
        if (!borrowed() && m_data)
            fresh->keep = std::move(header()->keep);
        // An element moved from a borrowed list copies whatever of it is borrowed.
        for (std::size_t i = 0; i < m_size; ++i)
            new (data + i) T(std::move(m_data[i]));
        const std::uint32_t count = m_size;
        release();
        m_data = data;
        m_size = count;
        m_capacity = static_cast<std::uint32_t>(capacity);
        m_borrowed = false;
    }

    void shrink_to(std::size_t count)
    {
        for (std::size_t i = count; i < m_size; ++i)
            m_data[i].~T();
        m_size = static_cast<std::uint32_t>(count);
    }

    void copy_from(const XmlList& other)
    {
        if (other.m_size == 0)
            return;
        regrow(other.m_size);
        for (std::size_t i = 0; i < other.m_size; ++i)
            new (m_data + m_size++) T(other.m_data[i]);
    }

    void steal(XmlList& other)
    {
        m_data = other.m_data;
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        m_borrowed = other.m_borrowed;
        other.m_data = nullptr;
        other.m_size = 0;
        other.m_capacity = 0;
        other.m_borrowed = false;
    }

    void destroy_elements()
    {
        for (std::size_t i = 0; i < m_size; ++i)
            m_data[i].~T();
        m_size = 0;
    }

    void release()
    {
        destroy_elements();
        if (m_data && !borrowed()) {
            Header* h = header();
            h->~Header();
            ::operator delete(reinterpret_cast<std::byte*>(h));
        }
        m_data = nullptr;
        m_capacity = 0;
        m_borrowed = false;
    }

    T* m_data = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity : 31 = 0;
    bool m_borrowed : 1 = false;
};

}

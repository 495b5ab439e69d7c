#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::base {

// An optional, immutable, shared text in one pointer. Property records carry many optional texts
// (font names, style ids, colours) that are almost always unset or shared, so this keeps them at
// eight bytes where std::optional<std::string> would take forty.
class OptStr {
public:
    OptStr() = default;
    OptStr(std::nullopt_t) {}
    OptStr(std::string_view text);
    OptStr(const std::string& text) : OptStr(std::string_view(text)) {}
    OptStr(const char* text) : OptStr(std::string_view(text)) {}
    OptStr(const OptStr& other) noexcept : m_rep(other.m_rep) { retain(); }
    OptStr(OptStr&& other) noexcept : m_rep(other.m_rep) { other.m_rep = nullptr; }
    OptStr& operator=(const OptStr& other) noexcept
    {
        OptStr copy(other);
        swap(copy);
        return *this;
    }
    OptStr& operator=(OptStr&& other) noexcept
    {
        OptStr moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~OptStr()
    {
        if (m_rep)
            release();
    }

    bool has_value() const { return m_rep != nullptr; }
    explicit operator bool() const { return has_value(); }
    // The text; empty when unset (has_value() tells the two apart).
    std::string_view view() const { return m_rep ? std::string_view(m_rep->data, m_rep->size) : std::string_view(); }
    std::string_view operator*() const { return view(); }
    std::string str() const { return std::string(view()); }
    void reset() { OptStr().swap(*this); }
    void swap(OptStr& other) noexcept { std::swap(m_rep, other.m_rep); }

    friend bool operator==(const OptStr& a, const OptStr& b)
    {
        if (a.m_rep == b.m_rep)
            return true;
        if (!a.m_rep || !b.m_rep)
            return false;
        return a.view() == b.view();
    }
    friend bool operator==(const OptStr& a, std::string_view b) { return a.has_value() && a.view() == b; }
    friend bool operator==(const OptStr& a, const char* b) { return a == std::string_view(b); }
    friend bool operator==(const OptStr& a, const std::string& b) { return a == std::string_view(b); }
    // Unset sorts before every text.
    friend std::strong_ordering operator<=>(const OptStr& a, const OptStr& b)
    {
        if (!a.m_rep || !b.m_rep)
            return a.has_value() <=> b.has_value();
        return a.view().compare(b.view()) <=> 0;
    }

private:
    struct Rep {
        std::atomic<std::uint32_t> refs;
        std::uint32_t size;
        char data[1];
    };
    void retain() const
    {
        if (m_rep)
            m_rep->refs.fetch_add(1, std::memory_order_relaxed);
    }
    void release();

    Rep* m_rep = nullptr;
};

static_assert(sizeof(OptStr) == 8);

}

#pragma once

// A short name kept inside a table's entries instead of behind a pointer. The loader rewrites
// every pointer of a constant table when the program starts, page by page, even in a run that
// never reads or writes LaTeX; entries that hold their own bytes cost nothing until they are read.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace calvera::formats::latex {

template <std::size_t Capacity, typename Char = char>
class InlineName {
    static_assert(Capacity < 256);

public:
    template <std::size_t N>
    consteval InlineName(const Char (&text)[N]) : m_size(static_cast<std::uint8_t>(N - 1))
    {
        static_assert(N - 1 <= Capacity, "the name does not fit the table's entries");
        for (std::size_t i = 0; i + 1 < N; ++i)
            m_bytes[i] = text[i];
    }

    constexpr std::basic_string_view<Char> view() const { return {m_bytes, m_size}; }
    constexpr operator std::basic_string_view<Char>() const { return view(); }

    friend constexpr bool operator==(const InlineName& a, std::basic_string_view<Char> b) { return a.view() == b; }

private:
    Char m_bytes[Capacity] = {};
    std::uint8_t m_size = 0;
};

}

#pragma once

// SipHash-1-3 with both keys zero, fed incrementally. The layout caches compare these digests only
// with each other within one process, so the fixed keys cost nothing and keep digests reproducible
// in tests.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace calvera::layout {

class SipHasher13 {
public:
    SipHasher13();

    void write(const void* data, std::size_t size);
    void write(std::string_view text) { write(text.data(), text.size()); }
    void write_u8(std::uint8_t value) { write(&value, 1); }
    // The text's bytes followed by 0xFF, so that two texts cannot run into each other.
    void write_text(std::string_view text)
    {
        write(text);
        write_u8(0xFF);
    }

    [[nodiscard]] std::uint64_t finish() const;

private:
    void compress(std::uint64_t block);

    std::uint64_t m_v0;
    std::uint64_t m_v1;
    std::uint64_t m_v2;
    std::uint64_t m_v3;
    std::uint64_t m_tail = 0;  // pending bytes, little-endian
    std::size_t m_tail_len = 0;
    std::uint64_t m_length = 0;
};

}

#pragma once

// The byte stream of layout's fingerprints and cache keys, on SipHash-1-3 with zero keys: texts as
// their bytes and one 0xFF, integers little-endian, list lengths as u64, floats by bit pattern
// (0.0 and -0.0 differ, a NaN equals the same NaN).

#include "layout/para/sip_hash.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace calvera::layout {

class HashStream {
public:
    void bytes(const void* data, std::size_t size) { m_hasher.write(data, size); }
    void u8(std::uint8_t v) { m_hasher.write_u8(v); }
    void u32(std::uint32_t v) { little_endian(v, 4); }
    void u64(std::uint64_t v) { little_endian(v, 8); }
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void text(std::string_view v) { m_hasher.write_text(v); }

    [[nodiscard]] std::uint64_t finish() const { return m_hasher.finish(); }

private:
    void little_endian(std::uint64_t v, int size)
    {
        unsigned char b[8];
        for (int i = 0; i < size; ++i)
            b[i] = static_cast<unsigned char>(v >> (8 * i));
        m_hasher.write(b, static_cast<std::size_t>(size));
    }

    SipHasher13 m_hasher;
};

}

#pragma once

// Little-endian fields of one record. A field that runs past the record reads as 0: callers check
// the sizes the formats require first, and a short optional field reads as absent.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace calvera::metafile {

struct RecordReader {
    std::span<const std::uint8_t> bytes;

    std::size_t size() const { return bytes.size(); }
    bool has(std::size_t offset, std::size_t length) const
    {
        return offset <= bytes.size() && length <= bytes.size() - offset;
    }
    std::uint32_t u32(std::size_t at) const
    {
        if (!has(at, 4))
            return 0;
        const auto* p = bytes.data() + at;
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    }
    std::int32_t i32(std::size_t at) const { return std::int32_t(u32(at)); }
    std::uint16_t u16(std::size_t at) const
    {
        if (!has(at, 2))
            return 0;
        return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
    }
    std::int16_t i16(std::size_t at) const { return std::int16_t(u16(at)); }
    float f32(std::size_t at) const
    {
        const std::uint32_t v = u32(at);
        float f = 0;
        std::memcpy(&f, &v, 4);
        return f;
    }
    std::uint8_t u8(std::size_t at) const { return at < bytes.size() ? bytes[at] : 0; }

    // `count` UTF-16 code units from `at`, surrogate pairs joined, unpaired ones replaced.
    std::u32string utf16(std::size_t at, std::size_t count) const
    {
        std::u32string out;
        if (!has(at, 2 * count))
            return out;
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const char32_t u = u16(at + 2 * i);
            if (u >= 0xD800 && u < 0xDC00 && i + 1 < count) {
                const char32_t low = u16(at + 2 * i + 2);
                if (low >= 0xDC00 && low < 0xE000) {
                    out.push_back(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    ++i;
                    continue;
                }
            }
            out.push_back(u >= 0xD800 && u < 0xE000 ? char32_t(0xFFFD) : u);
        }
        return out;
    }
};

}

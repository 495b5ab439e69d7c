#pragma once

// Little-endian reads from a byte span. Every reader checks the bounds itself: an absent value is
// the caller's "does not fit", never a read past the end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace calvera::docbin {

using ByteSpan = std::span<const std::uint8_t>;

[[nodiscard]] inline bool fits(ByteSpan data, std::size_t offset, std::size_t length)
{
    return offset <= data.size() && length <= data.size() - offset;
}

[[nodiscard]] inline std::optional<std::uint8_t> u8_at(ByteSpan data, std::size_t offset)
{
    if (offset >= data.size())
        return std::nullopt;
    return data[offset];
}

[[nodiscard]] inline std::optional<std::uint16_t> u16_at(ByteSpan data, std::size_t offset)
{
    if (!fits(data, offset, 2))
        return std::nullopt;
    return static_cast<std::uint16_t>(data[offset] | (data[offset + 1] << 8));
}

[[nodiscard]] inline std::optional<std::uint32_t> u32_at(ByteSpan data, std::size_t offset)
{
    if (!fits(data, offset, 4))
        return std::nullopt;
    return static_cast<std::uint32_t>(data[offset]) | (static_cast<std::uint32_t>(data[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(data[offset + 2]) << 16) | (static_cast<std::uint32_t>(data[offset + 3]) << 24);
}

[[nodiscard]] inline std::optional<std::int16_t> i16_at(ByteSpan data, std::size_t offset)
{
    auto v = u16_at(data, offset);
    if (!v)
        return std::nullopt;
    return static_cast<std::int16_t>(*v);
}

[[nodiscard]] inline std::optional<std::int32_t> i32_at(ByteSpan data, std::size_t offset)
{
    auto v = u32_at(data, offset);
    if (!v)
        return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

// The sub-span [offset, offset + length), or none when it does not lie within the data.
[[nodiscard]] inline std::optional<ByteSpan> slice(ByteSpan data, std::size_t offset, std::size_t length)
{
    if (!fits(data, offset, length))
        return std::nullopt;
    return data.subspan(offset, length);
}

}

#pragma once

#include "base/bytes.h"
#include "fonts/builtin_faces.h"
#include "fonts/font_face.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small font fixtures made from the built-in faces: patched copies, collections and folders.
namespace calvera::fonts::fixtures {

inline std::vector<std::uint8_t> builtin_bytes(std::size_t i)
{
    auto d = builtin_fonts()[i].data;
    return {d.begin(), d.end()};
}

inline std::uint32_t be32(const std::vector<std::uint8_t>& d, std::size_t at)
{
    return (std::uint32_t(d[at]) << 24) | (std::uint32_t(d[at + 1]) << 16) | (std::uint32_t(d[at + 2]) << 8) | d[at + 3];
}

inline void put16(std::vector<std::uint8_t>& d, std::size_t at, std::uint16_t v)
{
    d[at] = std::uint8_t(v >> 8);
    d[at + 1] = std::uint8_t(v);
}

inline void put32(std::vector<std::uint8_t>& d, std::size_t at, std::uint32_t v)
{
    put16(d, at, std::uint16_t(v >> 16));
    put16(d, at + 2, std::uint16_t(v));
}

// The offset of the table's record in the directory of a single font, or none.
inline std::optional<std::size_t> table_record(const std::vector<std::uint8_t>& d, std::string_view tag)
{
    std::size_t count = (std::size_t(d[4]) << 8) | d[5];
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t rec = 12 + 16 * i;
        if (std::string_view(reinterpret_cast<const char*>(d.data() + rec), 4) == tag)
            return rec;
    }
    return std::nullopt;
}

inline std::size_t table_offset(const std::vector<std::uint8_t>& d, std::string_view tag)
{
    auto rec = table_record(d, tag);
    EXPECT_TRUE(rec.has_value()) << tag;
    return rec ? be32(d, *rec + 8) : 0;
}

inline void patch16(std::vector<std::uint8_t>& d, std::string_view tag, std::size_t field, std::uint16_t value)
{
    put16(d, table_offset(d, tag) + field, value);
}

inline void set_table_length(std::vector<std::uint8_t>& d, std::string_view tag, std::uint32_t length)
{
    put32(d, *table_record(d, tag) + 12, length);
}

inline void rename_table(std::vector<std::uint8_t>& d, std::string_view tag, std::string_view to)
{
    auto rec = *table_record(d, tag);
    for (std::size_t i = 0; i < 4; ++i)
        d[rec + i] = std::uint8_t(to[i]);
}

// A collection that declares `declared` faces, each pointing at one copy of `font`.
inline std::vector<std::uint8_t> make_collection(const std::vector<std::uint8_t>& font, std::uint32_t declared)
{
    std::uint32_t header = 12 + 4 * declared;
    header = (header + 3) & ~3u;
    std::vector<std::uint8_t> out(header, 0);
    out[0] = 't';
    out[1] = 't';
    out[2] = 'c';
    out[3] = 'f';
    put32(out, 4, 0x00010000);
    put32(out, 8, declared);
    for (std::uint32_t i = 0; i < declared; ++i)
        put32(out, 12 + 4 * i, header);
    std::vector<std::uint8_t> shifted = font;
    std::size_t count = (std::size_t(font[4]) << 8) | font[5];
    for (std::size_t i = 0; i < count; ++i)
        put32(shifted, 12 + 16 * i + 8, be32(font, 12 + 16 * i + 8) + header);
    out.insert(out.end(), shifted.begin(), shifted.end());
    return out;
}

inline FaceRef face_from(std::vector<std::uint8_t> bytes, std::string family = "Fixture", std::string style = "Regular",
                         std::uint32_t index = 0)
{
    return make_face(FontData::from_shared(base::make_bytes(std::move(bytes))), index, family, std::move(style), family,
                     {});
}

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "calvera-fonts-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }

    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        auto p = m_path / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::filesystem::path m_path;
};

}

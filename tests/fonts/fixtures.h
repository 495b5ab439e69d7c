/*
 * Builds font data for the tests: it copies a built-in face, edits or rebuilds its bytes, and
 * hands the result on as raw bytes, as a face, or as a file in a temporary folder. Numbers are
 * read and written big-endian, as the sfnt format has them. The in-place patchers find a table
 * through its directory record, while add_table collects the tables and writes a new file.
 * renamed_font joins both ways: it renames the old record, then adds a fresh table. Table
 * checksums are not computed along the way.
 */
#pragma once

#include "base/bytes.h"
#include "fonts/builtin_faces.h"
#include "fonts/font_face.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Small font fixtures made from the built-in faces: patched copies, collections and folders.
namespace calvera::fonts::fixtures {

// Gives a copy, so a test can patch the bytes while the built-in data stays as it is. The index
// must be below builtin_fonts().size().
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

// Writes the upper half first, so 0x00010000 becomes the bytes 00 01 00 00. The four bytes must
// already exist, as the vector does not grow.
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
        // The records follow a 12-byte header and hold tag, checksum, offset and length, four
        // bytes each. Record 2 starts at 12 + 32 = 44, with its offset at 52 and its length at 56.
        std::size_t rec = 12 + 16 * i;
        if (std::string_view(reinterpret_cast<const char*>(d.data() + rec), 4) == tag)
            return rec;
    }
    return std::nullopt;
}

// A missing tag fails the running test without ending it, and the result is then 0.
inline std::size_t table_offset(const std::vector<std::uint8_t>& d, std::string_view tag)
{
    auto rec = table_record(d, tag);
    EXPECT_TRUE(rec.has_value()) << tag;
    return rec ? be32(d, *rec + 8) : 0;
}

// The field counts from the start of the table, not of the file.
inline void patch16(std::vector<std::uint8_t>& d, std::string_view tag, std::size_t field, std::uint16_t value)
{
    put16(d, table_offset(d, tag) + field, value);
}

// Changes the length in the directory only, so that a test can make the record disagree with the
// data. The tag must be in the font.
inline void set_table_length(std::vector<std::uint8_t>& d, std::string_view tag, std::uint32_t length)
{
    put32(d, *table_record(d, tag) + 12, length);
}

// Renames the record where it stands: data, offset and record order stay, but a lookup by the old
// tag misses. The tag must be in the font, and the new one needs at least four characters.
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
    // Two declared faces make a header of 12 + 8 = 20 bytes, so both entries say 20.
    for (std::uint32_t i = 0; i < declared; ++i)
        put32(out, 12 + 4 * i, header);
    std::vector<std::uint8_t> shifted = font;
    std::size_t count = (std::size_t(font[4]) << 8) | font[5];
    // Table offsets count from the start of the file, in a collection too. Behind a 20-byte
    // header, a table listed at 300 must be listed at 320.
    for (std::size_t i = 0; i < count; ++i)
        put32(shifted, 12 + 16 * i + 8, be32(font, 12 + 16 * i + 8) + header);
    out.insert(out.end(), shifted.begin(), shifted.end());
    return out;
}

// The result can be empty, as bytes that are no font give no face.
inline FaceRef face_from(std::vector<std::uint8_t> bytes, std::string family = "Fixture", std::string style = "Regular",
                         std::uint32_t index = 0)
{
    return make_face(FontData::from_shared(base::make_bytes(std::move(bytes))), index, family, std::move(style), family,
                     {});
}

// A new folder, deleted with its contents when the object goes. It cannot be copied, because two
// owners would delete the same folder.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "calvera-fonts-XXXXXX").string();
        // mkdtemp replaces the X's inside the pattern itself, which then holds the real folder
        // name.
        char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        m_path = pattern;
    }
    ~TempDir()
    {
        // With an error_code a failed removal does not throw, which in a destructor would end the
        // program.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }

    // Creates the folders in between, so a name may be "a/Mono.TTF". The stream closes on return,
    // so a scan started next finds the whole file.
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

namespace calvera::fonts::fixtures {

// The font with one more table, the directory and all tables laid out afresh.
inline std::vector<std::uint8_t> add_table(const std::vector<std::uint8_t>& font, std::string_view tag,
                                           const std::vector<std::uint8_t>& data)
{
    struct Table {
        std::uint32_t tag;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Table> tables;
    std::size_t count = (std::size_t(font[4]) << 8) | font[5];
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t rec = 12 + 16 * i;
        std::uint32_t off = be32(font, rec + 8);
        std::uint32_t len = be32(font, rec + 12);
        tables.push_back({be32(font, rec), {font.begin() + off, font.begin() + off + len}});
    }
    std::uint32_t new_tag = (std::uint32_t(std::uint8_t(tag[0])) << 24) | (std::uint32_t(std::uint8_t(tag[1])) << 16) |
                            (std::uint32_t(std::uint8_t(tag[2])) << 8) | std::uint8_t(tag[3]);
    tables.push_back({new_tag, data});
    // The sfnt directory is sorted by tag so that readers can use a binary search.
    std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
    std::vector<std::uint8_t> out(12 + 16 * tables.size(), 0);
    std::copy(font.begin(), font.begin() + 4, out.begin());
    put16(out, 4, std::uint16_t(tables.size()));
    for (std::size_t i = 0; i < tables.size(); ++i) {
        std::size_t rec = 12 + 16 * i;
        put32(out, rec, tables[i].tag);
        put32(out, rec + 8, std::uint32_t(out.size()));
        // The length leaves out the padding: 5 bytes of data are listed as 5, while the file grows
        // by 8 to keep the next table on a multiple of 4.
        put32(out, rec + 12, std::uint32_t(tables[i].bytes.size()));
        out.insert(out.end(), tables[i].bytes.begin(), tables[i].bytes.end());
        out.resize((out.size() + 3) & ~std::size_t(3), 0);
    }
    return out;
}

struct FvarInstance {
    std::uint16_t name_id;
    float wght;
};

// An 'fvar' table with one weight axis from 200 to 900 and the given named instances.
inline std::vector<std::uint8_t> fvar_table(const std::vector<FvarInstance>& instances)
{
    // A header of 16 bytes, an axis record of 20 and 8 for each instance: two instances make 52
    // bytes, the first one at 36.
    std::vector<std::uint8_t> t(16 + 20 + 8 * instances.size(), 0);
    put16(t, 0, 1);
    put16(t, 4, 16);  // axes array offset
    put16(t, 6, 2);
    put16(t, 8, 1);   // axis count
    put16(t, 10, 20);
    put16(t, 12, std::uint16_t(instances.size()));
    put16(t, 14, 8);  // instance size: name id, flags, one coordinate
    // 16.16 fixed point: 200 becomes 200 * 65536 = 0x00C80000.
    auto fixed = [](float v) { return std::uint32_t(std::int32_t(v * 65536.0f)); };
    put32(t, 16, 0x77676874);  // 'wght'
    put32(t, 20, fixed(200));
    put32(t, 24, fixed(400));
    put32(t, 28, fixed(900));
    put16(t, 34, 2);
    for (std::size_t i = 0; i < instances.size(); ++i) {
        std::size_t at = 36 + 8 * i;
        put16(t, at, instances[i].name_id);
        put32(t, at + 4, fixed(instances[i].wght));
    }
    return t;
}

}

namespace calvera::fonts::fixtures {

// The font with its 'name' table replaced by one naming only the family and the style (Windows
// Unicode, US English), so that a test holds faces of any family it needs.
inline std::vector<std::uint8_t> renamed_font(const std::vector<std::uint8_t>& font, std::string_view family,
                                              std::string_view style = "Regular")
{
    const std::string full = std::string(family) + " " + std::string(style);
    std::string postscript;
    for (char ch : full)
        if (ch != ' ')
            postscript += ch;
    const std::pair<std::uint16_t, std::string_view> names[] = {{1, family}, {2, style}, {4, full}, {6, postscript}};
    std::vector<std::uint8_t> strings;
    std::vector<std::uint8_t> table(6 + 12 * std::size(names), 0);
    put16(table, 2, std::uint16_t(std::size(names)));
    put16(table, 4, std::uint16_t(table.size()));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        std::size_t rec = 6 + 12 * i;
        put16(table, rec, 3);       // Windows
        put16(table, rec + 2, 1);   // Unicode BMP
        put16(table, rec + 4, 0x409);
        put16(table, rec + 6, names[i].first);
        put16(table, rec + 8, std::uint16_t(2 * names[i].second.size()));
        // Offsets count from the string area, at byte 6 + 12 * 4 = 54. With the family "Dropped In
        // Later" the style starts at 32, after 16 characters of two bytes, and the full name at
        // 46.
        put16(table, rec + 10, std::uint16_t(strings.size()));
        for (char ch : names[i].second) {  // ASCII names: UTF-16BE is a zero byte before each
            strings.push_back(0);
            strings.push_back(std::uint8_t(ch));
        }
    }
    table.insert(table.end(), strings.begin(), strings.end());

    std::vector<std::uint8_t> without = font;
    rename_table(without, "name", "xame");  // left in place, read by nothing
    return add_table(without, "name", table);
}

}

/*
 * Turns a list of entries into the bytes of a complete ZIP archive, held in one string.
 * zip_archive goes through the entries once: it appends a local header and the packed data to the
 * output, and collects the matching central directory record in a second string. That directory
 * follows the last entry, and the end record closes the archive with the directory's size and
 * place. Two small writers put down the header numbers, and zip_compress packs the data before its
 * header is written, because the header states the packed size.
 */
#pragma once

// Builds ZIP archives byte by byte for the tests of the pack installers: stored, deflated and
// Zstandard entries, and the hostile forms no archiver writes on purpose (a size that lies, two
// entries over one stream of data).

#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace calvera::testing_support {

// The checksum and packed size are computed from the data, while method and declared go into the
// headers as given. An item can so claim 10 bytes while its data unpacks to 1000.
struct ZipItem {
    std::string name;
    std::string data;
    std::uint16_t method = 8;                   // 0 stored, 8 deflated, 93 Zstandard
    std::optional<std::uint32_t> declared;      // the uncompressed size to claim, when not the data's
    // It must be lower than this item's own index: the offset and packed bytes are looked up in
    // lists that so far hold the earlier items alone.
    std::optional<std::size_t> same_data_as;    // index of an earlier item whose local header to reuse
};

// Low byte first, as ZIP stores its numbers: 0x0800 becomes the bytes 00 08. Bits above the
// sixteenth are dropped.
inline void zip_put16(std::string& out, std::uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// The low half goes first, so 0x04034B50 comes out as 50 4B 03 04, the "PK" that opens a local
// header.
inline void zip_put32(std::string& out, std::uint32_t v)
{
    zip_put16(out, v & 0xFFFF);
    zip_put16(out, v >> 16);
}

// The version needed to extract (APPNOTE 4.4.3): 2.0 for deflate, 6.3 for Zstandard.
inline std::uint16_t zip_version(const ZipItem& item) { return item.method == 93 ? 63 : 20; }

// A method other than 0 and 93 is packed with deflate too, although the headers still carry the
// item's own number.
inline std::string zip_compress(const ZipItem& item)
{
    if (item.method == 0)
        return item.data;
    if (item.method == 93) {
        std::string out(ZSTD_compressBound(item.data.size()), '\0');
        out.resize(ZSTD_compress(out.data(), out.size(), item.data.data(), item.data.size(), 3));
        return out;
    }
    z_stream s{};
    // The negative window size asks zlib for a raw deflate stream, without its own header and
    // checksum, which is the form a ZIP entry holds.
    deflateInit2(&s, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the stream's settings, so it is asked after deflateInit2. With that
    // much room a single call with Z_FINISH can complete the stream.
    std::string out(deflateBound(&s, item.data.size()), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(item.data.data()));
    s.avail_in = static_cast<uInt>(item.data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

inline std::string zip_archive(const std::vector<ZipItem>& items)
{
    std::string out;
    std::string directory;
    std::vector<std::uint32_t> offsets;
    std::vector<std::string> packed;
    for (const auto& item : items) {
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(item.data.data()), static_cast<uInt>(item.data.size())));
        const std::uint32_t size = item.declared.value_or(static_cast<std::uint32_t>(item.data.size()));
        std::uint32_t offset = 0;
        std::string data;
        // No local header and no data are written here, just a directory record. With a second
        // item that names item 0, both records carry offset 0 and the same packed size, but each
        // has its own name, checksum and claimed size.
        if (item.same_data_as) {
            offset = offsets[*item.same_data_as];
            data = packed[*item.same_data_as];
        } else {
            offset = static_cast<std::uint32_t>(out.size());
            data = zip_compress(item);
            zip_put32(out, 0x04034B50);
            zip_put16(out, zip_version(item));
            zip_put16(out, 0x0800);
            zip_put16(out, item.method);
            zip_put32(out, 0);
            zip_put32(out, crc);
            zip_put32(out, static_cast<std::uint32_t>(data.size()));
            zip_put32(out, size);
            zip_put16(out, static_cast<std::uint32_t>(item.name.size()));
            zip_put16(out, 0);
            out += item.name;
            out += data;
        }
        // Items that reuse data are recorded as well, which keeps both lists in step with the
        // items' indices and lets a later item name one of them.
        offsets.push_back(offset);
        packed.push_back(data);
        zip_put32(directory, 0x02014B50);
        zip_put16(directory, zip_version(item));
        zip_put16(directory, zip_version(item));
        zip_put16(directory, 0x0800);
        zip_put16(directory, item.method);
        zip_put32(directory, 0);
        zip_put32(directory, crc);
        zip_put32(directory, static_cast<std::uint32_t>(data.size()));
        zip_put32(directory, size);
        zip_put16(directory, static_cast<std::uint32_t>(item.name.size()));
        zip_put16(directory, 0);
        zip_put16(directory, 0);
        zip_put16(directory, 0);
        zip_put16(directory, 0);
        zip_put32(directory, 0);
        zip_put32(directory, offset);
        directory += item.name;
    }
    // Taken before the directory is appended, since the end record has to say where the directory
    // starts.
    const auto directory_at = static_cast<std::uint32_t>(out.size());
    out += directory;
    zip_put32(out, 0x06054B50);
    zip_put16(out, 0);
    zip_put16(out, 0);
    zip_put16(out, static_cast<std::uint32_t>(items.size()));
    zip_put16(out, static_cast<std::uint32_t>(items.size()));
    zip_put32(out, static_cast<std::uint32_t>(directory.size()));
    zip_put32(out, directory_at);
    zip_put16(out, 0);
    return out;
}

}

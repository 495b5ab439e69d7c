#pragma once

// The ZIP container of a package or a downloaded pack, read from bytes in memory: the central
// directory at open, an entry's data when it is asked for. Only what those archives use is read
// (stored, deflated and Zstandard entries, ZIP64 sizes and offsets); writing stays with the archive
// library.

#include <tl/expected.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::zip {

// What can go wrong with an archive or one of its entries, in the classes that users of the
// format know from other tools.
enum class ZipFault : std::uint8_t {
    NoArchive,             // no end-of-central-directory record
    MultiDisk,             // spans several disks
    Inconsistent,          // a directory or header pointing outside the bytes or at the wrong thing
    Encrypted,             // needs a password
    MethodNotSupported,    // a compression method other than stored, deflated and Zstandard
    CorruptData,           // the deflated stream does not inflate
    Checksum,              // the data read whole does not match its CRC-32
};

// The package layer's wording: "invalid Zip archive: …" for archives that make no sense,
// "unsupported Zip archive: …" for features this reader lacks.
[[nodiscard]] std::string zip_fault_text(ZipFault fault);

struct ZipEntry {
    std::string name;                 // UTF-8 (code page 437 names converted)
    std::uint64_t size = 0;           // uncompressed, as the central directory declares it
    std::uint64_t compressed_size = 0;
    std::uint64_t local_header = 0;   // offset of the local header
    std::uint32_t crc = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
};

// The central directory of the archive in `bytes`, entries in directory order. The bytes are not
// kept: reading an entry takes them again.
[[nodiscard]] tl::expected<std::vector<ZipEntry>, ZipFault> read_directory(std::span<const std::uint8_t> bytes);

struct EntryData {
    std::vector<std::uint8_t> data;
    bool complete = false;  // the entry ended within the limit (and its checksum matched)
};

enum class EntryStage : std::uint8_t { Open, Read };
struct EntryFault {
    ZipFault fault;
    EntryStage stage;  // Open: the entry cannot be started at all; Read: its data is damaged
};

// Why the entry cannot be started (encrypted, an unsupported method, a local header out of place);
// nothing when it can.
[[nodiscard]] std::optional<ZipFault> check_entry(std::span<const std::uint8_t> bytes, const ZipEntry& entry);

// At most `limit` bytes of the entry's data. The checksum is checked only when the whole entry fits
// within the limit: past it, the caller refuses the entry on its sizes anyway. `reserve` bounds the
// first allocation, whatever the header declares.
// Zstandard frames decode with a window of at most 2^27 bytes (128 MiB): the most the format's
// reference encoder uses at its default levels, and a cap on what one frame can make us allocate.
inline constexpr int kMaxZstdWindowLog = 27;

[[nodiscard]] tl::expected<EntryData, EntryFault> read_entry(std::span<const std::uint8_t> bytes, const ZipEntry& entry,
                                                             std::uint64_t limit, std::size_t reserve);

// At most `limit` bytes of the Zstandard frames in `input` (one file compressed whole, as packs ship
// their large files); `complete` as for read_entry. A damaged or cut-short frame is CorruptData.
[[nodiscard]] tl::expected<EntryData, ZipFault> decode_zstd(std::span<const std::uint8_t> input, std::uint64_t limit,
                                                          std::size_t reserve);

}

#pragma once

// Unpacking a downloaded pack archive (ZIP) into a fresh folder. The archive is judged whole from
// its central directory before the first file is written: names that leave the folder, too many
// entries, sizes past the bounds, entries whose data overlap (one compressed stream counted many
// times) and ratios no honest pack has are refused, and no entry may inflate past what it declares.

#include <tl/expected.hpp>


#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace calvera::packs {

struct ArchiveLimits {
    std::size_t entries = 4096;
    std::uint64_t entry_bytes = 64u << 20;
    std::uint64_t total_bytes = 512u << 20;
    // Deflate reaches about 1032:1 on runs of one byte; templates, dictionaries and models stay far
    // below a hundred. A bound well under the format's worst keeps a bomb from needing overlap.
    std::uint64_t ratio = 200;
    // Entries this small may have any ratio: a few kilobytes of zeros harm nobody.
    std::uint64_t ratio_floor_bytes = 1u << 20;
};

inline constexpr ArchiveLimits kPackArchiveLimits{};

enum class ArchiveRefusal : std::uint8_t {
    NotAnArchive,   // no readable ZIP directory, or an entry that cannot be read
    UnsafeName,     // absolute, "..", a device name, a back slash: a name that could leave the folder
    Duplicate,      // two entries of one name (or a file where a folder is, or the other way)
    TooMany,        // more entries than the bound
    TooLarge,       // an entry or the whole past its bound
    Bomb,           // overlapping entry data, a ratio past the bound, or data longer than declared
    Storage,        // the folder or a file in it could not be written
};

// The text of a refusal, for logs and for the error of the unpack.
[[nodiscard]] std::string_view archive_refusal_text(ArchiveRefusal refusal);

struct UnpackSummary {
    std::size_t files = 0;
    std::uint64_t bytes = 0;
};

struct UnpackError {
    ArchiveRefusal refusal;
    std::string entry;  // the entry's name where one is to blame
};

template <typename T>
using UnpackResult = tl::expected<T, UnpackError>;

// Every entry of `archive` as a file below `folder`, which must exist, be a real folder and hold
// nothing yet (a staging folder the caller made). On a refusal the folder may hold some files;
// the caller removes the staging folder whole, as it does for every other failure.
[[nodiscard]] UnpackResult<UnpackSummary> unpack_archive(std::span<const std::uint8_t> archive,
                                                         const std::string& folder,
                                                         const ArchiveLimits& limits = kPackArchiveLimits);

}

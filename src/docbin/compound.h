#pragma once

// The OLE compound file the document's streams live in, opened from bytes in memory.

#include "docbin/doc_error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace calvera::docbin {

// Streams longer than this are refused: no real document comes near it, and a forged directory
// entry must not make the reader allocate gigabytes.
inline constexpr std::uint64_t kMaxStreamBytes = 0x40000000;

class CompoundFile {
public:
    CompoundFile(CompoundFile&&) noexcept;
    CompoundFile& operator=(CompoundFile&&) noexcept;
    ~CompoundFile();

    // NotCompoundFile with the compound-file reader's own text when the bytes are none.
    [[nodiscard]] static Result<CompoundFile> open(std::span<const std::uint8_t> bytes);

    enum class StreamState : std::uint8_t { Read, Missing, TooLong };
    struct Stream {
        StreamState state = StreamState::Missing;
        std::uint64_t size = 0;  // the stream's length, also when it was too long to read
        std::vector<std::uint8_t> bytes;
    };
    // A top-level stream read whole. One that exists but cannot be read counts as missing.
    [[nodiscard]] Stream read_stream(std::string_view name) const;
    // The same with no more than the stream's first `head_bytes` copied out; the state is the one
    // read_stream gives, so Read still means the whole stream could be read.
    [[nodiscard]] Stream read_stream_head(std::string_view name, std::uint64_t head_bytes) const;
    // The stream's bytes where they lie in the file, when its sectors follow each other there and
    // the file holds all of them (as writers that write a stream at a time leave most streams);
    // nothing otherwise, and the caller reads it with read_stream. A view is the bytes read_stream
    // gives, without the copy; it lives as long as the bytes the file was opened on.
    [[nodiscard]] std::optional<std::span<const std::uint8_t>> stream_in_place(std::string_view name) const;

private:
    struct Impl;
    explicit CompoundFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}

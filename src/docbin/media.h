#pragma once

// Pictures of the data stream: read while the stories are assembled, collected under their media
// names, and moved into the document at the end.

#include "docbin/bytes_le.h"
#include "base/bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calvera::docbin {

inline constexpr std::uint32_t kMaxPictureWarnings = 10;

struct MediaState {
    std::vector<std::pair<std::string, base::Bytes>> media;  // in the order read
    std::uint64_t total_bytes = 0;
    std::uint32_t next_number = 1;
    std::uint32_t failures = 0;  // saturating; only the first few are logged
};

struct PictureResult {
    std::string media;
    std::string alt;
    std::array<float, 4> crop{};  // left, top, right, bottom, as fractions
    float w = 0;                  // points
    float h = 0;
};

// The picture whose PICF starts at `pos` of the data stream.
[[nodiscard]] std::optional<PictureResult> read_picture(ByteSpan data_stream, std::int64_t pos, MediaState& state);

// Decoded picture bytes under a fresh name ("image{n}.{ext}"), unless a cap is reached.
[[nodiscard]] std::optional<std::string> collect_media(MediaState& state, std::vector<std::uint8_t> bytes,
                                                       std::string_view ext);

}

#pragma once

// Pictures: inline ones behind a picture header in the data stream, and those of the drawing
// group's BLIP store. Each becomes a named media item of the document.

#include "docbin/bytes_le.h"
#include "base/bytes.h"
#include "base/flat_map.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calvera::docbin {

inline constexpr std::uint32_t kMaxPictureWarnings = 10;
inline constexpr std::uint64_t kMediaBudget = 268'435'456;
inline constexpr std::size_t kMaxCachedPictures = 4999;

// Whether a read keeps the bytes of the pictures it finds. A caller that writes nothing of them (a
// conversion to plain text) says so for the duration of its read with a PictureBytesScope: every
// picture is still decoded as far as it takes to know it is whole and how large it is, so the
// document holds the same pictures under the same names and sizes and the picture budget runs out
// at the same one, but each holds no bytes: copied out and held, the pictures of a document with
// a few of them took much of its reading time and most of its memory.
//
// Unread goes one step further for a caller that writes nothing of a picture at all, not even
// where it stands (plain text): pictures are taken as the file declares them, without inflating
// a compressed metafile or turning a bitmap into a PNG, which took most of the reading time of a
// document with a few large metafiles. Each still gets its name and place, but its size is the
// one its header gives (a bitmap's own size for its PNG), and a compressed picture whose stream
// is damaged after its header is held like a whole one.
enum class PictureBytes : std::uint8_t { Kept, LeftOut, Unread };

class PictureBytesScope {
public:
    explicit PictureBytesScope(PictureBytes bytes);
    ~PictureBytesScope();
    PictureBytesScope(const PictureBytesScope&) = delete;
    PictureBytesScope& operator=(const PictureBytesScope&) = delete;

private:
    PictureBytes m_outer;
};

[[nodiscard]] PictureBytes current_picture_bytes();

struct DocPicture {
    std::string media;
    std::string alt;
    std::array<float, 4> crop{};  // left, top, right, bottom, as fractions
    float w = 0;                  // points
    float h = 0;
};

struct MediaState {
    std::map<std::uint32_t, std::optional<DocPicture>> data_cache;
    std::map<std::uint32_t, std::optional<std::string>> blip_cache;
    std::vector<std::pair<std::string, base::Bytes>> media;  // in the order read
    std::uint64_t used = 0;
    std::uint64_t budget = kMediaBudget;
    std::uint32_t failures = 0;  // pictures the stories could not place; saturating
    std::uint32_t warnings = 0;  // "can't draw" warnings logged
};

// A record of the drawing format (OfficeArt): header fields and its content, cut at the data's end.
struct ArtRecord {
    std::uint16_t version = 0;
    std::uint16_t instance = 0;
    std::uint16_t type = 0;
    ByteSpan content;
};
// The records that follow each other in `data`, at most `limit`.
[[nodiscard]] std::vector<ArtRecord> art_records(ByteSpan data, std::size_t limit);

// The shape properties pictures need: which BLIP, its description and crop.
struct ShapePicture {
    std::optional<std::uint32_t> blip;
    std::string alt;
    std::array<float, 4> crop{};
};
[[nodiscard]] ShapePicture shape_picture(ByteSpan shape_container);

struct DecodedBlip {
    std::vector<std::uint8_t> bytes;  // empty when the read leaves picture bytes out
    std::string ext;
    bool cant_draw = false;
    std::uint64_t size = 0;  // of the picture's bytes, held or not
};
[[nodiscard]] std::optional<DecodedBlip> decode_blip(const ArtRecord& blip, std::uint64_t remaining);
[[nodiscard]] std::optional<DecodedBlip> read_bse_blip(ByteSpan fbse, ByteSpan delay, std::uint64_t remaining);
[[nodiscard]] std::optional<std::size_t> find_image_start(ByteSpan bytes);
[[nodiscard]] std::string image_format_of(ByteSpan bytes);

[[nodiscard]] std::optional<DocPicture> read_data_picture(MediaState& state, ByteSpan data_stream, std::int64_t pos);
// The media name of BLIP-store entry `index` (1-based) of the drawing group.
[[nodiscard]] std::optional<std::string> media_for_blip(MediaState& state, std::uint32_t index,
                                                        const std::vector<ByteSpan>& store, ByteSpan delay);
[[nodiscard]] std::optional<std::string> add_media(MediaState& state, std::vector<std::uint8_t> bytes,
                                                   std::string_view ext, bool cant_draw);
// The same for a picture of `size` bytes whose bytes the read left out (`bytes` then empty).
[[nodiscard]] std::optional<std::string> add_media(MediaState& state, std::uint64_t size, std::vector<std::uint8_t> bytes,
                                                   std::string_view ext, bool cant_draw);
// Moves the pictures read into a document's media map, by their names.
void move_media_into(MediaState& state, base::FlatMap<std::string, base::Bytes>& map);

}

#include "docbin/media.h"

#include <fmt/format.h>

namespace calvera::docbin {

namespace {

constexpr std::size_t kMaxPictures = 10'000;
constexpr std::uint64_t kMaxMediaBytes = 512ull << 20;

}

std::optional<std::string> collect_media(MediaState& state, std::vector<std::uint8_t> bytes, std::string_view ext)
{
    if (state.media.size() >= kMaxPictures || bytes.size() > kMaxMediaBytes - state.total_bytes)
        return std::nullopt;
    state.total_bytes += bytes.size();
    std::string name = fmt::format("image{}.{}", state.next_number++, ext);
    state.media.emplace_back(name, base::make_bytes(std::move(bytes)));
    return name;
}

std::optional<PictureResult> read_picture(ByteSpan, std::int64_t, MediaState&)
{
    return std::nullopt;
}

}

#include "formats/flow/pictures.h"

#include "base/base64.h"

#include "base/utf8.h"
#include "formats/flow/limits.h"

#include <stb_image.h>
#include <stb_image_write.h>
#include <webp/decode.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace calvera::formats::flow {

namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view signature)
{
    if (bytes.size() < signature.size())
        return false;
    return std::equal(signature.begin(), signature.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

bool is_webp(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 12 && starts_with(bytes, "RIFF") && starts_with(bytes.subspan(8), "WEBP");
}


bool usable(std::optional<float> value) { return value && std::isfinite(*value) && *value > 0; }

std::optional<FlowImage> sized_image(base::Bytes bytes, std::optional<float> req_width, std::optional<float> req_height,
                                     std::string_view description)
{
    const std::span<const std::uint8_t> view = bytes ? std::span<const std::uint8_t>(*bytes)
                                                     : std::span<const std::uint8_t>();
    const auto format = raster_format(view);
    if (!format)
        return std::nullopt;
    float natural_w = kDefaultPictureSize;
    float natural_h = kDefaultPictureSize;
    if (const auto pixels = picture_pixel_size(view)) {
        natural_w = std::max(1.0f, static_cast<float>(pixels->width) * kPointsPerPixel);
        natural_h = std::max(1.0f, static_cast<float>(pixels->height) * kPointsPerPixel);
    }
    float w = natural_w;
    float h = natural_h;
    const bool has_w = usable(req_width);
    const bool has_h = usable(req_height);
    if (has_w && has_h) {
        w = *req_width;
        h = *req_height;
    } else if (has_w) {
        w = *req_width;
        h = natural_h * *req_width / natural_w;
    } else if (has_h) {
        h = *req_height;
        w = natural_w * *req_height / natural_h;
    }
    if (w > kMaxPictureWidth) {
        h *= kMaxPictureWidth / w;
        w = kMaxPictureWidth;
    }
    FlowImage image;
    image.format = std::string(*format);
    image.alt = std::string(description);
    image.data = std::move(bytes);
    image.width = std::clamp(w, 1.0f, kMaxPictureWidth);
    image.height = std::clamp(h, 1.0f, kMaxPictureHeight);
    return image;
}

}

std::optional<std::string_view> raster_format(std::span<const std::uint8_t> bytes)
{
    if (starts_with(bytes, "\x89PNG\r\n\x1A\n"))
        return "png";
    if (starts_with(bytes, "\xFF\xD8\xFF"))
        return "jpeg";
    if (starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a"))
        return "gif";
    if (is_webp(bytes))
        return "webp";
    if (starts_with(bytes, "BM"))
        return "bmp";
    return std::nullopt;
}

std::optional<PixelSize> picture_pixel_size(std::span<const std::uint8_t> bytes)
{
    // Only the header is read, so a huge picture is cut to what an int can index.
    const int length = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
    if (is_webp(bytes)) {
        int width = 0;
        int height = 0;
        if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height) || width <= 0 || height <= 0)
            return std::nullopt;
        return PixelSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    }
    if (!raster_format(bytes))
        return std::nullopt;
    int width = 0;
    int height = 0;
    int components = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &components) || width <= 0 || height <= 0)
        return std::nullopt;
    return PixelSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

std::string picture_format_name(std::span<const std::uint8_t> bytes, std::string_view media_name)
{
    if (const auto format = raster_format(bytes))
        return std::string(*format);
    const std::size_t dot = media_name.rfind('.');
    if (dot != std::string_view::npos && media_name.size() - dot - 1 <= 5)
        return base::to_ascii_lower(media_name.substr(dot + 1));
    return "png";
}

std::string_view image_mime_type(std::string_view format)
{
    if (format == "png")
        return "image/png";
    if (format == "jpg" || format == "jpeg")
        return "image/jpeg";
    if (format == "gif")
        return "image/gif";
    if (format == "bmp")
        return "image/bmp";
    if (format == "svg")
        return "image/svg+xml";
    if (format == "ico")
        return "image/x-icon";
    if (format == "webp")
        return "image/webp";
    return "application/octet-stream";
}


std::vector<std::uint8_t> percent_decode(std::string_view text)
{
    std::vector<std::uint8_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && text.size() - i >= 3) {
            const int high = base::ascii_hex_value(text[i + 1]);
            const int low = base::ascii_hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<std::uint8_t>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(static_cast<std::uint8_t>(text[i]));
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> data_url_bytes(std::string_view text)
{
    text = base::trim_whitespace(text);
    if (!text.starts_with("data:"))
        return std::nullopt;
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const std::string_view header = text.substr(0, comma);
    const std::string_view payload = text.substr(comma + 1);
    if (header.ends_with(";base64"))
        return base::base64_decode_lenient(payload);
    return percent_decode(payload);
}

std::optional<FlowImage> image_from_bytes(std::vector<std::uint8_t> bytes, bool width_requested, bool height_requested,
                                          float width, float height, std::string_view description)
{
    return sized_image(base::make_bytes(std::move(bytes)),
                       width_requested ? std::optional<float>(width) : std::nullopt,
                       height_requested ? std::optional<float>(height) : std::nullopt, description);
}

std::optional<FlowImage> image_from_shared_bytes(base::Bytes bytes, std::optional<float> width,
                                                 std::optional<float> height, std::string_view description)
{
    return sized_image(std::move(bytes), width, height, description);
}

namespace {

// Decoded pixels take width x height x 4 bytes; past this the picture is refused before any decoder
// allocates.
constexpr std::uint64_t kMaxDecodedBytes = 512ull * 1024 * 1024;

void append_bytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}

std::optional<std::vector<std::uint8_t>> reencode_as_png(std::span<const std::uint8_t> bytes)
{
    const auto size = picture_pixel_size(bytes);
    if (!size || std::uint64_t{size->width} * size->height * 4 > kMaxDecodedBytes || size->width > INT_MAX / 4)
        return std::nullopt;
    const int width = static_cast<int>(size->width);
    const int height = static_cast<int>(size->height);
    std::unique_ptr<std::uint8_t, void (*)(void*)> pixels(nullptr, free);
    if (is_webp(bytes)) {
        int w = 0;
        int h = 0;
        pixels.reset(WebPDecodeRGBA(bytes.data(), bytes.size(), &w, &h));
        if (!pixels || w != width || h != height)
            return std::nullopt;
    } else {
        int w = 0;
        int h = 0;
        int components = 0;
        const int length = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
        pixels.reset(stbi_load_from_memory(bytes.data(), length, &w, &h, &components, 4));
        if (!pixels || w != width || h != height)
            return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    if (!stbi_write_png_to_func(append_bytes, &out, width, height, 4, pixels.get(), width * 4))
        return std::nullopt;
    return out;
}

}

#include "engine/cmd/objects/picture_edit.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/props/prop_values.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/params.h"
#include "engine/session.h"
#include "render/picture.h"
#include "render/pixmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace calvera::engine {

namespace {

constexpr std::uint64_t kMaxEditPixels = 80'000'000;
constexpr render::DecodeLimits kEditLimits{.max_side = 65535, .max_bytes = 536'870'912};

// Step 1: the selected picture's media.
[[nodiscard]] Result<std::string> selected_picture(const Session& session)
{
    const auto selected = first_selected_object(session);
    if (!selected)
        return tl::make_unexpected(CommandError::not_available("no picture"));
    const auto* image = std::get_if<doc::InlineObject::Image>(&selected->object.value);
    if (!image)
        return tl::make_unexpected(CommandError::not_available("not a picture"));
    return image->media;
}

// Step 2: the item the chain of edits began with.
std::string base_media_name(const Session& session, const std::string& name)
{
    const auto found = session.picture_bases.find(name);
    return found == session.picture_bases.end() ? name : found->second;
}

// Step 3: the picture decoded, refused before any pixel buffer when too large to edit.
[[nodiscard]] Result<Raster> load_picture_raster(const Session& session, const std::string& name)
{
    const base::Bytes* bytes = session.document.media->get(name);
    if (!bytes || !*bytes)
        return tl::make_unexpected(CommandError::failed("picture data missing"));
    const std::span<const std::uint8_t> data(**bytes);
    if (!render::picture_format(data))
        return tl::make_unexpected(CommandError::failed("can't decode the picture: not a PNG, JPEG, GIF, WebP, TIFF "
                                                        "or BMP picture"));
    if (const auto header = render::picture_pixel_size(data);
        header && std::uint64_t{header->width} * header->height > kMaxEditPixels)
        return tl::make_unexpected(CommandError::failed("picture is too large to edit"));
    auto decoded = render::decode_picture(data, kEditLimits);
    if (!decoded)
        return tl::make_unexpected(CommandError::failed("can't decode the picture: the picture is damaged or larger "
                                                        "than 512 MB decoded"));
    if (std::uint64_t{decoded->width} * decoded->height > kMaxEditPixels)
        return tl::make_unexpected(CommandError::failed("picture is too large to edit"));
    return Raster{decoded->width, decoded->height, std::move(decoded->rgba)};
}

// Step 4: the raster stored as PNG, its base remembered and the picture pointed at it.
[[nodiscard]] Result<json::Value> store_edited_picture(Session& session, const std::string& source, Raster raster)
{
    std::string error;
    auto png = render::encode_png_straight(std::move(raster.rgba), raster.width, raster.height, &error);
    if (png.empty())
        return tl::make_unexpected(CommandError::failed(error.empty() ? "PNG encode failed" : error));
    const std::string name =
        doc::add_media(session.document, std::make_shared<const std::vector<std::uint8_t>>(std::move(png)), "png");
    std::optional<std::string> current;
    if (const auto selected = first_selected_object(session))
        if (const auto* image = std::get_if<doc::InlineObject::Image>(&selected->object.value))
            current = image->media;
    std::string base = name;
    if (const auto found = session.picture_bases.find(source); found != session.picture_bases.end())
        base = found->second;
    else if (current) {
        const auto again = session.picture_bases.find(*current);
        base = again != session.picture_bases.end() ? again->second : *current;
    }
    session.picture_bases.emplace(name, base);
    return update_selected_object(session, [&name](doc::InlineObject& object) {
        if (auto* image = std::get_if<doc::InlineObject::Image>(&object.value))
            image->media = name;
    });
}

std::uint8_t to_byte(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0F, 255.0F)); }

[[nodiscard]] Result<json::Value> picture_color(Session& session, const json::Value& params)
{
    const std::string_view mode = param_str(params, "mode").value_or("grayscale");
    const float factor = param_f32(params, "saturation").value_or(100) / 100;
    const std::string current = TRY(selected_picture(session));
    const std::string source = base_media_name(session, current);
    Raster raster = TRY(load_picture_raster(session, source));
    for (std::size_t i = 0; i + 3 < raster.rgba.size(); i += 4) {
        const float r = raster.rgba[i];
        const float g = raster.rgba[i + 1];
        const float b = raster.rgba[i + 2];
        const float l = (0.299F * r + 0.587F * g) + 0.114F * b;
        std::array<float, 3> out{};
        if (mode == "grayscale") {
            out = {l, l, l};
        } else if (mode == "sepia") {
            out = {std::min(0.393F * r + 0.769F * g + 0.189F * b, 255.0F),
                   std::min(0.349F * r + 0.686F * g + 0.168F * b, 255.0F),
                   std::min(0.272F * r + 0.534F * g + 0.131F * b, 255.0F)};
        } else if (mode == "washout") {
            out = {r * 0.35F + 165.75F, g * 0.35F + 165.75F, b * 0.35F + 165.75F};
        } else if (mode == "blackAndWhite") {
            const float v = l > 127 ? 255 : 0;
            out = {v, v, v};
        } else if (mode == "tint") {
            const float t = 0.6F * l;
            out = {t + 23.6F, t + 36.4F, t + 87.6F};
        } else {
            out = {(r - l) * factor + l, (g - l) * factor + l, (b - l) * factor + l};
        }
        for (std::size_t k = 0; k < 3; ++k)
            raster.rgba[i + k] = to_byte(out[k]);
    }
    return store_edited_picture(session, source, std::move(raster));
}

// --- Resampling and filters ---------------------------------------------------------------------

double lanczos3(double x)
{
    x = std::abs(x);
    if (x < 1e-9)
        return 1;
    if (x >= 3)
        return 0;
    const double px = std::numbers::pi * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

// One axis at a time: `lines` lines of `from` samples become lines of `to` samples. Bytes in and
// out, so that the pass between the two axes costs no more than the picture itself.
std::vector<std::uint8_t> resample_axis(const std::vector<std::uint8_t>& in, std::size_t lines, std::size_t from, std::size_t to,
                                 std::size_t line_stride, std::size_t sample_stride)
{
    std::vector<std::uint8_t> out(lines * to * 4);
    const double scale = static_cast<double>(from) / static_cast<double>(to);
    const double support = 3 * std::max(scale, 1.0);
    const double widen = std::max(scale, 1.0);
    std::vector<double> weights;
    for (std::size_t j = 0; j < to; ++j) {
        const double centre = (static_cast<double>(j) + 0.5) * scale - 0.5;
        const auto first = static_cast<std::ptrdiff_t>(std::floor(centre - support));
        const auto last = static_cast<std::ptrdiff_t>(std::ceil(centre + support));
        weights.clear();
        double total = 0;
        for (std::ptrdiff_t k = first; k <= last; ++k) {
            const double w = lanczos3((static_cast<double>(k) - centre) / widen);
            weights.push_back(w);
            total += w;
        }
        if (total == 0)
            total = 1;
        for (std::size_t line = 0; line < lines; ++line) {
            std::array<double, 4> sum{};
            for (std::ptrdiff_t k = first; k <= last; ++k) {
                const auto at = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(k, 0, static_cast<std::ptrdiff_t>(from) - 1));
                const double w = weights[static_cast<std::size_t>(k - first)];
                const std::uint8_t* sample = &in[(line * line_stride + at * sample_stride) * 4];
                for (std::size_t c = 0; c < 4; ++c)
                    sum[c] += w * sample[c];
            }
            std::uint8_t* target = &out[(line * to + j) * 4];
            for (std::size_t c = 0; c < 4; ++c)
                target[c] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[c] / total), 0L, 255L));
        }
    }
    return out;
}

// A separable Gaussian blur of every channel, alpha included, edges repeated.
std::vector<std::uint8_t> gaussian_blur(const Raster& raster, double sigma, int taps)
{
    const int half = taps / 2;
    std::vector<double> kernel(static_cast<std::size_t>(taps));
    double total = 0;
    for (int i = 0; i < taps; ++i) {
        const double x = i - half;
        kernel[static_cast<std::size_t>(i)] = std::exp(-x * x / (2 * sigma * sigma));
        total += kernel[static_cast<std::size_t>(i)];
    }
    for (double& k : kernel)
        k /= total;
    const std::size_t w = raster.width;
    const std::size_t h = raster.height;
    std::vector<float> pass(raster.rgba.size());
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            for (std::size_t c = 0; c < 4; ++c) {
                double sum = 0;
                for (int i = -half; i <= half; ++i) {
                    const auto sx = static_cast<std::size_t>(
                        std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(x) + i, 0, static_cast<std::ptrdiff_t>(w) - 1));
                    sum += kernel[static_cast<std::size_t>(i + half)] * raster.rgba[(y * w + sx) * 4 + c];
                }
                pass[(y * w + x) * 4 + c] = static_cast<float>(sum);
            }
    std::vector<std::uint8_t> out(raster.rgba.size());
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            for (std::size_t c = 0; c < 4; ++c) {
                double sum = 0;
                for (int i = -half; i <= half; ++i) {
                    const auto sy = static_cast<std::size_t>(
                        std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(y) + i, 0, static_cast<std::ptrdiff_t>(h) - 1));
                    sum += kernel[static_cast<std::size_t>(i + half)] * pass[(sy * w + x) * 4 + c];
                }
                out[(y * w + x) * 4 + c] = static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
            }
    return out;
}

Raster resize_nearest(const Raster& source, std::uint32_t width, std::uint32_t height)
{
    Raster out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::size_t sy = std::min<std::size_t>(std::size_t{y} * source.height / height, source.height - 1);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t sx = std::min<std::size_t>(std::size_t{x} * source.width / width, source.width - 1);
            std::copy_n(&source.rgba[(sy * source.width + sx) * 4], 4, &out.rgba[(std::size_t{y} * width + x) * 4]);
        }
    }
    return out;
}

[[nodiscard]] Result<json::Value> picture_effects(Session& session, const json::Value& params)
{
    const std::string_view effect = param_str(params, "effect").value_or("blur");
    const std::string source = TRY(selected_picture(session));
    Raster raster = TRY(load_picture_raster(session, source));
    if (effect == "blur") {
        raster.rgba = gaussian_blur(raster, 3.0, 17);
    } else if (effect == "sharpen") {
        const auto blurred = gaussian_blur(raster, 2.0, 11);
        for (std::size_t i = 0; i < raster.rgba.size(); ++i) {
            const int o = raster.rgba[i];
            const int b = blurred[i];
            if (std::abs(o - b) > 2)
                raster.rgba[i] = static_cast<std::uint8_t>(std::clamp(o + (o - b), 0, 255));
        }
    } else if (effect == "invert") {
        for (std::size_t i = 0; i + 3 < raster.rgba.size(); i += 4)
            for (std::size_t k = 0; k < 3; ++k)
                raster.rgba[i + k] = static_cast<std::uint8_t>(255 - raster.rgba[i + k]);
    } else if (effect == "posterize") {
        for (std::size_t i = 0; i + 3 < raster.rgba.size(); i += 4)
            for (std::size_t k = 0; k < 3; ++k)
                raster.rgba[i + k] = static_cast<std::uint8_t>(raster.rgba[i + k] / 64 * 85);
    } else if (effect == "pixelate") {
        const Raster small =
            resize_nearest(raster, std::max<std::uint32_t>(raster.width / 12, 1), std::max<std::uint32_t>(raster.height / 12, 1));
        raster = resize_nearest(small, raster.width, raster.height);
    }
    return store_edited_picture(session, source, std::move(raster));
}

std::uint32_t max_pixels_param(const json::Value& params)
{
    const json::Value* value = param_member(params, "maxPixels");
    if (!value || !value->is_number())
        return 1600;
    double n = 0;
    if (const auto whole = value->as_u64())
        n = static_cast<double>(*whole);
    else {
        const double number = *value->as_f64();
        if (!std::isfinite(number) || number < 0)
            return 1600;
        n = std::trunc(number);
    }
    return static_cast<std::uint32_t>(std::clamp(n, 32.0, 20000.0));
}

[[nodiscard]] Result<json::Value> picture_compress(Session& session, const json::Value& params)
{
    const std::uint32_t budget = max_pixels_param(params);
    const std::string source = TRY(selected_picture(session));
    Raster raster = TRY(load_picture_raster(session, source));
    if (std::max(raster.width, raster.height) > budget) {
        const double ratio = std::min(static_cast<double>(budget) / raster.width, static_cast<double>(budget) / raster.height);
        const auto side = [ratio](std::uint32_t length) {
            return static_cast<std::uint32_t>(std::max(std::round(length * ratio), 1.0));
        };
        raster = resize_lanczos3(raster, side(raster.width), side(raster.height));
    }
    return store_edited_picture(session, source, std::move(raster));
}

[[nodiscard]] Result<json::Value> picture_icon_color(Session& session, const json::Value& params)
{
    const auto text = param_str(params, "color");
    const auto colour = text ? doc::parse_color(*text) : std::nullopt;
    if (!colour)
        return tl::make_unexpected(CommandError::bad_params("`color` (RRGGBB) is required"));
    const std::string source = TRY(selected_picture(session));
    Raster raster = TRY(load_picture_raster(session, source));
    for (std::size_t i = 0; i + 3 < raster.rgba.size(); i += 4) {
        raster.rgba[i] = colour->r;
        raster.rgba[i + 1] = colour->g;
        raster.rgba[i + 2] = colour->b;
    }
    return store_edited_picture(session, source, std::move(raster));
}

[[nodiscard]] Result<json::Value> picture_transparency(Session& session, const json::Value& params)
{
    const float percent = std::clamp(param_f32(params, "percent").value_or(50), 0.0F, 100.0F);
    const float keep = percent / -100.0F + 1.0F;
    const std::string current = TRY(selected_picture(session));
    const std::string source = base_media_name(session, current);
    Raster raster = TRY(load_picture_raster(session, source));
    for (std::size_t i = 3; i < raster.rgba.size(); i += 4)
        raster.rgba[i] = to_byte(static_cast<float>(raster.rgba[i]) * keep);
    return store_edited_picture(session, source, std::move(raster));
}

// Clears the background joined to the edges: every pixel reached from the border through side
// neighbours whose colour lies within the tolerance of the top-left pixel's. No recursion: a
// stack of coordinates and one visited flag a pixel.
void clear_edge_background(Raster& raster, float tolerance)
{
    const std::uint32_t w = raster.width;
    const std::uint32_t h = raster.height;
    if (w == 0 || h == 0)
        return;
    const float r0 = raster.rgba[0];
    const float g0 = raster.rgba[1];
    const float b0 = raster.rgba[2];
    const std::size_t count = std::size_t{w} * h;
    std::vector<std::uint8_t> visited(count, 0);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stack;
    stack.reserve(2 * (std::size_t{w} + h));
    for (std::uint32_t x = 0; x < w; ++x) {
        stack.emplace_back(x, 0);
        stack.emplace_back(x, h - 1);
    }
    for (std::uint32_t y = 0; y < h; ++y) {
        stack.emplace_back(0, y);
        stack.emplace_back(w - 1, y);
    }
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        const std::size_t at = std::size_t{y} * w + x;
        if (at >= count || visited[at])
            continue;
        visited[at] = 1;
        std::uint8_t* pixel = &raster.rgba[at * 4];
        const float d = std::max({std::abs(pixel[0] - r0), std::abs(pixel[1] - g0), std::abs(pixel[2] - b0)});
        if (d > tolerance)
            continue;
        pixel[3] = 0;
        if (x > 0)
            stack.emplace_back(x - 1, y);
        if (x + 1 < w)
            stack.emplace_back(x + 1, y);
        if (y > 0)
            stack.emplace_back(x, y - 1);
        if (y + 1 < h)
            stack.emplace_back(x, y + 1);
    }
}

[[nodiscard]] Result<json::Value> picture_remove_background(Session& session, const json::Value& params)
{
    const float tolerance = std::clamp(param_f32(params, "tolerance").value_or(30), 0.0F, 255.0F);
    const std::string source = TRY(selected_picture(session));
    Raster raster = TRY(load_picture_raster(session, source));
    clear_edge_background(raster, tolerance);
    return store_edited_picture(session, source, std::move(raster));
}

constexpr std::array kPictureEditCommands = {
    CommandSpec{"picture.iconColor", "Icon Color", "Picture Format › Adjust", "", R"({"color": "RRGGBB"})",
                need_picture_selected, picture_icon_color, true},
    CommandSpec{"picture.transparency", "Transparency", "Picture Format › Adjust", "", R"({"percent": 0..100})",
                need_picture_selected, picture_transparency, true},
    CommandSpec{"picture.removeBackground", "Remove Background", "Picture Format › Adjust", "",
                R"({"tolerance"?: 0..255})", need_picture_selected, picture_remove_background, true},
    CommandSpec{"picture.color", "Color", "Picture Format › Adjust", "",
                R"({"mode": "grayscale|sepia|washout|blackAndWhite|saturation|tint", "saturation"?: 0..400})",
                need_picture_selected, picture_color, true},
    CommandSpec{"picture.effects", "Artistic Effects", "Picture Format › Adjust", "",
                R"({"effect": "blur|sharpen|invert|posterize|pixelate"})", need_picture_selected, picture_effects, true},
    CommandSpec{"picture.compress", "Compress Pictures", "Picture Format › Adjust", "", R"({"maxPixels"?: n})",
                need_picture_selected, picture_compress, true},
};

}

Raster resize_lanczos3(const Raster& source, std::uint32_t width, std::uint32_t height)
{
    const std::size_t sw = source.width;
    const std::size_t sh = source.height;
    // Rows first (each of the sh rows from sw to width samples), then columns.
    const std::vector<std::uint8_t> rows = resample_axis(source.rgba, sh, sw, width, sw, 1);
    std::vector<std::uint8_t> transposed(std::size_t{width} * sh * 4);
    for (std::size_t y = 0; y < sh; ++y)
        for (std::size_t x = 0; x < width; ++x)
            std::copy_n(&rows[(y * width + x) * 4], 4, &transposed[(x * sh + y) * 4]);
    const std::vector<std::uint8_t> columns = resample_axis(transposed, width, sh, height, sh, 1);
    Raster out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    for (std::size_t x = 0; x < width; ++x)
        for (std::size_t y = 0; y < height; ++y)
            for (std::size_t c = 0; c < 4; ++c)
                out.rgba[(y * width + x) * 4 + c] = columns[(x * height + y) * 4 + c];
    return out;
}

std::span<const CommandSpec> picture_edit_commands() { return kPictureEditCommands; }

}

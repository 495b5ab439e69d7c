/*
 * Edits the pixels of the selected picture or swaps in another one. An edit decodes the picture's
 * media to straight RGBA, changes the raster and stores it as a PNG which the picture then points
 * at. session.picture_bases ties a stored result to the picture its chain of edits began with.
 * Color, transparency and corrections decode that base, so a new setting replaces an earlier one,
 * while effects, styles, borders, compression, icon colour and background removal decode the
 * current picture and build on it. picture_change stores the given bytes as they are.
 */
#include "engine/cmd/objects/picture_edit.h"

#include "base/base64.h"
#include "base/files.h"
#include "base/try.h"
#include "doc/construct.h"
#include "doc/props/prop_values.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/file_access.h"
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

// At four bytes a pixel this comes to 320 million bytes, which fits under the decoder's byte limit
// below. A picture of 10000 by 8000 pixels is just allowed.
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
    // A name without an entry counts as its own base, which is how a chain starts.
    const auto found = session.picture_bases.find(name);
    return found == session.picture_bases.end() ? name : found->second;
}

// Step 3: the picture decoded, refused before any pixel buffer when too large to edit.
[[nodiscard]] Result<Raster> load_picture_raster(const Session& session, const std::string& name)
{
    // Two cases count as missing: no item under the name, and an item whose handle holds no data.
    const base::Bytes* bytes = session.document.media->get(name);
    if (!bytes || !*bytes)
        return tl::make_unexpected(CommandError::failed("picture data missing"));
    const std::span<const std::uint8_t> data(**bytes);
    if (!render::picture_format(data))
        return tl::make_unexpected(CommandError::failed("can't decode the picture: not a PNG, JPEG, GIF, WebP, TIFF "
                                                        "or BMP picture"));
    // Checks the size the header states, before the cost of decoding. An unreadable header passes
    // here and is left to the decoder's limits and the check after it. The 64-bit product matters:
    // 65536 by 65536 would wrap to 0 in 32 bits.
    if (const auto header = render::picture_pixel_size(data);
        header && std::uint64_t{header->width} * header->height > kMaxEditPixels)
        return tl::make_unexpected(CommandError::failed("picture is too large to edit"));
    auto decoded = render::decode_picture(data, kEditLimits);
    if (!decoded)
        return tl::make_unexpected(CommandError::failed("can't decode the picture: the picture is damaged or larger "
                                                        "than 512 MB decoded"));
    // Repeated on the decoded size, since the header may have given none.
    if (std::uint64_t{decoded->width} * decoded->height > kMaxEditPixels)
        return tl::make_unexpected(CommandError::failed("picture is too large to edit"));
    return Raster{decoded->width, decoded->height, std::move(decoded->rgba)};
}

// Step 4: the raster stored as PNG, its base remembered and the picture pointed at it.
[[nodiscard]] Result<json::Value> store_edited_picture(Session& session, const std::string& source, Raster raster)
{
    std::string error;
    auto png = render::encode_png_straight(std::move(raster.rgba), raster.width, raster.height, &error);
    // An empty result means the encoder failed; its own message is preferred when it left one.
    // Nothing in the document has changed up to this point.
    if (png.empty())
        return tl::make_unexpected(CommandError::failed(error.empty() ? "PNG encode failed" : error));
    const std::string name =
        doc::add_media(session.document, std::make_shared<const std::vector<std::uint8_t>>(std::move(png)), "png");
    // Read before the update at the end, which points the picture at `name` and so loses the old
    // media name.
    std::optional<std::string> current;
    if (const auto selected = first_selected_object(session))
        if (const auto* image = std::get_if<doc::InlineObject::Image>(&selected->object.value))
            current = image->media;
    // Finds the base to record. If `source` came out of an earlier edit, its base carries over.
    // Otherwise the picture's present media leads there: once A has been edited into B, a colour
    // change decodes A, which has no entry, but B's entry names A, so the new item is tied to A as
    // well. A picture edited for the first time becomes the base itself.
    std::string base = name;
    if (const auto found = session.picture_bases.find(source); found != session.picture_bases.end())
        base = found->second;
    else if (current) {
        const auto again = session.picture_bases.find(*current);
        base = again != session.picture_bases.end() ? again->second : *current;
    }
    // emplace leaves an entry that already exists for this name as it was.
    session.picture_bases.emplace(name, base);
    return update_selected_object(session, [&name](doc::InlineObject& object) {
        if (auto* image = std::get_if<doc::InlineObject::Image>(&object.value))
            image->media = name;
    });
}

// Clamps first, because casting a float outside the byte range is undefined, then drops the
// fraction: 127.9 gives 127.
std::uint8_t to_byte(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0F, 255.0F)); }

[[nodiscard]] Result<json::Value> picture_color(Session& session, const json::Value& params)
{
    const std::string_view mode = param_str(params, "mode").value_or("grayscale");
    // A percentage: 0 removes the colour, 100 keeps it, and higher values strengthen it. It
    // matters just for the last branch below.
    const float factor = param_f32(params, "saturation").value_or(100) / 100;
    const std::string current = TRY(selected_picture(session));
    // Working from the base lets one mode follow another: sepia chosen after grayscale still has
    // the original colours to start from.
    const std::string source = base_media_name(session, current);
    Raster raster = TRY(load_picture_raster(session, source));
    // Steps through whole pixels of four bytes and leaves alpha, at i + 3, alone.
    for (std::size_t i = 0; i + 3 < raster.rgba.size(); i += 4) {
        const float r = raster.rgba[i];
        const float g = raster.rgba[i + 1];
        const float b = raster.rgba[i + 2];
        // The weights add up to 1, so greys keep their value. Pure red gives 76.
        const float l = (0.299F * r + 0.587F * g) + 0.114F * b;
        std::array<float, 3> out{};
        if (mode == "grayscale") {
            out = {l, l, l};
        } else if (mode == "sepia") {
            // The red weights add up to 1.351 and the green ones to 1.203, so light pixels would
            // pass 255 without the limit. White becomes (255, 255, 238).
            out = {std::min(0.393F * r + 0.769F * g + 0.189F * b, 255.0F),
                   std::min(0.349F * r + 0.686F * g + 0.168F * b, 255.0F),
                   std::min(0.272F * r + 0.534F * g + 0.131F * b, 255.0F)};
        } else if (mode == "washout") {
            // Squeezes the range into its upper part: 0 becomes 165 and 255 stays 255.
            out = {r * 0.35F + 165.75F, g * 0.35F + 165.75F, b * 0.35F + 165.75F};
        } else if (mode == "blackAndWhite") {
            const float v = l > 127 ? 255 : 0;
            out = {v, v, v};
        } else if (mode == "tint") {
            // Black becomes (23, 36, 87) and white (176, 189, 240), so the result keeps light and
            // dark apart but in a bluish range.
            const float t = 0.6F * l;
            out = {t + 23.6F, t + 36.4F, t + 87.6F};
        } else {
            // Saturation, and a mode matching none of the names above. Each channel moves away
            // from or towards the grey value: (200, 100, 100) has l = 129.9, and at 200 percent
            // becomes (255, 70, 70), the red being cut from 270.1.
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
    // The formula below would be 0 / 0 here; its limit is 1.
    if (x < 1e-9)
        return 1;
    if (x >= 3)
        return 0;
    // The product of two sinc curves. It goes below zero between 1 and 2, for instance to about
    // -0.135 at 1.5, so a weighted sum can leave the byte range and has to be clamped by the
    // caller.
    const double px = std::numbers::pi * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

// One axis at a time: `lines` lines of `from` samples become lines of `to` samples. Bytes in and
// out, so that the pass between the two axes costs no more than the picture itself.
std::vector<std::uint8_t> resample_axis(const std::vector<std::uint8_t>& in, std::size_t lines, std::size_t from, std::size_t to,
                                 std::size_t line_stride, std::size_t sample_stride)
{
    // The strides count pixels, not bytes, and describe the input alone; the output is packed with
    // `to` samples a line. `from` must be at least 1, since the edge clamp below needs a sample to
    // repeat.
    std::vector<std::uint8_t> out(lines * to * 4);
    // Above 1 when shrinking, and the kernel is then stretched by the same factor so that no
    // source samples are skipped. Going from 4000 to 1600 gives 2.5 and a reach of 7.5 samples to
    // either side; enlarging keeps the reach at 3.
    const double scale = static_cast<double>(from) / static_cast<double>(to);
    const double support = 3 * std::max(scale, 1.0);
    const double widen = std::max(scale, 1.0);
    std::vector<double> weights;
    for (std::size_t j = 0; j < to; ++j) {
        // Lines up the centres of pixels and not their corners. From 4 samples to 2, output 0 sits
        // at 0.5, halfway between source samples 0 and 1.
        const double centre = (static_cast<double>(j) + 0.5) * scale - 0.5;
        const auto first = static_cast<std::ptrdiff_t>(std::floor(centre - support));
        const auto last = static_cast<std::ptrdiff_t>(std::ceil(centre + support));
        // The weights depend on the output position alone, so they are worked out once here and
        // shared by all lines.
        weights.clear();
        double total = 0;
        for (std::ptrdiff_t k = first; k <= last; ++k) {
            const double w = lanczos3((static_cast<double>(k) - centre) / widen);
            weights.push_back(w);
            total += w;
        }
        // Keeps the division below defined.
        if (total == 0)
            total = 1;
        for (std::size_t line = 0; line < lines; ++line) {
            std::array<double, 4> sum{};
            for (std::ptrdiff_t k = first; k <= last; ++k) {
                // Positions outside the line take the nearest edge sample. `k` is signed because
                // `first` is below zero near the start.
                const auto at = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(k, 0, static_cast<std::ptrdiff_t>(from) - 1));
                const double w = weights[static_cast<std::size_t>(k - first)];
                const std::uint8_t* sample = &in[(line * line_stride + at * sample_stride) * 4];
                for (std::size_t c = 0; c < 4; ++c)
                    sum[c] += w * sample[c];
            }
            std::uint8_t* target = &out[(line * to + j) * 4];
            // Dividing by the sum of the weights keeps an even area at its own colour; the clamp
            // catches overshoot from the negative weights.
            for (std::size_t c = 0; c < 4; ++c)
                target[c] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[c] / total), 0L, 255L));
        }
    }
    return out;
}

// A separable Gaussian blur of every channel, alpha included, edges repeated.
std::vector<std::uint8_t> gaussian_blur(const Raster& raster, double sigma, int taps)
{
    // `taps` must be odd: the loops below run from -half to half, which visits exactly `taps`
    // kernel entries just when there is a middle one. `sigma` must not be 0, because it is divided
    // by.
    const int half = taps / 2;
    std::vector<double> kernel(static_cast<std::size_t>(taps));
    double total = 0;
    for (int i = 0; i < taps; ++i) {
        const double x = i - half;
        kernel[static_cast<std::size_t>(i)] = std::exp(-x * x / (2 * sigma * sigma));
        total += kernel[static_cast<std::size_t>(i)];
    }
    // Makes the weights add up to 1, so the blur doesn't lighten or darken the picture.
    for (double& k : kernel)
        k /= total;
    const std::size_t w = raster.width;
    const std::size_t h = raster.height;
    // The horizontal pass keeps floats, so rounding to bytes happens once, after the vertical
    // pass. Two passes cost 2 * taps samples a pixel instead of taps * taps.
    std::vector<float> pass(raster.rgba.size());
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            for (std::size_t c = 0; c < 4; ++c) {
                double sum = 0;
                for (int i = -half; i <= half; ++i) {
                    // Worked out in signed numbers, since x + i is negative near the left edge.
                    const auto sx = static_cast<std::size_t>(
                        std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(x) + i, 0, static_cast<std::ptrdiff_t>(w) - 1));
                    sum += kernel[static_cast<std::size_t>(i + half)] * raster.rgba[(y * w + sx) * 4 + c];
                }
                pass[(y * w + x) * 4 + c] = static_cast<float>(sum);
            }
    // The vertical pass reads the finished horizontal one and writes to a separate buffer, so no
    // blurred pixel feeds into its neighbours.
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

// Takes for each output pixel the source pixel at the scaled-down position, without mixing
// colours. Both source sides must be at least 1.
Raster resize_nearest(const Raster& source, std::uint32_t width, std::uint32_t height)
{
    Raster out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    for (std::uint32_t y = 0; y < height; ++y) {
        // Integer division rounds down: from 10 rows to 120, rows 24 to 35 all read source row 2.
        // Multiplying in size_t, before dividing, keeps large sides from overflowing.
        const std::size_t sy = std::min<std::size_t>(std::size_t{y} * source.height / height, source.height - 1);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t sx = std::min<std::size_t>(std::size_t{x} * source.width / width, source.width - 1);
            std::copy_n(&source.rgba[(sy * source.width + sx) * 4], 4, &out.rgba[(std::size_t{y} * width + x) * 4]);
        }
    }
    return out;
}

// Decodes the current picture and not its base, so effects can be applied one on top of another.
[[nodiscard]] Result<json::Value> picture_effects(Session& session, const json::Value& params)
{
    const std::string_view effect = param_str(params, "effect").value_or("blur");
    const std::string source = TRY(selected_picture(session));
    Raster raster = TRY(load_picture_raster(session, source));
    if (effect == "blur") {
        // The lengths 17 and 11 used here are what blur_taps gives for deviations of 3 and 2.
        raster.rgba = gaussian_blur(raster, 3.0, 17);
    } else if (effect == "sharpen") {
        const auto blurred = gaussian_blur(raster, 2.0, 11);
        for (std::size_t i = 0; i < raster.rgba.size(); ++i) {
            const int o = raster.rgba[i];
            const int b = blurred[i];
            // An unsharp mask: the difference from the blurred picture is added once more, so 200
            // over a blurred 180 becomes 220. Differences of 2 or less are left alone, which keeps
            // faint noise from being amplified.
            if (std::abs(o - b) > 2)
                raster.rgba[i] = static_cast<std::uint8_t>(std::clamp(o + (o - b), 0, 255));
        }
    } else if (effect == "invert") {
        for (std::size_t i = 0; i + 3 < raster.rgba.size(); i += 4)
            for (std::size_t k = 0; k < 3; ++k)
                raster.rgba[i + k] = static_cast<std::uint8_t>(255 - raster.rgba[i + k]);
    } else if (effect == "posterize") {
        // Integer division leaves four levels, 0 to 3, spread over the full range as 0, 85, 170
        // and 255. A value of 100 becomes 85.
        for (std::size_t i = 0; i + 3 < raster.rgba.size(); i += 4)
            for (std::size_t k = 0; k < 3; ++k)
                raster.rgba[i + k] = static_cast<std::uint8_t>(raster.rgba[i + k] / 64 * 85);
    } else if (effect == "pixelate") {
        // Shrinking to a twelfth and enlarging again gives blocks of one colour each: 120 pixels
        // become 10 and then 10 blocks of 12. The lower limit of 1 keeps sides under 12 pixels
        // from vanishing.
        const Raster small =
            resize_nearest(raster, std::max<std::uint32_t>(raster.width / 12, 1), std::max<std::uint32_t>(raster.height / 12, 1));
        raster = resize_nearest(small, raster.width, raster.height);
    }
    return store_edited_picture(session, source, std::move(raster));
}

std::uint32_t max_pixels_param(const json::Value& params)
{
    // Missing, non-numeric, negative and non-finite values give 1600, while a usable number is
    // brought into 32 to 20000: 10 becomes 32, and 99.7 becomes 99.
    const json::Value* value = param_member(params, "maxPixels");
    if (!value || !value->is_number())
        return 1600;
    double n = 0;
    // Whole numbers are read as such; fractions and negatives take the other branch.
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
    // A picture within the budget keeps its pixel size but is still stored anew as PNG.
    if (std::max(raster.width, raster.height) > budget) {
        // The smaller ratio fits both sides and keeps the proportions: 4000 by 3000 with a budget
        // of 1600 gives 0.4, hence 1600 by 1200. The floor of 1 in `side` matters for thin
        // pictures, whose short side could round to 0.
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
    // The colour is settled before the picture is decoded, so a bad one costs nothing. Missing and
    // unreadable colours give the same error.
    const auto colour = text ? doc::parse_color(*text) : std::nullopt;
    if (!colour)
        return tl::make_unexpected(CommandError::bad_params("`color` (RRGGBB) is required"));
    const std::string source = TRY(selected_picture(session));
    Raster raster = TRY(load_picture_raster(session, source));
    // Gives the whole picture one colour and keeps alpha, so the shape of the icon lives on in its
    // transparency.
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
    // The share of alpha that remains: 0 percent gives 1, 50 gives 0.5 and 100 gives 0.
    const float keep = percent / -100.0F + 1.0F;
    const std::string current = TRY(selected_picture(session));
    // From the base, so 50 percent set twice is still 50 and not 75.
    const std::string source = base_media_name(session, current);
    Raster raster = TRY(load_picture_raster(session, source));
    // Starts at 3 to visit the alpha bytes alone. Scaling the existing alpha keeps pixels that
    // were transparent before transparent.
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
    // Pixels are compared with this one colour and not with the neighbour they were reached from,
    // so a slow gradient can't carry the fill across the picture.
    const float r0 = raster.rgba[0];
    const float g0 = raster.rgba[1];
    const float b0 = raster.rgba[2];
    const std::size_t count = std::size_t{w} * h;
    std::vector<std::uint8_t> visited(count, 0);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stack;
    // Room for the border seeds pushed next, two rows and two columns; the corners are among them
    // twice.
    stack.reserve(2 * (std::size_t{w} + h));
    // Seeding the whole border, not just the first corner, also reaches background areas that the
    // subject cuts off from each other.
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
        // A pixel may be pushed several times before it is popped, so the flag is tested here and
        // not at the push.
        if (at >= count || visited[at])
            continue;
        // Set before the colour test, so a pixel outside the tolerance isn't measured again
        // either.
        visited[at] = 1;
        std::uint8_t* pixel = &raster.rgba[at * 4];
        // The largest difference among the three channels. With a white corner and tolerance 30, a
        // grey of 225 is cleared and one of 224 stops the fill.
        const float d = std::max({std::abs(pixel[0] - r0), std::abs(pixel[1] - g0), std::abs(pixel[2] - b0)});
        if (d > tolerance)
            continue;
        // Just alpha is cleared; the colour bytes stay in place.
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
    // A tolerance of 0 clears exact matches alone, while 255 lets the fill reach the whole
    // picture.
    clear_edge_background(raster, tolerance);
    return store_edited_picture(session, source, std::move(raster));
}

// --- Corrections, styles, borders and replacement --------------------------------------------------

// A framed raster is bounded like the pictures these commands edit, with room for the frame.
constexpr std::uint64_t kMaxFramedPixels = 2 * kMaxEditPixels;
constexpr std::size_t kMaxChangeBytes = 256ULL << 20;
constexpr std::array<std::uint8_t, 4> kWhite{255, 255, 255, 255};
constexpr std::array<std::uint8_t, 4> kDarkGrey{40, 40, 40, 255};

// 0 stands for "leave alone", so missing, non-numeric and non-finite values all skip that
// correction.
float correction_param(const json::Value& params, std::string_view key)
{
    const json::Value* value = params.is_object() ? param_member(params, key) : nullptr;
    if (!value || !value->is_number())
        return 0;
    const auto v = static_cast<float>(*value->as_f64());
    return std::isfinite(v) ? std::clamp(v, -100.0F, 100.0F) : 0.0F;
}

// The kernel length of the blur for a standard deviation, odd and at least 3.
int blur_taps(double sigma)
{
    // A deviation of 2 gives 11 and 3 gives 17. Setting the lowest bit makes an even length odd,
    // as gaussian_blur needs.
    const double t = std::max(((sigma - 0.8) / 0.3 + 1) * 2 + 1, 3.0);
    return static_cast<int>(t) | 1;
}

// Source over destination, both straight RGBA, the source's top-left corner at (ox, oy).
void composite(Raster& dest, const Raster& source, std::uint32_t ox, std::uint32_t oy)
{
    // Parts of the source beyond the right or bottom edge of the destination are left out.
    for (std::uint32_t y = 0; y < source.height && oy + y < dest.height; ++y) {
        for (std::uint32_t x = 0; x < source.width && ox + x < dest.width; ++x) {
            const std::uint8_t* s = &source.rgba[(std::size_t{y} * source.width + x) * 4];
            std::uint8_t* d = &dest.rgba[(std::size_t{oy + y} * dest.width + ox + x) * 4];
            const float as = s[3] / 255.0F;
            // Skipping clear source pixels is also what keeps `ao` above 0 for the division below.
            if (as == 0)
                continue;
            // An opaque pixel is copied byte for byte, free of rounding from the float path.
            if (as == 1) {
                std::copy_n(s, 4, d);
                continue;
            }
            const float ad = d[3] / 255.0F;
            // Colours are weighted by their alpha and then divided by the joint alpha, because
            // straight RGBA stores them unweighted. A source alpha of 0.4 over an opaque pixel
            // gives ao = 1 and a mix of 40 percent source and 60 percent destination.
            const float ao = as + ad - as * ad;
            for (std::size_t c = 0; c < 3; ++c) {
                const float v = (s[c] / 255.0F * as + d[c] / 255.0F * ad * (1 - as)) / ao;
                d[c] = static_cast<std::uint8_t>(std::clamp(v * 255.0F, 0.0F, 255.0F));
            }
            d[3] = static_cast<std::uint8_t>(std::clamp(ao * 255.0F, 0.0F, 255.0F));
        }
    }
}

[[nodiscard]] Result<Raster> blank_raster(std::uint64_t width, std::uint64_t height, std::array<std::uint8_t, 4> fill)
{
    // Checked before the buffer is allocated. The side limits are tested ahead of the product, so
    // it can't overflow, and the casts below lose nothing.
    if (width == 0 || height == 0 || width > 65535 || height > 65535 || width * height > kMaxFramedPixels)
        return tl::make_unexpected(CommandError::failed("the framed picture would be too large"));
    Raster out{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
    out.rgba.resize(static_cast<std::size_t>(width * height * 4));
    for (std::size_t i = 0; i < out.rgba.size(); i += 4)
        std::copy(fill.begin(), fill.end(), out.rgba.begin() + static_cast<std::ptrdiff_t>(i));
    return out;
}

[[nodiscard]] Result<Raster> frame_picture(const Raster& raster, std::uint32_t b, std::array<std::uint8_t, 4> color)
{
    // The border adds `b` on all four sides: 100 by 80 with b = 4 becomes 108 by 88. The whole
    // raster starts in the frame colour, so transparent parts of the picture show that colour
    // through. The sums are 64-bit so that an oversized frame is refused and doesn't wrap.
    Raster out = TRY(blank_raster(std::uint64_t{raster.width} + 2ULL * b, std::uint64_t{raster.height} + 2ULL * b, color));
    composite(out, raster, b, b);
    return out;
}

[[nodiscard]] Result<json::Value> picture_corrections(Session& session, const json::Value& params)
{
    // The steps run in a fixed order, brightness, contrast, then sharpness, each on the clamped
    // bytes of the one before. Changing the order changes the result.
    const float brightness = correction_param(params, "brightness");
    const float contrast = correction_param(params, "contrast");
    const float sharpen = correction_param(params, "sharpen");
    const std::string current = TRY(selected_picture(session));
    const std::string source = base_media_name(session, current);
    Raster raster = TRY(load_picture_raster(session, source));
    if (brightness != 0) {
        // Maps 100 percent to the byte range and cuts off the fraction: 10 gives 25.
        const auto offset = static_cast<std::int32_t>(brightness * 2.55F);
        for (std::size_t i = 0; i + 3 < raster.rgba.size(); i += 4)
            for (std::size_t c = 0; c < 3; ++c)
                raster.rgba[i + c] = static_cast<std::uint8_t>(std::clamp<std::int32_t>(raster.rgba[i + c] + offset, 0, 255));
    }
    if (contrast != 0) {
        // Squaring makes the factor grow faster than the setting: 50 gives 2.25, -50 gives 0.25.
        // Values move away from or towards the middle, so at 50 a value of 153 becomes 184.
        const float base = (contrast + 100) / 100;
        const float f = base * base;
        for (auto& v : raster.rgba)
            v = static_cast<std::uint8_t>(std::clamp(((v / 255.0F - 0.5F) * f + 0.5F) * 255.0F, 0.0F, 255.0F));
    }
    if (sharpen > 0) {
        // The deviation runs from just above 1 to 3 as the setting goes up to 100; the same mask
        // and threshold as the sharpen effect follow.
        const double sigma = sharpen / 50.0 + 1;
        const auto blurred = gaussian_blur(raster, sigma, blur_taps(sigma));
        for (std::size_t i = 0; i < raster.rgba.size(); ++i) {
            const int v = raster.rgba[i];
            const int u = blurred[i];
            if (std::abs(v - u) > 2)
                raster.rgba[i] = static_cast<std::uint8_t>(std::clamp(2 * v - u, 0, 255));
        }
    } else if (sharpen < 0) {
        // Negative settings soften instead: -25 gives a deviation of 1 and -100 gives 4.
        const double sigma = -sharpen / 25.0;
        if (std::isnormal(sigma))
            raster.rgba = gaussian_blur(raster, sigma, blur_taps(sigma));
    }
    return store_edited_picture(session, source, std::move(raster));
}

[[nodiscard]] Result<Raster> styled_picture(const Raster& raster, std::string_view style)
{
    const std::uint32_t w = raster.width;
    const std::uint32_t h = raster.height;
    // The frame width follows the longer side, 10 for a picture of 400 by 300. Below 200 pixels it
    // is held at 4.
    std::uint32_t b = std::max(w, h) / 40;
    if (b < 5)
        b = 4;
    // With 400 by 300 and b = 10 the canvas is 420 by 320. The shadow block starts at (15, 15) and
    // ends at (415, 315), so 15 pixels of it show past the right and bottom edges, with 5 left
    // over for the blur to fade into.
    if (style == "shadow") {
        const std::uint64_t cw = std::uint64_t{w} + 2ULL * b;
        const std::uint64_t ch = std::uint64_t{h} + 2ULL * b;
        Raster canvas = TRY(blank_raster(cw, ch, {0, 0, 0, 0}));
        Raster shadow = TRY(blank_raster(cw, ch, {0, 0, 0, 0}));
        const Raster block = TRY(blank_raster(w, h, {0, 0, 0, 90}));
        composite(shadow, block, b + b / 2, b + b / 2);
        const double sigma = b * 0.5;
        shadow.rgba = gaussian_blur(shadow, sigma, blur_taps(sigma));
        // The shadow goes down first and the picture over it; the other way round the shadow would
        // darken the picture.
        composite(canvas, shadow, 0, 0);
        composite(canvas, raster, 0, 0);
        return canvas;
    }
    if (style == "rounded" || style == "softEdge") {
        Raster out = raster;
        const float fw = static_cast<float>(w);
        const float fh = static_cast<float>(h);
        // Both styles fade alpha by the distance to the outline. `rounded` has a corner radius and
        // a thin fade that smooths the edge; `softEdge` has square corners and a fade 8 percent of
        // the shorter side wide, at least 2 pixels.
        const float r = style == "rounded" ? 0.12F * std::min(fw, fh) : 0.0F;
        const float feather = style == "rounded" ? 1.5F : std::max(0.08F * std::min(fw, fh), 2.0F);
        for (std::uint32_t y = 0; y < h; ++y) {
            for (std::uint32_t x = 0; x < w; ++x) {
                // Distances are measured from the centre of the pixel.
                const float xc = static_cast<float>(x) + 0.5F;
                const float yc = static_cast<float>(y) + 0.5F;
                const float dx = std::max({r - xc, xc - (fw - r), 0.0F});
                const float dy = std::max({r - yc, yc - (fh - r), 0.0F});
                // Inside a corner square, where dx and dy are both positive, the distance is taken
                // to the arc; elsewhere it is the distance to the nearest side. At 100 by 100 the
                // radius is 12, and the corner pixel, 16.3 from the arc's centre, gets about -4.3
                // and so becomes clear.
                const float d = r > 0 && dx > 0 && dy > 0 ? r - std::sqrt(dx * dx + dy * dy)
                                                          : std::min({xc, fw - xc, yc, fh - yc});
                std::uint8_t& alpha = out.rgba[(std::size_t{y} * w + x) * 4 + 3];
                // Multiplies the alpha already there, so transparent areas are never made more
                // opaque.
                alpha = static_cast<std::uint8_t>(std::clamp(alpha * std::clamp(d / feather, 0.0F, 1.0F), 0.0F, 255.0F));
            }
        }
        return out;
    }
    // Two frames in turn: with b = 10, 20 pixels of white and then 5 of dark grey around it, so
    // 400 by 300 grows to 450 by 350.
    if (style == "thickFrame") {
        const Raster white = TRY(frame_picture(raster, 2 * b, kWhite));
        return frame_picture(white, b / 2, kDarkGrey);
    }
    // simpleFrame, and also a style name that matched none of the above.
    return frame_picture(raster, b, kWhite);
}

[[nodiscard]] Result<json::Value> picture_style(Session& session, const json::Value& params)
{
    std::string_view style = param_str(params, "style").value_or("simpleFrame");
    if (style.empty())
        style = "simpleFrame";
    const std::string source = TRY(selected_picture(session));
    const Raster raster = TRY(load_picture_raster(session, source));
    // Frames and shadows enlarge the raster, so a style applied to a styled picture adds to its
    // size again.
    Raster styled = TRY(styled_picture(raster, style));
    return store_edited_picture(session, source, std::move(styled));
}

std::uint32_t border_width(const json::Value& params)
{
    const json::Value* value = params.is_object() ? param_member(params, "width") : nullptr;
    // Unusable and negative values keep the usual 4, whereas 0 is a valid number and is raised to
    // 1 by the clamp at the end.
    std::uint64_t width = 4;
    if (value && value->is_u64()) {
        width = *value->as_u64();
    } else if (value && value->is_number()) {
        const double v = *value->as_f64();
        // Limited before the cast, because a double too large for the integer type has no defined
        // result; 1e9 is still far above the final limit of 200.
        if (std::isfinite(v) && v >= 0)
            width = static_cast<std::uint64_t>(std::min(v, 1e9));
    }
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(width, 1, 200));
}

[[nodiscard]] Result<json::Value> picture_border(Session& session, const json::Value& params)
{
    doc::Rgb color{};
    // A colour that is missing or can't be parsed falls back to the default doc::Rgb and is not an
    // error.
    if (const auto text = param_str(params, "color"))
        color = doc::parse_color(*text).value_or(doc::Rgb{});
    const std::uint32_t width = border_width(params);
    const std::string source = TRY(selected_picture(session));
    const Raster raster = TRY(load_picture_raster(session, source));
    Raster framed = TRY(frame_picture(raster, width, {color.r, color.g, color.b, 255}));
    return store_edited_picture(session, source, std::move(framed));
}

std::string_view picture_extension(std::span<const std::uint8_t> bytes)
{
    // Looks at the leading bytes alone. That is enough because the caller has already decoded the
    // data as a picture; the RIFF mark, for one, is shared with other kinds of file.
    auto starts = [&](std::initializer_list<std::uint8_t> prefix) {
        return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
    };
    if (bytes.size() < 4)
        return "png";
    if (starts({'B', 'M'}))
        return "bmp";
    if (starts({'G', 'I', 'F'}))
        return "gif";
    if (starts({'I', 'I', '*', 0}) || starts({'M', 'M', 0, '*'}))
        return "tiff";
    if (starts({'R', 'I', 'F', 'F'}))
        return "webp";
    if (starts({0xFF, 0xD8}))
        return "jpeg";
    // PNG isn't tested for: it is what remains when no other mark fits.
    return "png";
}

[[nodiscard]] Result<json::Value> picture_change(Session& session, const json::Value& params)
{
    std::vector<std::uint8_t> bytes;
    // `data` wins when both are given, and `path` is then not looked at.
    if (const auto data = param_str(params, "data")) {
        auto decoded = base::base64_decode(*data, base::Base64Padding::Optional);
        if (!decoded)
            return tl::make_unexpected(CommandError::bad_params("bad base64"));
        bytes = std::move(*decoded);
    } else if (const auto path = param_str(params, "path")) {
        // The path has to be allowed before the file is opened; a refusal returns from here.
        TRY(automation_read_path(*path));
        auto read = base::read_file_limited(*path, kMaxChangeBytes, "image");
        if (!read)
            return tl::make_unexpected(CommandError::failed(read.error().message()));
        bytes = std::move(*read);
    } else {
        return tl::make_unexpected(CommandError::bad_params("`path` or `data` required"));
    }
    // Checked by decoding under the edit limits; the pixels are not kept.
    if (!render::picture_format(bytes) || !render::decode_picture(bytes, kEditLimits))
        return tl::make_unexpected(CommandError::failed("not a supported image"));
    // Worked out before the bytes are moved into the media store. It refers to fixed text and not
    // to `bytes`, so it stays valid after the move.
    const std::string_view extension = picture_extension(bytes);
    const std::string name = doc::add_media(
        session.document, std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), extension);
    // Adds nothing to picture_bases, so unless this name has an entry already, the next edit
    // treats the new picture as the start of its own chain.
    return update_selected_object(session, [&name](doc::InlineObject& object) {
        if (auto* image = std::get_if<doc::InlineObject::Image>(&object.value))
            image->media = name;
    });
}

// The fallbacks and limits in these tables restate the defaults and clamps written in the command
// functions, so a change to one needs the same change in the other.
constexpr ParamSpec kIconColorParams[] = {
    {.name = "color", .type = ParamType::String, .required = true, .hint = "RRGGBB"}};
constexpr ParamSpec kTransparencyParams[] = {
    {.name = "percent", .type = ParamType::Number, .fallback = "50", .min = 0, .max = 100}};
constexpr ParamSpec kRemoveBackgroundParams[] = {
    {.name = "tolerance", .type = ParamType::Number, .fallback = "30", .min = 0, .max = 255}};
// These names are compared as text in picture_color. "saturation" has no comparison of its own and
// reaches the final branch.
constexpr std::string_view kColorModes[] = {"grayscale", "sepia", "washout", "blackAndWhite", "saturation", "tint"};
constexpr ParamSpec kColorParams[] = {
    {.name = "mode", .type = ParamType::String, .fallback = "\"grayscale\"", .choices = kColorModes},
    {.name = "saturation", .type = ParamType::Number, .fallback = "100", .description = "percent, 0-400"},
};
constexpr std::string_view kEffectNames[] = {"blur", "sharpen", "invert", "posterize", "pixelate"};
constexpr ParamSpec kEffectsParams[] = {
    {.name = "effect", .type = ParamType::String, .fallback = "\"blur\"", .choices = kEffectNames}};
constexpr ParamSpec kCompressParams[] = {
    {.name = "maxPixels", .type = ParamType::Count, .fallback = "1600", .min = 32, .max = 20000,
     .description = "the longer side's pixels at most"}};
constexpr ParamSpec kCorrectionsParams[] = {
    {.name = "brightness", .type = ParamType::Number, .fallback = "0", .min = -100, .max = 100},
    {.name = "contrast", .type = ParamType::Number, .fallback = "0", .min = -100, .max = 100},
    {.name = "sharpen", .type = ParamType::Number, .fallback = "0", .min = -100, .max = 100},
};
// One of the two is needed; data comes first.
constexpr ParamSpec kChangeParams[] = {
    {.name = "path", .type = ParamType::String},
    {.name = "data", .type = ParamType::String, .description = "the picture's bytes in base64"},
};
// "simpleFrame" is likewise handled by the last return of styled_picture and not by a test of its
// name.
constexpr std::string_view kPictureStyles[] = {"simpleFrame", "thickFrame", "rounded", "softEdge", "shadow"};
constexpr ParamSpec kStyleParams[] = {
    {.name = "style", .type = ParamType::String, .fallback = "\"simpleFrame\"", .choices = kPictureStyles}};
constexpr ParamSpec kBorderParams[] = {
    {.name = "color", .type = ParamType::String, .description = "RRGGBB"},
    {.name = "width", .type = ParamType::Count, .fallback = "4", .min = 1, .max = 200, .description = "pixels"},
};

// Each entry describes its parameters twice, as readable text and through declare_params, and the
// two have to agree.
constexpr std::array kPictureEditCommands = {
    CommandSpec{"picture.corrections", "Corrections", "Picture Format › Adjust", "",
                R"({"brightness"?: -100..100, "contrast"?: -100..100, "sharpen"?: -100..100})", need_picture_selected,
                picture_corrections, true, carrying_connectors({}), declare_params(kCorrectionsParams)},
    CommandSpec{"picture.color", "Color", "Picture Format › Adjust", "",
                R"({"mode"?: "grayscale|sepia|washout|blackAndWhite|saturation|tint" (default grayscale), "saturation"?: 0..400})",
                need_picture_selected, picture_color, true, carrying_connectors({}), declare_params(kColorParams)},
    CommandSpec{"picture.iconColor", "Icon Color", "Picture Format › Adjust", "", R"({"color": "RRGGBB"})",
                need_picture_selected, picture_icon_color, true, carrying_connectors({}), declare_params(kIconColorParams)},
    CommandSpec{"picture.effects", "Artistic Effects", "Picture Format › Adjust", "",
                R"({"effect"?: "blur|sharpen|invert|posterize|pixelate" (default blur)})", need_picture_selected, picture_effects, true, carrying_connectors({}), declare_params(kEffectsParams)},
    CommandSpec{"picture.transparency", "Transparency", "Picture Format › Adjust", "", R"({"percent"?: 0..100 (default 50)})",
                need_picture_selected, picture_transparency, true, carrying_connectors({}), declare_params(kTransparencyParams)},
    CommandSpec{"picture.removeBackground", "Remove Background", "Picture Format › Adjust", "",
                R"({"tolerance"?: 0..255})", need_picture_selected, picture_remove_background, true, carrying_connectors({}), declare_params(kRemoveBackgroundParams)},
    CommandSpec{"picture.compress", "Compress Pictures", "Picture Format › Adjust", "", R"({"maxPixels"?: n})",
                need_picture_selected, picture_compress, true, carrying_connectors({}), declare_params(kCompressParams)},
};

constexpr std::array kPictureStyleCommands = {
    CommandSpec{"picture.change", "Change Picture", "Picture Format › Adjust", "",
                R"({"path"?: string, "data"?: base64})", need_picture_selected, picture_change, true, carrying_connectors({}), declare_params(kChangeParams)},
    CommandSpec{"picture.style", "Picture Styles", "Picture Format › Picture Styles", "",
                R"({"style"?: "simpleFrame|thickFrame|rounded|softEdge|shadow" (default simpleFrame)})", need_picture_selected, picture_style,
                true, carrying_connectors({}), declare_params(kStyleParams)},
    CommandSpec{"picture.border", "Picture Border", "Picture Format › Picture Styles", "",
                R"({"color"?: "RRGGBB", "width"?: px})", need_picture_selected, picture_border, true, carrying_connectors({}), declare_params(kBorderParams)},
};

}

// Both passes run along lines, so the picture is turned on its side between them and turned back
// at the end. Source sides must be at least 1.
Raster resize_lanczos3(const Raster& source, std::uint32_t width, std::uint32_t height)
{
    const std::size_t sw = source.width;
    const std::size_t sh = source.height;
    // Rows first (each of the sh rows from sw to width samples), then columns.
    const std::vector<std::uint8_t> rows = resample_axis(source.rgba, sh, sw, width, sw, 1);
    // Makes column x into line x of `sh` neighbouring samples, so the second pass can again step
    // by 1.
    std::vector<std::uint8_t> transposed(std::size_t{width} * sh * 4);
    for (std::size_t y = 0; y < sh; ++y)
        for (std::size_t x = 0; x < width; ++x)
            std::copy_n(&rows[(y * width + x) * 4], 4, &transposed[(x * sh + y) * 4]);
    const std::vector<std::uint8_t> columns = resample_axis(transposed, width, sh, height, sh, 1);
    Raster out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    // `columns` holds `width` lines of `height` samples each, hence the swapped index when turning
    // it back.
    for (std::size_t x = 0; x < width; ++x)
        for (std::size_t y = 0; y < height; ++y)
            for (std::size_t c = 0; c < 4; ++c)
                out.rgba[(y * width + x) * 4 + c] = columns[(x * height + y) * 4 + c];
    return out;
}

std::span<const CommandSpec> picture_edit_commands() { return kPictureEditCommands; }
std::span<const CommandSpec> picture_style_commands() { return kPictureStyleCommands; }

}

/*
 * Turns the raw header and pixel bytes of a bitmap record into an RGBA image with its place in the
 * drawing. decode_dib has the header parsed first, checks the rows and the colour table against
 * the bytes it was given, then clips the source rectangle to the bitmap and converts just the
 * pixels that remain. Blend and raster flags come afterwards, as a separate step that rewrites the
 * decoded pixels in place. Nothing is kept between calls.
 */
#include "metafile/dib.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace calvera::metafile {

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Little-endian read without a bounds check: the caller must have made sure that four bytes follow
// `at`.
std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t u16_at(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

// One channel of a bit-field pixel, scaled from the mask's width to 0..255.
std::uint8_t channel(std::uint32_t value, std::uint32_t mask)
{
    // An empty mask would make the shift 32, which is undefined for a 32-bit value, and m a zero
    // divisor.
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const std::uint64_t m = mask >> shift;
    const std::uint64_t c = (value & mask) >> shift;
    // Adding half of m rounds to nearest. With mask 0x7C00, m is 31, so a channel value of 16
    // gives (4080 + 15) / 31 = 132.
    return std::uint8_t(std::min<std::uint64_t>((c * 255 + m / 2) / m, 255));
}

}

std::int64_t sat_add(std::int64_t a, std::int64_t b)
{
    std::int64_t r = 0;
    // A sum can only overflow when both operands have the same sign, so the sign of b alone tells
    // which limit was passed.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? kMax : kMin;
    return r;
}

std::int64_t sat_sub(std::int64_t a, std::int64_t b)
{
    std::int64_t r = 0;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? kMax : kMin;
    return r;
}

std::int64_t sat_from_double(double v)
{
    if (std::isnan(v))
        return 0;
    // The literal is 2^63, the first double too large for the type. Converting an out-of-range
    // double is undefined, so both limits are tested before the cast, and NaN earlier still
    // because it fails every comparison.
    if (v >= 9.2233720368547758e18)
        return kMax;
    if (v <= -9.2233720368547758e18)
        return kMin;
    return std::int64_t(v);
}

std::optional<DibHeader> parse_dib_header(std::span<const std::uint8_t> b)
{
    // The last field read unconditionally is the four bytes at offset 32.
    if (b.size() < 36)
        return std::nullopt;
    const std::uint32_t size = u32_at(b, 0);
    const auto width = std::int32_t(u32_at(b, 4));
    const auto height = std::int32_t(u32_at(b, 8));
    const std::uint16_t bits = u16_at(b, 14);
    const std::uint32_t compression = u32_at(b, 16);
    const std::uint32_t used = u32_at(b, 32);
    if (size < 40 || width <= 0 || height == 0)
        return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return std::nullopt;
    if (compression != 0 && compression != 3)
        return std::nullopt;
    DibHeader h;
    h.width = std::uint32_t(width);
    // Negated in 64 bits, since the lowest 32-bit height, -2147483648, has no positive 32-bit
    // counterpart but its magnitude fits the unsigned field.
    h.height = height < 0 ? std::uint32_t(-std::int64_t(height)) : std::uint32_t(height);
    h.bits = bits;
    h.top_down = height < 0;
    h.table_offset = size;
    if (bits > 8) {
        // Pixels deeper than 8 bits do not index the table, yet decode_dib still requires the
        // header bytes to hold the entries counted here.
        h.colours = std::min<std::uint32_t>(used, 256);
    } else {
        const std::uint32_t full = 1U << bits;
        // A count of zero or one beyond the depth's range means a full table: at 4 bits, 0 and 300
        // both give 16, while 10 stays 10.
        h.colours = (used != 0 && used <= full) ? used : full;
    }
    if (compression == 3) {
        if (b.size() < 52)
            return std::nullopt;
        h.red_mask = u32_at(b, 40);
        h.green_mask = u32_at(b, 44);
        h.blue_mask = u32_at(b, 48);
        // The three masks follow a 40-byte header; a larger header holds them inside itself.
        if (size == 40)
            h.table_offset = size + 12;
    } else if (bits == 16) {
        h.red_mask = 0x7C00, h.green_mask = 0x03E0, h.blue_mask = 0x001F;
    } else if (bits >= 24) {
        h.red_mask = 0xFF0000, h.green_mask = 0x00FF00, h.blue_mask = 0x0000FF;
    }
    return h;
}

std::optional<DibImage> decode_dib(std::span<const std::uint8_t> header, std::span<const std::uint8_t> bits,
                                   bool keep_source_alpha, SourceRect src, DestRect dest)
{
    const auto parsed = parse_dib_header(header);
    if (!parsed)
        return std::nullopt;
    const DibHeader& h = *parsed;
    const std::uint64_t count = std::uint64_t(h.width) * h.height;
    if (count < 1 || count > kMaxDibPixels)
        return std::nullopt;
    // Rows are padded to four bytes. Five pixels at 24 bits take 15 bytes: (120 + 31) / 8 = 18,
    // and clearing the low two bits leaves 16. The result is at least 4, so the division below has
    // no zero divisor.
    const std::uint64_t stride = ((std::uint64_t(h.width) * h.bits + 31) / 8) & ~std::uint64_t(3);
    if (bits.size() / stride < h.height)
        return std::nullopt;
    if (std::uint64_t(h.table_offset) + 4ULL * h.colours > header.size())
        return std::nullopt;
    const std::int64_t width = h.width, height = h.height;
    if (src.w < 1 || src.h < 1)
        src = {0, 0, width, height};
    // For a bottom-up bitmap y counts from the lowest row, so it is turned into a distance from
    // the top. With height 10, y 2 and h 3 it becomes 5, which selects rows 5 to 7.
    if (!h.top_down)
        src.y = sat_sub(sat_sub(height, src.y), src.h);
    const std::int64_t x0 = std::max<std::int64_t>(src.x, 0), x1 = std::min(width, sat_add(src.x, src.w));
    const std::int64_t y0 = std::max<std::int64_t>(src.y, 0), y1 = std::min(height, sat_add(src.y, src.h));
    if (!(x0 < x1 && y0 < y1))
        return std::nullopt;

    DibImage out;
    out.width = std::uint64_t(x1 - x0);
    out.height = std::uint64_t(y1 - y0);
    out.pixels.resize(out.width * out.height * 4);
    const auto* table = header.data() + h.table_offset;
    for (std::uint64_t i = 0; i < out.height; ++i) {
        const std::uint64_t row = std::uint64_t(y0) + i;
        const std::uint64_t stored = h.top_down ? row : std::uint64_t(height) - 1 - row;
        const std::uint8_t* line = bits.data() + stored * stride;
        std::uint8_t* o = out.pixels.data() + i * out.width * 4;
        for (std::int64_t x = x0; x < x1; ++x, o += 4) {
            std::uint8_t r = 0, g = 0, b = 0, a = 255;
            if (h.bits <= 8) {
                std::uint32_t index = 0;
                // The leftmost pixel sits in the highest bit, or in the high half of the byte at 4
                // bits. Pixel 10 of a 1-bit row is byte 1 shifted right by 5.
                if (h.bits == 1)
                    index = (line[x / 8] >> (7 - x % 8)) & 1;
                else if (h.bits == 4)
                    index = x % 2 == 0 ? line[x / 2] >> 4 : line[x / 2] & 0xF;
                else
                    index = line[x];
                // An index past a shortened table leaves the pixel opaque black instead of reading
                // beyond the entries.
                if (index < h.colours) {
                    b = table[index * 4], g = table[index * 4 + 1], r = table[index * 4 + 2];
                }
            } else if (h.bits == 24) {
                b = line[3 * x], g = line[3 * x + 1], r = line[3 * x + 2];
            } else {
                const std::uint32_t v = h.bits == 16 ? std::uint32_t(line[2 * x] | line[2 * x + 1] << 8)
                                                     : std::uint32_t(line[4 * x]) | std::uint32_t(line[4 * x + 1]) << 8 |
                                                           std::uint32_t(line[4 * x + 2]) << 16 |
                                                           std::uint32_t(line[4 * x + 3]) << 24;
                r = channel(v, h.red_mask), g = channel(v, h.green_mask), b = channel(v, h.blue_mask);
                if (h.bits == 32 && keep_source_alpha)
                    a = std::uint8_t(v >> 24);
            }
            o[0] = r, o[1] = g, o[2] = b, o[3] = a;
        }
    }
    // A cut-off source edge shrinks the destination in proportion.
    const double sx = double(dest.w) / double(src.w), sy = double(dest.h) / double(src.h);
    out.x = dest.x + double(x0 - src.x) * sx;
    out.y = dest.y + double(y0 - src.y) * sy;
    out.w = double(out.width) * sx;
    out.h = double(out.height) * sy;
    return out;
}

void apply_blt_mode(DibImage& image, std::uint64_t flags)
{
    auto& p = image.pixels;
    if (flags & 1) {
        const std::uint32_t c = (flags >> 8) & 0xFF;
        const bool source_alpha = (flags >> 16) & 1;
        for (std::size_t i = 0; i + 3 < p.size(); i += 4) {
            const std::uint32_t a = p[i + 3];
            // Zero alpha would divide by zero, and full alpha needs no change. Otherwise the
            // colour is divided by its alpha, as DibImage holds unmultiplied colour: 64 at alpha
            // 128 becomes (64 + 16320) / 128 = 128.
            if (source_alpha && a > 0 && a < 255) {
                for (int k = 0; k < 3; ++k)
                    p[i + k] = std::uint8_t(std::min<std::uint32_t>(255, (a / 2 + p[i + k] * 255U) / a));
            }
            p[i + 3] = std::uint8_t(a * c / 255);
        }
        return;
    }
    const auto rop = std::uint32_t(flags >> 32);
    std::uint8_t clear = 0;
    // These operations are approximated by transparency: pixels of the `clear` colour, black for
    // two of them and white for the third, get alpha 0. Any other operation leaves the image as
    // decoded.
    if (rop == 0x00660046 || rop == 0x00EE0086)
        clear = 0;
    else if (rop == 0x008800C6)
        clear = 255;
    else
        return;
    for (std::size_t i = 0; i + 3 < p.size(); i += 4) {
        if (p[i] == clear && p[i + 1] == clear && p[i + 2] == clear)
            p[i + 3] = 0;
    }
}

void mirror_image(std::vector<std::uint8_t>& p, std::uint64_t width, std::uint64_t height, bool left_right,
                  bool top_bottom)
{
    if (width == 0 || height == 0 || p.size() < width * height * 4)
        return;
    // Viewing the buffer as four-byte pixels makes the reversal move whole pixels, so the channel
    // order within each one survives.
    auto* px = reinterpret_cast<std::uint8_t(*)[4]>(p.data());
    if (left_right) {
        for (std::uint64_t y = 0; y < height; ++y)
            std::reverse(px + y * width, px + (y + 1) * width);
    }
    if (top_bottom) {
        // Stopping at half the height keeps rows from being swapped back. Of five rows, 0 trades
        // with 4 and 1 with 3, and row 2 stays.
        for (std::uint64_t y = 0; y < height / 2; ++y)
            std::swap_ranges(px + y * width, px + (y + 1) * width, px + (height - 1 - y) * width);
    }
}

}

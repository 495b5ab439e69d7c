/*
 * Finds the pictures of a Word document, decodes them and collects them under generated names.
 * read_data_picture starts from an offset in the data stream and media_for_blip from an index into
 * the blip store; drawing records reach decode_blip through read_bse_blip, while a bare image file
 * inside the data stream is located by its signature. Pictures enter MediaState through add_media,
 * which charges them to a shared budget, and both entry points cache their outcome by offset or
 * index. A thread-local mode, set with PictureBytesScope, decides whether the bytes themselves are
 * kept, and move_media_into hands the result over at the end.
 */
#include "docbin/media.h"

#include "base/log.h"
#include "docbin/stsh.h"
#include "docbin/sprm.h"

#include <fmt/format.h>
#include <png.h>
#include <zlib.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace calvera::docbin {

namespace {

constexpr std::string_view kMediaTarget = "scribova_docbin::media";
constexpr std::size_t kMaxArtRecords = 10'000;
// The fixed fields read from a picture header end with the 16-bit scale at offset 34, so 36 bytes
// cover them.
constexpr std::size_t kPicfMin = 36;
constexpr std::uint64_t kMaxMetafileBytes = 67'108'864;
constexpr int kMaxBitmapSide = 16'384;
constexpr std::uint16_t kShapeContainer = 0xF004;
constexpr std::uint16_t kFbse = 0xF007;
constexpr std::uint16_t kFopt = 0xF00B;

float clamp_size(float v) { return clamp_points(v, 1.0f, kMaxPagePoints); }

// Failed reads count as well, because the caches also hold empty results.
bool cache_full(const MediaState& state) { return state.data_cache.size() + state.blip_cache.size() > kMaxCachedPictures; }

// One mode per thread, so a scope opened on one thread leaves reads on the others alone.
thread_local PictureBytes t_picture_bytes = PictureBytes::Kept;

bool keeps_bytes() { return t_picture_bytes == PictureBytes::Kept; }

// A copy of the picture when the read keeps picture bytes; nothing otherwise.
std::vector<std::uint8_t> kept_copy(ByteSpan picture)
{
    return keeps_bytes() ? std::vector<std::uint8_t>(picture.begin(), picture.end()) : std::vector<std::uint8_t>{};
}

struct PngSink {
    std::vector<std::uint8_t> out;
    std::uint64_t limit = 0;
};

void png_write(png_structp png, png_bytep data, png_size_t length)
{
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    // Checked before the bytes are added, so the output never grows past the limit. png_error
    // doesn't return: it jumps back to the setjmp in encode_png.
    if (sink->out.size() + length > sink->limit)
        png_error(png, "picture exceeds remaining media budget");
    sink->out.insert(sink->out.end(), data, data + length);
}

// The output goes to memory, so there is nothing to flush.
void png_flush(png_structp) {}

// RGBA pixels as a PNG of at most `limit` bytes.
std::optional<std::vector<std::uint8_t>> encode_png(const std::uint8_t* pixels, int w, int h, std::uint64_t limit)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    // The sink and the rows are declared before setjmp so that a jump back doesn't skip their
    // destructors.
    PngSink sink;
    sink.limit = limit;
    std::vector<png_bytep> rows(static_cast<std::size_t>(h));
    // An error raised by libpng in the calls below, or by png_write, lands here and gives no PNG.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &sink, png_write, png_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    for (int y = 0; y < h; ++y)
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    // The move is needed because a member of a local isn't moved from implicitly on return.
    return std::move(sink.out);
}

// A DIB is a bitmap without the 14-byte file header, so one is put in front to let the BMP decoder
// read it. The result is a PNG when the pixels decode and the PNG fits the budget; otherwise the
// BMP itself is kept and marked as not drawable.
std::optional<DecodedBlip> decode_dib(ByteSpan dib, std::uint64_t remaining)
{
    const auto header = u32_at(dib, 0);
    if (!header || *header < 12 || *header > 124)
        return std::nullopt;
    const std::size_t h = *header;
    // Both header kinds must reach past the fields read below: the 12-byte kind ends after its bit
    // count, the larger kinds need the palette count at offset 32. The budget must hold at least
    // the BMP, which is the fallback.
    if (dib.size() < (h == 12 ? 12u : 36u) || remaining < dib.size() + 14)
        return std::nullopt;
    std::uint64_t table = 0;
    std::uint64_t masks = 0;
    // The pixels start behind the palette, whose size depends on the header. The 12-byte kind uses
    // 3-byte entries, the others 4-byte ones, and a palette count of 0 means the full set for
    // depths under 9 bits. An 8-bit picture with a 40-byte header and a count of 0 has its pixels
    // at 14 + 40 + 1024 = 1078.
    if (h == 12) {
        const std::uint16_t bits = *u16_at(dib, 10);
        table = bits < 9 ? 3 * (std::uint64_t{1} << bits) : 0;
    } else {
        const std::uint32_t used = std::min<std::uint32_t>(*u32_at(dib, 32), 256);
        const std::uint16_t bits = *u16_at(dib, 14);
        table = 4 * std::uint64_t(used != 0 ? used : (bits < 9 ? (1u << bits) : 0));
        // With a 40-byte header the colour masks lie behind it, three or four of 4 bytes each.
        // Larger headers hold the masks inside, so nothing is added for them.
        if (h == 40) {
            const std::uint32_t compression = *u32_at(dib, 16);
            masks = compression == 3 ? 12 : (compression == 6 ? 16 : 0);
        }
    }
    const std::uint64_t pixels_at = 14 + h + table + masks;
    if (pixels_at > 0xFFFFFFFFu || dib.size() + 14 > 0xFFFFFFFFu)
        return std::nullopt;
    std::vector<std::uint8_t> bmp{'B', 'M'};
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // The file header is "BM", the file size, two reserved 16-bit fields written as one zero, and
    // the pixel offset.
    put32(static_cast<std::uint32_t>(dib.size() + 14));
    put32(0);
    put32(static_cast<std::uint32_t>(pixels_at));
    bmp.insert(bmp.end(), dib.begin(), dib.end());

    int w = 0, hgt = 0, comp = 0;
    // The decoded size is judged from the header alone, before anything is decoded, so a small
    // file can't ask for a huge buffer: 4096 by 4096 pixels at 4 bytes each already need 67108864
    // bytes.
    const std::uint64_t memory_limit = std::min<std::uint64_t>(remaining, kMediaBudget);
    if (stbi_info_from_memory(bmp.data(), static_cast<int>(bmp.size()), &w, &hgt, &comp) && w > 0 && hgt > 0 &&
        w <= kMaxBitmapSide && hgt <= kMaxBitmapSide && std::uint64_t(w) * std::uint64_t(hgt) * 4 <= memory_limit) {
        // The PNG it would become is not made, so the bitmap's own size stands in for the PNG's.
        if (t_picture_bytes == PictureBytes::Unread)
            return DecodedBlip{{}, "png", false, bmp.size()};
        int cw = 0, ch = 0, cc = 0;
        stbi_uc* pixels = stbi_load_from_memory(bmp.data(), static_cast<int>(bmp.size()), &cw, &ch, &cc, 4);
        if (pixels) {
            auto png = encode_png(pixels, cw, ch, remaining);
            stbi_image_free(pixels);
            if (png) {
                const std::uint64_t size = png->size();
                return DecodedBlip{std::move(*png), "png", false, size};
            }
        }
    }
    const std::uint64_t size = bmp.size();
    return DecodedBlip{std::move(bmp), "bmp", true, size};
}

struct Inflated {
    std::vector<std::uint8_t> bytes;  // empty when the read leaves picture bytes out
    std::uint64_t size = 0;
};

// A zlib stream's two header bytes: deflate (method 8) with a window of at most 32 KiB, and the
// check that makes the pair a multiple of 31 (RFC 1950, section 2.2).
bool zlib_header_valid(ByteSpan data)
{
    return data.size() >= 2 && (data[0] & 0x0F) == 8 && (data[0] >> 4) <= 7 && (data[0] * 256 + data[1]) % 31 == 0;
}

// Kept or left out, the whole stream is inflated: whether it inflates, and to how much, decides
// whether the picture is there and how much of the budget it takes.
std::optional<Inflated> inflate_limited(ByteSpan data, std::uint64_t limit)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return std::nullopt;
    const bool keep = keeps_bytes();
    Inflated out;
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    std::uint8_t chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        const std::size_t got = sizeof chunk - z.avail_out;
        // The size never exceeds the limit, so the subtraction can't wrap. With a limit of 20000,
        // a full first chunk gives 16384 bytes and the second at most 3616.
        const std::uint64_t take = std::min<std::uint64_t>(got, limit - out.size);
        if (keep)
            out.bytes.insert(out.bytes.end(), chunk, chunk + take);
        out.size += take;
        if (take < got)
            break;
        if (got == 0 && z.avail_in == 0)
            break;
    }
    inflateEnd(&z);
    // Reaching the limit is no failure: the code is still Z_OK or Z_STREAM_END and the part up to
    // the limit is returned. A zlib error gives nothing, even after some output.
    if (out.size == 0 || (rc != Z_OK && rc != Z_STREAM_END))
        return std::nullopt;
    return out;
}

// Handles a picture stored as drawing records: the first shape container supplies the properties,
// and the store entries beside it supply the picture. The caller makes sure some budget is left,
// so the subtraction below doesn't wrap.
std::optional<DocPicture> read_data_officeart(MediaState& state, ByteSpan bytes, ByteSpan delay, float gw, float gh,
                                              float sx, float sy)
{
    if (bytes.size() < 8)
        return std::nullopt;
    const auto records = art_records(bytes, kMaxArtRecords);
    const auto shape = std::find_if(records.begin(), records.end(), [](const ArtRecord& r) { return r.type == kShapeContainer; });
    if (shape == records.end())
        return std::nullopt;
    const ShapePicture props = shape_picture(shape->content);
    std::vector<ByteSpan> store;
    for (const auto& r : records) {
        if (r.type == kFbse)
            store.push_back(r.content);
    }
    if (store.empty())
        return std::nullopt;
    // The blip property counts from 1. When it is missing, 0 or beyond the store, the first entry
    // is used.
    const ByteSpan fbse = props.blip && *props.blip >= 1 && *props.blip <= store.size() ? store[*props.blip - 1] : store.front();
    auto blip = read_bse_blip(fbse, delay, state.budget - state.used);
    if (!blip)
        return std::nullopt;
    auto name = add_media(state, blip->size, std::move(blip->bytes), blip->ext, blip->cant_draw);
    if (!name)
        return std::nullopt;
    DocPicture picture;
    picture.media = std::move(*name);
    picture.alt = props.alt;
    picture.crop = props.crop;
    // The size is what remains after cropping, times the scale: 200 points wide with 0.25 cut off
    // the left at scale 0.5 gives 0.75 * 200 * 0.5 = 75. Each crop can reach 0.99, so two together
    // may exceed the whole, and the 0.01 floor keeps the factor positive.
    picture.w = clamp_size(std::max(1.0f - props.crop[0] - props.crop[2], 0.01f) * gw * sx);
    picture.h = clamp_size(std::max(1.0f - props.crop[1] - props.crop[3], 0.01f) * gh * sy);
    return picture;
}

}

// Splits data into sibling records and doesn't go into containers; a caller reads those by passing
// the content back in. The contents are views, so data must outlive them.
std::vector<ArtRecord> art_records(ByteSpan data, std::size_t limit)
{
    std::vector<ArtRecord> out;
    std::size_t pos = 0;
    while (out.size() < limit && data.size() - pos >= 8) {
        ArtRecord r;
        // The first word packs two fields: 0x46A1 is version 1 and instance 0x46A.
        const std::uint16_t word = *u16_at(data, pos);
        r.version = word & 0x0F;
        r.instance = word >> 4;
        r.type = *u16_at(data, pos + 2);
        const std::uint32_t len = *u32_at(data, pos + 4);
        const std::size_t left = data.size() - pos - 8;
        // A record claiming more than is left is cut to what there is and ends the list. The
        // position therefore never passes the end, which keeps the subtraction in the loop
        // condition from wrapping.
        r.content = data.subspan(pos + 8, std::min<std::size_t>(len, left));
        out.push_back(r);
        if (len > left)
            break;
        pos += 8 + std::size_t{len};
    }
    return out;
}

ShapePicture shape_picture(ByteSpan container)
{
    ShapePicture out;
    for (const ArtRecord& r : art_records(container, kMaxArtRecords)) {
        if (r.type != kFopt)
            continue;
        // In this record the instance is the number of properties. A table of 6-byte entries comes
        // first, then the data of the complex ones in the same order: with 5 entries it starts at
        // byte 30.
        const std::size_t count = r.instance;
        std::size_t complex_at = 6 * count;
        for (std::size_t i = 0; i < count; ++i) {
            const auto id_word = u16_at(r.content, 6 * i);
            const auto value = u32_at(r.content, 6 * i + 2);
            if (!id_word || !value)
                break;
            const std::uint16_t id = *id_word & 0x3FFF;
            const bool complex = (*id_word & 0x8000) != 0;
            const auto fraction = [&](std::uint32_t v) {
                // Crops are signed 16.16 fixed-point fractions of the side: 0x4000 is 16384 /
                // 65536 = 0.25. A negative crop becomes 0.
                return std::clamp(static_cast<float>(static_cast<std::int32_t>(v)) / 65536.0f, 0.0f, 0.99f);
            };
            switch (id) {
            // The property ids run top, bottom, left, right, while crop holds left, top, right,
            // bottom.
            case 0x0100: out.crop[1] = fraction(*value); break;
            case 0x0101: out.crop[3] = fraction(*value); break;
            case 0x0102: out.crop[0] = fraction(*value); break;
            case 0x0103: out.crop[2] = fraction(*value); break;
            case 0x0104: out.blip = *value; break;
            case 0x0381:
                if (complex) {
                    if (auto text = slice(r.content, complex_at, *value)) {
                        std::size_t units = 0;
                        // The text ends at a zero unit or at the end of its data, whichever comes
                        // first.
                        while (2 * units + 1 < text->size() && *u16_at(*text, 2 * units) != 0)
                            ++units;
                        out.alt = utf16le_to_utf8(*text, units);
                    }
                }
                break;
            default: break;
            }
            // For a complex property the value is the length of its data. It is added even for
            // properties that aren't read, or the next one's data would be looked for in the wrong
            // place.
            if (complex)
                complex_at += *value;
        }
    }
    return out;
}

std::optional<DecodedBlip> decode_blip(const ArtRecord& blip, std::uint64_t remaining)
{
    // An odd instance means two 16-byte identifiers come before the data, not one. One more byte
    // follows them in bitmap records, so a PNG starts at byte 17 or 33.
    const std::size_t start = (blip.instance & 1) ? 32 : 16;
    const ByteSpan c = blip.content;
    if (c.size() < start)
        return std::nullopt;
    switch (blip.type) {
    case 0xF01D:
    case 0xF02A:
    case 0xF01E:
    case 0xF029:
    case 0xF01F: {
        if (c.size() <= start + 1)
            return std::nullopt;
        const ByteSpan picture = c.subspan(start + 1);
        // Compared with the budget before kept_copy makes a copy.
        if (picture.size() > remaining)
            return std::nullopt;
        if (blip.type == 0xF01F)
            return decode_dib(picture, remaining);
        const char* ext = blip.type == 0xF01E ? "png" : (blip.type == 0xF029 ? "tiff" : "jpeg");
        return DecodedBlip{kept_copy(picture), ext, false, picture.size()};
    }
    case 0xF01A:
    case 0xF01B:
    case 0xF01C: {
        // Metafiles have a 34-byte header here: the inflated size at 0, the stored size at 28 and
        // the compression at 32, where 0 means deflated and other values are taken as stored
        // plainly.
        const auto header = slice(c, start, 34);
        if (!header)
            return std::nullopt;
        const std::uint64_t budget = std::min<std::uint64_t>(remaining, kMaxMetafileBytes);
        const std::uint32_t size = *u32_at(*header, 0);
        const std::uint32_t saved = *u32_at(*header, 28);
        const std::uint8_t compression = (*header)[32];
        const ByteSpan after = c.subspan(start + 34);
        const ByteSpan stored = after.first(std::min<std::size_t>(saved, after.size()));
        Inflated bytes;
        if (compression != 0) {
            if (stored.empty() || stored.size() > budget)
                return std::nullopt;
            bytes = Inflated{kept_copy(stored), stored.size()};
        } else if (t_picture_bytes == PictureBytes::Unread) {
            // The size the header declares for the inflated picture, or at least what is stored.
            if (!zlib_header_valid(stored))
                return std::nullopt;
            const std::uint64_t declared = size != 0 ? size : stored.size();
            bytes = Inflated{{}, std::min<std::uint64_t>(budget, declared)};
        } else {
            // The declared size caps the output. When it is 0, the budget is the only bound.
            auto inflated = inflate_limited(stored, size != 0 ? std::min<std::uint64_t>(budget, size) : budget);
            if (!inflated)
                return std::nullopt;
            bytes = std::move(*inflated);
        }
        const char* ext = blip.type == 0xF01A ? "emf" : (blip.type == 0xF01B ? "wmf" : "pict");
        // A "pict" file is kept, but marked as not drawable.
        return DecodedBlip{std::move(bytes.bytes), ext, blip.type == 0xF01C, bytes.size};
    }
    default:
        return std::nullopt;
    }
}

std::optional<DecodedBlip> read_bse_blip(ByteSpan fbse, ByteSpan delay, std::uint64_t remaining)
{
    if (fbse.size() < 34)
        return std::nullopt;
    // The byte at 33 is the length of a name that follows the 36-byte entry. When at least a
    // record header's 8 bytes come after it, the picture is embedded there; otherwise it is looked
    // up in the delay stream.
    const std::size_t e = 36 + std::size_t{fbse[33]};
    if (fbse.size() > e && fbse.size() - e >= 8) {
        const auto records = art_records(fbse.subspan(e), 1);
        if (records.empty())
            return std::nullopt;
        return decode_blip(records.front(), remaining);
    }
    const std::uint32_t size = *u32_at(fbse, 20);
    const std::uint32_t fo = *u32_at(fbse, 28);
    if (fo > delay.size())
        return std::nullopt;
    // At least 8 bytes are taken so that the record header can be read when the stored size is
    // smaller, and no more than the stream still holds.
    const ByteSpan record = delay.subspan(fo, std::min<std::size_t>(std::max<std::uint32_t>(size, 8), delay.size() - fo));
    if (record.size() < 8)
        return std::nullopt;
    const auto records = art_records(record, 1);
    if (records.empty())
        return std::nullopt;
    return decode_blip(records.front(), remaining);
}

std::optional<std::size_t> find_image_start(ByteSpan bytes)
{
    // Headers of different lengths may precede the image, so a few fixed offsets are tried in
    // rising order and the first match wins. The bytes in between aren't scanned.
    for (std::size_t o : {0u, 8u, 12u, 16u, 20u, 22u, 24u, 32u}) {
        if (o >= bytes.size())
            break;
        const ByteSpan at = bytes.subspan(o);
        const auto starts = [&](std::initializer_list<std::uint8_t> sig) {
            return at.size() >= sig.size() && std::equal(sig.begin(), sig.end(), at.begin());
        };
        if (starts({0x89, 0x50, 0x4E, 0x47}) || starts({0xFF, 0xD8, 0xFF}) || starts({'G', 'I', 'F', '8'}) ||
            starts({'B', 'M'}))
            return o;
    }
    return std::nullopt;
}

// Tests the same signatures as find_image_start and answers "bmp" for whatever is left, so the
// bytes should start where that function found an image.
std::string image_format_of(ByteSpan b)
{
    if (b.size() >= 4 && b[0] == 0x89 && b[1] == 0x50 && b[2] == 0x4E && b[3] == 0x47)
        return "png";
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return "jpeg";
    if (b.size() >= 4 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8')
        return "gif";
    return "bmp";
}

// The earlier mode is saved and put back by the destructor, so scopes can nest as long as the
// inner one ends first.
PictureBytesScope::PictureBytesScope(PictureBytes bytes) : m_outer(t_picture_bytes) { t_picture_bytes = bytes; }

PictureBytesScope::~PictureBytesScope() { t_picture_bytes = m_outer; }

PictureBytes current_picture_bytes() { return t_picture_bytes; }

std::optional<std::string> add_media(MediaState& state, std::vector<std::uint8_t> bytes, std::string_view ext,
                                     bool cant_draw)
{
    // Taken in a statement of its own, because the call below moves the bytes away and the order
    // in which its arguments are evaluated isn't fixed.
    const std::uint64_t size = bytes.size();
    return add_media(state, size, std::move(bytes), ext, cant_draw);
}

// The size is passed apart from the bytes because a read that doesn't keep them must still charge
// the budget as if it did.
std::optional<std::string> add_media(MediaState& state, std::uint64_t size, std::vector<std::uint8_t> bytes,
                                     std::string_view ext, bool cant_draw)
{
    // Nothing is added to the used amount without passing this test, so it stays within the
    // budget.
    if (size > state.budget - state.used)
        return std::nullopt;
    // Put together by hand: every picture of a read is named, and a format call would load the
    // formatting library on first use, mostly for this one line.
    std::string name = "image" + std::to_string(state.media.size() + 1);
    name += '.';
    name += ext;
    if (cant_draw) {
        // Logging stops after a set number of warnings, but the count goes on and holds at its
        // maximum rather than wrapping to 0.
        if (state.warnings < kMaxPictureWarnings)
            base::log::warn(kMediaTarget,
                            fmt::format("docbin: picture `{}` is in a format Norvel Calvera can't draw ({}); it shows as a "
                                        "placeholder",
                                        name, ext));
        if (state.warnings < 0xFFFFFFFFu)
            ++state.warnings;
    }
    state.used += size;
    // A picture decoded to check it (a bitmap made a PNG) still lets go of what it made.
    if (!keeps_bytes())
        bytes = {};
    // An entry is added even when its bytes were dropped, so names are numbered alike whether
    // bytes are kept or not.
    state.media.emplace_back(name, base::make_bytes(std::move(bytes)));
    return name;
}

void move_media_into(MediaState& state, base::FlatMap<std::string, base::Bytes>& map)
{
    // The bytes are moved out, so call this once the reading is done. A name already in the map
    // has its value replaced.
    for (auto& [name, bytes_of] : state.media)
        map[name] = std::move(bytes_of);
}

std::optional<DocPicture> read_data_picture(MediaState& state, ByteSpan data, std::int64_t pos64)
{
    // The cache key has 32 bits. Without this test, an offset beyond them would wrap onto another
    // picture's entry.
    if (pos64 < 0 || pos64 > 0xFFFFFFFF)
        return std::nullopt;
    const auto pos = static_cast<std::uint32_t>(pos64);
    if (auto it = state.data_cache.find(pos); it != state.data_cache.end())
        return it->second;
    if (cache_full(state))
        return std::nullopt;
    // The work sits in a lambda so that its early exits also pass through the cache below: an
    // offset that fails once isn't read again.
    const auto read = [&]() -> std::optional<DocPicture> {
        if (state.used >= state.budget || pos >= data.size() || data.size() - pos < kPicfMin)
            return std::nullopt;
        const ByteSpan rest = data.subspan(pos);
        // The length stored at the start bounds the picture, cut to what the stream holds.
        const std::size_t n = std::min<std::size_t>(rest.size(), *u32_at(rest, 0));
        const std::uint64_t remaining = state.budget - state.used;
        std::size_t header = *u16_at(rest, 4);
        if (header < 32 || header > 256)
            header = 68;
        const std::uint16_t mm = *u16_at(rest, 6);
        // The size is stored in twips, 20 to a point, so 1440 is 72 points. The scales are in
        // thousandths, so 500 halves a side; 0 means no scaling.
        const float gw = twips_to_points(*i16_at(rest, 28));
        const float gh = twips_to_points(*i16_at(rest, 30));
        const std::uint16_t mx = *u16_at(rest, 32);
        const std::uint16_t my = *u16_at(rest, 34);
        const float sx = mx ? std::clamp(mx / 1000.0f, 0.01f, 100.0f) : 1.0f;
        const float sy = my ? std::clamp(my / 1000.0f, 0.01f, 100.0f) : 1.0f;
        if (mm == 100 || mm == 102) {
            std::size_t start = header;
            // In this kind a name comes between the header and the records, led by its length
            // byte: with a 68-byte header and a 10-byte name the records start at 68 + 1 + 10 =
            // 79.
            if (mm == 102) {
                if (header >= rest.size())
                    return std::nullopt;
                start = header + 1 + rest[header];
            }
            if (start >= n)
                return std::nullopt;
            return read_data_officeart(state, rest.subspan(start, n - start), data, gw, gh, sx, sy);
        }
        if (header > n)
            return std::nullopt;
        const ByteSpan body = rest.subspan(header, n - header);
        const auto o = find_image_start(body);
        if (!o)
            return std::nullopt;
        const ByteSpan picture = body.subspan(*o);
        // Tested before the copy is made, though add_media tests the budget again.
        if (remaining < picture.size())
            return std::nullopt;
        auto name = add_media(state, picture.size(), kept_copy(picture), image_format_of(picture), false);
        if (!name)
            return std::nullopt;
        DocPicture out;
        out.media = std::move(*name);
        out.w = clamp_size(gw * sx);
        out.h = clamp_size(gh * sy);
        return out;
    };
    auto result = read();
    state.data_cache[pos] = result;
    return result;
}

std::optional<std::string> media_for_blip(MediaState& state, std::uint32_t index, const std::vector<ByteSpan>& store,
                                          ByteSpan delay)
{
    if (auto it = state.blip_cache.find(index); it != state.blip_cache.end())
        return it->second;
    // Index 0 means no picture, and the store is counted from 1. These refusals aren't cached, so
    // bad indexes don't fill the cache.
    if (cache_full(state) || index == 0 || index > store.size())
        return std::nullopt;
    std::optional<std::string> name;
    // With the budget used up, 0 is passed, since an unsigned subtraction could wrap to a huge
    // allowance.
    if (auto blip = read_bse_blip(store[index - 1], delay, state.used < state.budget ? state.budget - state.used : 0))
        name = add_media(state, blip->size, std::move(blip->bytes), blip->ext, blip->cant_draw);
    // Shapes that share a blip get the same name and the budget is charged once. A blip that can't
    // be read is remembered as empty.
    state.blip_cache[index] = name;
    return name;
}

}

/*
 * Turns the bytes of a PNG, JPEG, GIF, WebP, TIFF or BMP picture into straight RGBA, or reads just
 * its size. The signature picks the format, and run_decoder passes the bytes to that format's
 * decoder, which reads the header, checks the size against the limits and then fills the pixel
 * buffer. In header-only mode a decoder stops after the size and leaves the buffer empty. A
 * separate path walks the chunks of a PNG without decoding it to pixels, to find out whether its
 * compressed rows can go into a PDF unchanged. Errors inside the C libraries end as a plain false,
 * and the public functions turn that into an empty optional.
 */
#include "render/picture.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace calvera::render {

namespace {

bool starts_with(std::span<const std::uint8_t> b, std::initializer_list<std::uint8_t> sig)
{
    return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
}

// Does no bounds check: the caller makes sure that four bytes from `at` exist.
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

// The check every decoder makes after reading its header and before allocating pixels.
bool within(std::uint64_t w, std::uint64_t h, const DecodeLimits& limits)
{
    // The factors are 64 bits wide, so the product cannot wrap once both sides have passed the
    // cap. With the default limits 16384 by 8192 is just allowed, as it takes exactly 536870912
    // bytes.
    return w >= 1 && h >= 1 && w <= limits.max_side && h <= limits.max_side && w * h * 4 <= limits.max_bytes;
}

// Looks at the alpha byte of each pixel and stops at the first one below 255, so a fully opaque
// picture is the slowest case.
void finish_alpha(DecodedPicture& p)
{
    p.has_alpha = false;
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) {
        if (p.rgba[i] != 255) {
            p.has_alpha = true;
            break;
        }
    }
}

// --- PNG ---

struct PngRead {
    std::span<const std::uint8_t> bytes;
    // Stays at or below bytes.size(), so the subtraction in png_read_from cannot wrap.
    std::size_t at = 0;
};

void png_read_from(png_structp png, png_bytep out, png_size_t length)
{
    auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
    // png_error does not return: it calls png_fail, which jumps back to the setjmp in decode_png,
    // so the copy below never runs past the end.
    if (length > r->bytes.size() - r->at)
        png_error(png, "truncated");
    std::memcpy(out, r->bytes.data() + r->at, length);
    r->at += length;
}

// libpng requires that an error handler does not return, hence the jump.
void png_fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_quiet(png_structp, png_const_charp) {}

bool decode_png(std::span<const std::uint8_t> bytes, const DecodeLimits& limits, DecodedPicture& out,
                bool header_only)
{
    PngRead reader{bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Made before the setjmp: a longjmp past the destructor of a vector created after it would be
    // undefined behaviour.
    std::vector<png_bytep> rows;
    // Every libpng error from here on lands here a second time, with a nonzero value, and frees
    // both structs.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, png_read_from);
    // Makes png_read_info itself fail on a side over the cap, in header-only mode too.
    png_set_user_limits(png, limits.max_side, limits.max_side);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    out.width = w;
    out.height = h;
    // One exit for two cases: a header request succeeds with the size set, while a picture over
    // the limits fails.
    if (header_only || !within(w, h, limits)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return header_only;
    }
    // Together these calls bring every colour type to 8-bit RGBA: palettes and low-bit grey are
    // expanded, 16-bit samples cut to 8, grey spread over three channels and an opaque alpha added
    // where the file has none. They have to come before png_read_update_info, which works out the
    // resulting row size.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below are spaced w * 4 bytes apart, so a longer row would overwrite the
    // next one and, at the last row, run past the buffer.
    if (png_get_rowbytes(png, info) != std::size_t(w) * 4)
        png_error(png, "unexpected row size");
    out.rgba.assign(std::size_t(w) * h * 4, 0);
    rows.resize(h);
    // The pointers lead into out.rgba, which must not be resized until png_read_image is done.
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = out.rgba.data() + std::size_t(y) * w * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// --- PNG rows for a PDF ---

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 |
           std::uint32_t(b[at + 3]);
}

// Here `at` is the start of the chunk, whose type follows the four length bytes. The array has a
// fifth place for the terminator of the literal, which is not compared.
bool chunk_is(std::span<const std::uint8_t> b, std::size_t at, const char (&type)[5])
{
    return std::memcmp(b.data() + at + 4, type, 4) == 0;
}

// Whether the image data inflates to exactly `rows` rows of `row_bytes`, each behind a filter byte
// of 0 to 4, as the decoder would take them. Inflated through a small buffer: only the filter
// bytes are looked at. The window is the one the stream's header gives, as the decoder's is, so a
// stream reaching further back than it says is refused here as there.
bool rows_inflate(std::span<const std::uint8_t> bytes, const std::vector<ByteRange>& idat, std::uint64_t rows,
                  std::uint64_t row_bytes)
{
    // An RGB row of 10 pixels has 30 bytes and so a line of 31; 20 such rows must inflate to 620
    // bytes.
    const std::uint64_t line = row_bytes + 1;
    const std::uint64_t total = line * rows;
    z_stream z{};
    if (inflateInit2(&z, 0) != Z_OK)
        return false;
    std::uint8_t buffer[32768];
    std::uint64_t produced = 0;
    // Counted from the start of the inflated stream, not of the buffer, so it carries over from
    // one buffer to the next.
    std::uint64_t next_filter = 0;
    int status = Z_OK;
    // The one zlib state runs through all chunks, because a chunk may end anywhere in the stream.
    for (std::size_t c = 0; c < idat.size() && status == Z_OK; ++c) {
        z.next_in = const_cast<Bytef*>(bytes.data() + idat[c].offset);
        z.avail_in = uInt(idat[c].length);
        // A full buffer may leave output pending after the chunk's last byte is taken.
        bool full = false;
        while ((z.avail_in > 0 || full) && status == Z_OK) {
            z.next_out = buffer;
            z.avail_out = sizeof buffer;
            status = inflate(&z, Z_NO_FLUSH);
            // zlib reports this when it can make no progress. With no input left it only means
            // that the chunk's output has been drained, so it is not an error.
            if (status == Z_BUF_ERROR && z.avail_in == 0) {
                status = Z_OK;  // nothing pending: the next chunk goes on
                break;
            }
            if (status != Z_OK && status != Z_STREAM_END)
                break;
            full = z.avail_out == 0;
            const std::uint64_t n = sizeof buffer - z.avail_out;
            // Stops as soon as the data is longer than the rows need, without inflating the rest.
            // As produced never exceeds total, the subtraction cannot wrap.
            if (n > total - produced) {
                status = Z_DATA_ERROR;
                break;
            }
            // With lines of 31 bytes the first full buffer is checked at 0, 31 and so on up to
            // 32767. The next filter byte is at 32798, which is index 30 of the second buffer.
            for (; next_filter < produced + n; next_filter += line) {
                if (buffer[next_filter - produced] > 4) {
                    status = Z_DATA_ERROR;
                    break;
                }
            }
            produced += n;
            // Data left in the chunks past the stream's end is not the decoder's picture either.
            if (status == Z_STREAM_END && (z.avail_in > 0 || c + 1 < idat.size()))
                status = Z_DATA_ERROR;
        }
    }
    inflateEnd(&z);
    // Both conditions count: a stream that ends early has too few bytes, and one with all its rows
    // but no proper end has not passed zlib's checksum.
    return status == Z_STREAM_END && produced == total;
}

// --- JPEG ---

struct JpegError {
    // Has to stay the first member: jpeg_fail gets a pointer to it and casts that to the whole
    // JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which would end the process. It must not return, so it jumps
// back into decode_jpeg.
void jpeg_fail(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Drops warnings and trace messages, so damage that libjpeg can read past does not stop the
// decoding.
void jpeg_quiet(j_common_ptr, int) {}

bool decode_jpeg(std::span<const std::uint8_t> bytes, const DecodeLimits& limits, DecodedPicture& out,
                 bool header_only)
{
    jpeg_decompress_struct cinfo;
    JpegError err;
    // The error manager is set up before jpeg_create_decompress, which can already report an error
    // through it.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    err.mgr.emit_message = jpeg_quiet;
    // Declared ahead of the setjmp for the same reason as the row pointers in decode_png.
    std::vector<std::uint8_t> row;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    out.width = cinfo.image_width;
    out.height = cinfo.image_height;
    // Set before the header-only exit because plain_jpeg_size depends on it. YCbCr counts as RGB
    // here, being the usual way a JPEG stores it.
    out.plain_jpeg = cinfo.data_precision == 8 &&
                     (cinfo.jpeg_color_space == JCS_GRAYSCALE || cinfo.jpeg_color_space == JCS_YCbCr ||
                      cinfo.jpeg_color_space == JCS_RGB);
    if (header_only || !within(out.width, out.height, limits)) {
        jpeg_destroy_decompress(&cinfo);
        return header_only;
    }
    // libjpeg turns YCCK into CMYK but neither of them into RGB, so these pictures are read as
    // CMYK and converted by hand below.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    out.rgba.assign(std::size_t(out.width) * out.height * 4, 255);
    row.resize(std::size_t(out.width) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, since jpeg_read_scanlines moves output_scanline on.
        const std::size_t y = cinfo.output_scanline;
        // CMYK goes through the spare row; everything else is written straight into its place in
        // the picture.
        JSAMPROW target = cmyk ? row.data() : out.rgba.data() + y * out.width * 4;
        jpeg_read_scanlines(&cinfo, &target, 1);
        if (cmyk) {
            // Adobe writes CMYK JPEGs inverted, and Adobe's are the ones met in documents.
            std::uint8_t* dst = out.rgba.data() + y * out.width * 4;
            for (std::size_t x = 0; x < out.width; ++x) {
                const unsigned k = row[x * 4 + 3];
                // Inverted values mean that 255 is no ink, so a plain product gives the colour:
                // 200 with a k of 128 becomes 25600 / 255 = 100.
                for (int c = 0; c < 3; ++c)
                    dst[x * 4 + c] = std::uint8_t(row[x * 4 + c] * k / 255);
                dst[x * 4 + 3] = 255;
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// --- GIF: the first frame over the logical screen ---

struct GifRead {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

int gif_read_from(GifFileType* gif, GifByteType* out, int length)
{
    auto* r = static_cast<GifRead*>(gif->UserData);
    // Cut to what is left. A count smaller than the one asked for is how giflib learns that the
    // data has ended.
    const std::size_t n = std::min<std::size_t>(std::size_t(std::max(length, 0)), r->bytes.size() - r->at);
    std::memcpy(out, r->bytes.data() + r->at, n);
    r->at += n;
    return int(n);
}

// Closes the file on every way out of decode_gif, including the many early returns.
struct GifCloser {
    void operator()(GifFileType* g) const
    {
        int e = 0;
        DGifCloseFile(g, &e);
    }
};

bool decode_gif(std::span<const std::uint8_t> bytes, const DecodeLimits& limits, DecodedPicture& out,
                bool header_only)
{
    GifRead reader{bytes, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, gif_read_from, &error));
    if (!gif)
        return false;
    // giflib holds sizes as signed ints; a negative one becomes 0, which both checks below refuse.
    out.width = std::uint32_t(std::max(gif->SWidth, 0));
    out.height = std::uint32_t(std::max(gif->SHeight, 0));
    if (header_only)
        return out.width > 0 && out.height > 0;
    if (!within(out.width, out.height, limits))
        return false;
    // -1 matches no colour index, so nothing is transparent until an extension names an index.
    int transparent = -1;
    // Goes through the records up to the first image and returns after it. A file that ends
    // without an image fails.
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            return false;
        if (type == TERMINATE_RECORD_TYPE)
            return false;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR)
                return false;
            while (ext) {
                // ext[0] is the length of the block, checked before ext[4] is read. Bit 0 of the
                // flags in ext[1] says whether the index in ext[4] is transparent.
                if (code == GRAPHICS_EXT_FUNC_CODE && ext[0] >= 4 && (ext[1] & 1))
                    transparent = ext[4];
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR)
                    return false;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            return false;
        const GifImageDesc& d = gif->Image;
        // The frame has its own size, apart from the screen's, and the line buffer is allocated
        // from it, so it has to pass the limits as well.
        if (d.Width <= 0 || d.Height <= 0 || !within(std::uint32_t(d.Width), std::uint32_t(d.Height), limits))
            return false;
        // The frame's own colours take precedence over those of the whole file.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map)
            return false;
        std::vector<GifPixelType> line(std::size_t(d.Width));
        // All zero is fully transparent, which is what remains wherever the frame does not cover
        // the screen.
        out.rgba.assign(std::size_t(out.width) * out.height * 4, 0);
        auto put_row = [&](int y) {
            // A frame may reach past the screen, so rows and pixels outside it are skipped. Their
            // lines are still read, as the ones after them depend on that.
            const int py = d.Top + y;
            if (py < 0 || py >= int(out.height))
                return;
            for (int x = 0; x < d.Width; ++x) {
                const int px = d.Left + x;
                const int index = line[std::size_t(x)];
                // A pixel that is transparent, or whose index has no colour in the map, keeps the
                // zeros from above.
                if (px < 0 || px >= int(out.width) || index == transparent || index >= map->ColorCount)
                    continue;
                std::uint8_t* p = out.rgba.data() + (std::size_t(py) * out.width + std::size_t(px)) * 4;
                p[0] = map->Colors[index].Red;
                p[1] = map->Colors[index].Green;
                p[2] = map->Colors[index].Blue;
                p[3] = 255;
            }
        };
        // Interlaced lines come in four passes. At a height of 10 the file holds rows 0 and 8,
        // then 4, then 2 and 6, then 1, 3, 5, 7 and 9; put_row puts each one where it belongs.
        if (d.Interlace) {
            static constexpr int kStart[] = {0, 4, 2, 1};
            static constexpr int kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = kStart[pass]; y < d.Height; y += kStep[pass]) {
                    if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR)
                        return false;
                    put_row(y);
                }
            }
        } else {
            for (int y = 0; y < d.Height; ++y) {
                if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR)
                    return false;
                put_row(y);
            }
        }
        return true;
    }
}

// --- WebP ---

bool decode_webp(std::span<const std::uint8_t> bytes, const DecodeLimits& limits, DecodedPicture& out,
                 bool header_only)
{
    int w = 0;
    int h = 0;
    // Reads the header only, so the limits are checked before any pixels are decoded.
    if (!WebPGetInfo(bytes.data(), bytes.size(), &w, &h))
        return false;
    out.width = std::uint32_t(w);
    out.height = std::uint32_t(h);
    if (header_only)
        return true;
    if (!within(out.width, out.height, limits))
        return false;
    out.rgba.assign(std::size_t(w) * std::size_t(h) * 4, 0);
    // Writes into the buffer sized above, with w * 4 bytes from row to row, and gives null when
    // the data cannot be decoded.
    return WebPDecodeRGBAInto(bytes.data(), bytes.size(), out.rgba.data(), out.rgba.size(), w * 4) != nullptr;
}

// --- TIFF ---

struct TiffRead {
    std::span<const std::uint8_t> bytes;
    toff_t at = 0;
};

tsize_t tiff_read(thandle_t h, tdata_t out, tsize_t n)
{
    auto* r = static_cast<TiffRead*>(h);
    // tiff_seek may leave the position past the end; that reads as no data, and the check keeps
    // the subtraction below from wrapping.
    if (n <= 0 || r->at >= r->bytes.size())
        return 0;
    const std::size_t k = std::min<std::size_t>(std::size_t(n), r->bytes.size() - r->at);
    std::memcpy(out, r->bytes.data() + r->at, k);
    r->at += k;
    return tsize_t(k);
}
tsize_t tiff_write(thandle_t, tdata_t, tsize_t) { return 0; }
// Does not hold the position to the file's size; tiff_read deals with one that lies beyond it.
toff_t tiff_seek(thandle_t h, toff_t off, int whence)
{
    auto* r = static_cast<TiffRead*>(h);
    toff_t base = whence == SEEK_CUR ? r->at : (whence == SEEK_END ? r->bytes.size() : 0);
    r->at = base + off;
    return r->at;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<TiffRead*>(h)->bytes.size(); }
// Refuses mapping, so libtiff gets its data through tiff_read.
int tiff_map(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiff_unmap(thandle_t, tdata_t, toff_t) {}

// libtiff's handlers belong to the whole process, not to one file, so they are switched off once,
// whichever thread gets here first.
void tiff_silence()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

bool decode_tiff(std::span<const std::uint8_t> bytes, const DecodeLimits& limits, DecodedPicture& out,
                 bool header_only)
{
    tiff_silence();
    TiffRead reader{bytes, 0};
    // In the mode, r is for reading and m turns memory mapping off.
    TIFF* tiff = TIFFClientOpen("picture", "rm", &reader, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size,
                                tiff_map, tiff_unmap);
    if (!tiff)
        return false;
    // Both start at zero, so a file without the size tags is refused below instead of being read
    // with stray values.
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    out.width = w;
    out.height = h;
    bool ok = header_only ? (w > 0 && h > 0) : within(w, h, limits);
    if (ok && !header_only) {
        out.rgba.assign(std::size_t(w) * h * 4, 0);
        // libtiff hands back ABGR words, which in memory on a little-endian machine are R, G, B, A.
        ok = TIFFReadRGBAImageOriented(tiff, w, h, reinterpret_cast<std::uint32_t*>(out.rgba.data()),
                                       ORIENTATION_TOPLEFT, 0) == 1;
        // The library hands back alpha premultiplied, whether the file stores it so or not; the
        // picture is straight alpha like every other decoder's.
        for (std::size_t i = 0; ok && i + 3 < out.rgba.size(); i += 4) {
            // At 255 nothing changes, and at 0 there is no colour to recover and the division
            // would be by zero.
            const unsigned a = out.rgba[i + 3];
            if (a == 0 || a == 255)
                continue;
            // Rounds to the nearest: 100 at alpha 128 gives (25500 + 64) / 128 = 199. A colour
            // greater than its alpha would come out over 255, so it is capped.
            for (std::size_t c = 0; c < 3; ++c)
                out.rgba[i + c] = std::uint8_t(std::min(255U, (out.rgba[i + c] * 255U + a / 2) / a));
        }
    }
    TIFFClose(tiff);
    return ok;
}

// --- BMP ---

bool decode_bmp(std::span<const std::uint8_t> bytes, const DecodeLimits& limits, DecodedPicture& out,
                bool header_only)
{
    // stb_image takes the length as an int, so a longer buffer cannot be passed on.
    if (bytes.size() > std::size_t(std::numeric_limits<int>::max()))
        return false;
    int w = 0;
    int h = 0;
    int channels = 0;
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels))
        return false;
    out.width = std::uint32_t(std::max(w, 0));
    out.height = std::uint32_t(std::max(h, 0));
    if (header_only)
        return out.width > 0 && out.height > 0;
    if (!within(out.width, out.height, limits))
        return false;
    // The final 4 asks for RGBA whatever the file holds, so the copy below can count on four bytes
    // per pixel.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels)
        return false;
    // The pixels belong to stb_image, so they are copied and then given back through its own
    // function.
    out.rgba.assign(pixels, pixels + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(pixels);
    return true;
}

// Sets the format before decoding, so it is filled in even in header-only mode. A false result may
// leave `out` half filled, and callers discard it then.
bool run_decoder(PictureFormat format, std::span<const std::uint8_t> bytes, const DecodeLimits& limits,
                 DecodedPicture& out, bool header_only)
{
    out.format = format;
    switch (format) {
    case PictureFormat::Png: return decode_png(bytes, limits, out, header_only);
    case PictureFormat::Jpeg: return decode_jpeg(bytes, limits, out, header_only);
    case PictureFormat::Gif: return decode_gif(bytes, limits, out, header_only);
    case PictureFormat::WebP: return decode_webp(bytes, limits, out, header_only);
    case PictureFormat::Tiff: return decode_tiff(bytes, limits, out, header_only);
    case PictureFormat::Bmp: return decode_bmp(bytes, limits, out, header_only);
    }
    return false;
}

}

std::optional<PictureFormat> picture_format(std::span<const std::uint8_t> b)
{
    if (starts_with(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return PictureFormat::Png;
    if (starts_with(b, {0xFF, 0xD8, 0xFF}))
        return PictureFormat::Jpeg;
    if (starts_with(b, {'G', 'I', 'F', '8'}))
        return PictureFormat::Gif;
    // RIFF is a container for other kinds of file too, so the name behind its size field decides.
    if (b.size() >= 12 && starts_with(b, {'R', 'I', 'F', 'F'}) && std::memcmp(b.data() + 8, "WEBP", 4) == 0)
        return PictureFormat::WebP;
    // The two byte orders of TIFF: II stores the number 42 low byte first, MM high byte first.
    if (starts_with(b, {'I', 'I', 42, 0}) || starts_with(b, {'M', 'M', 0, 42}))
        return PictureFormat::Tiff;
    // Just two bytes, so other data may match by chance; it is then up to the BMP decoder to
    // refuse it.
    if (starts_with(b, {'B', 'M'}))
        return PictureFormat::Bmp;
    return std::nullopt;
}

bool is_metafile(std::span<const std::uint8_t> b)
{
    if (b.size() < 4)
        return false;
    const std::uint32_t d = le32(b, 0);
    // Record type 1 opens an EMF, whose mark is at byte 40. Returning here loses no WMF, since a d
    // of 1 has a zero upper half where a WMF has 9.
    if (d == 1 && b.size() >= 44)
        return std::memcmp(b.data() + 40, " EMF", 4) == 0;
    // The placeable header that may stand in front of a WMF.
    if (starts_with(b, {0xD7, 0xCD, 0xC6, 0x9A}))
        return true;
    // A bare WMF starts with its kind, a header size of 9 words and a version. The bytes 01 00 09
    // 00 00 03 give kind 1, size 9 and version 0x0300.
    const std::uint16_t kind = std::uint16_t(d & 0xffff);
    return (kind == 1 || kind == 2) && (d >> 16) == 9 && b.size() >= 6 &&
           (le16(b, 4) == 0x0100 || le16(b, 4) == 0x0300);
}

std::optional<PixelSize> picture_pixel_size(std::span<const std::uint8_t> bytes)
{
    auto format = picture_format(bytes);
    if (!format)
        return std::nullopt;
    DecodedPicture p;
    // Header-only mode does not apply the byte limit, so 20000 by 20000 is reported although
    // decoding it would need 1.6 GB and fail.
    if (!run_decoder(*format, bytes, DecodeLimits{}, p, true))
        return std::nullopt;
    return PixelSize{p.width, p.height};
}

std::optional<PixelSize> plain_jpeg_size(std::span<const std::uint8_t> bytes, const DecodeLimits& limits)
{
    DecodedPicture p;
    // The limits are checked here because decode_jpeg leaves them out in header-only mode. The
    // checks run in order, as plain_jpeg and the size are set by the decoder.
    if (picture_format(bytes) != PictureFormat::Jpeg || !decode_jpeg(bytes, limits, p, true) || !p.plain_jpeg ||
        !within(p.width, p.height, limits))
        return std::nullopt;
    return PixelSize{p.width, p.height};
}

std::optional<PlainPng> plain_png(std::span<const std::uint8_t> bytes, const DecodeLimits& limits)
{
    if (picture_format(bytes) != PictureFormat::Png)
        return std::nullopt;
    // Chunks as the decoder reads them up to the image data: IHDR first, PLTE before the data, the
    // data chunks one after another; each chunk's CRC checked, as the decoder refuses a critical
    // chunk whose CRC is wrong. The decoder stops reading at the end of the data, so what follows
    // does not matter.
    PlainPng png;
    // Just behind the signature, which picture_format has matched, so at least eight bytes are
    // there.
    std::size_t at = 8;
    bool header = false;
    bool palette_seen = false;
    std::uint8_t colour_type = 0;
    while (true) {
        // Length, type and CRC take 12 bytes even in an empty chunk. Since `at` never passes the
        // end, the subtraction cannot wrap.
        if (bytes.size() - at < 12)
            return std::nullopt;
        const std::uint32_t length = be32(bytes, at);
        // Compared by subtraction, so that a huge length cannot overflow a sum. Past this check
        // the data and its CRC lie inside the bytes.
        if (length > 0x7fffffffU || length > bytes.size() - at - 12)
            return std::nullopt;
        const std::size_t data = at + 8;
        // The CRC covers the type and the data but not the length, hence the start at the type and
        // the four extra bytes.
        const std::uint32_t crc = std::uint32_t(crc32(0, bytes.data() + at + 4, uInt(length + 4)));
        if (crc != be32(bytes, data + length))
            return std::nullopt;
        const bool is_idat = chunk_is(bytes, at, "IDAT");
        // The data chunks have to follow one another, so the first chunk of another type ends the
        // walk.
        if (!png.idat.empty() && !is_idat)
            break;
        if (!header) {
            if (!chunk_is(bytes, at, "IHDR") || length != 13)
                return std::nullopt;
            png.width = be32(bytes, data);
            png.height = be32(bytes, data + 4);
            png.bits = bytes[data + 8];
            colour_type = bytes[data + 9];
            // Compression and filter method 0, no interlacing.
            if (bytes[data + 10] != 0 || bytes[data + 11] != 0 || bytes[data + 12] != 0)
                return std::nullopt;
            // Grey and palettes may use all four depths, RGB only 8 here; 16-bit samples are left
            // to the decoder, which cuts them to 8.
            const bool grey_or_palette_depth = png.bits == 1 || png.bits == 2 || png.bits == 4 || png.bits == 8;
            if (colour_type == 0 && grey_or_palette_depth)
                png.colours = 1;
            else if (colour_type == 2 && png.bits == 8)
                png.colours = 3;
            else if (colour_type == 3 && grey_or_palette_depth)
                png.colours = 1;
            else
                return std::nullopt;
            if (!within(png.width, png.height, limits))
                return std::nullopt;
            header = true;
        } else if (chunk_is(bytes, at, "PLTE")) {
            // A suggested palette of a grey or RGB picture, which the decoder does not use, is rare
            // enough to leave to it.
            const std::uint32_t entries = length / 3;
            // A depth of 4 bits allows at most 16 entries. That bound also keeps the copy below
            // inside the palette buffer.
            if (colour_type != 3 || palette_seen || length % 3 != 0 || entries == 0 || entries > (1U << png.bits))
                return std::nullopt;
            // At 4 bits this makes 48 bytes; a file with 10 colours fills 30 of them and the other
            // 18 stay black.
            png.palette.assign(std::size_t(3) << png.bits, 0);
            std::memcpy(png.palette.data(), bytes.data() + data, length);
            palette_seen = true;
        } else if (is_idat) {
            if (colour_type == 3 && !palette_seen)
                return std::nullopt;
            // An empty chunk adds nothing to the stream and is passed over once data has been
            // seen, but an empty first one refuses the picture.
            if (length > 0)
                png.idat.push_back({data, length});
            else if (png.idat.empty())
                return std::nullopt;
        } else if (chunk_is(bytes, at, "tRNS") || chunk_is(bytes, at, "IEND") || (bytes[at + 4] & 0x20) == 0) {
            // Transparency, an end before the data, and critical chunks the PDF does not know.
            return std::nullopt;
        }
        // Steps over the data and the four CRC bytes. Chunks with a lowercase first letter, which
        // PNG marks as optional, come here unused, apart from tRNS.
        at = data + length + 4;
    }
    // Rows are padded to whole bytes: 10 pixels at 1 bit take (10 + 7) / 8 = 2 bytes, and 10 RGB
    // pixels at 8 bits take 30.
    const std::uint64_t row_bytes = (std::uint64_t(png.width) * png.colours * png.bits + 7) / 8;
    // Comes last because it inflates the whole picture, which is wasted on one that the chunks
    // already rule out.
    if (!rows_inflate(bytes, png.idat, png.height, row_bytes))
        return std::nullopt;
    return png;
}

std::optional<DecodedPicture> decode_picture(std::span<const std::uint8_t> bytes, const DecodeLimits& limits)
{
    auto format = picture_format(bytes);
    if (!format)
        return std::nullopt;
    DecodedPicture p;
    if (!run_decoder(*format, bytes, limits, p, false))
        return std::nullopt;
    // Callers index the buffer by width and height, so the two must agree whichever decoder filled
    // it.
    if (p.width < 1 || p.height < 1 || p.rgba.size() != std::size_t(p.width) * p.height * 4)
        return std::nullopt;
    finish_alpha(p);
    return p;
}

}

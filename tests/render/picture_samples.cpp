/*
 * Builds small test pictures in memory: halves() makes straight RGBA pixels, and one encoder per
 * format turns them into file bytes. PNG goes through the renderer's own encode_png, JPEG, WebP,
 * GIF and TIFF through their usual libraries, and BMP is written byte by byte. The GIF and TIFF
 * libraries write through callbacks into a vector owned by the calling function, so the bytes are
 * complete only once the library handle has been closed. Nothing is shared between calls.
 */
#include "picture_samples.h"

#include "render/pixmap.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace calvera::render::samples {

Rgba halves(std::uint32_t width, std::uint32_t height, std::uint8_t alpha)
{
    Rgba out{width, height, {}};
    out.pixels.reserve(std::size_t(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Integer division gives the extra column of an odd width to the blue half: width 5
            // makes 2 red and 3 blue columns.
            const bool left = x < width / 2;
            out.pixels.insert(out.pixels.end(), {std::uint8_t(left ? 255 : 0), 0, std::uint8_t(left ? 0 : 255),
                                                 std::uint8_t(left ? 255 : alpha)});
        }
    }
    return out;
}

std::vector<std::uint8_t> png_of(const Rgba& image)
{
    // encode_png expects premultiplied data and writes straight alpha, so the pixels are
    // multiplied by their alpha first. Adding 127 rounds to nearest: 255 at alpha 128 becomes
    // (32640 + 127) / 255 = 128.
    Pixmap p;
    p.width = image.width;
    p.height = image.height;
    p.data = image.pixels;
    for (std::size_t i = 0; i + 3 < p.data.size(); i += 4) {
        const unsigned a = p.data[i + 3];
        for (int c = 0; c < 3; ++c)
            p.data[i + c] = std::uint8_t((p.data[i + c] * a + 127) / 255);
    }
    return encode_png(p);
}

std::vector<std::uint8_t> jpeg_of(const Rgba& image, int quality)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // With a null buffer, jpeg_mem_dest lets libjpeg allocate and grow the output itself; the
    // final block then belongs to this function, which frees it after copying.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = image.width;
    cinfo.image_height = image.height;
    cinfo.input_components = 4;
    // An extension of libjpeg-turbo that accepts four-byte pixels and ignores the fourth. It must
    // be set before jpeg_set_defaults, which derives the file's colour space from it, and the
    // quality must follow the defaults or they would overwrite it.
    cinfo.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<std::uint8_t*>(image.pixels.data()) + std::size_t(cinfo.next_scanline) * image.width * 4;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Flushes the last bytes and settles buffer and size, so neither may be read before this.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::vector<std::uint8_t> webp_of(const Rgba& image)
{
    std::uint8_t* out = nullptr;
    // The stride is in bytes. A failed encode returns size 0 and so yields an empty vector. Under
    // default settings the colour of fully transparent pixels may change even though the coding is
    // lossless.
    const std::size_t size =
        WebPEncodeLosslessRGBA(image.pixels.data(), int(image.width), int(image.height), int(image.width * 4), &out);
    std::vector<std::uint8_t> bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

namespace {

// giflib hands back the pointer given to EGifOpen as UserData. Returning less than length would be
// taken as a write error.
int gif_write(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

}

std::vector<std::uint8_t> gif_of(const Rgba& image)
{
    std::map<std::uint32_t, int> palette;
    std::vector<GifPixelType> indices;
    int transparent = -1;
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        const std::uint8_t* p = image.pixels.data() + i;
        // Colours use the low 24 bits, so the all-ones key for transparent pixels cannot clash
        // with opaque white, 0x00FFFFFF. Any alpha other than 0 is treated as opaque.
        const std::uint32_t key = p[3] == 0 ? 0xFFFFFFFF : (std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2]);
        // The size is read before the insertion, so new colours are numbered 0, 1, 2 in order of
        // appearance; a known colour keeps its index. For halves with a clear right side, red gets
        // 0 and transparent 1.
        auto [it, fresh] = palette.emplace(key, int(palette.size()));
        if (fresh && key == 0xFFFFFFFF)
            transparent = it->second;
        indices.push_back(GifPixelType(it->second));
    }
    // giflib takes only powers of two as a colour count; 256 covers every index a one-byte pixel
    // can hold.
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    for (const auto& [key, index] : palette) {
        map->Colors[index] = {GifByteType(key >> 16), GifByteType(key >> 8), GifByteType(key)};
        if (key == 0xFFFFFFFF)
            map->Colors[index] = {0, 0, 0};
    }
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gif_write, &error);
    // Must come before the screen descriptor, which writes the version into the header; the
    // transparency extension belongs to GIF89a.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, int(image.width), int(image.height), 8, 0, map);
    if (transparent >= 0) {
        // The 1 flags a transparent colour, the two zeros are the delay, and the last byte is the
        // index. The block applies to the image that follows, so it is written before the image
        // descriptor.
        const GifByteType ext[4] = {1, 0, 0, GifByteType(transparent)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    EGifPutImageDesc(gif, 0, 0, int(image.width), int(image.height), false, nullptr);
    for (std::uint32_t y = 0; y < image.height; ++y)
        EGifPutLine(gif, indices.data() + std::size_t(y) * image.width, int(image.width));
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

namespace {

// A growable file in memory: the callbacks below read and write at the cursor `at` and move it on.
struct TiffMemory {
    std::vector<std::uint8_t> data;
    toff_t at = 0;
};

tsize_t tiff_read(thandle_t h, tdata_t buf, tsize_t n)
{
    auto* m = static_cast<TiffMemory*>(h);
    // Reads are cut at the end of the data: with 10 bytes and the cursor at 8, a request for 4
    // returns 2.
    const std::size_t k = m->at < m->data.size() ? std::min<std::size_t>(std::size_t(n), m->data.size() - m->at) : 0;
    std::memcpy(buf, m->data.data() + m->at, k);
    m->at += k;
    return tsize_t(k);
}
tsize_t tiff_write(thandle_t h, tdata_t buf, tsize_t n)
{
    auto* m = static_cast<TiffMemory*>(h);
    // Grows only when the write passes the end, because libtiff also seeks back to fill in offsets
    // among bytes already written.
    if (m->data.size() < m->at + std::size_t(n))
        m->data.resize(m->at + std::size_t(n));
    std::memcpy(m->data.data() + m->at, buf, std::size_t(n));
    m->at += toff_t(n);
    return n;
}
toff_t tiff_seek(thandle_t h, toff_t off, int whence)
{
    auto* m = static_cast<TiffMemory*>(h);
    m->at = (whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->data.size() : 0) + off;
    return m->at;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<TiffMemory*>(h)->data.size(); }
// Returning 0 says that mapping is unavailable, so libtiff uses the read and seek callbacks
// instead.
int tiff_map(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiff_unmap(thandle_t, tdata_t, toff_t) {}

}

std::vector<std::uint8_t> tiff_of(const Rgba& image)
{
    TiffMemory memory;
    TIFF* tiff = TIFFClientOpen("sample", "w", &memory, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size,
                                tiff_map, tiff_unmap);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Marks the fourth sample as straight alpha, so the colours are not taken as premultiplied.
    const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, image.height);
    for (std::uint32_t y = 0; y < image.height; ++y)
        TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(image.pixels.data()) + std::size_t(y) * image.width * 4, y, 0);
    // Closing writes out the directory, so memory.data is not a complete file until then.
    TIFFClose(tiff);
    return memory.data;
}

std::vector<std::uint8_t> bmp_of(const Rgba& image)
{
    // Rows are padded to a multiple of 4 bytes: 20 pixels take 60 bytes as they are, while 2
    // pixels take 6 and are padded to 8.
    const std::uint32_t row = (image.width * 3 + 3) / 4 * 4;
    const std::uint32_t pixels = row * image.height;
    std::vector<std::uint8_t> out(54 + pixels, 0);
    // Writes the low byte first whatever the host's byte order, as BMP requires.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = std::uint8_t(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, 54 + pixels);
    put32(10, 54);
    put32(14, 40);
    put32(18, image.width);
    put32(22, image.height);
    out[26] = 1;
    out[28] = 24;
    put32(34, pixels);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // A positive height means the bottom row is stored first, so file row 0 comes from the
        // last image row. Each pixel is also reordered from RGB to BGR.
        const std::uint8_t* src = image.pixels.data() + std::size_t(image.height - 1 - y) * image.width * 4;
        std::uint8_t* dst = out.data() + 54 + std::size_t(y) * row;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            dst[x * 3] = src[x * 4 + 2];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4];
        }
    }
    return out;
}

}

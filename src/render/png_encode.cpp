/*
 * Turns RGBA pixels into the bytes of a PNG in memory, by way of libpng. encode_png divides the
 * alpha out of a copy and passes it to encode_png_straight, which checks the size, fits the buffer
 * to it and lets write_png_rows do the encoding. One PngWriteState links the two sides: libpng's
 * callbacks append to its output vector and leave the error text in it. A libpng error does not
 * return but jumps back into write_png_rows, which cleans up and gives false.
 */
#include "render/pixmap.h"

#include <fmt/format.h>
#include <png.h>

#include <csetjmp>
#include <limits>

namespace calvera::render {

namespace {

struct PngWriteState {
    std::vector<std::uint8_t>* out = nullptr;
    std::string error;
};

void write_to_vector(png_structp png, png_bytep bytes, png_size_t length)
{
    auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
    state->out->insert(state->out->end(), bytes, bytes + length);
}

void flush_nothing(png_structp) {}

// libpng requires that this handler does not return, so the text is saved first and the jump comes
// last.
void on_png_error(png_structp png, png_const_charp message)
{
    auto* state = static_cast<PngWriteState*>(png_get_error_ptr(png));
    state->error = message ? message : "unknown error";
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Kept apart from the caller so that no object with a destructor lives in the frame that
// longjmp returns into.
bool write_png_rows(const std::vector<std::uint8_t>& pixels, std::uint32_t width, std::uint32_t height,
                    PngWriteState& state)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_png_error, on_png_warning);
    if (!png) {
        state.error = "could not create the encoder";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        state.error = "could not create the encoder";
        return false;
    }
    // This has to stand before the libpng calls below, since their errors jump here. png and info
    // are set earlier and not changed in between, so both still hold their values after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &state, write_to_vector, flush_nothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = std::size_t(width) * 4;
    // The rows are read straight from the buffer with no bounds check, so it must hold stride ·
    // height bytes; the caller's resize sees to that.
    for (std::uint32_t y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels.data() + y * stride));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}

std::vector<std::uint8_t> encode_png(const Pixmap& pixmap, std::string* error)
{
    std::vector<std::uint8_t> pixels = pixmap.data;
    // Straight alpha from premultiplied, rounding to nearest; 0 and 255 need no division.
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        if (a == 0 || a == 255)
            continue;
        for (std::size_t k = 0; k < 3; ++k) {
            // Adding a / 2 does the rounding: 64 at alpha 128 gives (16320 + 64) / 128 = 128. A
            // colour above its alpha, such as 200 at alpha 100, would give 510 and is cut to 255.
            const unsigned c = (pixels[i + k] * 255U + a / 2) / a;
            pixels[i + k] = std::uint8_t(c > 255 ? 255 : c);
        }
    }
    return encode_png_straight(std::move(pixels), pixmap.width, pixmap.height, error);
}

std::vector<std::uint8_t> encode_png_straight(std::vector<std::uint8_t> pixels, std::uint32_t width,
                                              std::uint32_t height, std::string* error)
{
    const std::uint64_t w = width;
    const std::uint64_t h = height;
    // PNG sides end at 2^31 - 1. The zero test comes first because the last test divides by h;
    // that one keeps w · 4 · h within size_t for the resize below.
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff || w * 4 > std::numeric_limits<std::size_t>::max() / h) {
        if (error)
            *error = fmt::format("PNG encode: bad size {}×{}", w, h);
        return {};
    }
    // Data longer than the picture is cut here too.
    pixels.resize(std::size_t(w * 4 * h), 0);

    std::vector<std::uint8_t> out;
    PngWriteState state;
    state.out = &out;
    if (!write_png_rows(pixels, width, height, state)) {
        if (error)
            *error = fmt::format("PNG encode: {}", state.error);
        return {};
    }
    return out;
}

}

#pragma once

// Windows metafiles (WMF, with or without the placeable header, and EMF) as vector drawings: the
// records are played into filled and stroked paths and RGBA images in the picture's own space,
// and cropping maps them onto the picture's rectangle on the page. Text becomes the filled outlines
// of its glyphs, so it stays sharp at every zoom and in a PDF. Clip records become clips of the
// items drawn under them, and hatched brushes their lines; palettes are not applied.

#include "doc/inline_object.h"
#include "layout/paint/draw_path.h"

#include <tl/expected.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace calvera::metafile {

enum class ErrorKind : std::uint8_t {
    NotMetafile,  // neither an EMF nor a WMF header
    BadHeader,    // a player rejected the header
    NoRecords,    // the header was accepted but no record followed it
};

class Error {
public:
    explicit Error(ErrorKind kind) : m_kind(kind) {}
    ErrorKind kind() const { return m_kind; }
    std::string message() const;

private:
    ErrorKind m_kind;
};

template <typename T>
using Result = tl::expected<T, Error>;

struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    friend bool operator==(const Colour&, const Colour&) = default;
};

struct ItemStroke {
    Colour color;
    float width = 0;  // drawing units; 0 is the thinnest line the device draws

    friend bool operator==(const ItemStroke&, const ItemStroke&) = default;
};

struct ItemPath {
    std::optional<Colour> fill;
    bool even_odd = true;
    std::optional<ItemStroke> stroke;
    std::vector<doc::PathSeg> segments;  // at least two

    friend bool operator==(const ItemPath&, const ItemPath&) = default;
};

struct ItemImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float x = 0;  // placement in drawing units; w and h are never negative (mirroring is in the pixels)
    float y = 0;
    float w = 0;
    float h = 0;
    std::vector<std::uint8_t> pixels;  // R, G, B, A, rows top to bottom, not premultiplied

    friend bool operator==(const ItemImage&, const ItemImage&) = default;
};

// One area of a clip: inside the path, or outside it when `exclude`.
struct ClipShape {
    std::vector<doc::PathSeg> segments;
    bool even_odd = false;
    bool exclude = false;

    friend bool operator==(const ClipShape&, const ClipShape&) = default;
};

// Drawing is kept to the intersection of the shapes.
struct MetafileClip {
    std::vector<ClipShape> shapes;

    friend bool operator==(const MetafileClip&, const MetafileClip&) = default;
};

struct MetafileItem {
    std::variant<ItemPath, ItemImage> value;
    std::uint32_t clip = 0;  // 0: not clipped; else the drawing's clips[clip - 1]

    friend bool operator==(const MetafileItem&, const MetafileItem&) = default;
};

struct MetafileDrawing {
    std::vector<MetafileItem> items;  // first item lowest
    std::array<float, 2> size{};      // natural width and height; points when the file says, else device units
    std::vector<MetafileClip> clips;  // each clip once, shared by the items drawn under it
};

// A pure function of the bytes. Damaged records never fail the whole picture: playback stops at
// the first broken record or at a budget and keeps what was drawn.
[[nodiscard]] Result<MetafileDrawing> play_metafile(std::span<const std::uint8_t> bytes);

struct OpStroke {
    Colour color;
    double width = 0;

    friend bool operator==(const OpStroke&, const OpStroke&) = default;
};

struct PictureOp {
    struct Path {
        std::optional<OpStroke> stroke;
        layout::paint::DrawPath path;  // target coordinates
        std::optional<Colour> fill;
        bool even_odd = true;
    };
    // The pixels stay in the drawing, which the caller keeps alive while it draws the ops.
    struct Image {
        double x0 = 0;
        double y0 = 0;
        double x1 = 0;
        double y1 = 0;
        std::size_t item = 0;
    };
    // The clip in target coordinates; shared by the ops of one clip, null when not clipped.
    struct Clip {
        struct Shape {
            layout::paint::DrawPath path;
            bool even_odd = false;
            bool exclude = false;
        };
        std::vector<Shape> shapes;
    };
    std::variant<Path, Image> value;
    std::shared_ptr<const Clip> clip;
    // What the op may touch in target coordinates, its stroke included: x0, y0, x1, y1.
    std::array<double, 4> bounds{};
};

// The drawing with the crop fractions (left, top, right, bottom: the share of the natural width or
// height removed at each side) mapped so that its visible part fills the target rectangle, each op
// with its clip mapped alike. The caller clips to the target rectangle. Empty when there is nothing
// to draw.
[[nodiscard]] std::vector<PictureOp> crop_picture(const MetafileDrawing& drawing, double x0, double y0, double x1,
                                                  double y1, std::array<float, 4> crop);

[[nodiscard]] layout::paint::DrawPath subpath_from_segments(std::span<const doc::PathSeg> segments);

}

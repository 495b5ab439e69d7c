#pragma once

// The device context both record players interpret their records against: coordinate mapping,
// world transform, selected pen and brush, the object table, saved contexts, the path bracket and
// the current position. Drawing records become device paths and images in the state's item list.
// Every table and buffer has a bound, because a metafile is outside input: crossing the item or
// byte budget or the saved-context bound stops playback, keeping what was drawn.

#include "metafile/dib.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <span>
#include <variant>
#include <vector>

namespace calvera::metafile {

constexpr std::size_t kMaxSavedDcs = 1024;
constexpr std::size_t kMaxObjects = 4096;
constexpr std::size_t kMaxPathSegments = 2'000'000;
constexpr std::size_t kMaxItems = 200'000;
constexpr std::uint64_t kMaxBudget = 268'435'456;  // bytes of segments and pixels
constexpr std::uint64_t kSegmentCost = 56;
constexpr std::uint64_t kMaxRecordPoints = 2'000'000;  // points or polygons of one record
// Areas one clip intersects; past them a further intersection is not applied, so the picture draws
// more than it should rather than nothing.
constexpr std::size_t kMaxClipAreas = 32;
constexpr std::size_t kMaxClipRects = 4096;  // rectangles of one region record
// Hatch lines are this many device pixels apart, as the system draws them, but never so close that
// one fill becomes more than about kMaxHatchLines lines.
constexpr double kHatchSpacing = 8;
constexpr double kMaxHatchLines = 256;

// R, G, B, A; every metafile colour is opaque.
struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// A COLORREF is 0x00BBGGRR.
[[nodiscard]] constexpr Rgba from_colorref(std::uint32_t v)
{
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), 255};
}

struct DPoint {
    double x = 0;
    double y = 0;

    friend bool operator==(const DPoint&, const DPoint&) = default;
};

struct DeviceSeg {
    enum class Kind : std::uint8_t { MoveTo, LineTo, CubicTo, Close };
    Kind kind = Kind::MoveTo;
    DPoint c1;  // CubicTo only
    DPoint c2;
    DPoint p;  // the end point of MoveTo, LineTo and CubicTo

    static DeviceSeg move(DPoint p) { return {Kind::MoveTo, {}, {}, p}; }
    static DeviceSeg line(DPoint p) { return {Kind::LineTo, {}, {}, p}; }
    static DeviceSeg cubic(DPoint c1, DPoint c2, DPoint p) { return {Kind::CubicTo, c1, c2, p}; }
    static DeviceSeg close() { return {Kind::Close, {}, {}, {}}; }
    friend bool operator==(const DeviceSeg&, const DeviceSeg&) = default;
};

struct DeviceStroke {
    Rgba color;
    double width = 0;  // device units; 0 is a hairline

    friend bool operator==(const DeviceStroke&, const DeviceStroke&) = default;
};

// One area a clip keeps, in device units: inside the path, or outside it (`exclude`).
struct ClipArea {
    std::vector<DeviceSeg> segments;
    bool even_odd = false;
    bool exclude = false;
};

// What drawing is kept to: the intersection of the areas. Shared by every item drawn under it.
struct ClipState {
    std::vector<ClipArea> areas;
};

using ClipRef = std::shared_ptr<const ClipState>;  // null: nothing is clipped

struct DevicePath {
    std::optional<DeviceStroke> stroke;
    std::vector<DeviceSeg> segments;
    std::optional<Rgba> fill;
    bool even_odd = true;
    ClipRef clip;
};

struct DeviceImage {
    std::vector<std::uint8_t> pixels;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    ClipRef clip;
};

using DeviceItem = std::variant<DevicePath, DeviceImage>;

// Row-vector matrix [[m11, m12], [m21, m22], [dx, dy]].
struct Xform {
    double m11 = 1;
    double m12 = 0;
    double m21 = 0;
    double m22 = 1;
    double dx = 0;
    double dy = 0;
};

// A logical font as the font records give it.
struct Font {
    double height = 0;       // logical units; below 0 the em size, above 0 the cell height, 0 a default
    double escapement = 0;   // tenths of a degree, counter-clockwise on the device
    std::uint32_t weight = 400;
    bool italic = false;
    std::uint8_t charset = 0;  // 2: the symbol character set
    std::string face;          // UTF-8

    friend bool operator==(const Font&, const Font&) = default;
};

struct GdiObject {
    enum class Kind : std::uint8_t { Free, Pen, Brush, Other, Font };
    Kind kind = Kind::Free;
    double width = 0;  // pens, logical units
    std::uint32_t style = 0;
    Rgba color;
    std::shared_ptr<const Font> font;  // Font slots only
    std::uint32_t hatch = 0;           // hatched brushes: HS_HORIZONTAL (0) to HS_DIAGCROSS (5)
};

struct Mapping {
    DPoint window_org;
    DPoint window_ext{1, 1};
    DPoint viewport_org;
    DPoint viewport_ext{1, 1};
    Xform world;
    DPoint px_per_mm{96 / 25.4, 96 / 25.4};
    std::uint32_t map_mode = 1;
};

struct Pen {
    double width = 0;
    std::uint32_t style = 0;
    Rgba color{0, 0, 0, 255};
};

struct Brush {
    std::uint32_t style = 0;  // BS_SOLID 0, BS_NULL 1, BS_HATCHED 2; the others draw as solid or not at all
    Rgba color{255, 255, 255, 255};
    std::uint32_t hatch = 0;
};

// The background that hatch lines and dashed pens leave between their lines.
struct Background {
    bool opaque = true;  // OPAQUE, the default; TRANSPARENT leaves it undrawn
    Rgba color{255, 255, 255, 255};
};

struct TextState {
    std::shared_ptr<const Font> font;  // none: the device's default font
    Rgba color{0, 0, 0, 255};
    std::uint32_t align = 0;  // TA_ flags
};

struct SavedDc {
    Pen pen;
    Mapping mapping;
    Brush brush;
    bool even_odd = true;
    bool rop_nop = false;
    TextState text;
    ClipRef clip;
    Background background;
};

struct PlaybackState {
    std::vector<DeviceItem> items;
    std::vector<SavedDc> dc_stack;
    std::vector<GdiObject> objects;
    std::vector<DeviceSeg> path;
    Mapping mapping;
    std::uint64_t budget = 0;
    std::set<std::uint32_t> free_slots;
    Pen pen;
    Brush brush;
    TextState text;
    ClipRef clip;
    Background background;
    DPoint current;
    bool window_ext_set = false;
    bool viewport_ext_set = false;
    bool even_odd = true;
    bool rop_nop = false;
    bool in_path = false;
    bool stopped = false;
};

[[nodiscard]] DPoint map_factor(const PlaybackState& s);
[[nodiscard]] DPoint to_device(const PlaybackState& s, DPoint p);
[[nodiscard]] std::optional<DeviceStroke> pen_stroke(const PlaybackState& s);

// `segments` in logical units.
void emit_path(PlaybackState& s, std::vector<DeviceSeg> segments, bool fill, bool stroke);
void fill_rect(PlaybackState& s, double x, double y, double w, double h, Rgba color);
void emit_image(PlaybackState& s, double x, double y, double w, double h, DibImage image);
void fill_stroke_path(PlaybackState& s, bool fill, bool stroke);
void begin_path(PlaybackState& s);
void end_path(PlaybackState& s);
void close_figure(PlaybackState& s);

constexpr std::uint32_t kLowestFree = 0xFFFFFFFF;
void create_object(PlaybackState& s, std::uint32_t slot, GdiObject object);
void create_placeholder(PlaybackState& s);
void select_object(PlaybackState& s, std::uint32_t index);
void delete_object(PlaybackState& s, std::uint32_t index);
void save_dc(PlaybackState& s);
void restore_dc(PlaybackState& s, std::int32_t n);
void modify_world_transform(PlaybackState& s, const Xform& x, std::uint32_t mode);
void move_to(PlaybackState& s, double x, double y);
void line_to_points(PlaybackState& s, std::span<const DPoint> points);
void poly_bezier_to(PlaybackState& s, std::span<const DPoint> points);
void pat_blt(PlaybackState& s, double x, double y, double w, double h, std::uint32_t rop);

// The region operations of clip records: RGN_AND 1, RGN_OR 2, RGN_XOR 3, RGN_DIFF 4, RGN_COPY 5.
// An area in device units combined with the clip. OR and XOR with a clip in force cannot be kept
// as an intersection, and leave the clip as it was.
void combine_clip(PlaybackState& s, ClipArea area, std::uint32_t mode);
// A rectangle in logical units, kept (intersect) or left out (exclude) of the clip.
void intersect_clip_rect(PlaybackState& s, double l, double t, double r, double b);
void exclude_clip_rect(PlaybackState& s, double l, double t, double r, double b);
// The path bracket's figures as the clip area; the bracket is used up.
void select_clip_path(PlaybackState& s, std::uint32_t mode);
// Device rectangles (left, top, right, bottom) as one area; none with RGN_COPY removes the clip.
void select_clip_rects(PlaybackState& s, std::span<const std::array<double, 4>> rects, std::uint32_t mode);
// Moves the clip by an offset in logical units.
void offset_clip(PlaybackState& s, double dx, double dy);

// `count` points of two i16 (or two i32 when `wide`) from `offset`; none when they do not fit.
[[nodiscard]] std::optional<std::vector<DPoint>> read_points(std::span<const std::uint8_t> bytes, std::size_t offset,
                                                             std::uint64_t count, bool wide);

// The shape builders: logical paths handed to emit_path. None reads or moves the current position.
enum class ArcKind : std::uint8_t { Arc, Chord, Pie };
void draw_polygon(PlaybackState& s, std::span<const DPoint> points, bool close, bool fill, bool stroke);
void draw_poly_bezier(PlaybackState& s, std::span<const DPoint> points);
void draw_poly_polygon(PlaybackState& s, std::span<const DPoint> points, std::span<const std::uint32_t> counts,
                       bool closed);
void draw_rectangle(PlaybackState& s, double l, double t, double r, double b);
void draw_ellipse(PlaybackState& s, double l, double t, double r, double b);
void draw_round_rect(PlaybackState& s, double l, double t, double r, double b, double cw, double ch);
void draw_arc(PlaybackState& s, ArcKind kind, double l, double t, double r, double b, DPoint start, DPoint end);
[[nodiscard]] std::vector<DeviceSeg> arc_to_cubics(DPoint centre, DPoint radii, double start, double sweep);

// Text output: the characters' outlines from the font the logical font resolves to, filled with the
// text colour at the reference point under the text alignment. `advances` are logical units per
// character, as the records' spacing arrays give them; empty: the font's own advances.
void draw_text(PlaybackState& s, DPoint reference, std::u32string_view text, std::span<const double> advances);

// The character set 8-bit text of the selected font is read in: the Symbol face is in the symbol
// set whatever its record says, as equation editors write it with the ANSI set.
[[nodiscard]] inline std::uint8_t text_charset(const TextState& t)
{
    if (!t.font)
        return 0;
    return t.font->face == "Symbol" ? 2 : t.font->charset;
}

// The characters of 8-bit text: the symbol set to its Unicode letters and signs, anything else as
// Windows-1252.
[[nodiscard]] std::u32string decode_ansi(std::span<const std::uint8_t> bytes, std::uint8_t charset);

// What a player hands to the conversion besides the finished state.
enum class SizeBasis : std::uint8_t { Scaled, Device, Unknown };

struct PlayerResult {
    PlaybackState state;
    SizeBasis basis = SizeBasis::Unknown;
    DPoint size_pt;  // Scaled only
    DPoint origin;   // device coordinates of the frame's top-left corner
    DPoint extent;
};

}

#pragma once

// The items of a page's draw list, the one list that the rasteriser and the PDF writer both draw,
// and the options a page is drawn with. Coordinates are page points, y down. Items own their
// vectors and texts; faces are shared.

#include "base/box.h"
#include "base/bytes.h"
#include "base/opt_str.h"
#include "doc/document.h"
#include "doc/inline_object.h"
#include "doc/props/prop_types.h"
#include "doc/props/props.h"
#include "layout/geometry.h"
#include "layout/paint/draw_path.h"
#include "layout/paint/marks_options.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace calvera::layout::paint {

// Faces are registered records that live for the rest of the process (fonts::face_by_id).
using FacePtr = const fonts::FontFace*;

// Per glyph of a Glyphs run: the bytes of the run's text it shows and the horizontal extent of its
// cluster, smaller edge first.
struct GlyphText {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    float x0 = 0;
    float x1 = 0;

    friend bool operator==(const GlyphText&, const GlyphText&) = default;
};

inline constexpr std::uint32_t kNoRoleSpan = 0xFFFFFFFF;

// Per glyph: where in the paragraph it comes from, for the colouring passes.
struct GlyphSource {
    std::uint32_t start = 0;  // paragraph byte offsets
    std::uint32_t end = 0;
    std::uint32_t role_span = kNoRoleSpan;  // the role span it lies in, once roles are known
    bool diacritic = false;                 // the glyph stands only for Arabic diacritics

    friend bool operator==(const GlyphSource&, const GlyphSource&) = default;
};

struct SourceLink {
    doc::StoryRef story;
    doc::BlockPath path;
    std::vector<GlyphSource> glyphs;
    float baseline = 0;  // of the run, where role underlines hang from

    friend bool operator==(const SourceLink&, const SourceLink&) = default;
};

struct Glyphs {
    std::vector<PlacedGlyphId> glyphs;
    FacePtr face = nullptr;
    std::optional<doc::Rgb> background;  // the run's highlight, else its shading
    float size = 0;
    float opacity = 1;
    bool synthetic_bold = false;
    bool synthetic_italic = false;
    doc::Rgb color;
    std::string text;
    std::vector<GlyphText> clusters;  // one per glyph; empty when the run carries no text
    base::Bytes layer;                // text-layer data for extraction, when the run has any
    base::Box<SourceLink> source;
    base::OptStr link;  // the run's hyperlink: an address, or "#" and a bookmark name

    friend bool operator==(const Glyphs&, const Glyphs&) = default;
};

inline constexpr std::uint8_t kRectBackground = 1;   // run highlight or shading behind text
inline constexpr std::uint8_t kRectPlaceholder = 2;  // stands for an object not drawn yet

struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    float opacity = 1;
    doc::Rgb color;
    std::uint8_t flags = 0;
    // For a placeholder: the text of the object it stands for (alternative text, equation text),
    // so that extraction and the PDF's alternative texts keep it.
    base::OptStr alt;

    friend bool operator==(const Rect&, const Rect&) = default;
};

// Dash codes of a Line.
enum class Dash : std::uint8_t { Solid, Dotted, Dashed, Double, Wavy };

struct Line {
    std::optional<doc::Rgb> background;  // underlines, strikes and carets: their run's background
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;
    float width = 0;
    float opacity = 1;
    Dash dash = Dash::Solid;
    doc::Rgb color;

    friend bool operator==(const Line&, const Line&) = default;
};

struct Picture {
    std::string media;
    base::Bytes data;
    base::Bytes data2;
    layout::Rect frame;
    std::array<float, 4> extra{};  // crop fractions left, top, right, bottom
    float opacity = 1;

    friend bool operator==(const Picture&, const Picture&) = default;
};

struct Shape {
    std::uint8_t kind = 0;  // doc::ShapeKind
    layout::Rect frame;
    std::optional<doc::Rgb> fill;
    std::optional<doc::Rgb> outline;
    float width = 0;
    float opacity = 1;
    float fill_angle = 0;  // degrees

    friend bool operator==(const Shape&, const Shape&) = default;
};

struct Polyline {
    std::vector<layout::Point> points;
    float width = 0;
    std::uint32_t value = 0;
    doc::Rgb color;

    friend bool operator==(const Polyline&, const Polyline&) = default;
};

struct Path {
    std::vector<doc::PathSeg> segments;
    std::optional<doc::Rgb> fill;
    std::optional<doc::Rgb> outline;
    float width = 0;
    float opacity = 1;

    friend bool operator==(const Path&, const Path&) = default;
};

struct DrawItem;

struct GraphicGroup {
    std::string text;
    std::vector<DrawItem> children;
    std::uint8_t flags = 0;

    friend bool operator==(const GraphicGroup&, const GraphicGroup&);
};

struct Mark {
    char32_t code = 0;
    std::optional<doc::Rgb> color;  // none: the back end's mark colour
    float x = 0;
    float y = 0;
    float size = 0;

    friend bool operator==(const Mark&, const Mark&) = default;
};

struct VerticalBlock {
    std::vector<DrawItem> children;
    layout::Point origin;
    Turn turn = Turn::Clockwise;

    friend bool operator==(const VerticalBlock&, const VerticalBlock&);
};

struct Transform {
    std::vector<DrawItem> children;
    layout::Point centre;
    Spin rotation;

    friend bool operator==(const Transform&, const Transform&);
};

struct Clip {
    std::vector<DrawItem> children;
    layout::Rect clip;

    friend bool operator==(const Clip&, const Clip&);
};

struct TextPath {
    DrawPath outline;
    base::Box<doc::TextEffects> effects;
    doc::Rgb color;
    float size = 0;
    float opacity = 1;

    friend bool operator==(const TextPath&, const TextPath&) = default;
};

struct Label {
    std::string text;
    float x = 0;
    float y = 0;
    float size = 0;

    friend bool operator==(const Label&, const Label&) = default;
};

// The variant index is the kind number the drawing output matches on.
struct DrawItem {
    using Value = std::variant<Glyphs, Rect, Line, Picture, Shape, Polyline, Path, GraphicGroup, Mark, VerticalBlock,
                               Transform, Clip, TextPath, Label>;
    Value value;

    DrawItem() : value(Rect{}) {}
    // Copies, moves and comparisons visit every alternative; they are compiled once, in
    // draw_item.cpp, rather than in every unit that keeps draw lists.
    DrawItem(const DrawItem&);
    DrawItem(DrawItem&&) noexcept;
    DrawItem& operator=(const DrawItem&);
    DrawItem& operator=(DrawItem&&) noexcept;
    ~DrawItem();
    template <typename Alternative>
        requires(!std::is_same_v<std::remove_cvref_t<Alternative>, DrawItem> &&
                 std::is_constructible_v<Value, Alternative &&>)
    DrawItem(Alternative&& alternative) : value(std::forward<Alternative>(alternative))
    {
    }

    template <typename T>
    const T* get_if() const { return std::get_if<T>(&value); }
    template <typename T>
    T* get_if() { return std::get_if<T>(&value); }

    friend bool operator==(const DrawItem&, const DrawItem&);
};

using DrawList = std::vector<DrawItem>;

// --- Options -------------------------------------------------------------------------------------

struct ReadingColours {
    struct Automatic {
        friend bool operator==(const Automatic&, const Automatic&) = default;
    };
    // monostate: diacritics keep their run's colour.
    std::variant<std::monostate, doc::Rgb, Automatic> diacritics;
    std::optional<doc::Rgb> punctuation;

    friend bool operator==(const ReadingColours&, const ReadingColours&) = default;
};

struct RoleSpan {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    doc::Rgb colour;
    bool has_role = false;
    doc::Rgb role_colour;
    bool uncertain = false;

    friend bool operator==(const RoleSpan&, const RoleSpan&) = default;
};

struct ParagraphRoles {
    doc::BlockPath path;
    std::vector<RoleSpan> spans;
    doc::StoryRef story;

    friend bool operator==(const ParagraphRoles&, const ParagraphRoles&) = default;
};

struct RoleColouring {
    std::vector<ParagraphRoles> paragraphs;
    std::uint8_t mode = 0;  // 0 span colours, 1 role colours, other: span colours with role underlines

    friend bool operator==(const RoleColouring&, const RoleColouring&) = default;
};

// The word being typed: proofing underlines over it are held back.
struct TypingExclusion {
    doc::StoryRef story;
    doc::BlockPath path;
    std::uint64_t start = 0;
    std::uint64_t end = 0;

    friend bool operator==(const TypingExclusion&, const TypingExclusion&) = default;
};

struct PageDrawOptions {
    std::optional<RoleColouring> role_colours;
    MarkupOptions markup;
    std::optional<ReadingColours> reading_colours;
    bool dim_header_footer = false;
    bool dim_body = false;
    // The master switch of markup display: when clear, no revision colours or marks, no comment
    // shading and no change bars, and tracked deletions are not drawn at all.
    bool show_markup = true;
    std::uint8_t shape_flag = 0;
    FormattingMarks marks;
    bool show_all_marks = false;  // every mark, whatever `marks` says
    bool proofing_marks = false;
    std::optional<TypingExclusion> typing_exclusion;
    bool equation_placeholders = false;
    // Ink strokes stay off the page: the view hides ink, or Ink Replay draws the strokes itself.
    bool hide_ink = false;

    // The marks in force, show_all_marks applied.
    [[nodiscard]] FormattingMarks effective_marks() const;

    friend bool operator==(const PageDrawOptions&, const PageDrawOptions&) = default;
};

// --- Rotation helpers ------------------------------------------------------------------------------

// Appends the items as they are when the rotation is none (the angle reduced into [0, 360) is 0 and
// neither flip is set), else one Transform about the frame's centre holding them.
void wrap_rotation(const Spin& rotation, const layout::Rect& frame, DrawList items, DrawList& out);

struct CombinedRotation {
    Spin rotation;
    float fill_angle = 0;

    friend bool operator==(const CombinedRotation&, const CombinedRotation&) = default;
};

// The parent's turn followed by the object's (turning the other way under an odd number of
// flips), and the fill direction seen through it when the fill does not turn with the shape.
[[nodiscard]] CombinedRotation combine_rotation(const Spin& parent, const Spin& own, float fill_angle,
                                                bool fill_rotates_with_shape);

}

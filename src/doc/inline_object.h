#pragma once

// Everything in a paragraph that is not plain text. Each object stands in the paragraph's text as
// one U+FFFC; the n-th U+FFFC is the n-th entry of the paragraph's objects. The alternatives of the
// tagged unions are in their JSON variant order, which is also the variant index: never reorder
// them. Lengths are points, angles degrees clockwise, ids unsigned 32-bit.

#include "base/opt_str.h"
#include "doc/content_control.h"
#include "doc/math.h"
#include "doc/props/prop_types.h"
#include "doc/props/props.h"
#include "json/field_table.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace calvera::doc {

using base::Box;
using base::OptStr;

// The anchor character of every inline object, and its UTF-8 form.
inline constexpr char32_t kObjectReplacement = 0xFFFC;
inline constexpr std::string_view kObjectReplacementUtf8 = "\xEF\xBF\xBC";

// A large record that copies of a document share: immutable once made, so a change builds a new
// record and replaces the handle. Empty when unset. Equal when the same object or equal contents.
template <typename T>
class Shared {
public:
    Shared() = default;
    Shared(std::nullptr_t) {}
    Shared(T value) : m_ptr(std::make_shared<const T>(std::move(value))) {}
    explicit Shared(std::shared_ptr<const T> ptr) : m_ptr(std::move(ptr)) {}

    bool has_value() const { return m_ptr != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const
    {
        CALVERA_ASSERT(m_ptr);
        return *m_ptr;
    }
    const T* operator->() const { return &**this; }
    const T* get() const { return m_ptr.get(); }
    void reset() { m_ptr.reset(); }
    // Same object, not just equal contents: what tests use to prove sharing.
    bool shares_with(const Shared& other) const { return m_ptr == other.m_ptr; }

    friend bool operator==(const Shared& a, const Shared& b)
    {
        if (a.m_ptr == b.m_ptr)
            return true;
        if (!a.m_ptr || !b.m_ptr)
            return false;
        return *a.m_ptr == *b.m_ptr;
    }

private:
    std::shared_ptr<const T> m_ptr;
};

// --- Placement -------------------------------------------------------------------------------

enum class WrapKind : std::uint8_t { Inline, Square, Tight, Through, TopAndBottom, BehindText, InFrontOfText };
// Sides text flows on around a square, tight or through object; Largest picks the wider side line by line.
enum class WrapSide : std::uint8_t { BothSides, Left, Right, Largest };
// Floating objects measure and align their positions in the words floating tables use; Start is
// left or top, End right or bottom.
using RelFrom = AnchorRel;
using ObjAlign = AnchorAlign;

struct AltText {
    std::string text;  // at most 10000 characters when stored through the model
    std::string title;
    bool decorative = false;  // needs no description

    friend bool operator==(const AltText&, const AltText&) = default;
};

// Points in a 21600 by 21600 box laid over the object (0 the left or top edge); they may lie
// outside it.
struct WrapPolygon {
    bool edited = false;  // changed by hand
    std::vector<std::array<std::int32_t, 2>> points;

    friend bool operator==(const WrapPolygon&, const WrapPolygon&) = default;
};

// Every image, graphic, shape and group has one; an inline object flows with the text and keeps
// the rest for when it floats.
struct Float {
    WrapKind wrap = WrapKind::Inline;
    WrapSide wrapText = WrapSide::BothSides;
    RelFrom hRel = RelFrom::Column;
    RelFrom vRel = RelFrom::Column;  // Paragraph makes the object move with its paragraph
    float x = 0;
    float y = 0;
    // When set, the object is placed by alignment on that axis and the offset is not used.
    std::optional<ObjAlign> hAlign;
    std::optional<ObjAlign> vAlign;
    float dist = 0;  // from text at left and right
    float distTop = 0;
    float distBottom = 0;
    std::array<float, 4> effect{};  // extent of effects beyond the box: left, top, right, bottom
    float rot = 0;                  // about the centre of the box
    bool flipH = false;
    bool flipV = false;
    Shared<WrapPolygon> wrapPolygon;  // the outline for tight and through wrapping
    AltText alt;
    bool hidden = false;
    // The name its author gave the object; unset, lists show a name made from its kind and place.
    OptStr name;
    // In a table cell: measured from the cell (true) or from the page and its column outside the
    // table (false).
    bool layoutInCell = true;
    // False keeps the object clear of the earlier floats of its page that may not be overlapped
    // either: it is moved down until it no longer meets them.
    bool allowOverlap = true;

    friend bool operator==(const Float&, const Float&) = default;
};

// --- Shapes ----------------------------------------------------------------------------------

// Geometry is chosen by these numbers; 13 to 15 are connectors.
enum class ShapeKind : std::uint8_t {
    Rectangle,
    RoundedRectangle,
    Ellipse,
    FlowchartOr,
    Triangle,
    RightTriangle,
    Diamond,
    Line,
    Arrow,
    Star,
    Heart,
    TextBox,
    Freeform,
    StraightConnector,
    ElbowConnector,
    CurvedConnector,
};

[[nodiscard]] constexpr bool is_connector(ShapeKind kind)
{
    return kind == ShapeKind::StraightConnector || kind == ShapeKind::ElbowConnector ||
           kind == ShapeKind::CurvedConnector;
}

struct ShapeEffects {
    std::optional<Shadow> shadow;
    std::optional<Glow> glow;
    std::optional<float> softEdge;  // radius

    friend bool operator==(const ShapeEffects&, const ShapeEffects&) = default;
};

// A connector end glued to a shape: the `id` of that shape's ShapeExtra and one of its connection sites.
struct ConnEnd {
    std::uint32_t id = 0;
    std::uint32_t site = 0;

    friend bool operator==(const ConnEnd&, const ConnEnd&) = default;
};

struct TextWarp {
    std::string preset;  // the name of the preset text warp
    std::vector<std::pair<std::string, std::int64_t>> adj;  // guide name and value

    friend bool operator==(const TextWarp&, const TextWarp&) = default;
};

struct ShapeExtra {
    std::uint32_t id = 0;  // the shape's own id, the target of connectors; 0 is none
    Box<TextWarp> warp;
    std::optional<ConnEnd> start;
    std::optional<ConnEnd> end;
    bool arrowStart = false;
    bool arrowEnd = false;
    std::optional<std::uint32_t> corner;  // rounded-rectangle corner in 1/100000 of the shorter side

    friend bool operator==(const ShapeExtra&, const ShapeExtra&) = default;
};

enum class InkTool : std::uint8_t { Pen, Pencil, Highlighter };

struct FreePath {
    std::vector<std::array<float, 2>> pts;  // x, y in the freeform's own box
    bool closed = false;

    friend bool operator==(const FreePath&, const FreePath&) = default;
};

// The outline of a free-drawn shape, or an ink stroke when `ink` is set.
struct Freeform {
    float w = 0;  // the coordinate box of the paths
    float h = 0;
    std::vector<FreePath> paths;
    float alpha = 1;  // opacity the paths are drawn with
    std::optional<InkTool> ink;
    std::optional<std::uint32_t> order;  // place in drawing order, which ink replay follows

    friend bool operator==(const Freeform&, const Freeform&) = default;
};

// --- Graphics: charts, diagrams and ink ------------------------------------------------------

enum class GraphicKind : std::uint8_t { Chart, Diagram, Ink };
enum class ItemAlign : std::uint8_t { Left, Center, Right };

struct PathSeg {
    struct Move {
        float x = 0;
        float y = 0;
        friend bool operator==(const Move&, const Move&) = default;
    };
    struct Line {
        float x = 0;
        float y = 0;
        friend bool operator==(const Line&, const Line&) = default;
    };
    // Two control points, then the end point.
    struct Cubic {
        float x1 = 0;
        float y1 = 0;
        float x2 = 0;
        float y2 = 0;
        float x = 0;
        float y = 0;
        friend bool operator==(const Cubic&, const Cubic&) = default;
    };
    struct Close {
        friend bool operator==(const Close&, const Close&) = default;
    };

    using Value = std::variant<Move, Line, Cubic, Close>;
    Value value;

    // Spelled out: clang does not see a nested alternative's member initialisers before the enclosing
    // class is complete, and would delete a defaulted constructor.
    PathSeg() : value(Move{}) {}
    template <typename Alternative>
        requires(!std::is_same_v<std::remove_cvref_t<Alternative>, PathSeg> &&
                 std::is_constructible_v<Value, Alternative &&>)
    PathSeg(Alternative&& alternative) : value(std::forward<Alternative>(alternative))
    {
    }

    friend bool operator==(const PathSeg&, const PathSeg&) = default;
};

// Prepared vector content of a graphic, in the graphic's own box.
struct GraphicItem {
    struct Shape {
        std::array<float, 4> rect{};  // x, y, w, h
        ShapeKind kind = ShapeKind::Rectangle;
        std::optional<Rgb> fill;
        std::optional<Rgb> stroke;
        float stroke_width = 0;
        friend bool operator==(const Shape&, const Shape&) = default;
    };
    struct Path {
        std::vector<PathSeg> segs;
        std::optional<Rgb> fill;
        std::optional<Rgb> stroke;
        float stroke_width = 0;
        friend bool operator==(const Path&, const Path&) = default;
    };
    struct Text {
        std::array<float, 4> rect{};
        std::string text;
        float size = 0;
        Rgb color;
        bool bold = false;
        ItemAlign align = ItemAlign::Left;
        OptStr font;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Image {
        std::array<float, 4> rect{};
        std::string media;  // key in the document's media
        friend bool operator==(const Image&, const Image&) = default;
    };

    using Value = std::variant<Shape, Path, Text, Image>;
    Value value;

    GraphicItem() : value(Shape{}) {}
    template <typename Alternative>
        requires(!std::is_same_v<std::remove_cvref_t<Alternative>, GraphicItem> &&
                 std::is_constructible_v<Value, Alternative &&>)
    GraphicItem(Alternative&& alternative) : value(std::forward<Alternative>(alternative))
    {
    }

    friend bool operator==(const GraphicItem&, const GraphicItem&) = default;
};

struct EmbeddedRef {
    std::string id;    // relationship id
    std::string kind;  // relationship type
    std::string target;
    bool external = false;  // the target is outside the package

    friend bool operator==(const EmbeddedRef&, const EmbeddedRef&) = default;
};

// XML read from a file with its relationships, kept to be written back.
struct Embedded {
    std::string xml;
    std::vector<EmbeddedRef> refs;

    friend bool operator==(const Embedded&, const Embedded&) = default;
};

enum class ChartKind : std::uint8_t { Column, ColumnStacked, Bar, BarStacked, Line, Area, Pie, Doughnut, Scatter };
enum class LegendPos : std::uint8_t { Right, Left, Top, Bottom };

struct ChartSeries {
    std::string name;
    std::vector<std::optional<double>> values;  // none is a missing data point, not zero

    friend bool operator==(const ChartSeries&, const ChartSeries&) = default;
};

struct ChartSpec {
    ChartKind type = ChartKind::Column;
    std::vector<std::string> categories;
    std::vector<ChartSeries> series;
    OptStr title;
    std::optional<LegendPos> legend;  // none: no legend
    bool dataLabels = false;

    friend bool operator==(const ChartSpec&, const ChartSpec&) = default;
};

enum class SmartArtLayout : std::uint8_t { BasicList, Process, Cycle, Hierarchy, Pyramid, Radial, Matrix, Venn };
enum class SmartArtColors : std::uint8_t { Accent1, Accent2, Accent3, Accent4, Accent5, Accent6, Colorful };

struct SmartArtItem {
    std::string text;
    std::uint8_t level = 0;  // outline level, 0 the top

    friend bool operator==(const SmartArtItem&, const SmartArtItem&) = default;
};

struct SmartArtSpec {
    SmartArtLayout layout = SmartArtLayout::BasicList;
    std::vector<SmartArtItem> items;
    SmartArtColors colors = SmartArtColors::Accent1;

    friend bool operator==(const SmartArtSpec&, const SmartArtSpec&) = default;
};

// A chart or diagram that carries its spec can be edited; one without is shown from its items.
struct Graphic {
    GraphicKind kind = GraphicKind::Chart;
    std::vector<GraphicItem> items;
    float w = 0;
    float h = 0;
    std::optional<Embedded> source;
    std::optional<SmartArtSpec> smartArt;
    std::optional<ChartSpec> chart;

    friend bool operator==(const Graphic&, const Graphic&) = default;
};

struct CanvasStyle {
    std::optional<Rgb> fill;
    std::optional<Rgb> stroke;
    float strokeWidth = 0;

    friend bool operator==(const CanvasStyle&, const CanvasStyle&) = default;
};

// --- Equations, notes and ruby ---------------------------------------------------------------

enum class MathJc : std::uint8_t { CenterGroup, Center, Left, Right };

struct Math {
    MList nodes;
    std::string omml;  // Office Math XML kept from the source; empty when none
    std::optional<MathJc> jc;  // justification of a display equation
    bool linear = false;       // shown in linear form rather than built up

    friend bool operator==(const Math&, const Math&) = default;
};

enum class NoteKind : std::uint8_t { Footnote, Endnote };
enum class RubyAlign : std::uint8_t { Center, DistributeLetter, DistributeSpace, Left, Right, RightVertical };

// --- The object ------------------------------------------------------------------------------

enum class InlineObjectKind : std::uint8_t {
    Image,
    Graphic,
    Shape,
    Group,
    Field,
    FieldStart,
    FieldEnd,
    ControlStart,
    ControlEnd,
    NoteRef,
    BookmarkStart,
    BookmarkEnd,
    CommentStart,
    CommentEnd,
    PermStart,
    PermEnd,
    Equation,
    Ruby,
    Opaque,
};

// The zero-width markers that open or close a range (fields, controls, bookmarks, comments and
// permissions): they take no room on a line and carry no text of their own.
[[nodiscard]] constexpr bool is_marker_kind(InlineObjectKind kind)
{
    using K = InlineObjectKind;
    switch (kind) {
    case K::FieldStart:
    case K::FieldEnd:
    case K::ControlStart:
    case K::ControlEnd:
    case K::BookmarkStart:
    case K::BookmarkEnd:
    case K::CommentStart:
    case K::CommentEnd:
    case K::PermStart:
    case K::PermEnd:
        return true;
    default:
        return false;
    }
}

struct GroupChild;

struct InlineObject {
    struct Image {
        std::string media;  // key of the picture's bytes in the document's media
        float w = 0;
        float h = 0;
        std::string alt;
        Float placement;  // "float"
        std::array<float, 4> crop{};  // fractions cut away: left, top, right, bottom
        Shared<Embedded> ole;         // set when the picture previews an embedded object
        friend bool operator==(const Image&, const Image&) = default;
    };
    struct Graphic {
        float w = 0;
        float h = 0;
        std::string alt;
        Float placement;
        Shared<doc::Graphic> graphic;
        friend bool operator==(const Graphic&, const Graphic&) = default;
    };
    struct Shape {
        ShapeKind kind = ShapeKind::Rectangle;
        float w = 0;
        float h = 0;
        std::optional<Rgb> fill;    // none: no fill
        std::optional<Rgb> stroke;  // none: no outline
        float stroke_width = 0;
        Float placement;
        std::optional<std::uint32_t> story;  // a text box's textBox story
        Shared<Freeform> freeform;
        ShapeEffects effects;
        ShapeExtra extra;
        friend bool operator==(const Shape&, const Shape&) = default;
    };
    struct Group {
        float w = 0;
        float h = 0;
        Float placement;
        float ch_w = 0;  // the coordinate space of the children
        float ch_h = 0;
        std::vector<GroupChild> children;
        std::optional<CanvasStyle> canvas;  // set exactly when the group is a drawing canvas
        friend bool operator==(const Group&, const Group&) = default;
    };
    // A field whose result is held in the object.
    struct Field {
        std::string instr;  // as "PAGE \* roman"
        std::string result;
        bool locked = false;
        bool dirty = false;
        bool code = false;  // shows its instruction instead of its result
        std::string form;   // form-field data of a legacy form field
        friend bool operator==(const Field&, const Field&) = default;
    };
    // A field whose result is the document text up to the matching FieldEnd.
    struct FieldStart {
        std::string instr;
        bool locked = false;
        bool dirty = false;
        friend bool operator==(const FieldStart&, const FieldStart&) = default;
    };
    struct FieldEnd {
        friend bool operator==(const FieldEnd&, const FieldEnd&) = default;
    };
    struct ControlStart {
        ContentControl control;
        friend bool operator==(const ControlStart&, const ControlStart&) = default;
    };
    struct ControlEnd {
        friend bool operator==(const ControlEnd&, const ControlEnd&) = default;
    };
    struct NoteRef {
        NoteKind kind = NoteKind::Footnote;
        std::uint32_t id = 0;  // the note's story
        std::string custom;    // a custom mark; empty is the automatic number
        friend bool operator==(const NoteRef&, const NoteRef&) = default;
    };
    struct BookmarkStart {
        std::string name;
        friend bool operator==(const BookmarkStart&, const BookmarkStart&) = default;
    };
    struct BookmarkEnd {
        std::string name;
        friend bool operator==(const BookmarkEnd&, const BookmarkEnd&) = default;
    };
    struct CommentStart {
        std::uint32_t id = 0;  // key in the document's comments
        friend bool operator==(const CommentStart&, const CommentStart&) = default;
    };
    struct CommentEnd {
        std::uint32_t id = 0;
        friend bool operator==(const CommentEnd&, const CommentEnd&) = default;
    };
    // A range that may be edited in a protected document.
    struct PermStart {
        std::uint32_t id = 0;
        std::string group;   // an editor group such as "everyone"; may be empty
        std::string editor;  // a single user; may be empty
        friend bool operator==(const PermStart&, const PermStart&) = default;
    };
    struct PermEnd {
        std::uint32_t id = 0;
        friend bool operator==(const PermEnd&, const PermEnd&) = default;
    };
    struct Equation {
        std::string linear;
        bool display = false;  // on its own line rather than inline
        doc::Math math;
        friend bool operator==(const Equation&, const Equation&) = default;
    };
    struct Ruby {
        std::string base;
        std::string ruby;
        RubyAlign align = RubyAlign::Center;
        float size = 0;   // of the ruby text
        float raise = 0;  // of the ruby text above the base
        float base_size = 0;
        std::string lang;
        CharProps props;  // of the ruby text
        friend bool operator==(const Ruby&, const Ruby&) = default;
    };
    // Content the model does not represent, written back as it stands.
    struct Opaque {
        std::string format;  // the file format of `xml`, such as "docx"
        std::string xml;
        std::string text;  // its visible text where plain text is wanted
        friend bool operator==(const Opaque&, const Opaque&) = default;
    };

    using Value = std::variant<Image, Graphic, Shape, Group, Field, FieldStart, FieldEnd, ControlStart, ControlEnd,
                               NoteRef, BookmarkStart, BookmarkEnd, CommentStart, CommentEnd, PermStart, PermEnd,
                               Equation, Ruby, Opaque>;
    Value value;

    // The variant cannot give a default itself: it is declared while the alternatives' member
    // initialisers are not yet usable, so it takes its first alternative as not constructible.
    // Readers and containers need one, and an empty picture is the neutral value. It is defined
    // below, where the alternatives are complete.
    InlineObject();
    template <typename Alternative>
        requires(!std::is_same_v<std::remove_cvref_t<Alternative>, InlineObject> &&
                 std::is_constructible_v<Value, Alternative &&>)
    InlineObject(Alternative&& alternative) : value(std::forward<Alternative>(alternative))
    {
    }

    // Copying, moving, destroying and comparing the variant instantiate the same operation for
    // every kind of object, nested groups and equations included; the model's headers reach
    // nearly every file, so these are compiled once, beside the model.
    InlineObject(const InlineObject& other);
    InlineObject(InlineObject&& other) noexcept;
    InlineObject& operator=(const InlineObject& other);
    InlineObject& operator=(InlineObject&& other) noexcept;
    ~InlineObject();

    InlineObjectKind kind() const { return static_cast<InlineObjectKind>(value.index()); }

    friend bool operator==(const InlineObject& a, const InlineObject& b);
};

// One member of a group, placed in the group's child coordinate space; members keep their own
// size and placement for rotation and flips.
struct GroupChild {
    float x = 0;
    float y = 0;
    InlineObject obj;

    friend bool operator==(const GroupChild&, const GroupChild&) = default;
};

inline InlineObject::InlineObject() : value(Image{}) {}

// The variant names of the JSON form, in alternative order.
inline constexpr std::array<std::string_view, 4> kGraphicItemNames = {"shape", "path", "text", "image"};
inline constexpr std::array<std::string_view, 4> kPathSegNames = {"move", "line", "cubic", "close"};

// The text an object shows in plain text: a field's result, an equation's linear text, a ruby's
// base, an opaque object's text; nothing for every other kind.
[[nodiscard]] inline std::string_view object_visible_text(const InlineObject& object)
{
    if (const auto* field = std::get_if<InlineObject::Field>(&object.value))
        return field->result;
    if (const auto* equation = std::get_if<InlineObject::Equation>(&object.value))
        return equation->linear;
    if (const auto* ruby = std::get_if<InlineObject::Ruby>(&object.value))
        return ruby->base;
    if (const auto* opaque = std::get_if<InlineObject::Opaque>(&object.value))
        return opaque->text;
    return {};
}

// The first `count` characters of the text with every control character (below U+0020, and
// U+007F to U+009F) replaced by a space.
[[nodiscard]] std::string label_prefix_chars(std::string_view text, std::size_t count);

// Cleans a label a user or a file supplies for chart titles, series names and categories: control
// characters become spaces, white space is trimmed, and at most 255 characters are kept (of the
// first 1020 looked at).
[[nodiscard]] std::string sanitize_label_text(std::string_view text);

}

namespace calvera::json {

// A record-valued member marked Omit::WhenEmptyOrFalse is left out when it would be written as an
// empty object (nothing in it set). A Shared member reads into a fresh handle of its own. The
// float placement is keyed "float".

template <>
struct Enum<doc::WrapKind> {
    static constexpr std::array<std::string_view, 7> names = {"inline",       "square",     "tight",        "through",
                                                              "topAndBottom", "behindText", "inFrontOfText"};
};
template <>
struct Enum<doc::WrapSide> {
    static constexpr std::array<std::string_view, 4> names = {"bothSides", "left", "right", "largest"};
};
template <>
struct Enum<doc::ShapeKind> {
    static constexpr std::array<std::string_view, 16> names = {
        "rectangle", "roundedRectangle", "ellipse", "flowchartOr", "triangle",          "rightTriangle",
        "diamond",   "line",             "arrow",   "star",        "heart",             "textBox",
        "freeform",  "straightConnector", "elbowConnector", "curvedConnector",
    };
};
template <>
struct Enum<doc::InkTool> {
    static constexpr std::array<std::string_view, 3> names = {"pen", "pencil", "highlighter"};
};
template <>
struct Enum<doc::GraphicKind> {
    static constexpr std::array<std::string_view, 3> names = {"chart", "diagram", "ink"};
};
template <>
struct Enum<doc::ItemAlign> {
    static constexpr std::array<std::string_view, 3> names = {"left", "center", "right"};
};
template <>
struct Enum<doc::ChartKind> {
    static constexpr std::array<std::string_view, 9> names = {"column", "columnStacked", "bar",      "barStacked",
                                                              "line",   "area",          "pie",      "doughnut",
                                                              "scatter"};
};
template <>
struct Enum<doc::LegendPos> {
    static constexpr std::array<std::string_view, 4> names = {"right", "left", "top", "bottom"};
};
template <>
struct Enum<doc::SmartArtLayout> {
    static constexpr std::array<std::string_view, 8> names = {"basicList", "process", "cycle",  "hierarchy",
                                                              "pyramid",   "radial",  "matrix", "venn"};
};
template <>
struct Enum<doc::SmartArtColors> {
    static constexpr std::array<std::string_view, 7> names = {"accent1", "accent2", "accent3", "accent4",
                                                              "accent5", "accent6", "colorful"};
};
template <>
struct Enum<doc::MathJc> {
    static constexpr std::array<std::string_view, 4> names = {"centerGroup", "center", "left", "right"};
};
// The variant names of InlineObject in the JSON form (tag key "type") and the automation interfaces.
template <>
struct Enum<doc::InlineObjectKind> {
    static constexpr std::array<std::string_view, 19> names = {
        "image",        "graphic",       "shape",       "group",        "field",      "fieldStart", "fieldEnd",
        "controlStart", "controlEnd",    "noteRef",     "bookmarkStart", "bookmarkEnd", "commentStart",
        "commentEnd",   "permStart",     "permEnd",     "equation",     "ruby",       "opaque"};
};
template <>
struct Enum<doc::NoteKind> {
    static constexpr std::array<std::string_view, 2> names = {"footnote", "endnote"};
};
template <>
struct Enum<doc::RubyAlign> {
    static constexpr std::array<std::string_view, 6> names = {"center", "distributeLetter", "distributeSpace",
                                                              "left",   "right",            "rightVertical"};
};

template <>
struct Variant<doc::PathSeg> {
    static constexpr std::string_view name = "PathSeg";
    static constexpr auto member = &doc::PathSeg::value;
    static constexpr auto tagging = Tagging::ExternalTuple;
    static constexpr auto names = doc::kPathSegNames;
};

template <>
struct Variant<doc::GraphicItem> {
    static constexpr std::string_view name = "GraphicItem";
    static constexpr auto member = &doc::GraphicItem::value;
    static constexpr auto tagging = Tagging::Internal;
    static constexpr std::string_view tag = "type";
    static constexpr auto names = doc::kGraphicItemNames;
};

// The variants of InlineObject. FieldEnd and ControlEnd carry no keys.

template <>
struct Variant<doc::InlineObject> {
    static constexpr std::string_view name = "InlineObject";
    static constexpr auto member = &doc::InlineObject::value;
    static constexpr auto tagging = Tagging::Internal;
    static constexpr std::string_view tag = "type";
    static constexpr auto names = Enum<doc::InlineObjectKind>::names;
};

}

namespace calvera::doc {

static_assert(std::variant_size_v<InlineObject::Value> == json::Enum<InlineObjectKind>::names.size());

}

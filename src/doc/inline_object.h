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
struct Record<doc::AltText> {
    using T = doc::AltText;
    static constexpr std::string_view name = "AltText";
    static constexpr auto fields = json::make_fields(
        field("text", &T::text, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("title", &T::title, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("decorative", &T::decorative, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};
template <>
struct Record<doc::WrapPolygon> {
    using T = doc::WrapPolygon;
    static constexpr std::string_view name = "WrapPolygon";
    static constexpr auto fields = json::make_fields(
        field("edited", &T::edited, Presence::Defaulted, Omit::Never),
        field("points", &T::points, Presence::Defaulted, Omit::Never));
};
// TODO: `wrapText` is left out when "bothSides" and `rot` when 0; the field vocabulary has no
// "omit when default" rule yet.
template <>
struct Record<doc::Float> {
    using T = doc::Float;
    static constexpr std::string_view name = "Float";
    static constexpr auto fields = json::make_fields(
        field("wrap", &T::wrap, Presence::Defaulted, Omit::Never),
        field("wrapText", &T::wrapText, Presence::Defaulted, Omit::Never),
        field("hRel", &T::hRel, Presence::Defaulted, Omit::Never),
        field("vRel", &T::vRel, Presence::Defaulted, Omit::Never),
        field("x", &T::x, Presence::Defaulted, Omit::Never),
        field("y", &T::y, Presence::Defaulted, Omit::Never),
        field("hAlign", &T::hAlign, Presence::Optional, Omit::WhenUnset),
        field("vAlign", &T::vAlign, Presence::Optional, Omit::WhenUnset),
        field("dist", &T::dist, Presence::Defaulted, Omit::Never),
        field("distTop", &T::distTop, Presence::Defaulted, Omit::Never),
        field("distBottom", &T::distBottom, Presence::Defaulted, Omit::Never),
        field("effect", &T::effect, Presence::Defaulted, Omit::Never),
        field("rot", &T::rot, Presence::Defaulted, Omit::Never),
        field("flipH", &T::flipH, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("flipV", &T::flipV, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("wrapPolygon", &T::wrapPolygon, Presence::Optional, Omit::WhenUnset),
        field("alt", &T::alt, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("hidden", &T::hidden, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};
template <>
struct Record<doc::ShapeEffects> {
    using T = doc::ShapeEffects;
    static constexpr std::string_view name = "ShapeEffects";
    static constexpr auto fields = json::make_fields(
        field("shadow", &T::shadow, Presence::Optional, Omit::WhenUnset),
        field("glow", &T::glow, Presence::Optional, Omit::WhenUnset),
        field("softEdge", &T::softEdge, Presence::Optional, Omit::WhenUnset));
};
template <>
struct Record<doc::ConnEnd> {
    using T = doc::ConnEnd;
    static constexpr std::string_view name = "ConnEnd";
    static constexpr auto fields = json::make_fields(
        field("id", &T::id, Presence::Required, Omit::Never),
        field("site", &T::site, Presence::Required, Omit::Never));
};
// Each `adj` entry is written as [name, value].
template <>
struct Record<doc::TextWarp> {
    using T = doc::TextWarp;
    static constexpr std::string_view name = "TextWarp";
    static constexpr auto fields = json::make_fields(
        field("preset", &T::preset, Presence::Defaulted, Omit::Never),
        field("adj", &T::adj, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};
// `id` 0 is no id and is left out, so an all-default ShapeExtra writes nothing.
// TODO: WhenEmptyOrFalse stands in for an "omit when zero" rule the field vocabulary lacks.
template <>
struct Record<doc::ShapeExtra> {
    using T = doc::ShapeExtra;
    static constexpr std::string_view name = "ShapeExtra";
    static constexpr auto fields = json::make_fields(
        field("id", &T::id, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("warp", &T::warp, Presence::Optional, Omit::WhenUnset),
        field("start", &T::start, Presence::Optional, Omit::WhenUnset),
        field("end", &T::end, Presence::Optional, Omit::WhenUnset),
        field("arrowStart", &T::arrowStart, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("arrowEnd", &T::arrowEnd, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("corner", &T::corner, Presence::Optional, Omit::WhenUnset));
};
template <>
struct Record<doc::FreePath> {
    using T = doc::FreePath;
    static constexpr std::string_view name = "FreePath";
    static constexpr auto fields = json::make_fields(
        field("pts", &T::pts, Presence::Defaulted, Omit::Never),
        field("closed", &T::closed, Presence::Defaulted, Omit::Never));
};
template <>
struct Record<doc::Freeform> {
    using T = doc::Freeform;
    static constexpr std::string_view name = "Freeform";
    static constexpr auto fields = json::make_fields(
        field("w", &T::w, Presence::Defaulted, Omit::Never),
        field("h", &T::h, Presence::Defaulted, Omit::Never),
        field("paths", &T::paths, Presence::Defaulted, Omit::Never),
        field("alpha", &T::alpha, Presence::Defaulted, Omit::Never),
        field("ink", &T::ink, Presence::Optional, Omit::WhenUnset),
        field("order", &T::order, Presence::Optional, Omit::WhenUnset));
};

// "close" is a plain string; "move" and "line" are {name: [x, y]}, "cubic" {name: [x1, y1, x2, y2, x, y]}.
template <>
struct Record<doc::PathSeg::Move> {
    using T = doc::PathSeg::Move;
    static constexpr std::string_view name = "PathSeg::Move";
    static constexpr auto fields = json::make_fields(
        field("x", &T::x, Presence::Required, Omit::Never),
        field("y", &T::y, Presence::Required, Omit::Never));
};
template <>
struct Record<doc::PathSeg::Line> {
    using T = doc::PathSeg::Line;
    static constexpr std::string_view name = "PathSeg::Line";
    static constexpr auto fields = json::make_fields(
        field("x", &T::x, Presence::Required, Omit::Never),
        field("y", &T::y, Presence::Required, Omit::Never));
};
template <>
struct Record<doc::PathSeg::Cubic> {
    using T = doc::PathSeg::Cubic;
    static constexpr std::string_view name = "PathSeg::Cubic";
    static constexpr auto fields = json::make_fields(
        field("x1", &T::x1, Presence::Required, Omit::Never),
        field("y1", &T::y1, Presence::Required, Omit::Never),
        field("x2", &T::x2, Presence::Required, Omit::Never),
        field("y2", &T::y2, Presence::Required, Omit::Never),
        field("x", &T::x, Presence::Required, Omit::Never),
        field("y", &T::y, Presence::Required, Omit::Never));
};
template <>
struct Record<doc::PathSeg::Close> {
    static constexpr std::string_view name = "PathSeg::Close";
    static constexpr auto fields = json::make_fields();
};
template <>
struct Variant<doc::PathSeg> {
    static constexpr std::string_view name = "PathSeg";
    static constexpr auto member = &doc::PathSeg::value;
    static constexpr auto tagging = Tagging::ExternalTuple;
    static constexpr auto names = doc::kPathSegNames;
};

template <>
struct Record<doc::GraphicItem::Shape> {
    using T = doc::GraphicItem::Shape;
    static constexpr std::string_view name = "GraphicItem::Shape";
    static constexpr auto fields = json::make_fields(
        field("rect", &T::rect, Presence::Required, Omit::Never),
        field("kind", &T::kind, Presence::Required, Omit::Never),
        field<doc::RgbTripleCodec>("fill", &T::fill, Presence::Optional, Omit::NullWhenUnset),
        field<doc::RgbTripleCodec>("stroke", &T::stroke, Presence::Optional, Omit::NullWhenUnset),
        field("stroke_width", &T::stroke_width, Presence::Defaulted, Omit::Never));
};
template <>
struct Record<doc::GraphicItem::Path> {
    using T = doc::GraphicItem::Path;
    static constexpr std::string_view name = "GraphicItem::Path";
    static constexpr auto fields = json::make_fields(
        field("segs", &T::segs, Presence::Required, Omit::Never),
        field<doc::RgbTripleCodec>("fill", &T::fill, Presence::Optional, Omit::NullWhenUnset),
        field<doc::RgbTripleCodec>("stroke", &T::stroke, Presence::Optional, Omit::NullWhenUnset),
        field("stroke_width", &T::stroke_width, Presence::Defaulted, Omit::Never));
};
template <>
struct Record<doc::GraphicItem::Text> {
    using T = doc::GraphicItem::Text;
    static constexpr std::string_view name = "GraphicItem::Text";
    static constexpr auto fields = json::make_fields(
        field("rect", &T::rect, Presence::Required, Omit::Never),
        field("text", &T::text, Presence::Required, Omit::Never),
        field("size", &T::size, Presence::Defaulted, Omit::Never),
        field<doc::RgbTripleCodec>("color", &T::color, Presence::Defaulted, Omit::Never),
        field("bold", &T::bold, Presence::Defaulted, Omit::Never),
        field("align", &T::align, Presence::Defaulted, Omit::Never),
        field("font", &T::font, Presence::Optional, Omit::NullWhenUnset));
};
template <>
struct Record<doc::GraphicItem::Image> {
    using T = doc::GraphicItem::Image;
    static constexpr std::string_view name = "GraphicItem::Image";
    static constexpr auto fields = json::make_fields(
        field("rect", &T::rect, Presence::Required, Omit::Never),
        field("media", &T::media, Presence::Required, Omit::Never));
};

template <>
struct Variant<doc::GraphicItem> {
    static constexpr std::string_view name = "GraphicItem";
    static constexpr auto member = &doc::GraphicItem::value;
    static constexpr auto tagging = Tagging::Internal;
    static constexpr std::string_view tag = "type";
    static constexpr auto names = doc::kGraphicItemNames;
};

template <>
struct Record<doc::EmbeddedRef> {
    using T = doc::EmbeddedRef;
    static constexpr std::string_view name = "EmbeddedRef";
    static constexpr auto fields = json::make_fields(
        field("id", &T::id, Presence::Defaulted, Omit::Never),
        field("kind", &T::kind, Presence::Defaulted, Omit::Never),
        field("target", &T::target, Presence::Defaulted, Omit::Never),
        field("external", &T::external, Presence::Defaulted, Omit::Never));
};
template <>
struct Record<doc::Embedded> {
    using T = doc::Embedded;
    static constexpr std::string_view name = "Embedded";
    static constexpr auto fields = json::make_fields(
        field("xml", &T::xml, Presence::Defaulted, Omit::Never),
        field("refs", &T::refs, Presence::Defaulted, Omit::Never));
};
template <>
struct Record<doc::ChartSeries> {
    using T = doc::ChartSeries;
    static constexpr std::string_view name = "ChartSeries";
    static constexpr auto fields = json::make_fields(
        field("name", &T::name, Presence::Defaulted, Omit::Never),
        field("values", &T::values, Presence::Defaulted, Omit::Never));
};
template <>
struct Record<doc::ChartSpec> {
    using T = doc::ChartSpec;
    static constexpr std::string_view name = "ChartSpec";
    static constexpr auto fields = json::make_fields(
        field("type", &T::type, Presence::Defaulted, Omit::Never),
        field("categories", &T::categories, Presence::Defaulted, Omit::Never),
        field("series", &T::series, Presence::Defaulted, Omit::Never),
        field("title", &T::title, Presence::Optional, Omit::NullWhenUnset),
        field("legend", &T::legend, Presence::Optional, Omit::NullWhenUnset),
        field("dataLabels", &T::dataLabels, Presence::Defaulted, Omit::Never));
};
template <>
struct Record<doc::SmartArtItem> {
    using T = doc::SmartArtItem;
    static constexpr std::string_view name = "SmartArtItem";
    static constexpr auto fields = json::make_fields(
        field("text", &T::text, Presence::Defaulted, Omit::Never),
        field("level", &T::level, Presence::Defaulted, Omit::Never));
};
template <>
struct Record<doc::SmartArtSpec> {
    using T = doc::SmartArtSpec;
    static constexpr std::string_view name = "SmartArtSpec";
    static constexpr auto fields = json::make_fields(
        field("layout", &T::layout, Presence::Defaulted, Omit::Never),
        field("items", &T::items, Presence::Defaulted, Omit::Never),
        field("colors", &T::colors, Presence::Defaulted, Omit::Never));
};
template <>
struct Record<doc::Graphic> {
    using T = doc::Graphic;
    static constexpr std::string_view name = "Graphic";
    static constexpr auto fields = json::make_fields(
        field("kind", &T::kind, Presence::Defaulted, Omit::Never),
        field("items", &T::items, Presence::Defaulted, Omit::Never),
        field("w", &T::w, Presence::Defaulted, Omit::Never),
        field("h", &T::h, Presence::Defaulted, Omit::Never),
        field("source", &T::source, Presence::Optional, Omit::WhenUnset),
        field("smartArt", &T::smartArt, Presence::Optional, Omit::WhenUnset),
        field("chart", &T::chart, Presence::Optional, Omit::WhenUnset));
};
template <>
struct Record<doc::CanvasStyle> {
    using T = doc::CanvasStyle;
    static constexpr std::string_view name = "CanvasStyle";
    static constexpr auto fields = json::make_fields(
        field<doc::RgbTripleCodec>("fill", &T::fill, Presence::Optional, Omit::NullWhenUnset),
        field<doc::RgbTripleCodec>("stroke", &T::stroke, Presence::Optional, Omit::NullWhenUnset),
        field("strokeWidth", &T::strokeWidth, Presence::Defaulted, Omit::Never));
};
template <>
struct Record<doc::Math> {
    using T = doc::Math;
    static constexpr std::string_view name = "Math";
    static constexpr auto fields = json::make_fields(
        field("nodes", &T::nodes, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("omml", &T::omml, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("jc", &T::jc, Presence::Optional, Omit::WhenUnset),
        field("linear", &T::linear, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};
template <>
struct Record<doc::GroupChild> {
    using T = doc::GroupChild;
    static constexpr std::string_view name = "GroupChild";
    static constexpr auto fields = json::make_fields(
        field("x", &T::x, Presence::Required, Omit::Never),
        field("y", &T::y, Presence::Required, Omit::Never),
        field("obj", &T::obj, Presence::Required, Omit::Never));
};

// The variants of InlineObject. FieldEnd and ControlEnd carry no keys.

// An array that ends after `h` takes the defaults of every later key, `ole` included.
template <>
struct Record<doc::InlineObject::Image> {
    using T = doc::InlineObject::Image;
    static constexpr std::string_view name = "InlineObject::Image";
    static constexpr auto array_form = ArrayForm::OptionalTakesNone;
    static constexpr auto fields = json::make_fields(
        field("media", &T::media, Presence::Required, Omit::Never),
        field("w", &T::w, Presence::Required, Omit::Never),
        field("h", &T::h, Presence::Required, Omit::Never),
        field("alt", &T::alt, Presence::Defaulted, Omit::Never),
        field("float", &T::placement, Presence::Defaulted, Omit::Never),
        field("crop", &T::crop, Presence::Defaulted, Omit::Never),
        field("ole", &T::ole, Presence::Optional, Omit::WhenUnset));
};
template <>
struct Record<doc::InlineObject::Graphic> {
    using T = doc::InlineObject::Graphic;
    static constexpr std::string_view name = "InlineObject::Graphic";
    static constexpr auto fields = json::make_fields(
        field("w", &T::w, Presence::Required, Omit::Never),
        field("h", &T::h, Presence::Required, Omit::Never),
        field("alt", &T::alt, Presence::Defaulted, Omit::Never),
        field("float", &T::placement, Presence::Defaulted, Omit::Never),
        field("graphic", &T::graphic, Presence::Required, Omit::Never));
};
// In the array form `fill` and `stroke` must be given (null for none).
// TODO: the array form lets `story` and `freeform` take none when the array ends before them,
// which needs a per-field choice the array-form rule does not offer yet.
template <>
struct Record<doc::InlineObject::Shape> {
    using T = doc::InlineObject::Shape;
    static constexpr std::string_view name = "InlineObject::Shape";
    static constexpr auto fields = json::make_fields(
        field("kind", &T::kind, Presence::Required, Omit::Never),
        field("w", &T::w, Presence::Required, Omit::Never),
        field("h", &T::h, Presence::Required, Omit::Never),
        field<doc::RgbTripleCodec>("fill", &T::fill, Presence::Optional, Omit::NullWhenUnset),
        field<doc::RgbTripleCodec>("stroke", &T::stroke, Presence::Optional, Omit::NullWhenUnset),
        field("stroke_width", &T::stroke_width, Presence::Defaulted, Omit::Never),
        field("float", &T::placement, Presence::Defaulted, Omit::Never),
        field("story", &T::story, Presence::Optional, Omit::NullWhenUnset),
        field("freeform", &T::freeform, Presence::Optional, Omit::WhenUnset),
        field("effects", &T::effects, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("extra", &T::extra, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};
template <>
struct Record<doc::InlineObject::Group> {
    using T = doc::InlineObject::Group;
    static constexpr std::string_view name = "InlineObject::Group";
    static constexpr auto array_form = ArrayForm::OptionalTakesNone;
    static constexpr auto fields = json::make_fields(
        field("w", &T::w, Presence::Required, Omit::Never),
        field("h", &T::h, Presence::Required, Omit::Never),
        field("float", &T::placement, Presence::Defaulted, Omit::Never),
        field("ch_w", &T::ch_w, Presence::Required, Omit::Never),
        field("ch_h", &T::ch_h, Presence::Required, Omit::Never),
        field("children", &T::children, Presence::Required, Omit::Never),
        field("canvas", &T::canvas, Presence::Optional, Omit::WhenUnset));
};
template <>
struct Record<doc::InlineObject::Field> {
    using T = doc::InlineObject::Field;
    static constexpr std::string_view name = "InlineObject::Field";
    static constexpr auto fields = json::make_fields(
        field("instr", &T::instr, Presence::Required, Omit::Never),
        field("result", &T::result, Presence::Defaulted, Omit::Never),
        field("locked", &T::locked, Presence::Defaulted, Omit::Never),
        field("dirty", &T::dirty, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("code", &T::code, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("form", &T::form, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};
template <>
struct Record<doc::InlineObject::FieldStart> {
    using T = doc::InlineObject::FieldStart;
    static constexpr std::string_view name = "InlineObject::FieldStart";
    static constexpr auto fields = json::make_fields(
        field("instr", &T::instr, Presence::Required, Omit::Never),
        field("locked", &T::locked, Presence::Defaulted, Omit::Never),
        field("dirty", &T::dirty, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};
template <>
struct Record<doc::InlineObject::ControlStart> {
    using T = doc::InlineObject::ControlStart;
    static constexpr std::string_view name = "InlineObject::ControlStart";
    static constexpr auto fields = json::make_fields(field("control", &T::control, Presence::Required, Omit::Never));
};
template <>
struct Record<doc::InlineObject::NoteRef> {
    using T = doc::InlineObject::NoteRef;
    static constexpr std::string_view name = "InlineObject::NoteRef";
    static constexpr auto fields = json::make_fields(
        field("kind", &T::kind, Presence::Required, Omit::Never),
        field("id", &T::id, Presence::Required, Omit::Never),
        field("custom", &T::custom, Presence::Defaulted, Omit::Never));
};
template <>
struct Record<doc::InlineObject::BookmarkStart> {
    using T = doc::InlineObject::BookmarkStart;
    static constexpr std::string_view name = "InlineObject::BookmarkStart";
    static constexpr auto fields = json::make_fields(field("name", &T::name, Presence::Required, Omit::Never));
};
template <>
struct Record<doc::InlineObject::BookmarkEnd> {
    using T = doc::InlineObject::BookmarkEnd;
    static constexpr std::string_view name = "InlineObject::BookmarkEnd";
    static constexpr auto fields = json::make_fields(field("name", &T::name, Presence::Required, Omit::Never));
};
template <>
struct Record<doc::InlineObject::CommentStart> {
    using T = doc::InlineObject::CommentStart;
    static constexpr std::string_view name = "InlineObject::CommentStart";
    static constexpr auto fields = json::make_fields(field("id", &T::id, Presence::Required, Omit::Never));
};
template <>
struct Record<doc::InlineObject::CommentEnd> {
    using T = doc::InlineObject::CommentEnd;
    static constexpr std::string_view name = "InlineObject::CommentEnd";
    static constexpr auto fields = json::make_fields(field("id", &T::id, Presence::Required, Omit::Never));
};
template <>
struct Record<doc::InlineObject::PermStart> {
    using T = doc::InlineObject::PermStart;
    static constexpr std::string_view name = "InlineObject::PermStart";
    static constexpr auto fields = json::make_fields(
        field("id", &T::id, Presence::Required, Omit::Never),
        field("group", &T::group, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("editor", &T::editor, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};
template <>
struct Record<doc::InlineObject::PermEnd> {
    using T = doc::InlineObject::PermEnd;
    static constexpr std::string_view name = "InlineObject::PermEnd";
    static constexpr auto fields = json::make_fields(field("id", &T::id, Presence::Required, Omit::Never));
};
// TODO: `math` is left out when its node list is empty, whatever its other members hold; that
// rule needs a codec once the field vocabulary has one for conditions on a member's contents.
template <>
struct Record<doc::InlineObject::Equation> {
    using T = doc::InlineObject::Equation;
    static constexpr std::string_view name = "InlineObject::Equation";
    static constexpr auto fields = json::make_fields(
        field("linear", &T::linear, Presence::Required, Omit::Never),
        field("display", &T::display, Presence::Defaulted, Omit::Never),
        field("math", &T::math, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};
// `props` is left out when no character property is set.
template <>
struct Record<doc::InlineObject::Ruby> {
    using T = doc::InlineObject::Ruby;
    static constexpr std::string_view name = "InlineObject::Ruby";
    static constexpr auto fields = json::make_fields(
        field("base", &T::base, Presence::Required, Omit::Never),
        field("ruby", &T::ruby, Presence::Required, Omit::Never),
        field("align", &T::align, Presence::Defaulted, Omit::Never),
        field("size", &T::size, Presence::Required, Omit::Never),
        field("raise", &T::raise, Presence::Required, Omit::Never),
        field("base_size", &T::base_size, Presence::Defaulted, Omit::Never),
        field("lang", &T::lang, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("props", &T::props, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};
template <>
struct Record<doc::InlineObject::Opaque> {
    using T = doc::InlineObject::Opaque;
    static constexpr std::string_view name = "InlineObject::Opaque";
    static constexpr auto fields = json::make_fields(
        field("format", &T::format, Presence::Required, Omit::Never),
        field("xml", &T::xml, Presence::Required, Omit::Never),
        field("text", &T::text, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::InlineObject::FieldEnd> {
    static constexpr std::string_view name = "InlineObject::FieldEnd";
    static constexpr auto fields = json::make_fields();
};
template <>
struct Record<doc::InlineObject::ControlEnd> {
    static constexpr std::string_view name = "InlineObject::ControlEnd";
    static constexpr auto fields = json::make_fields();
};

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

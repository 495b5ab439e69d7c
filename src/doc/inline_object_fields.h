/*
 * Ties C++ records to JSON at compile time: every Record specialization holds a name and a
 * constexpr table pairing JSON keys with member pointers. Presence says how a reader takes a
 * missing key, Omit when a writer leaves a key out, and a codec in angle brackets handles a member
 * in its own way. The rules are matched so that written JSON reads back: Required keys go with
 * Omit::Never, WhenEmptyOrFalse with Defaulted, WhenUnset and NullWhenUnset with Optional. Field
 * order counts, because a record given as an array is matched by position. A member without an
 * entry goes unseen by the code that walks the table.
 */
#pragma once

// The field tables of the records in inline_object.h, for the JSON form, equality and fingerprint
// code that walks them; the rest of the program sees the records without them.

#include "doc/inline_object.h"
#include "doc/content_control_fields.h"
#include "doc/math_fields.h"
#include "doc/props/prop_types_fields.h"
#include "doc/props/props_fields.h"
#include "json/field_table.h"

namespace calvera::doc {

// A flag that is on unless a document turns it off: written only when off, so the JSON of
// documents that never set it stays as it was.
struct TrueByDefaultCodec {
    [[nodiscard]] static json::Result<void> read(json::Reader& r, bool& out);
    [[nodiscard]] static json::Result<void> write(json::Writer& w, const bool& v);
    // Turns the WhenEmptyOrFalse rule round: true counts as empty, so Float's `layoutInCell` and
    // `allowOverlap` get a key only when they are false. Without the codec, false would be dropped
    // instead and would read back as true.
    static bool is_empty(const bool& v) { return v; }
};

}

namespace calvera::json {

// With no text, no title and `decorative` false there is no key to write. Float drops its `alt`
// under the same rule, while InlineObject::Image and InlineObject::Graphic write theirs even when
// empty.
template <>
struct Record<doc::AltText> {
    using T = doc::AltText;
    static constexpr std::string_view name = "AltText";
    static constexpr auto fields = json::make_fields(
        field("text", &T::text, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("title", &T::title, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("decorative", &T::decorative, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};

// Both keys are written in every case, even for an unedited polygon without points. Having no
// polygon at all is a different state, which Float shows by leaving out its optional
// `wrapPolygon`.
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
    // Positions and distances are written even at their defaults, so a changed default would not
    // move objects in JSON already written. `hAlign`, `vAlign`, `wrapPolygon` and `name` have a
    // key only when set, the flips and `hidden` only when true. The last two fields name
    // TrueByDefaultCodec because their usual value is true.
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
        field("hidden", &T::hidden, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("name", &T::name, Presence::Optional, Omit::WhenUnset),
        field<doc::TrueByDefaultCodec>("layoutInCell", &T::layoutInCell, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field<doc::TrueByDefaultCodec>("allowOverlap", &T::allowOverlap, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};

template <>
struct Record<doc::ShapeEffects> {
    using T = doc::ShapeEffects;
    static constexpr std::string_view name = "ShapeEffects";
    // The effects are independent of each other: a shape with only a glow writes the single key
    // `glow`, and one with none writes no key here.
    static constexpr auto fields = json::make_fields(
        field("shadow", &T::shadow, Presence::Optional, Omit::WhenUnset),
        field("glow", &T::glow, Presence::Optional, Omit::WhenUnset),
        field("softEdge", &T::softEdge, Presence::Optional, Omit::WhenUnset));
};

// Neither key has a fallback: an end that names only one of `id` and `site` fails to read rather
// than getting a default for the other.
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
    // A warp without adjustments writes `preset` alone, since an empty `adj` is dropped; `preset`
    // itself is written even at its default.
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
    // `warp`, `start`, `end` and `corner` keep unset apart from any set value. The two arrows have
    // no unset state, so for them an empty value and a missing key mean the same.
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
    // `closed` is written even when false, so an open path says so outright instead of leaning on
    // the default.
    static constexpr auto fields = json::make_fields(
        field("pts", &T::pts, Presence::Defaulted, Omit::Never),
        field("closed", &T::closed, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::Freeform> {
    using T = doc::Freeform;
    static constexpr std::string_view name = "Freeform";
    // `w`, `h`, `paths` and `alpha` are written every time, `ink` and `order` only when set, so a
    // missing `order` means unset and not some default position.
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
    // Table order is array order: {"move": [3, 4]} gives x 3 and y 4. Swapping the two entries
    // would still compile and would silently exchange the coordinates.
    static constexpr auto fields = json::make_fields(
        field("x", &T::x, Presence::Required, Omit::Never),
        field("y", &T::y, Presence::Required, Omit::Never));
};

// Holds only the end of the line, in the same order as Move. The start is not stored, so a segment
// has meaning only after the ones before it.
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
    // The two control points come before the end point: {"cubic": [0, 10, 20, 10, 20, 0]} has
    // controls (0, 10) and (20, 10) and ends at (20, 0). All six numbers are required, so a
    // shorter array fails to read.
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
    // Closing a path needs no data, hence no `T` alias and an empty table; which kind of segment
    // it is says everything.
    static constexpr auto fields = json::make_fields();
};

template <>
struct Record<doc::GraphicItem::Shape> {
    using T = doc::GraphicItem::Shape;
    static constexpr std::string_view name = "GraphicItem::Shape";
    // An unset `fill` or `stroke` is written as null rather than left out, so both keys stand in
    // the JSON of every such shape. `stroke_width` is written beside them even when there is no
    // stroke.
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
    // The paint keys follow the same rules as those of GraphicItem::Shape; only the geometry
    // differs, with `segs` in place of `rect` and `kind`.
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
    // `color` is Defaulted, not Optional like the `fill` and `stroke` of shapes and paths: text
    // has a color in every case. `font` does have an unset state, written as null.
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
struct Record<doc::EmbeddedRef> {
    using T = doc::EmbeddedRef;
    static constexpr std::string_view name = "EmbeddedRef";
    // All keys may be missing on reading, so {} is a reference with all defaults, but the writer
    // puts out all four. `external` is therefore spelled out even when false.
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
    // Both keys are written even when empty, so markup without references still carries a `refs`
    // key.
    static constexpr auto fields = json::make_fields(
        field("xml", &T::xml, Presence::Defaulted, Omit::Never),
        field("refs", &T::refs, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::ChartSeries> {
    using T = doc::ChartSeries;
    static constexpr std::string_view name = "ChartSeries";
    // The table sets no condition on how many `values` there are against the `categories` of
    // ChartSpec; a series reads the same whatever its length.
    static constexpr auto fields = json::make_fields(
        field("name", &T::name, Presence::Defaulted, Omit::Never),
        field("values", &T::values, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::ChartSpec> {
    using T = doc::ChartSpec;
    static constexpr std::string_view name = "ChartSpec";
    // Since `title` and `legend` become null when unset, the JSON of a chart has the same six keys
    // whatever it holds.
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
    // An item has no list of children: `level`, together with the order in SmartArtSpec's `items`,
    // is all that can tell nesting. It is written even at its default.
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
    // `source`, `smartArt` and `chart` have a key only when set, and the table ties them neither
    // to `kind` nor to each other. With none of them set, four keys are written: `kind`, `items`,
    // `w` and `h`.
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
    // The key here is `strokeWidth`, where the shapes and paths above use `stroke_width`. Key
    // strings are part of the stored form: making the two alike would cost JSON already written
    // its width, as the old key would no longer be matched.
    static constexpr auto fields = json::make_fields(
        field<doc::RgbTripleCodec>("fill", &T::fill, Presence::Optional, Omit::NullWhenUnset),
        field<doc::RgbTripleCodec>("stroke", &T::stroke, Presence::Optional, Omit::NullWhenUnset),
        field("strokeWidth", &T::strokeWidth, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::Math> {
    using T = doc::Math;
    static constexpr std::string_view name = "Math";
    // Each member is dropped on its own when empty or unset, and `nodes` and `omml` may both be
    // present. `linear` is Defaulted here but Required in InlineObject::Equation, so the two keys
    // of that name do not read alike.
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
    // A child has no default place: a missing `x` or `y` is an error and is not taken as 0.
    static constexpr auto fields = json::make_fields(
        field("x", &T::x, Presence::Required, Omit::Never),
        field("y", &T::y, Presence::Required, Omit::Never),
        field("obj", &T::obj, Presence::Required, Omit::Never));
};

// An array that ends after `h` takes the defaults of every later key, `ole` included.
template <>
struct Record<doc::InlineObject::Image> {
    using T = doc::InlineObject::Image;
    static constexpr std::string_view name = "InlineObject::Image";
    // Lets an array leave out Optional fields at its end; otherwise `ole` would have to be given,
    // as null for none. With this rule [media, w, h] is enough, three entries out of seven.
    static constexpr auto array_form = ArrayForm::OptionalTakesNone;
    // The key `float` maps to `placement` because `float` is a C++ keyword and cannot name a
    // member. New keys belong at the end: one put before `crop` would shift the later entries of
    // arrays already written.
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
    // `graphic` is required yet stands last, so an array must carry all five entries, `alt` and
    // `float` included. In the object form those two can be left out.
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
    // An unset `story` is written as null while an unset `freeform` has no key. `effects` and
    // `extra` are dropped when empty, so a plain shape writes the eight keys from `kind` to
    // `story`.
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
    // Lets an array end before `canvas`. The six entries ahead of it must all be there, since
    // `children` is required and comes sixth; even a default `float` needs its place.
    static constexpr auto array_form = ArrayForm::OptionalTakesNone;
    // `w`, `h` and `ch_w`, `ch_h` are four separate required values: neither pair is filled in
    // from the other when it is missing.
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
    // A field that is not dirty and has an empty `code` and `form` writes three keys: `instr`,
    // `result` and `locked`. `locked` is written even when false but `dirty` only when true, so a
    // missing `dirty` has to be taken as false.
    static constexpr auto fields = json::make_fields(
        field("instr", &T::instr, Presence::Required, Omit::Never),
        field("result", &T::result, Presence::Defaulted, Omit::Never),
        field("locked", &T::locked, Presence::Defaulted, Omit::Never),
        field("dirty", &T::dirty, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("code", &T::code, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("form", &T::form, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};

// Unlike Field it holds no `result`. FieldEnd carries no data either, so a start and its end can
// be paired only by their order in the content.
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
    // The control's data rides on the start alone. ControlEnd has nothing to restore it from, so
    // `control` is required.
    static constexpr auto fields = json::make_fields(field("control", &T::control, Presence::Required, Omit::Never));
};

template <>
struct Record<doc::InlineObject::NoteRef> {
    using T = doc::InlineObject::NoteRef;
    static constexpr std::string_view name = "InlineObject::NoteRef";
    // `kind` and `id` are both required, so an id is not read without the kind it belongs to.
    static constexpr auto fields = json::make_fields(
        field("kind", &T::kind, Presence::Required, Omit::Never),
        field("id", &T::id, Presence::Required, Omit::Never),
        field("custom", &T::custom, Presence::Defaulted, Omit::Never));
};

// Start and end are tied by `name`, not by order as fields are, so a rename has to change both
// markers or the pair comes apart.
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

// Carries the same single key as the start. Ends are told apart by `id` and not by nesting, so the
// ranges of two comments can overlap.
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
    // `group` and `editor` are dropped when empty, so a missing key and an empty value read the
    // same. They stand on the start only; PermEnd has just the `id` that leads back to them.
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
    // `linear` is required and written even when empty, whatever `math` holds; `display` is
    // written when false too.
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
    // `size` and `raise` are required while `base_size` has a default, so ruby text without its
    // own measures fails to read.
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
    // `format` and `xml` are required together, since the markup alone would not say how it is to
    // be taken; `text` may be missing.
    static constexpr auto fields = json::make_fields(
        field("format", &T::format, Presence::Required, Omit::Never),
        field("xml", &T::xml, Presence::Required, Omit::Never),
        field("text", &T::text, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::InlineObject::FieldEnd> {
    static constexpr std::string_view name = "InlineObject::FieldEnd";
    // With nothing listed, two of these records have no value in which they could differ; only
    // their place in the content sets them apart.
    static constexpr auto fields = json::make_fields();
};

template <>
struct Record<doc::InlineObject::ControlEnd> {
    static constexpr std::string_view name = "InlineObject::ControlEnd";
    static constexpr auto fields = json::make_fields();
};

}

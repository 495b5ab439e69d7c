/*
 * Pairs plain structs with the compile-time tables that tell the JSON code how to read and write
 * them. The structs know nothing of JSON; each gets a specialization of Record, Variant or Enum in
 * the second half, which links key names to members through member pointers. Shape is the largest
 * and reaches most of the others through its members, so writing one Shape walks many tables.
 * Tables and types are matched partly by position, so enumerators, variant alternatives and name
 * arrays have to change together. A specialization must be visible before the first use that would
 * instantiate its template.
 */
#pragma once

// Small records that exercise every rule of the field tables.

#include "base/box.h"
#include "base/flat_map.h"
#include "base/opt_str.h"
#include "json/error.h"
#include "json/field_table.h"
#include "json/value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace calvera::json::test {

// The values run from 0 and serve as positions in Enum<Align>::names, so Right, value 2, is
// "right"; reordering one side alone changes the text silently.
enum class Align { Left, Center, Right };
enum class Loc { UndOvr, SubSup };

struct NumRef {
    std::uint32_t num = 0;
    std::uint8_t level = 0;
    // Compares member by member, which the round-trip tests rely on. A new member is included
    // without further work, but its type needs an operator== too.
    friend bool operator==(const NumRef&, const NumRef&) = default;
};

// A required key beside an optional one: the array form needs both.
struct Zoom {
    // The default serves only code that builds a Zoom; the table still marks the key as required.
    std::uint32_t percent = 100;
    std::optional<Loc> fit;
    friend bool operator==(const Zoom&, const Zoom&) = default;
};

// Nothing required: an empty object or a short array reads.
struct Frame {
    // Unset differs from 0: an unset width is written as null.
    std::optional<float> w;
    float x = 0;
    bool hExact = false;
    std::string wrap = "around";
    friend bool operator==(const Frame&, const Frame&) = default;
};

// Gathers one member of each storage kind the tables have to handle: optional string and enum,
// vector, fixed array, maps with text and number keys, owned record, numbers, a character and
// free-form JSON.
struct Props {
    base::OptStr font;
    std::optional<Align> align;
    std::vector<std::uint32_t> tabs;
    // The braces zero the floats. Without them a default-initialized Props would hold
    // indeterminate values, and two fresh records might compare unequal.
    std::array<float, 4> margins{};
    base::FlatMap<std::string, std::int32_t> names;
    base::FlatMap<std::uint32_t, std::string> parts;
    // An empty Box stands for an absent record here, and its key is then left out.
    base::Box<NumRef> numbering;
    double weight = 0;
    std::int32_t charSpace = 0;
    std::uint64_t gen = 0;
    char32_t chr = U'x';
    json::Value extra;
    friend bool operator==(const Props&, const Props&) = default;
};

// None comes first because a default-constructed variant holds its first alternative, which makes
// Fill{} mean no fill.
struct Fill {
    struct None {
        // Needed although there is nothing to compare: the variant's operator== requires one from
        // each alternative.
        friend bool operator==(const None&, const None&) = default;
    };
    struct Solid {
        std::uint32_t color = 0;
        float transparency = 0;
        friend bool operator==(const Solid&, const Solid&) = default;
    };
    struct Gradient {
        std::vector<std::uint32_t> stops;
        float angle = 0;
        friend bool operator==(const Gradient&, const Gradient&) = default;
    };
    std::variant<None, Solid, Gradient> value;
    friend bool operator==(const Fill&, const Fill&) = default;
};

// Seg::Move is an alias of this type, so Record<Seg::Move> and Record<SegMove> are the same
// specialization.
struct SegMove {
    float x = 0;
    float y = 0;
    friend bool operator==(const SegMove&, const SegMove&) = default;
};
struct SegClose {
    friend bool operator==(const SegClose&, const SegClose&) = default;
};

struct Seg {
    using Move = SegMove;
    using Close = SegClose;
    // A default Seg is a Move to 0, 0, as Move is the first alternative.
    std::variant<Move, Close> value;
    friend bool operator==(const Seg&, const Seg&) = default;
};

// A tracked change: the whole record as it was, owned but never absent.
struct Change {
    std::uint32_t rev = 0;
    base::Box<Frame> old;
    // Goes through UsizeCodec, which its table entry names, instead of the default handling for
    // the type.
    std::uint64_t len = 0;
    friend bool operator==(const Change&, const Change&) = default;
};

// The record the round-trip test fills. Its vectors differ on purpose in the table: fills is
// written even when empty, segs is not.
struct Shape {
    std::string name;
    std::string note;
    // Unset and Fill::None are different states: the first leaves the key out, the second writes
    // {"type":"none"}.
    std::optional<Fill> fill;
    std::vector<Fill> fills;
    std::vector<Seg> segs;
    Props props;
    Frame frame;
    friend bool operator==(const Shape&, const Shape&) = default;
};

}

namespace calvera::json {

// BlankCodec takes both only by reference, so declarations are enough here.
class Reader;
class Writer;

template <>
struct Enum<test::Align> {
    // The array size is fixed: one name too many fails to compile, but one too few leaves an empty
    // name at the end.
    static constexpr std::array<std::string_view, 3> names = {"left", "center", "right"};
};
template <>
struct Enum<test::Loc> {
    static constexpr std::array<std::string_view, 2> names = {"undOvr", "subSup"};
};

template <>
struct Record<test::NumRef> {
    using T = test::NumRef;
    static constexpr std::string_view name = "NumRef";
    // Each entry ties a key to a member, then says what reading does when the key is absent and
    // when writing may skip it. Entry order is the order of the keys in the text output.
    static constexpr auto fields = std::make_tuple(field("num", &T::num, Presence::Required, Omit::Never),
                                                   field("level", &T::level, Presence::Required, Omit::Never));
};

template <>
struct Record<test::Zoom> {
    using T = test::Zoom;
    static constexpr std::string_view name = "Zoom";
    // Reading may go without fit, yet writing keeps the key: an unset fit becomes null, so both
    // keys appear in the output.
    static constexpr auto fields = std::make_tuple(field("percent", &T::percent, Presence::Required, Omit::Never),
                                                   field("fit", &T::fit, Presence::Optional, Omit::NullWhenUnset));
};

template <>
struct Record<test::Frame> {
    using T = test::Frame;
    static constexpr std::string_view name = "Frame";
    static constexpr auto fields = std::make_tuple(field("w", &T::w, Presence::Optional, Omit::NullWhenUnset),
                                                   field("x", &T::x, Presence::Defaulted, Omit::Never),
                                                   field("hExact", &T::hExact, Presence::Defaulted, Omit::Never),
                                                   field("wrap", &T::wrap, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<test::Props> {
    using T = test::Props;
    static constexpr std::string_view name = "Props";
    // WhenUnset suits members with a separate absent state; WhenEmptyOrFalse also drops zeros and
    // empty containers. Skipping is only lossless because the skipped value equals the member's
    // default, so a member given a non-zero default must not use WhenEmptyOrFalse.
    static constexpr auto fields = std::make_tuple(
        field("font", &T::font, Presence::Optional, Omit::WhenUnset),
        field("align", &T::align, Presence::Optional, Omit::WhenUnset),
        field("tabs", &T::tabs, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("margins", &T::margins, Presence::Defaulted, Omit::Never),
        field("names", &T::names, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("parts", &T::parts, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("numbering", &T::numbering, Presence::Optional, Omit::WhenUnset),
        field("weight", &T::weight, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("charSpace", &T::charSpace, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("gen", &T::gen, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("chr", &T::chr, Presence::Defaulted, Omit::Never),
        field("extra", &T::extra, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};

template <>
struct Record<test::Fill::None> {
    static constexpr std::string_view name = "Fill::None";
    // An empty table is still needed: the variant treats each alternative as a record, and this
    // one adds no keys beside the tag.
    static constexpr auto fields = std::make_tuple();
};
template <>
struct Record<test::Fill::Solid> {
    using T = test::Fill::Solid;
    static constexpr std::string_view name = "Fill::Solid";
    static constexpr auto fields =
        std::make_tuple(field("color", &T::color, Presence::Required, Omit::Never),
                        field("transparency", &T::transparency, Presence::Defaulted, Omit::Never));
};
template <>
struct Record<test::Fill::Gradient> {
    using T = test::Fill::Gradient;
    static constexpr std::string_view name = "Fill::Gradient";
    static constexpr auto fields = std::make_tuple(field("stops", &T::stops, Presence::Required, Omit::Never),
                                                   field("angle", &T::angle, Presence::Defaulted, Omit::Never));
};
// Tells the JSON code which member holds the variant and how the chosen alternative is marked.
template <>
struct Variant<test::Fill> {
    static constexpr std::string_view name = "Fill";
    static constexpr auto member = &test::Fill::value;
    // The tag sits in the same object as the alternative's own fields, as in
    // {"type":"solid","color":1,"transparency":0.0}, so no alternative may have a field keyed
    // "type".
    static constexpr auto tagging = Tagging::Internal;
    static constexpr std::string_view tag = "type";
    // Follows the order of the variant's alternatives: Solid has index 1 and gets names[1],
    // "solid".
    static constexpr std::array<std::string_view, 3> names = {"none", "solid", "gradient"};
};

template <>
struct Record<test::Seg::Move> {
    using T = test::Seg::Move;
    static constexpr std::string_view name = "Seg::Move";
    // The order also fixes the positions in the array form: Move{1, 2} is written as [1.0,2.0], x
    // first. Swapping the entries would swap the coordinates in existing text.
    static constexpr auto fields = std::make_tuple(field("x", &T::x, Presence::Required, Omit::Never),
                                                   field("y", &T::y, Presence::Required, Omit::Never));
};
template <>
struct Record<test::Seg::Close> {
    static constexpr std::string_view name = "Seg::Close";
    static constexpr auto fields = std::make_tuple();
};
template <>
struct Variant<test::Seg> {
    static constexpr std::string_view name = "Seg";
    static constexpr auto member = &test::Seg::value;
    // The alternative's name is the key itself, with the fields in an array behind it, so there is
    // no tag to declare.
    static constexpr auto tagging = Tagging::ExternalTuple;
    static constexpr std::array<std::string_view, 2> names = {"move", "close"};
};

template <>
struct Record<test::Change> {
    using T = test::Change;
    static constexpr std::string_view name = "Change";
    // old is a Box like Props::numbering, but being required and not omitted it has to hold a
    // Frame when the record is written.
    static constexpr auto fields = std::make_tuple(field("rev", &T::rev, Presence::Required, Omit::Never),
                                                   field("old", &T::old, Presence::Required, Omit::Never),
                                                   field<UsizeCodec>("len", &T::len, Presence::Defaulted, Omit::Never));
};

// Left out when it holds nothing but blanks.
struct BlankCodec {
    static Result<void> read(Reader& r, std::string& out);
    static Result<void> write(Writer& w, const std::string& v);
    // For "   " or "" the search finds nothing, so the note counts as empty; for " x " it stops at
    // 1 and the note is kept. Only the space character is a blank here, so a tab is content.
    static bool is_empty(const std::string& v) { return v.find_first_not_of(' ') == std::string::npos; }
};

template <>
struct Record<test::Shape> {
    using T = test::Shape;
    static constexpr std::string_view name = "Shape";
    // note names BlankCodec, so its is_empty decides what WhenEmptyOrFalse means for that field. A
    // skipped blank note reads back as "", not as the blanks it held.
    static constexpr auto fields = std::make_tuple(field("name", &T::name, Presence::Defaulted, Omit::Never),
                                                   field<BlankCodec>("note", &T::note, Presence::Defaulted, Omit::WhenEmptyOrFalse),
                                                   field("fill", &T::fill, Presence::Optional, Omit::WhenUnset),
                                                   field("fills", &T::fills, Presence::Defaulted, Omit::Never),
                                                   field("segs", &T::segs, Presence::Defaulted, Omit::WhenEmptyOrFalse),
                                                   field("props", &T::props, Presence::Defaulted, Omit::WhenEmptyOrFalse),
                                                   field("frame", &T::frame, Presence::Defaulted, Omit::Never));
};

}

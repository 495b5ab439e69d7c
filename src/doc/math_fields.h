/*
 * Describes each record of the equation model as a compile-time list of fields, each with its key,
 * the member it stands for, whether it may be missing on reading and when it is left out on
 * writing. There is one specialization per node kind, chosen by the C++ type, so the tables can be
 * walked without code for a particular kind. The tag that tells the kinds apart is not listed
 * here; it comes from Variant<doc::MNode> in math.h. A member added to a record there needs its
 * field here, or code that walks the tables will not see it.
 */
#pragma once

// The field tables of the records in math.h, for the JSON form, equality and fingerprint
// code that walks them; the rest of the program sees the records without them.

#include "doc/math.h"
#include "doc/props/prop_types_fields.h"
#include "json/field_table.h"

namespace calvera::json {

// A char32_t member is written as a string of exactly that one character. Every key of a
// structure is written, empty lists included; an unset character is written as null.
// In the array form only `text` is required; the optional fields take none when left out.
template <>
struct Record<doc::MRun> {
    using T = doc::MRun;
    static constexpr std::string_view name = "MRun";
    // The run is the one record here that sets an array form. A JSON array carries no keys, so the
    // order of the fields below is what tells its values apart. `color` goes through a codec of
    // its own.
    static constexpr auto array_form = ArrayForm::OptionalTakesNone;
    // TODO: `scr` is left out when roman; the field vocabulary has no "omit when default" rule yet.
    static constexpr auto fields = json::make_fields(
        field("text", &T::text, Presence::Required, Omit::Never),
        field("sty", &T::sty, Presence::Optional, Omit::WhenUnset),
        field("scr", &T::scr, Presence::Defaulted, Omit::Never),
        field("nor", &T::nor, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("lit", &T::lit, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("size", &T::size, Presence::Optional, Omit::WhenUnset),
        field<doc::RgbTripleCodec>("color", &T::color, Presence::Optional, Omit::WhenUnset),
        field("font", &T::font, Presence::Optional, Omit::WhenUnset),
        field("brk", &T::brk, Presence::Optional, Omit::WhenUnset));
};

template <>
struct Record<doc::MNode::Frac> {
    using T = doc::MNode::Frac;
    static constexpr std::string_view name = "MNode::Frac";
    // Both lists must be present but may be empty, an empty list being a placeholder. `kind` may
    // be missing; math.h starts it at Bar.
    static constexpr auto fields = json::make_fields(
        field("kind", &T::kind, Presence::Defaulted, Omit::Never),
        field("num", &T::num, Presence::Required, Omit::Never),
        field("den", &T::den, Presence::Required, Omit::Never));
};

template <>
struct Record<doc::MNode::Script> {
    using T = doc::MNode::Script;
    static constexpr std::string_view name = "MNode::Script";
    // `kind` is required because it decides which lists are shown. `sub` and `sup` may be missing
    // on reading, yet both are written even when the kind hides one, so hidden content is kept.
    static constexpr auto fields = json::make_fields(
        field("kind", &T::kind, Presence::Required, Omit::Never),
        field("base", &T::base, Presence::Required, Omit::Never),
        field("sub", &T::sub, Presence::Defaulted, Omit::Never),
        field("sup", &T::sup, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::MNode::Rad> {
    using T = doc::MNode::Rad;
    static constexpr std::string_view name = "MNode::Rad";
    // `deg` and `deg_hide` are separate fields, so hiding a degree does not lose its nodes. Only
    // `e` is required, which lets a plain square root be given by its radicand alone.
    static constexpr auto fields = json::make_fields(
        field("deg", &T::deg, Presence::Defaulted, Omit::Never),
        field("deg_hide", &T::deg_hide, Presence::Defaulted, Omit::Never),
        field("e", &T::e, Presence::Required, Omit::Never));
};

template <>
struct Record<doc::MNode::Nary> {
    using T = doc::MNode::Nary;
    static constexpr std::string_view name = "MNode::Nary";
    // `chr` is required although math.h starts it at 0x222B. An unset `lim_loc` is written as
    // null, a state of its own that leaves the placement to the operator.
    static constexpr auto fields = json::make_fields(
        field("chr", &T::chr, Presence::Required, Omit::Never),
        field("lim_loc", &T::lim_loc, Presence::Optional, Omit::NullWhenUnset),
        field("grow", &T::grow, Presence::Defaulted, Omit::Never),
        field("sub_hide", &T::sub_hide, Presence::Defaulted, Omit::Never),
        field("sup_hide", &T::sup_hide, Presence::Defaulted, Omit::Never),
        field("sub", &T::sub, Presence::Defaulted, Omit::Never),
        field("sup", &T::sup, Presence::Defaulted, Omit::Never),
        field("e", &T::e, Presence::Required, Omit::Never));
};

// In the array form `beg` and `end` may be null but not left out, unlike in the map form.
template <>
struct Record<doc::MNode::Delim> {
    using T = doc::MNode::Delim;
    static constexpr std::string_view name = "MNode::Delim";
    // Null in `beg` or `end` means that side has no delimiter. `elems` is a list of node lists,
    // one for each separated element.
    static constexpr auto fields = json::make_fields(
        field("beg", &T::beg, Presence::Optional, Omit::NullWhenUnset),
        field("end", &T::end, Presence::Optional, Omit::NullWhenUnset),
        field("sep", &T::sep, Presence::Optional, Omit::NullWhenUnset),
        field("grow", &T::grow, Presence::Defaulted, Omit::Never),
        field("shp_match", &T::shp_match, Presence::Defaulted, Omit::Never),
        field("elems", &T::elems, Presence::Required, Omit::Never));
};

template <>
struct Record<doc::MNode::Func> {
    using T = doc::MNode::Func;
    static constexpr std::string_view name = "MNode::Func";
    // The field "name" is the node list of the function's name, not text, and has nothing to do
    // with the record name declared above it.
    static constexpr auto fields = json::make_fields(
        field("name", &T::name, Presence::Required, Omit::Never),
        field("e", &T::e, Presence::Required, Omit::Never));
};

template <>
struct Record<doc::MNode::Lim> {
    using T = doc::MNode::Lim;
    static constexpr std::string_view name = "MNode::Lim";
    // All three are required, so input has to state whether the limit stands above or below.
    static constexpr auto fields = json::make_fields(
        field("upper", &T::upper, Presence::Required, Omit::Never),
        field("e", &T::e, Presence::Required, Omit::Never),
        field("lim", &T::lim, Presence::Required, Omit::Never));
};

template <>
struct Record<doc::MNode::Acc> {
    using T = doc::MNode::Acc;
    static constexpr std::string_view name = "MNode::Acc";
    // `chr` has to be given even for the circumflex 0x0302 that math.h starts it with.
    static constexpr auto fields = json::make_fields(
        field("chr", &T::chr, Presence::Required, Omit::Never),
        field("e", &T::e, Presence::Required, Omit::Never));
};

template <>
struct Record<doc::MNode::Bar> {
    using T = doc::MNode::Bar;
    static constexpr std::string_view name = "MNode::Bar";
    // `top` is required: a bar without a side is not read as one below.
    static constexpr auto fields = json::make_fields(
        field("top", &T::top, Presence::Required, Omit::Never),
        field("e", &T::e, Presence::Required, Omit::Never));
};

template <>
struct Record<doc::MNode::BorderBox> {
    using T = doc::MNode::BorderBox;
    static constexpr std::string_view name = "MNode::BorderBox";
    // `hide` and `strike` hold four flags each, in the order given in math.h: true, false, false,
    // false in `hide` drops only the top edge.
    static constexpr auto fields = json::make_fields(
        field("hide", &T::hide, Presence::Defaulted, Omit::Never),
        field("strike", &T::strike, Presence::Defaulted, Omit::Never),
        field("e", &T::e, Presence::Required, Omit::Never));
};

template <>
struct Record<doc::MNode::Boxed> {
    using T = doc::MNode::Boxed;
    static constexpr std::string_view name = "MNode::Boxed";
    static constexpr auto fields = json::make_fields(field("e", &T::e, Presence::Required, Omit::Never));
};

template <>
struct Record<doc::MNode::GroupChr> {
    using T = doc::MNode::GroupChr;
    static constexpr std::string_view name = "MNode::GroupChr";
    // `chr` and `top` are independent fields; nothing here makes the side agree with the
    // character.
    static constexpr auto fields = json::make_fields(
        field("chr", &T::chr, Presence::Required, Omit::Never),
        field("top", &T::top, Presence::Required, Omit::Never),
        field("e", &T::e, Presence::Required, Omit::Never));
};

template <>
struct Record<doc::MNode::EqArr> {
    using T = doc::MNode::EqArr;
    static constexpr std::string_view name = "MNode::EqArr";
    // Each row is a node list, so "rows" is an array of arrays of nodes.
    static constexpr auto fields = json::make_fields(field("rows", &T::rows, Presence::Required, Omit::Never));
};

template <>
struct Record<doc::MNode::Matrix> {
    using T = doc::MNode::Matrix;
    static constexpr std::string_view name = "MNode::Matrix";
    // "rows" nests three deep: rows, cells, then the nodes of a cell. Nothing here ties the length
    // of `col_jc` to the number of cells in a row.
    static constexpr auto fields = json::make_fields(
        field("rows", &T::rows, Presence::Required, Omit::Never),
        field("col_jc", &T::col_jc, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::MNode::Phant> {
    using T = doc::MNode::Phant;
    static constexpr std::string_view name = "MNode::Phant";
    // `show` starts as true in math.h, unlike the other three flags, and is written either way, so
    // a false value is not lost.
    static constexpr auto fields = json::make_fields(
        field("show", &T::show, Presence::Defaulted, Omit::Never),
        field("zero_wid", &T::zero_wid, Presence::Defaulted, Omit::Never),
        field("zero_asc", &T::zero_asc, Presence::Defaulted, Omit::Never),
        field("zero_desc", &T::zero_desc, Presence::Defaulted, Omit::Never),
        field("e", &T::e, Presence::Required, Omit::Never));
};

}

/*
 * Binds JSON key names to members of the two resolved formats through compile-time tables of
 * member pointers, one Record specialization per struct. Code that needs a format's members goes
 * through `Record<T>::fields`, so a member without an entry there is invisible to it. An entry
 * pairs a key with a member, says whether that member can be unset, and sets what is written when
 * it holds nothing; a codec in angle brackets replaces the default conversion for colours and line
 * spacing. The assertions at the end tie the tables to fixed entry counts. C++ requires these
 * specializations to be declared before the first use that would instantiate Record for the same
 * types.
 */
#pragma once

// The field tables of the records in resolved.h, for the JSON form, equality and fingerprint
// code that walks them; the rest of the program sees the records without them.

#include "doc/props/resolved.h"
#include "doc/props/props_fields.h"
#include "json/field_table.h"

namespace calvera::json {

// Members that can be unset (std::optional, OptStr, Box) are marked Optional, and the plain ones
// Defaulted with Omit::Never, so false and 0 are still written. A default-constructed run format
// therefore gives 36 of the 38 keys: `textEffects` and `fontEa` are absent, and nine others, such
// as `highlight` and `lang`, are null. When a member changes between a plain type and an optional
// one, its entry has to change with it. Rgb members go through RgbTripleCodec, while `color` needs
// ColorCodec because a Color can also be automatic.
template <>
struct Record<doc::ResolvedRunFormat> {
    using R = doc::ResolvedRunFormat;
    static constexpr std::string_view name = "ResolvedRunFormat";
    // Every key is written, with null for an absent optional, except `textEffects` and `fontEa`,
    // which are left out when absent.
    static constexpr auto fields = json::make_fields(
        field("font", &R::font, Presence::Defaulted, Omit::Never),
        field("size", &R::size, Presence::Defaulted, Omit::Never),
        field("bold", &R::bold, Presence::Defaulted, Omit::Never),
        field("italic", &R::italic, Presence::Defaulted, Omit::Never),
        field("underline", &R::underline, Presence::Defaulted, Omit::Never),
        field<doc::RgbTripleCodec>("underlineColor", &R::underlineColor, Presence::Optional, Omit::NullWhenUnset),
        field("strike", &R::strike, Presence::Defaulted, Omit::Never),
        field("doubleStrike", &R::doubleStrike, Presence::Defaulted, Omit::Never),
        field<doc::ColorCodec>("color", &R::color, Presence::Defaulted, Omit::Never),
        field<doc::RgbTripleCodec>("highlight", &R::highlight, Presence::Optional, Omit::NullWhenUnset),
        field<doc::RgbTripleCodec>("shading", &R::shading, Presence::Optional, Omit::NullWhenUnset),
        field("border", &R::border, Presence::Optional, Omit::NullWhenUnset),
        field("vertAlign", &R::vertAlign, Presence::Defaulted, Omit::Never),
        field("caps", &R::caps, Presence::Defaulted, Omit::Never),
        field("smallCaps", &R::smallCaps, Presence::Defaulted, Omit::Never),
        field("hidden", &R::hidden, Presence::Defaulted, Omit::Never),
        field("spacing", &R::spacing, Presence::Defaulted, Omit::Never),
        field("scale", &R::scale, Presence::Defaulted, Omit::Never),
        field("position", &R::position, Presence::Defaulted, Omit::Never),
        field("kern", &R::kern, Presence::Defaulted, Omit::Never),
        field("outline", &R::outline, Presence::Defaulted, Omit::Never),
        field("shadow", &R::shadow, Presence::Defaulted, Omit::Never),
        field("emboss", &R::emboss, Presence::Defaulted, Omit::Never),
        field("engrave", &R::engrave, Presence::Defaulted, Omit::Never),
        field("textEffects", &R::textEffects, Presence::Optional, Omit::WhenUnset),
        field("link", &R::link, Presence::Optional, Omit::NullWhenUnset),
        field("ins", &R::ins, Presence::Optional, Omit::NullWhenUnset),
        field("del", &R::del, Presence::Optional, Omit::NullWhenUnset),
        field("fmt", &R::fmt, Presence::Optional, Omit::NullWhenUnset),
        field("noProof", &R::noProof, Presence::Defaulted, Omit::Never),
        field("lang", &R::lang, Presence::Optional, Omit::NullWhenUnset),
        field("rtl", &R::rtl, Presence::Defaulted, Omit::Never),
        field("cs", &R::cs, Presence::Defaulted, Omit::Never),
        field("fontCs", &R::fontCs, Presence::Defaulted, Omit::Never),
        field("fontEa", &R::fontEa, Presence::Optional, Omit::WhenUnset),
        field("sizeCs", &R::sizeCs, Presence::Defaulted, Omit::Never),
        field("boldCs", &R::boldCs, Presence::Defaulted, Omit::Never),
        field("italicCs", &R::italicCs, Presence::Defaulted, Omit::Never));
};

// Follows the same scheme as the run table. A default-constructed paragraph format gives 33 of the
// 34 keys, with `outlineLevel`, `numbering`, `shading` and `borders` null and `frame` absent. Null
// and zero differ here: `outlineLevel` 0 is a real level and is written as 0, whereas `dropCap` is
// a plain number whose 0 means none. `tabs` is a vector without an unset state, so its key stays
// even when the list is empty. `indentChars` is one entry for three values, and their order (left,
// right, first) is part of the written form.
template <>
struct Record<doc::ResolvedParaFormat> {
    using R = doc::ResolvedParaFormat;
    static constexpr std::string_view name = "ResolvedParaFormat";
    // Every key is written, with null for an absent optional, except `frame`, which is left out when
    // absent. Note the spellings `beforeAuto`, `afterAuto`, `autoSpaceDe` and `autoSpaceDn`.
    static constexpr auto fields = json::make_fields(
        field("style", &R::style, Presence::Defaulted, Omit::Never),
        field("align", &R::align, Presence::Defaulted, Omit::Never),
        field("indentLeft", &R::indentLeft, Presence::Defaulted, Omit::Never),
        field("indentRight", &R::indentRight, Presence::Defaulted, Omit::Never),
        field("indentFirst", &R::indentFirst, Presence::Defaulted, Omit::Never),
        field("spaceBefore", &R::spaceBefore, Presence::Defaulted, Omit::Never),
        field("spaceAfter", &R::spaceAfter, Presence::Defaulted, Omit::Never),
        field("beforeAuto", &R::beforeAuto, Presence::Defaulted, Omit::Never),
        field("afterAuto", &R::afterAuto, Presence::Defaulted, Omit::Never),
        field<doc::LineSpacingCodec>("lineSpacing", &R::lineSpacing, Presence::Defaulted, Omit::Never),
        field("contextualSpacing", &R::contextualSpacing, Presence::Defaulted, Omit::Never),
        field("mirrorIndents", &R::mirrorIndents, Presence::Defaulted, Omit::Never),
        field("keepNext", &R::keepNext, Presence::Defaulted, Omit::Never),
        field("keepLines", &R::keepLines, Presence::Defaulted, Omit::Never),
        field("pageBreakBefore", &R::pageBreakBefore, Presence::Defaulted, Omit::Never),
        field("widowControl", &R::widowControl, Presence::Defaulted, Omit::Never),
        field("outlineLevel", &R::outlineLevel, Presence::Optional, Omit::NullWhenUnset),
        field("numbering", &R::numbering, Presence::Optional, Omit::NullWhenUnset),
        field("tabs", &R::tabs, Presence::Defaulted, Omit::Never),
        field<doc::RgbTripleCodec>("shading", &R::shading, Presence::Optional, Omit::NullWhenUnset),
        field("borders", &R::borders, Presence::Optional, Omit::NullWhenUnset),
        field("bidi", &R::bidi, Presence::Defaulted, Omit::Never),
        field("dropCap", &R::dropCap, Presence::Defaulted, Omit::Never),
        field("frame", &R::frame, Presence::Optional, Omit::WhenUnset),
        field("suppressHyphens", &R::suppressHyphens, Presence::Defaulted, Omit::Never),
        field("suppressLineNumbers", &R::suppressLineNumbers, Presence::Defaulted, Omit::Never),
        field("kinsoku", &R::kinsoku, Presence::Defaulted, Omit::Never),
        field("wordWrap", &R::wordWrap, Presence::Defaulted, Omit::Never),
        field("overflowPunct", &R::overflowPunct, Presence::Defaulted, Omit::Never),
        field("topLinePunct", &R::topLinePunct, Presence::Defaulted, Omit::Never),
        field("autoSpaceDe", &R::autoSpaceDe, Presence::Defaulted, Omit::Never),
        field("autoSpaceDn", &R::autoSpaceDn, Presence::Defaulted, Omit::Never),
        field("snapToGrid", &R::snapToGrid, Presence::Defaulted, Omit::Never),
        field("indentChars", &R::indentChars, Presence::Defaulted, Omit::Never));
};

}

namespace calvera::doc {

static_assert(json::field_count<ResolvedRunFormat>() == 38);
// The same check for paragraphs: 34 entries for 34 data members. It sits here and not beside the
// struct because counting needs the table to be declared first.
static_assert(json::field_count<ResolvedParaFormat>() == 34);

}

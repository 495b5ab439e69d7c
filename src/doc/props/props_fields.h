/*
 * Binds JSON keys to the members of the formatting records by specialising json::Record with a
 * name and a compile-time list of fields. A field pairs a key with a member pointer and may add a
 * codec, a presence rule for reading and an omission rule for writing. Two patterns run through
 * the tables: value records such as Shadow are complete, so a key is required or has a default,
 * while CharProps and ParaProps are layers whose unset members must come back as unset. The
 * asserts at the end pin the sizes of those two large tables.
 */
#pragma once

// The field tables of the records in props.h, for the JSON form, equality and fingerprint
// code that walks them; the rest of the program sees the records without them.

#include "doc/props/props.h"
#include "doc/props/prop_types_fields.h"
#include "doc/props/table_props_fields.h"
#include "json/field_table.h"

namespace calvera::json {

// The three fonts can be unset independently, and an unset one is written as null rather than
// dropped, so the output shows the same four keys whatever the record holds.
template <>
struct Record<doc::FontSource> {
    static constexpr std::string_view name = "FontSource";
    static constexpr auto fields = json::make_fields(
        field("attrs", &doc::FontSource::attrs, Presence::Defaulted, Omit::Never),
        field("font", &doc::FontSource::font, Presence::Optional, Omit::NullWhenUnset),
        field("fontCs", &doc::FontSource::fontCs, Presence::Optional, Omit::NullWhenUnset),
        field("fontEa", &doc::FontSource::fontEa, Presence::Optional, Omit::NullWhenUnset));
};

// Position and colour have no sensible default and are required; a stop without a transparency
// takes the default. The table does not look at the order or range of positions.
template <>
struct Record<doc::GradStop> {
    static constexpr std::string_view name = "GradStop";
    static constexpr auto fields = json::make_fields(
        field("pos", &doc::GradStop::pos, Presence::Required, Omit::Never),
        field<doc::RgbTripleCodec>("color", &doc::GradStop::color, Presence::Required, Omit::Never),
        field("transparency", &doc::GradStop::transparency, Presence::Defaulted, Omit::Never));
};

// This and the next two records are the alternatives of a text fill. None of their tables has a
// key for the kind of fill, so the kind must be carried outside the fields.
template <>
struct Record<doc::NoFill> {
    // The name is qualified with TextFill and differs from the C++ type name, so neither can be
    // derived from the other.
    static constexpr std::string_view name = "TextFill::None";
    // With no fields there is nothing to compare or write: two NoFill values cannot differ.
    static constexpr auto fields = json::make_fields();
};

template <>
struct Record<doc::SolidFill> {
    static constexpr std::string_view name = "TextFill::Solid";
    // The colour is required because a solid fill means nothing without one; "no fill" is said by
    // NoFill, not by leaving the colour out.
    static constexpr auto fields = json::make_fields(
        field<doc::RgbTripleCodec>("color", &doc::SolidFill::color, Presence::Required, Omit::Never),
        field("transparency", &doc::SolidFill::transparency, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::GradientFill> {
    static constexpr std::string_view name = "TextFill::Gradient";
    // Only the stops are required. The angle is written even when it holds its default, so the
    // output does not lean on the reader's default.
    static constexpr auto fields = json::make_fields(
        field("stops", &doc::GradientFill::stops, Presence::Required, Omit::Never),
        field("angle", &doc::GradientFill::angle, Presence::Defaulted, Omit::Never));
};

// The colour has three readings, so the writer must put an explicit null for an unset colour.
// Leaving the key out would turn an outline without colour into a black one when read back.
template <>
struct Record<doc::TextOutline> {
    static constexpr std::string_view name = "TextOutline";
    // A missing colour reads as black, an explicit null as no colour.
    static constexpr auto fields = json::make_fields(
        field<doc::RgbTripleCodec>("color", &doc::TextOutline::color, Presence::Defaulted, Omit::NullWhenUnset),
        field("width", &doc::TextOutline::width, Presence::Defaulted, Omit::Never),
        field("transparency", &doc::TextOutline::transparency, Presence::Defaulted, Omit::Never));
};

// An empty object is a valid shadow made of defaults, but writing gives all six keys. Whether
// there is a shadow at all is told by the member that holds this record, not by its contents.
template <>
struct Record<doc::Shadow> {
    static constexpr std::string_view name = "Shadow";
    static constexpr auto fields = json::make_fields(
        field<doc::RgbTripleCodec>("color", &doc::Shadow::color, Presence::Defaulted, Omit::Never),
        field("transparency", &doc::Shadow::transparency, Presence::Defaulted, Omit::Never),
        field("blur", &doc::Shadow::blur, Presence::Defaulted, Omit::Never),
        field("distance", &doc::Shadow::distance, Presence::Defaulted, Omit::Never),
        field("angle", &doc::Shadow::angle, Presence::Defaulted, Omit::Never),
        field("rotWithShape", &doc::Shadow::rotWithShape, Presence::Defaulted, Omit::Never));
};

// As with Shadow, the keys may be missing on reading and are written in full.
template <>
struct Record<doc::Glow> {
    static constexpr std::string_view name = "Glow";
    static constexpr auto fields = json::make_fields(
        field<doc::RgbTripleCodec>("color", &doc::Glow::color, Presence::Defaulted, Omit::Never),
        field("size", &doc::Glow::size, Presence::Defaulted, Omit::Never),
        field("transparency", &doc::Glow::transparency, Presence::Defaulted, Omit::Never));
};

// The one effect record here without a colour of its own; its other rules are those of Shadow and
// Glow.
template <>
struct Record<doc::Reflection> {
    static constexpr std::string_view name = "Reflection";
    static constexpr auto fields = json::make_fields(
        field("transparency", &doc::Reflection::transparency, Presence::Defaulted, Omit::Never),
        field("size", &doc::Reflection::size, Presence::Defaulted, Omit::Never),
        field("distance", &doc::Reflection::distance, Presence::Defaulted, Omit::Never),
        field("blur", &doc::Reflection::blur, Presence::Defaulted, Omit::Never));
};

// The parts use the plain form of field, as CharProps does, and stay out of the JSON when unset.
// That matters because text effects overlay part by part: an unset glow lets the glow of a lower
// layer through, while a glow written with default values would replace it.
template <>
struct Record<doc::TextEffects> {
    static constexpr std::string_view name = "TextEffects";
    static constexpr auto fields = json::make_fields(
        field("fill", &doc::TextEffects::fill),
        field("outline", &doc::TextEffects::outline),
        field("shadow", &doc::TextEffects::shadow),
        field("glow", &doc::TextEffects::glow),
        field("reflection", &doc::TextEffects::reflection));
};

// One layer of character formatting. Unset and false are different values: "bold": false in a run
// switches off the bold of its style, while a missing "bold" inherits it. "color" has a codec of
// its own since a text colour may also be automatic; underline colour and shading are plain RGB.
// The "outline" and "shadow" keys here are on/off flags, unlike the keys of the same names inside
// "textEffects", which hold records.
template <>
struct Record<doc::CharProps> {
    using P = doc::CharProps;
    static constexpr std::string_view name = "CharProps";
    // Every key optional and left out when unset; null reads as unset.
    static constexpr auto fields = json::make_fields(
        field("style", &P::style),
        field("font", &P::font),
        field("fontSource", &P::fontSource),
        field("size", &P::size),
        field("bold", &P::bold),
        field("italic", &P::italic),
        field("underline", &P::underline),
        field<doc::RgbTripleCodec>("underlineColor", &P::underlineColor),
        field("strike", &P::strike),
        field("doubleStrike", &P::doubleStrike),
        field<doc::ColorCodec>("color", &P::color),
        field("highlight", &P::highlight),
        field<doc::RgbTripleCodec>("shading", &P::shading),
        field("border", &P::border),
        field("vertAlign", &P::vertAlign),
        field("caps", &P::caps),
        field("smallCaps", &P::smallCaps),
        field("hidden", &P::hidden),
        field("spacing", &P::spacing),
        field("scale", &P::scale),
        field("position", &P::position),
        field("kern", &P::kern),
        field("outline", &P::outline),
        field("shadow", &P::shadow),
        field("emboss", &P::emboss),
        field("engrave", &P::engrave),
        field("textEffects", &P::textEffects),
        field("lang", &P::lang),
        field("noProof", &P::noProof),
        field("rtl", &P::rtl),
        field("cs", &P::cs),
        field("fontCs", &P::fontCs),
        field("fontEa", &P::fontEa),
        field("sizeCs", &P::sizeCs),
        field("boldCs", &P::boldCs),
        field("italicCs", &P::italicCs),
        field("langBidi", &P::langBidi),
        field("link", &P::link),
        field("ins", &P::ins),
        field("del", &P::del),
        field("fmtChange", &P::fmtChange));
};

// Only the position is required. A stop may also carry the Clear alignment, which cancels an
// inherited stop near its position, so the alignment has to survive a round trip even though such
// a stop never reaches a resolved paragraph.
template <>
struct Record<doc::TabStop> {
    static constexpr std::string_view name = "TabStop";
    static constexpr auto fields = json::make_fields(
        field("pos", &doc::TabStop::pos, Presence::Required, Omit::Never),
        field("align", &doc::TabStop::align, Presence::Defaulted, Omit::Never),
        field("leader", &doc::TabStop::leader, Presence::Defaulted, Omit::Never));
};

// Both parts are required. A num of 0 is a real value and must be kept: it overrides the numbering
// of a style and resolves to no list at all.
template <>
struct Record<doc::NumRef> {
    static constexpr std::string_view name = "NumRef";
    static constexpr auto fields = json::make_fields(
        field("num", &doc::NumRef::num, Presence::Required, Omit::Never),
        field("level", &doc::NumRef::level, Presence::Required, Omit::Never));
};

template <>
struct Record<doc::LineSpacing> {
    // Written as {"rule": ..., "value": ...} through LineSpacingCodec; the table gives the keys.
    static constexpr std::string_view name = "LineSpacing";
    // Neither key can be defaulted alone, because the rule decides how the value is read: 12 is
    // twelve lines under Multiple but a length under Exactly.
    static constexpr auto fields = json::make_fields(
        field("rule", &doc::LineSpacing::rule, Presence::Required, Omit::Never),
        field("value", &doc::LineSpacing::value, Presence::Required, Omit::Never));
};

// Size and alignment can be unset and are then written as null, which keeps "not given" apart from
// 0. The remaining keys have defaults and are written out with whatever value they hold.
template <>
struct Record<doc::TextFrame> {
    using F = doc::TextFrame;
    static constexpr std::string_view name = "TextFrame";
    static constexpr auto fields = json::make_fields(
        field("w", &F::w, Presence::Optional, Omit::NullWhenUnset),
        field("h", &F::h, Presence::Optional, Omit::NullWhenUnset),
        field("hExact", &F::hExact, Presence::Defaulted, Omit::Never),
        field("x", &F::x, Presence::Defaulted, Omit::Never),
        field("y", &F::y, Presence::Defaulted, Omit::Never),
        field("xAlign", &F::xAlign, Presence::Optional, Omit::NullWhenUnset),
        field("yAlign", &F::yAlign, Presence::Optional, Omit::NullWhenUnset),
        field("hAnchor", &F::hAnchor, Presence::Defaulted, Omit::Never),
        field("vAnchor", &F::vAnchor, Presence::Defaulted, Omit::Never),
        field("wrap", &F::wrap, Presence::Defaulted, Omit::Never),
        field("hSpace", &F::hSpace, Presence::Defaulted, Omit::Never),
        field("vSpace", &F::vSpace, Presence::Defaulted, Omit::Never));
};

// Both keys may be missing when read and are written regardless.
template <>
struct Record<doc::NumChange> {
    static constexpr std::string_view name = "NumChange";
    static constexpr auto fields = json::make_fields(
        field("rev", &doc::NumChange::rev, Presence::Defaulted, Omit::Never),
        field("original", &doc::NumChange::original, Presence::Defaulted, Omit::Never));
};

// One layer of paragraph formatting. Related keys are kept side by side without being reconciled
// here: an indent can be given in points and in characters, and a space as a length and as
// automatic. Which one wins is settled when the layers are resolved, so both must be stored as
// they were given.
template <>
struct Record<doc::ParaProps> {
    using P = doc::ParaProps;
    static constexpr std::string_view name = "ParaProps";
    // Every key optional and left out when unset; null reads as unset.
    static constexpr auto fields = json::make_fields(
        field("style", &P::style),
        field("align", &P::align),
        field("indentLeft", &P::indentLeft),
        field("indentRight", &P::indentRight),
        field("indentFirst", &P::indentFirst),
        field("indentLeftChars", &P::indentLeftChars),
        field("indentRightChars", &P::indentRightChars),
        field("indentFirstChars", &P::indentFirstChars),
        field("spaceBefore", &P::spaceBefore),
        field("spaceAfter", &P::spaceAfter),
        field("spaceBeforeAuto", &P::spaceBeforeAuto),
        field("spaceAfterAuto", &P::spaceAfterAuto),
        field<doc::LineSpacingCodec>("lineSpacing", &P::lineSpacing),
        field("contextualSpacing", &P::contextualSpacing),
        field("mirrorIndents", &P::mirrorIndents),
        field("keepNext", &P::keepNext),
        field("keepLines", &P::keepLines),
        field("pageBreakBefore", &P::pageBreakBefore),
        field("widowControl", &P::widowControl),
        field("outlineLevel", &P::outlineLevel),
        field("numbering", &P::numbering),
        field("tabs", &P::tabs),
        field<doc::RgbTripleCodec>("shading", &P::shading),
        field("borders", &P::borders),
        field("suppressHyphens", &P::suppressHyphens),
        field("suppressLineNumbers", &P::suppressLineNumbers),
        field("bidi", &P::bidi),
        field("dropCap", &P::dropCap),
        field("frame", &P::frame),
        field("kinsoku", &P::kinsoku),
        field("wordWrap", &P::wordWrap),
        field("overflowPunct", &P::overflowPunct),
        field("topLinePunct", &P::topLinePunct),
        field("autoSpaceDE", &P::autoSpaceDE),
        field("autoSpaceDN", &P::autoSpaceDN),
        field("numChange", &P::numChange),
        field("fmtChange", &P::fmtChange),
        field("snapToGrid", &P::snapToGrid));
};

}

namespace calvera::doc {

// The number must follow the table: an entry added or lost in an edit stops the build here. A
// member without an entry would drop out of JSON, equality and fingerprint at once, so adding one
// to the record means adding its field above and raising this count.
static_assert(json::field_count<CharProps>() == 41);
static_assert(json::field_count<ParaProps>() == 38);

}

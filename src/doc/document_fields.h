/*
 * Maps each record to a compile-time table that pairs a JSON key with a member pointer and two
 * rules: Presence says what a missing key means when reading, Omit says when a key is left out
 * when writing. Nested members lead from one table to the next, so the Document table reaches
 * Settings, Part and the others through its fields. The two rules must agree: a key may be left
 * out only for a value that reading its absence gives back.
 */
#pragma once

// The field tables of the records in document.h, for the JSON form, equality and fingerprint
// code that walks them; the rest of the program sees the records without them.

#include "doc/document.h"
#include "doc/lists/numbering_fields.h"
#include "doc/props/prop_types_fields.h"
#include "doc/review_fields.h"
#include "doc/section_fields.h"
#include "doc/styles/style_sheet_fields.h"
#include "json/field_table.h"

namespace calvera::json {

// Unset next and inset are still written, as null. For inset, null and four zeros are different
// values: null leaves the margins to DrawingML's defaults, while zeros set margins of no width.
template <>
struct Record<doc::TextBody> {
    using T = doc::TextBody;
    static constexpr std::string_view name = "TextBody";
    static constexpr auto fields = json::make_fields(
        field("vert", &T::vert, Presence::Defaulted, Omit::Never),
        field("anchor", &T::anchor, Presence::Defaulted, Omit::Never),
        field("next", &T::next, Presence::Optional, Omit::NullWhenUnset),
        field("inset", &T::inset, Presence::Optional, Omit::NullWhenUnset),
        field("autoFit", &T::autoFit, Presence::Defaulted, Omit::Never));
};

// The story's id is absent here because it is the key of the parts map, not a member. Neither kind
// nor blocks falls back to a default, so a part without them is not taken for an empty header. The
// body is written for every kind, even where it holds only defaults.
template <>
struct Record<doc::Part> {
    using T = doc::Part;
    static constexpr std::string_view name = "Part";
    static constexpr auto fields = json::make_fields(
        field("kind", &T::kind, Presence::Required, Omit::Never),
        field("blocks", &T::blocks, Presence::Required, Omit::Never),
        field("body", &T::body, Presence::Defaulted, Omit::Never));
};

// Null and an empty list must stay apart: null means the default separator of that kind, an empty
// list a separator story with no blocks. Omitting empty lists here would turn the second into the
// first.
template <>
struct Record<doc::NoteSeparators> {
    using T = doc::NoteSeparators;
    static constexpr std::string_view name = "NoteSeparators";
    static constexpr auto fields = json::make_fields(
        field("separator", &T::separator, Presence::Optional, Omit::NullWhenUnset),
        field("continuationSeparator", &T::continuationSeparator, Presence::Optional, Omit::NullWhenUnset),
        field("continuationNotice", &T::continuationNotice, Presence::Optional, Omit::NullWhenUnset));
};

// Each key is written even when empty or false, because the defaults are neither. If an empty text
// were left out it would read back as "DRAFT", and a diagonal of false would read back as true.
template <>
struct Record<doc::Watermark> {
    using T = doc::Watermark;
    static constexpr std::string_view name = "Watermark";
    static constexpr auto fields = json::make_fields(
        field("text", &T::text, Presence::Defaulted, Omit::Never),
        field("font", &T::font, Presence::Defaulted, Omit::Never),
        field<doc::RgbTripleCodec>("color", &T::color, Presence::Defaulted, Omit::Never),
        field("diagonal", &T::diagonal, Presence::Defaulted, Omit::Never),
        field("semitransparent", &T::semitransparent, Presence::Defaulted, Omit::Never));
};

// Only media is dropped when empty; its default is the empty string too, so nothing is lost. A
// default record therefore writes fill_type and title, both as empty strings.
template <>
struct Record<doc::PagePicture> {
    using T = doc::PagePicture;
    static constexpr std::string_view name = "PagePicture";
    static constexpr auto fields = json::make_fields(
        field("media", &T::media, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("fill_type", &T::fill_type, Presence::Defaulted, Omit::Never),
        field("title", &T::title, Presence::Defaulted, Omit::Never));
};

// A zoom object must state its percent: the struct's 100 serves records made in code, not a
// missing key. With no fit mode, fit is written as null.
template <>
struct Record<doc::Zoom> {
    using T = doc::Zoom;
    static constexpr std::string_view name = "Zoom";
    static constexpr auto fields = json::make_fields(
        field("percent", &T::percent, Presence::Required, Omit::Never),
        field("fit", &T::fit, Presence::Optional, Omit::NullWhenUnset));
};

// An empty object reads as the defaults: Before, MinusMinus, 72 points and no right wrap. That
// differs from having no math key in Settings, which leaves the whole record unset.
template <>
struct Record<doc::MathProps> {
    using T = doc::MathProps;
    static constexpr std::string_view name = "MathProps";
    static constexpr auto fields = json::make_fields(
        field("brkBin", &T::brkBin, Presence::Defaulted, Omit::Never),
        field("brkBinSub", &T::brkBinSub, Presence::Defaulted, Omit::Never),
        field("wrapIndent", &T::wrapIndent, Presence::Defaulted, Omit::Never),
        field("wrapRight", &T::wrapRight, Presence::Defaulted, Omit::Never));
};

// WhenEmptyOrFalse is used just where the new-document value is itself empty or false.
// hyphenateCaps defaults to true, so leaving out a false would switch it back on at the next read;
// it is always written. Optional keys come in two forms: pageColor, pagePicture, watermark and
// protection appear as null when unset, while math, bibStyle, attachedTemplate and zoom disappear.
template <>
struct Record<doc::Settings> {
    using T = doc::Settings;
    static constexpr std::string_view name = "Settings";
    // Every key has the new-document value as its default; twelve are written only when they
    // differ from it.
    static constexpr auto fields = json::make_fields(
        field("trackChanges", &T::trackChanges, Presence::Defaulted, Omit::Never),
        field("defaultTab", &T::defaultTab, Presence::Defaulted, Omit::Never),
        field("evenOddHeaders", &T::evenOddHeaders, Presence::Defaulted, Omit::Never),
        field("mirrorMargins", &T::mirrorMargins, Presence::Defaulted, Omit::Never),
        field("autoHyphenation", &T::autoHyphenation, Presence::Defaulted, Omit::Never),
        field("hyphenationZone", &T::hyphenationZone, Presence::Defaulted, Omit::Never),
        field("hyphenateCaps", &T::hyphenateCaps, Presence::Defaulted, Omit::Never),
        field("consecutiveHyphenLimit", &T::consecutiveHyphenLimit, Presence::Defaulted, Omit::Never),
        field<doc::RgbTripleCodec>("pageColor", &T::pageColor, Presence::Optional, Omit::NullWhenUnset),
        field("pagePicture", &T::pagePicture, Presence::Optional, Omit::NullWhenUnset),
        field("watermark", &T::watermark, Presence::Optional, Omit::NullWhenUnset),
        field("majorFont", &T::majorFont, Presence::Defaulted, Omit::Never),
        field("minorFont", &T::minorFont, Presence::Defaulted, Omit::Never),
        field<doc::RgbListCodec>("themeColors", &T::themeColors, Presence::Defaulted, Omit::Never),
        field("themeName", &T::themeName, Presence::Defaulted, Omit::Never),
        field("footnoteFormat", &T::footnoteFormat, Presence::Defaulted, Omit::Never),
        field("endnoteFormat", &T::endnoteFormat, Presence::Defaulted, Omit::Never),
        field("footnotePr", &T::footnotePr, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("endnotePr", &T::endnotePr, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("protection", &T::protection, Presence::Optional, Omit::NullWhenUnset),
        field("protectFormatting", &T::protectFormatting, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("protectHash", &T::protectHash, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("compatMode", &T::compatMode, Presence::Defaulted, Omit::Never),
        field("romanFonts", &T::romanFonts, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("sumParagraphSpacing", &T::sumParagraphSpacing, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("allowSpaceOfSameStyleInTable", &T::allowSpaceOfSameStyleInTable, Presence::Defaulted,
              Omit::Never),
        field("gridH", &T::gridH, Presence::Defaulted, Omit::Never),
        field("gridV", &T::gridV, Presence::Defaulted, Omit::Never),
        field("math", &T::math, Presence::Optional, Omit::WhenUnset),
        field("bibStyle", &T::bibStyle, Presence::Optional, Omit::WhenUnset),
        field("attachedTemplate", &T::attachedTemplate, Presence::Optional, Omit::WhenUnset),
        field("linkStyles", &T::linkStyles, Presence::Defaulted, Omit::Never),
        field("zoom", &T::zoom, Presence::Optional, Omit::WhenUnset),
        field("removePersonalInfo", &T::removePersonalInfo, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("removeDateTime", &T::removeDateTime, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};

// The ten keys are written even when blank. The two dates pass through as text, with no parsing
// here, and a missing revision reads as 0.
template <>
struct Record<doc::CoreProps> {
    using T = doc::CoreProps;
    static constexpr std::string_view name = "CoreProps";
    static constexpr auto fields = json::make_fields(
        field("title", &T::title, Presence::Defaulted, Omit::Never),
        field("subject", &T::subject, Presence::Defaulted, Omit::Never),
        field("creator", &T::creator, Presence::Defaulted, Omit::Never),
        field("keywords", &T::keywords, Presence::Defaulted, Omit::Never),
        field("description", &T::description, Presence::Defaulted, Omit::Never),
        field("category", &T::category, Presence::Defaulted, Omit::Never),
        field("lastModifiedBy", &T::lastModifiedBy, Presence::Defaulted, Omit::Never),
        field("created", &T::created, Presence::Defaulted, Omit::Never),
        field("modified", &T::modified, Presence::Defaulted, Omit::Never),
        field("revision", &T::revision, Presence::Defaulted, Omit::Never));
};

// A missing kind reads as an empty string, not as "lpwstr", since the struct gives it no other
// default.
template <>
struct Record<doc::CustomProp> {
    using T = doc::CustomProp;
    static constexpr std::string_view name = "CustomProp";
    static constexpr auto fields = json::make_fields(
        field("name", &T::name, Presence::Defaulted, Omit::Never),
        field("kind", &T::kind, Presence::Defaulted, Omit::Never),
        field("value", &T::value, Presence::Defaulted, Omit::Never));
};

// No key is required: an absent member takes that of a new document. The note separators are
// left out when none of their stories is set, media and passthrough when they hold nothing.
template <>
struct Record<doc::Document> {
    using T = doc::Document;
    static constexpr std::string_view name = "Document";
    // At most four of the fifteen keys can be missing from the output. The rest are written even
    // for a new document, so empty parts or comments still show up as empty values.
    static constexpr auto fields = json::make_fields(
        field("body", &T::body, Presence::Defaulted, Omit::Never),
        field("lastSection", &T::lastSection, Presence::Defaulted, Omit::Never),
        field("parts", &T::parts, Presence::Defaulted, Omit::Never),
        field("styles", &T::styles, Presence::Defaulted, Omit::Never),
        field("numbering", &T::numbering, Presence::Defaulted, Omit::Never),
        field("comments", &T::comments, Presence::Defaulted, Omit::Never),
        field("revisions", &T::revisions, Presence::Defaulted, Omit::Never),
        field("settings", &T::settings, Presence::Defaulted, Omit::Never),
        field("core", &T::core, Presence::Defaulted, Omit::Never),
        field("sources", &T::sources, Presence::Defaulted, Omit::Never),
        field("customProps", &T::customProps, Presence::Defaulted, Omit::Never),
        field("footnoteSeparators", &T::footnoteSeparators, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("endnoteSeparators", &T::endnoteSeparators, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("media", &T::media, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("passthrough", &T::passthrough, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};

}

namespace calvera::doc {

// These numbers match both the members of each struct and the entries of its table. A new member
// needs a field above and a higher number here, or code that walks the table will not see it.
static_assert(json::field_count<Settings>() == 35);
static_assert(json::field_count<Document>() == 15);
static_assert(json::field_count<CoreProps>() == 10);

}

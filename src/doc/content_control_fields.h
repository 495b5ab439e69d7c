/*
 * Gives every content-control record a compile-time table that binds each JSON key to a member,
 * with one rule for a missing key and one for leaving a key out on writing. The tables nest
 * through the member types: a ControlWrap holds ContentControls, and a ContentControl holds a
 * ControlKind, whose Variant description in content_control.h picks the alternative and so the
 * table used here. Code that walks a record sees only what is listed, so a member added to a
 * struct needs a row here too.
 */
#pragma once

// The field tables of the records in content_control.h, for the JSON form, equality and fingerprint
// code that walks them; the rest of the program sees the records without them.

#include "doc/content_control.h"
#include "json/field_table.h"

namespace calvera::json {

// Serves the items of both ComboBox and DropDown. An item with a display text and no value still
// writes its value key, as an empty string.
template <>
struct Record<doc::ListItem> {
    using T = doc::ListItem;
    static constexpr std::string_view name = "ListItem";
    static constexpr auto fields = json::make_fields(
        field("display", &T::display, Presence::Defaulted, Omit::Never),
        field("value", &T::value, Presence::Defaulted, Omit::Never));
};

// Every key of every kind is always written. A char32_t member is a string of exactly one character.
template <>
struct Record<doc::ControlKind::Text> {
    using T = doc::ControlKind::Text;
    static constexpr std::string_view name = "ControlKind::Text";
    // The kind is tagged internally under the key "type", so a field of that name in any
    // alternative would clash with the tag.
    static constexpr auto fields = json::make_fields(field("multiLine", &T::multiLine, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::ControlKind::CheckBox> {
    using T = doc::ControlKind::CheckBox;
    static constexpr std::string_view name = "ControlKind::CheckBox";
    // All five keys are Required although the members have defaults, so the struct's ballot boxes
    // do not stand in for a character missing from the JSON.
    static constexpr auto fields = json::make_fields(
        field("checked", &T::checked, Presence::Required, Omit::Never),
        field("checkedChar", &T::checkedChar, Presence::Required, Omit::Never),
        field("checkedFont", &T::checkedFont, Presence::Required, Omit::Never),
        field("uncheckedChar", &T::uncheckedChar, Presence::Required, Omit::Never),
        field("uncheckedFont", &T::uncheckedFont, Presence::Required, Omit::Never));
};

template <>
struct Record<doc::ControlKind::ComboBox> {
    using T = doc::ControlKind::ComboBox;
    static constexpr std::string_view name = "ControlKind::ComboBox";
    // An empty list has to be spelled out because items is Required, while lastValue may be
    // missing.
    static constexpr auto fields = json::make_fields(
        field("items", &T::items, Presence::Required, Omit::Never),
        field("lastValue", &T::lastValue, Presence::Defaulted, Omit::Never));
};

// Same keys and rules as ComboBox, so only the variant's tag tells the JSON of the two apart.
template <>
struct Record<doc::ControlKind::DropDown> {
    using T = doc::ControlKind::DropDown;
    static constexpr std::string_view name = "ControlKind::DropDown";
    static constexpr auto fields = json::make_fields(
        field("items", &T::items, Presence::Required, Omit::Never),
        field("lastValue", &T::lastValue, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::ControlKind::Date> {
    using T = doc::ControlKind::Date;
    static constexpr std::string_view name = "ControlKind::Date";
    // These are plain strings, fullDate included: the table itself adds no check that a date or
    // format is well formed.
    static constexpr auto fields = json::make_fields(
        field("fullDate", &T::fullDate, Presence::Defaulted, Omit::Never),
        field("format", &T::format, Presence::Defaulted, Omit::Never),
        field("lid", &T::lid, Presence::Defaulted, Omit::Never),
        field("calendar", &T::calendar, Presence::Defaulted, Omit::Never),
        field("storeAs", &T::storeAs, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::ControlKind::Gallery> {
    using T = doc::ControlKind::Gallery;
    static constexpr std::string_view name = "ControlKind::Gallery";
    // The key "list" is a flag, not an array.
    static constexpr auto fields = json::make_fields(
        field("list", &T::list, Presence::Defaulted, Omit::Never),
        field("gallery", &T::gallery, Presence::Defaulted, Omit::Never),
        field("category", &T::category, Presence::Defaulted, Omit::Never),
        field("unique", &T::unique, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::ControlKind::RepeatingSection> {
    using T = doc::ControlKind::RepeatingSection;
    static constexpr std::string_view name = "ControlKind::RepeatingSection";
    // This title sits inside the kind object and is separate from the title of the ContentControl
    // around it.
    static constexpr auto fields = json::make_fields(
        field("title", &T::title, Presence::Defaulted, Omit::Never),
        field("noInsertDelete", &T::noInsertDelete, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::ControlKind::RichText> {
    static constexpr std::string_view name = "ControlKind::RichText";
    // The table is empty but still needed, since the alternative is looked up like the others; its
    // object carries only the tag.
    static constexpr auto fields = json::make_fields();
};

template <>
struct Record<doc::ControlKind::Picture> {
    static constexpr std::string_view name = "ControlKind::Picture";
    static constexpr auto fields = json::make_fields();
};

template <>
struct Record<doc::ControlKind::RepeatingSectionItem> {
    static constexpr std::string_view name = "ControlKind::RepeatingSectionItem";
    static constexpr auto fields = json::make_fields();
};

template <>
struct Record<doc::ContentControl> {
    using T = doc::ContentControl;
    static constexpr std::string_view name = "ContentControl";
    // An unset id leaves its key out while an id of 0 is written, so the two stay distinct in the
    // JSON. The last three fields hold raw markup and are left out when empty; being Defaulted,
    // they may be missing on reading.
    static constexpr auto fields = json::make_fields(
        field("id", &T::id, Presence::Optional, Omit::WhenUnset),
        field("tag", &T::tag, Presence::Defaulted, Omit::Never),
        field("title", &T::title, Presence::Defaulted, Omit::Never),
        field("lock", &T::lock, Presence::Defaulted, Omit::Never),
        field("placeholder", &T::placeholder, Presence::Defaulted, Omit::Never),
        field("showingPlaceholder", &T::showingPlaceholder, Presence::Defaulted, Omit::Never),
        field("temporary", &T::temporary, Presence::Defaulted, Omit::Never),
        field("kind", &T::kind, Presence::Defaulted, Omit::Never),
        field("placeholderText", &T::placeholderText, Presence::Defaulted, Omit::Never),
        field("block", &T::block, Presence::Defaulted, Omit::Never),
        field("rprXml", &T::rprXml, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("extra", &T::extra, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("endPrXml", &T::endPrXml, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};

template <>
struct Record<doc::ControlWrap> {
    using T = doc::ControlWrap;
    static constexpr std::string_view name = "ControlWrap";
    // The two need not balance within one wrap: a control may open before one table and close
    // after a later one.
    static constexpr auto fields = json::make_fields(
        field("open", &T::open, Presence::Defaulted, Omit::Never),
        field("close", &T::close, Presence::Defaulted, Omit::Never));
};

}

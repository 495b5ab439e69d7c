/*
 * Ties the catalogue's types to their JSON form and adds a stricter check of that form. The Enum
 * and Record specialisations give the shared reader and writer the names and fields to use.
 * StrictShape then walks the plain JSON tree of the same text and takes its allowed keys from
 * those Record declarations, so a field added there is accepted without touching the checker. A
 * new nested record, however, needs its own step in the walk. The checker looks at shape and keys
 * only; missing keys and wrong value types are left to the typed reader.
 */
#pragma once

// The JSON declarations of the catalogue's records, for the .cpp files that read and write them.

#include "templates/manifest.h"

#include "json/record_io.h"

#include <array>
#include <string>
#include <vector>

namespace calvera::json {

// The position is the enumerator's value: C5 is 3 and names[3] is "C5". page_size_name indexes
// this array directly, so a new enumerator needs its name at the same position and a larger array
// size.
template <>
struct Enum<templates::PageSize> {
    static constexpr std::array<std::string_view, 5> names = {"A4", "Letter", "DL", "C5", "Custom"};
};
// Same rule of position: Portrait is 0, Landscape is 1. Unlike the page sizes, these names are in
// lower case in the file.
template <>
struct Enum<templates::Orientation> {
    static constexpr std::array<std::string_view, 2> names = {"portrait", "landscape"};
};
// These strings are both the values in the manifest and what language_name returns, so changing
// one changes the file format too.
template <>
struct Enum<templates::Language> {
    static constexpr std::array<std::string_view, 3> names = {"ar", "en", "bi"};
};

// All four edges are required. A missing one is an error instead of a silent margin of 0, the
// default in the struct.
template <>
struct Record<templates::Margins> {
    using M = templates::Margins;
    static constexpr std::string_view name = "Margins";
    static constexpr auto fields = make_fields(field("top", &M::top, Presence::Required, Omit::Never),
                                               field("bottom", &M::bottom, Presence::Required, Omit::Never),
                                               field("start", &M::start, Presence::Required, Omit::Never),
                                               field("end", &M::end, Presence::Required, Omit::Never));
};

// Unset millimetre fields are left out when written, while the unset optional fields of Variant
// are written as null. The difference is part of the bytes verify_category_pack compares, so
// changing an Omit value makes installed packs mismatch.
template <>
struct Record<templates::PageDefaults> {
    using P = templates::PageDefaults;
    static constexpr std::string_view name = "PageDefaults";
    static constexpr auto fields =
        make_fields(field("size", &P::size, Presence::Defaulted, Omit::Never),
                    field("orientation", &P::orientation, Presence::Defaulted, Omit::Never),
                    field("margins", &P::margins, Presence::Defaulted, Omit::Never),
                    field("width_mm", &P::width_mm, Presence::Optional, Omit::WhenUnset),
                    field("height_mm", &P::height_mm, Presence::Optional, Omit::WhenUnset),
                    field("margins_mm", &P::margins_mm, Presence::Optional, Omit::WhenUnset));
};

// The pin of the document (file, sha256, size) is required, while the example and preview may be
// absent. build_category_pack clears the preview, so the manifest of a pack holds a null there.
template <>
struct Record<templates::Variant> {
    using V = templates::Variant;
    static constexpr std::string_view name = "Variant";
    static constexpr auto fields =
        make_fields(field("language", &V::language, Presence::Required, Omit::Never),
                    field("file", &V::file, Presence::Required, Omit::Never),
                    field("sha256", &V::sha256, Presence::Required, Omit::Never),
                    field("size", &V::size, Presence::Required, Omit::Never),
                    field("preview", &V::preview, Presence::Optional, Omit::NullWhenUnset),
                    field("example_file", &V::example_file, Presence::Optional, Omit::NullWhenUnset),
                    field("example_sha256", &V::example_sha256, Presence::Optional, Omit::NullWhenUnset),
                    field("example_size", &V::example_size, Presence::Optional, Omit::NullWhenUnset));
};

// A missing key is not a reading error here and leaves the default, such as an empty id; judging
// the values is left to validation. The fields are written in this order, so moving a line changes
// the manifest text and with it the digest of each pack.
template <>
struct Record<templates::Template> {
    using T = templates::Template;
    static constexpr std::string_view name = "Template";
    static constexpr auto fields =
        make_fields(field("id", &T::id, Presence::Defaulted, Omit::Never),
                    field("category", &T::category, Presence::Defaulted, Omit::Never),
                    field("name_ar", &T::name_ar, Presence::Defaulted, Omit::Never),
                    field("name_en", &T::name_en, Presence::Defaulted, Omit::Never),
                    field("subject_ar", &T::subject_ar, Presence::Defaulted, Omit::Never),
                    field("subject_en", &T::subject_en, Presence::Defaulted, Omit::Never),
                    field("details_ar", &T::details_ar, Presence::Defaulted, Omit::Never),
                    field("details_en", &T::details_en, Presence::Defaulted, Omit::Never),
                    field("keywords_ar", &T::keywords_ar, Presence::Defaulted, Omit::Never),
                    field("keywords_en", &T::keywords_en, Presence::Defaulted, Omit::Never),
                    field("tags_ar", &T::tags_ar, Presence::Defaulted, Omit::Never),
                    field("tags_en", &T::tags_en, Presence::Defaulted, Omit::Never),
                    field("aliases_ar", &T::aliases_ar, Presence::Defaulted, Omit::Never),
                    field("aliases_en", &T::aliases_en, Presence::Defaulted, Omit::Never),
                    field("family", &T::family, Presence::Defaulted, Omit::Never),
                    field("priority", &T::priority, Presence::Defaulted, Omit::Never),
                    field("page_lock", &T::page_lock, Presence::Defaulted, Omit::Never),
                    field("page_sizes", &T::page_sizes, Presence::Defaulted, Omit::Never),
                    field("orientations", &T::orientations, Presence::Defaulted, Omit::Never),
                    field("page_defaults", &T::page_defaults, Presence::Defaulted, Omit::Never),
                    field("variants", &T::variants, Presence::Defaulted, Omit::Never),
                    field("branding_tags", &T::branding_tags, Presence::Defaulted, Omit::Never));
};

// Both keys are required, so an empty JSON object is refused and not taken for a catalogue without
// templates.
template <>
struct Record<templates::Manifest> {
    using M = templates::Manifest;
    static constexpr std::string_view name = "Manifest";
    static constexpr auto fields = make_fields(field("schema", &M::schema, Presence::Required, Omit::Never),
                                               field("templates", &M::templates, Presence::Required, Omit::Never));
};

}

namespace calvera::templates::detail {

// Gives the keys in declaration order, which is also the order in which the error text of
// object_of lists them. The views do not own their text; they refer to the keys in the field
// declarations.
template <typename T>
inline std::vector<std::string_view> keys_of()
{
    std::vector<std::string_view> keys;
    json::for_each_field<T>([&](const auto& f) { keys.push_back(f.key); });
    return keys;
}

// The shared reader skips keys no record knows and takes records in their array form too; the
// catalogue comes from outside and a misspelt key would silently lose a value, so both are refused.
class StrictShape {
public:
    [[nodiscard]] Result<void> manifest(const json::Value& v)
    {
        TRY(object_of<Manifest>(v));
        // A "templates" member that is missing or not an array passes here without an error. The
        // typed reader reports it, and read_strictly returns that error when this check finds
        // nothing.
        if (const auto* list = v.get("templates"); list && list->is_array())
            for (const auto& t : *list->as_array())
                TRY(template_(t));
        return {};
    }

    // Serves both the page defaults inside a template and those parse_page_defaults reads on their
    // own.
    [[nodiscard]] Result<void> page_defaults(const json::Value& v)
    {
        TRY(object_of<PageDefaults>(v));
        if (const auto* m = v.get("margins"))
            TRY(object_of<Margins>(*m));
        // Null is a valid way to say that margins_mm is unset, so it is skipped. "margins" has no
        // unset state, and a null there fails in object_of.
        if (const auto* m = v.get("margins_mm"); m && !m->is_null())
            TRY(object_of<Margins>(*m));
        return {};
    }

public:
    [[nodiscard]] Result<void> template_(const json::Value& v)
    {
        TRY(object_of<Template>(v));
        if (const auto* p = v.get("page_defaults"))
            TRY(page_defaults(*p));
        // A variant holds no further records, so checking its own keys is enough; page_defaults
        // has margins inside and needs its own walk.
        if (const auto* list = v.get("variants"); list && list->is_array())
            for (const auto& variant : *list->as_array())
                TRY(object_of<Variant>(variant));
        return {};
    }

    // Checks one level only; the callers above go down into nested records. It stops at the first
    // unknown key. load_gallery_prefs uses it directly for UserState, which contains no records.
    template <typename T>
    [[nodiscard]] Result<void> object_of(const json::Value& v)
    {
        // This is where the array form of a record is refused. It must come before as_object
        // below, whose result is used without a test.
        if (!v.is_object())
            return tl::make_unexpected(
                json::Error("invalid type: sequence, expected struct " + std::string(json::Record<T>::name)));
        const auto keys = keys_of<T>();
        for (const auto& member : v.as_object()->members()) {
            bool known = false;
            for (auto k : keys)
                known = known || k == member.key;
            if (known)
                continue;
            std::string text = "unknown field `" + member.key + "`, expected one of ";
            // An unknown "left" in the margins gives: unknown field left, expected one of top,
            // bottom, start, end, with each name in backquotes. The first name goes without the
            // leading comma.
            for (std::size_t i = 0; i < keys.size(); ++i)
                text.append(i ? ", `" : "`").append(keys[i]).append("`");
            return tl::make_unexpected(json::Error(std::move(text)));
        }
        return {};
    }
};

}

#pragma once

// Field tables: every record of the model declares its fields once, next to itself, and the generic
// readers (text, value tree, buffered), writers (value tree, pretty, compact), equality helpers,
// overlays and debug dumps walk that one declaration. This header holds only the declaration
// vocabulary, so it stays light enough for every record header to include.
//
// A record declares:
//
//     struct PropChange {
//         std::uint32_t rev = 0;
//         Box<CharProps> old;
//         friend bool operator==(const PropChange&, const PropChange&) = default;
//     };
//
//     template <>
//     struct json::Record<PropChange> {
//         static constexpr std::string_view name = "PropChange";
//         static constexpr auto fields = json::make_fields(
//             json::field("rev", &PropChange::rev, json::Presence::Required, json::Omit::Never),
//             json::field("old", &PropChange::old, json::Presence::Required, json::Omit::Never));
//     };
//
// An enumeration declares its names once, in the order of its members (the first name is the
// member whose value is 0):
//
//     template <>
//     struct json::Enum<Alignment> {
//         static constexpr std::array<std::string_view, 3> names = {"left", "center", "right"};
//     };
//
// An enumeration that also reads other spellings lists every accepted one, in the order its
// "unknown variant" message gives them, with the member each reads as; it is still written by
// `names`:
//
//     static constexpr std::array<std::string_view, 3> read_names = {"left", "start", "right"};
//     static constexpr std::array<std::uint8_t, 3> read_index = {0, 0, 1};
//
// A field whose JSON spelling is irregular names a codec type, a struct with static members that
// the readers and writers call instead of the generic rule for the member's type:
//
//     json::field<RgbTriple>("color", &Border::color, json::Presence::Optional, json::Omit::WhenUnset)
//
// The codec's static member templates (declared in the codec struct, defined in a header that only
// .cpp files include) are what `json/record_io.h` calls; that header documents their signatures.
//
// A tagged union (a named struct holding a std::variant, alternatives in variant-index order)
// declares its tag style and its alternative names:
//
//     template <>
//     struct json::Variant<GraphicItem> {
//         static constexpr std::string_view name = "GraphicItem";   // "internally tagged enum GraphicItem"
//         static constexpr auto member = &GraphicItem::value;        // left out when the type is the variant
//         static constexpr auto tagging = json::Tagging::Internal;
//         static constexpr std::string_view tag = "type";            // Internal only
//         static constexpr std::array<std::string_view, 4> names = {"shape", "path", "text", "image"};
//     };
//
// Each alternative is a declared record; a record with no fields is a variant without data. The
// record name of an alternative that is a variant's own data is spelt "GraphicItem::Shape": names
// holding "::" are described as "struct variant GraphicItem::Shape" in messages, other names as
// "struct Paragraph". Internal: the alternative's fields stand beside the tag. External: the
// alternative is written {"name": <its record>}, a variant without data as "name".
//
// A record whose absent keys take values that a default-constructed record does not hold (a
// style sheet's are the built-in sheet's) declares
//
//     static void fill_absent(StyleSheet& record, const bool* given);   // one flag per field
//
// which the readers call after a read that left a key out, and only then.
//
// Presence in the array form of a record: a Required field needs its element, a Defaulted field
// takes its default when the array ends before it. An Optional field takes none when the record
// has no Required field, and needs its element (null for none) when it has one; a record can
// state the other choice with `static constexpr json::ArrayForm array_form = ...;`.
//
// Members that may be unset (Optional, NullWhenUnset, null accepted): std::optional<T>, OptStr,
// Box<T> and any holder with has_value(), operator* and a constructor from T.

#include "base/utf8.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace calvera::json {

// What a missing key (or, for Optional, a null) becomes when a record is read.
enum class Presence : std::uint8_t {
    Required,   // missing: "missing field `{}`"
    Defaulted,  // missing: the member's value in a default-constructed record
    Optional,   // missing or null: none (the member is std::optional, OptStr, Box or a pointer-like)
};

// When a writer leaves a member out.
enum class Omit : std::uint8_t {
    Never,             // always written
    WhenUnset,         // an optional left out when none
    NullWhenUnset,     // an optional written as null when none
    WhenEmptyOrFalse,  // left out when false, an empty text, or an empty array or map
};

// The codec of a field that follows the generic rule for its member's type.
struct DefaultCodec {};
// An unsigned size count: read and written as u64, named "usize" in messages.
struct UsizeCodec {};

template <typename RecordT, typename MemberT, typename CodecT = DefaultCodec>
struct Field {
    using Record = RecordT;
    using Member = MemberT;
    using Codec = CodecT;

    std::string_view key;
    MemberT RecordT::*member;
    Presence presence;
    Omit omit;

    constexpr const MemberT& get(const RecordT& record) const { return record.*member; }
    constexpr MemberT& get(RecordT& record) const { return record.*member; }
};

template <typename Codec = DefaultCodec, typename R, typename M>
constexpr Field<R, M, Codec> field(std::string_view key, M R::*member, Presence presence = Presence::Optional,
                                   Omit omit = Omit::WhenUnset)
{
    return Field<R, M, Codec>{key, member, presence, omit};
}

// How the array form of a record treats Optional fields that the array leaves out.
enum class ArrayForm : std::uint8_t {
    OptionalTakesNone,     // default when the record has no Required field
    OptionalNeedsElement,  // default when it has one: "invalid length {}, expected struct X with N elements"
};

// How a tagged union is spelt.
enum class Tagging : std::uint8_t {
    Internal,       // {"<tag>": "name", ...the alternative's fields...}, or ["name", ...fields in order...]
    External,       // "name" for an alternative without fields, else {"name": <the alternative's record>}
    ExternalTuple,  // as External, the alternative's fields always as an array ("tuple variant X::Y")
};


// The fields of a record: a flat, light tuple. std::tuple's recursive layout made every header that
// declares a large record cost seconds of compile time; this one costs next to nothing.
template <std::size_t I, typename T>
struct FieldSlot {
    T value;
};

template <typename Indices, typename... Fs>
struct FieldListBase;

template <std::size_t... I, typename... Fs>
struct FieldListBase<std::index_sequence<I...>, Fs...> : FieldSlot<I, Fs>... {
};

template <typename... Fs>
struct FieldList : FieldListBase<std::index_sequence_for<Fs...>, Fs...> {
    static constexpr std::size_t size = sizeof...(Fs);
};

template <typename... Fs>
constexpr FieldList<Fs...> make_fields(Fs... fs)
{
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return FieldList<Fs...>{{FieldSlot<I, Fs>{fs}...}};
    }(std::index_sequence_for<Fs...>{});
}

template <std::size_t I, typename T>
constexpr const T& get_field(const FieldSlot<I, T>& slot)
{
    return slot.value;
}

template <typename... Fs, typename Fn>
constexpr decltype(auto) apply_fields(const FieldList<Fs...>& list, Fn&& fn)
{
    return [&]<std::size_t... I>(std::index_sequence<I...>) -> decltype(auto) {
        return fn(get_field<I>(list)...);
    }(std::index_sequence_for<Fs...>{});
}

// Records declared with std::make_tuple still work; they only compile more slowly.
template <typename... Fs, typename Fn>
constexpr decltype(auto) apply_fields(const std::tuple<Fs...>& list, Fn&& fn)
{
    return std::apply(fn, list);
}

template <std::size_t I, typename... Fs>
constexpr const auto& get_field(const std::tuple<Fs...>& list)
{
    return std::get<I>(list);
}

template <typename List>
inline constexpr std::size_t field_list_size = List::size;

template <typename... Fs>
inline constexpr std::size_t field_list_size<std::tuple<Fs...>> = sizeof...(Fs);

// Specialised next to each record: `name` (the text of error messages, "struct {name}") and
// `fields` (a tuple of Field, in the record's key order, which is also its positional order).
template <typename R>
struct Record;

// Specialised next to each enumeration: `names`, in member order.
template <typename E>
struct Enum;

// Specialised next to each tagged union: `name`, `tagging`, `tag` (Internal), `names` (one per
// alternative, in variant-index order) and `member` (the std::variant inside the struct), unless
// the type itself is the std::variant.
template <typename V>
struct Variant;

template <typename T>
concept DeclaredRecord = requires {
    Record<T>::name;
    Record<T>::fields;
};

template <typename T>
concept DeclaredEnum = std::is_enum_v<T> && requires { Enum<T>::names; };

template <typename T>
concept DeclaredVariant = requires {
    Variant<T>::name;
    Variant<T>::tagging;
    Variant<T>::names;
};

// Calls fn(field) for each field of R, in declaration order.
template <DeclaredRecord R, typename Fn>
constexpr void for_each_field(Fn&& fn)
{
    apply_fields(Record<R>::fields, [&](const auto&... f) { (fn(f), ...); });
}

template <DeclaredRecord R>
constexpr std::size_t field_count() { return field_list_size<std::remove_cvref_t<decltype(Record<R>::fields)>>; }

template <DeclaredEnum E>
constexpr std::string_view enum_name(E value)
{
    const auto index = static_cast<std::size_t>(value);
    return index < Enum<E>::names.size() ? Enum<E>::names[index] : std::string_view();
}

// The value whose name is `name`, byte for byte; none for any other text.
template <DeclaredEnum E>
constexpr std::optional<E> enum_from_name(std::string_view name)
{
    for (std::size_t i = 0; i < Enum<E>::names.size(); ++i)
        if (Enum<E>::names[i] == name)
            return static_cast<E>(i);
    return std::nullopt;
}

// The same, ASCII letters compared without regard to case, as parameters typed by people are.
template <DeclaredEnum E>
std::optional<E> enum_from_name_ignoring_case(std::string_view name)
{
    for (std::size_t i = 0; i < Enum<E>::names.size(); ++i)
        if (base::equals_ignore_ascii_case(Enum<E>::names[i], name))
            return static_cast<E>(i);
    return std::nullopt;
}

}

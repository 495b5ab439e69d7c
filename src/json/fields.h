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
//         static constexpr auto fields = std::make_tuple(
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
// A field whose JSON spelling is irregular names a codec type, a struct with static members that
// the readers and writers call instead of the generic rule for the member's type:
//
//     json::field<RgbTriple>("color", &Border::color, json::Presence::Optional, json::Omit::WhenUnset)

#include <array>
#include <cstddef>
#include <cstdint>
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

// Specialised next to each record: `name` (the text of error messages, "struct {name}") and
// `fields` (a tuple of Field, in the record's key order, which is also its positional order).
template <typename R>
struct Record;

// Specialised next to each enumeration: `names`, in member order.
template <typename E>
struct Enum;

template <typename T>
concept DeclaredRecord = requires {
    Record<T>::name;
    Record<T>::fields;
};

template <typename T>
concept DeclaredEnum = std::is_enum_v<T> && requires { Enum<T>::names; };

// Calls fn(field) for each field of R, in declaration order.
template <DeclaredRecord R, typename Fn>
constexpr void for_each_field(Fn&& fn)
{
    std::apply([&](const auto&... f) { (fn(f), ...); }, Record<R>::fields);
}

template <DeclaredRecord R>
constexpr std::size_t field_count() { return std::tuple_size_v<std::remove_cvref_t<decltype(Record<R>::fields)>>; }

template <DeclaredEnum E>
constexpr std::string_view enum_name(E value)
{
    const auto index = static_cast<std::size_t>(value);
    return index < Enum<E>::names.size() ? Enum<E>::names[index] : std::string_view();
}

}

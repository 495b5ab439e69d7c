#pragma once

// Readers of command parameters. Every handler gets its parameters as one JSON value; these give
// all commands the same rules for absent members, members of the wrong type and unusable numbers.
// A member is looked up only when the value is an object (anything else reads like an object
// without members); keys are compared exactly; JSON null counts as absent.

#include "engine/command_error.h"
#include "json/field_table.h"
#include "json/value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace calvera::engine {

// The member's value, or none when the parameters are not an object, the key is missing or the
// value is null.
[[nodiscard]] const json::Value* param_member(const json::Value& params, std::string_view key);

// A string member, borrowed from `params`.
[[nodiscard]] std::optional<std::string_view> param_str(const json::Value& params, std::string_view key);
[[nodiscard]] std::optional<bool> param_bool(const json::Value& params, std::string_view key);
// Any number, narrowed to a 32-bit float; none when the narrowed value is not finite.
[[nodiscard]] std::optional<float> param_f32(const json::Value& params, std::string_view key);
// An unsigned integer as it is, or a finite non-negative float truncated toward zero and capped at
// the largest value; negative numbers give none.
[[nodiscard]] std::optional<std::uint64_t> param_u64(const json::Value& params, std::string_view key);

// As param_str, failing with BadParams "`{key}` (string) is required".
[[nodiscard]] Result<std::string_view> param_str_required(const json::Value& params, std::string_view key);
// As param_f32, failing with BadParams "`{key}` (number) is required".
[[nodiscard]] Result<float> param_f32_required(const json::Value& params, std::string_view key);

// --- Declared parameter records ---------------------------------------------------------------------
//
// A command whose parameters are more than a member or two declares them as a record with a field
// table (json/fields.h), next to its handler, and reads them with `read_params`:
//
//     struct SizeParams {
//         float size = 0;
//     };
//     template <>
//     struct json::Record<SizeParams> {
//         static constexpr std::string_view name = "SizeParams";
//         static constexpr auto fields =
//             json::make_fields(json::field("size", &SizeParams::size, json::Presence::Required));
//     };
//
// Each field follows the reader of its member type above: std::optional<bool>, std::optional<float>,
// std::optional<std::uint64_t> and std::optional<std::string_view> (borrowed from the parameters)
// are none when the member is absent or not accepted; a Required float or std::string_view fails
// with the "is required" text. A std::optional of a declared enumeration takes one of its names
// and fails with BadParams "`{key}` is one of {names}" for any other text (a member of another type
// counts as absent). Unknown members are left alone, as every command leaves them.

namespace detail {

[[nodiscard]] Result<void> read_param(const json::Value& params, std::string_view key, json::Presence presence,
                                      std::optional<bool>& out);
[[nodiscard]] Result<void> read_param(const json::Value& params, std::string_view key, json::Presence presence,
                                      std::optional<float>& out);
[[nodiscard]] Result<void> read_param(const json::Value& params, std::string_view key, json::Presence presence,
                                      float& out);
[[nodiscard]] Result<void> read_param(const json::Value& params, std::string_view key, json::Presence presence,
                                      std::optional<std::uint64_t>& out);
[[nodiscard]] Result<void> read_param(const json::Value& params, std::string_view key, json::Presence presence,
                                      std::optional<std::string_view>& out);
[[nodiscard]] Result<void> read_param(const json::Value& params, std::string_view key, json::Presence presence,
                                      std::string_view& out);
// The index of the member's name in `names`, none when absent or not a text.
[[nodiscard]] Result<std::optional<std::size_t>> read_param_enum(const json::Value& params, std::string_view key,
                                                                 std::span<const std::string_view> names);

template <typename T>
struct OptionalEnum : std::false_type {};
template <json::DeclaredEnum E>
struct OptionalEnum<std::optional<E>> : std::true_type {
    using Enum = E;
};

template <typename M>
[[nodiscard]] Result<void> read_param_member(const json::Value& params, std::string_view key, json::Presence presence,
                                             M& out)
{
    if constexpr (OptionalEnum<M>::value) {
        using E = typename OptionalEnum<M>::Enum;
        const auto index = read_param_enum(params, key, json::Enum<E>::names);
        if (!index)
            return tl::make_unexpected(index.error());
        if (*index)
            out = static_cast<E>(**index);
        return {};
    } else {
        return read_param(params, key, presence, out);
    }
}

}

// A member naming a value of a declared enumeration, by the same rule as a record's field: none
// when absent or not a text, BadParams "`{key}` is one of {names}" for a text outside the names.
// `also_read`, when given, takes the further spellings a value may go by (the file formats' words
// for it) before the text is refused.
template <json::DeclaredEnum E>
[[nodiscard]] Result<std::optional<E>> param_enum(const json::Value& params, std::string_view key,
                                                  std::optional<E> (*also_read)(std::string_view) = nullptr)
{
    std::optional<E> out;
    if (auto read = detail::read_param_member(params, key, json::Presence::Optional, out); !read) {
        const auto text = param_str(params, key);
        if (const auto found = also_read && text ? also_read(*text) : std::nullopt)
            return found;
        return tl::make_unexpected(read.error());
    }
    return out;
}

// Reads the declared parameter record P; the first failing field gives the error.
template <json::DeclaredRecord P>
[[nodiscard]] Result<P> read_params(const json::Value& params)
{
    P out{};
    Result<void> status;
    json::for_each_field<P>([&](const auto& field) {
        if (status)
            status = detail::read_param_member(params, field.key, field.presence, field.get(out));
    });
    if (!status)
        return tl::make_unexpected(status.error());
    return out;
}

}

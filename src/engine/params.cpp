/*
 * Reads typed values out of a command's JSON parameters. The lookup in `param_member` feeds the
 * plain readers, which answer none both for a missing member and for one they cannot use. The
 * required readers turn that none into a BadParams error. The `read_param` overloads wrap both
 * kinds, so that a record's field picks its reader by its C++ type, and `read_param_enum` does the
 * text matching for enumeration fields.
 */
#include "engine/params.h"

#include "base/try.h"

#include <cmath>
#include <limits>
#include <string>

namespace calvera::engine {

namespace {

// Any JSON number as a 64-bit float.
std::optional<double> number_of(const json::Value& value)
{
    // Integers beyond 2^53 can lose their low bits here, which is why `param_u64` reads the
    // integer kinds itself.
    if (value.is_u64())
        return static_cast<double>(value.u64());
    if (value.is_i64())
        return static_cast<double>(value.i64());
    if (value.is_f64())
        return value.f64();
    return std::nullopt;
}

// A member of the wrong type gets this text too, because the readers give the same none for it as
// for a missing one.
CommandError required(std::string_view key, std::string_view kind)
{
    std::string text = "`";
    text += key;
    text += "` (";
    text += kind;
    text += ") is required";
    return CommandError::bad_params(std::move(text));
}

}

const json::Value* param_member(const json::Value& params, std::string_view key)
{
    if (!params.is_object())
        return nullptr;
    const json::Value* value = params.get(key);
    if (!value || value->is_null())
        return nullptr;
    return value;
}

std::optional<std::string_view> param_str(const json::Value& params, std::string_view key)
{
    const json::Value* value = param_member(params, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return std::string_view(value->str());
}

std::optional<bool> param_bool(const json::Value& params, std::string_view key)
{
    const json::Value* value = param_member(params, key);
    if (!value || !value->is_bool())
        return std::nullopt;
    // A given false comes back as a filled optional holding false, so callers must test the
    // optional before its value.
    return value->boolean();
}

std::optional<float> param_f32(const json::Value& params, std::string_view key)
{
    const json::Value* value = param_member(params, key);
    if (!value)
        return std::nullopt;
    const auto number = number_of(*value);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    // Inside the range the cast is defined and only rounds; a tiny value such as 1e-50 becomes 0.
    if (std::fabs(*number) <= kFloatMax)
        return static_cast<float>(*number);
    // Beyond the float range the conversion is undefined in C++, so round as IEEE narrowing does:
    // below half a unit above the largest float it gives that float, from there on infinity.
    constexpr double kOverflowsFrom = kFloatMax + 0x1p103;
    // For example 3.4028235e38 lies just above the largest float (about 3.40282347e38) and becomes
    // it, while 3.41e38 is past the limit of about 3.40282357e38 and gives none.
    if (std::fabs(*number) < kOverflowsFrom)
        return static_cast<float>(std::copysign(kFloatMax, *number));
    return std::nullopt;
}

std::optional<std::uint64_t> param_u64(const json::Value& params, std::string_view key)
{
    const json::Value* value = param_member(params, key);
    if (!value)
        return std::nullopt;
    if (value->is_u64())
        return value->u64();
    if (value->is_i64()) {
        const auto number = value->i64();
        return number < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(number));
    }
    if (!value->is_f64())
        return std::nullopt;
    const double number = value->f64();
    // The sign is tested before truncation, so -0.5 gives none and not 0.
    if (!std::isfinite(number) || number < 0)
        return std::nullopt;
    // 2^64 is exact as a double; everything from it up saturates.
    constexpr double kTwoTo64 = 18446744073709551616.0;
    // Casting such a value to 64 bits would be undefined; 1e30 gives 18446744073709551615.
    if (number >= kTwoTo64)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(number);
}

Result<std::string_view> param_str_required(const json::Value& params, std::string_view key)
{
    if (const auto text = param_str(params, key))
        return *text;
    return tl::make_unexpected(required(key, "string"));
}

Result<float> param_f32_required(const json::Value& params, std::string_view key)
{
    if (const auto number = param_f32(params, key))
        return *number;
    return tl::make_unexpected(required(key, "number"));
}

namespace detail {

Result<void> read_param(const json::Value& params, std::string_view key, json::Presence, std::optional<bool>& out)
{
    out = param_bool(params, key);
    return {};
}

Result<void> read_param(const json::Value& params, std::string_view key, json::Presence presence,
                        std::optional<float>& out)
{
    out = param_f32(params, key);
    if (!out && presence == json::Presence::Required)
        return tl::make_unexpected(required(key, "number"));
    return {};
}

// A plain float cannot express absence, so a missing number fails whatever presence the field
// declares.
Result<void> read_param(const json::Value& params, std::string_view key, json::Presence, float& out)
{
    out = TRY(param_f32_required(params, key));
    return {};
}

Result<void> read_param(const json::Value& params, std::string_view key, json::Presence,
                        std::optional<std::uint64_t>& out)
{
    out = param_u64(params, key);
    return {};
}

Result<void> read_param(const json::Value& params, std::string_view key, json::Presence presence,
                        std::optional<std::string_view>& out)
{
    out = param_str(params, key);
    if (!out && presence == json::Presence::Required)
        return tl::make_unexpected(required(key, "string"));
    return {};
}

Result<void> read_param(const json::Value& params, std::string_view key, json::Presence, std::string_view& out)
{
    out = TRY(param_str_required(params, key));
    return {};
}

// Works on names and indexes so that one body serves every enumeration. The caller casts the index
// to the enumeration, so `names[i]` must belong to the enumerator whose value is i.
Result<std::optional<std::size_t>> read_param_enum(const json::Value& params, std::string_view key,
                                                   std::span<const std::string_view> names)
{
    const auto text = param_str(params, key);
    if (!text)
        return std::nullopt;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == *text)
            return std::optional<std::size_t>(i);
    }
    // With key `side` and the names left and right, the text is "`side` is one of left, right".
    std::string message = "`";
    message += key;
    message += "` is one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i)
            message += ", ";
        message += names[i];
    }
    return tl::make_unexpected(CommandError::bad_params(std::move(message)));
}

}

}

#pragma once

// Readers of command parameters. Every handler gets its parameters as one JSON value; these give
// all commands the same rules for absent members, members of the wrong type and unusable numbers.
// A member is looked up only when the value is an object (anything else reads like an object
// without members); keys are compared exactly; JSON null counts as absent.

#include "engine/command_error.h"
#include "json/value.h"

#include <cstdint>
#include <optional>
#include <string_view>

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

}

#pragma once

// The one reader of declared command parameters. `read` checks the parameters against the command's
// declarations once, with the rules every command follows: a member that is missing, null or of
// another type than declared is left out (and takes its declared fallback), a required one is
// refused with "`{key}` ({hint}) is required", and an enumeration's text outside its names with
// "`{key}` is one of {names}". Members nobody declared are left alone. After that the getters
// hand out the members by name, numbers brought into their declared range.

#include "engine/command_error.h"
#include "engine/param_spec.h"
#include "json/value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace calvera::engine {

class DeclaredParams {
public:
    [[nodiscard]] static Result<DeclaredParams> read(const json::Value& params, ParamList declared);

    [[nodiscard]] std::optional<bool> boolean(std::string_view name) const;
    [[nodiscard]] std::optional<float> number(std::string_view name) const;
    [[nodiscard]] std::optional<std::uint64_t> count(std::string_view name) const;
    // Borrowed from the parameters the reader was given.
    [[nodiscard]] std::optional<std::string_view> text(std::string_view name) const;
    // An Enum member: the index of its text among the declared choices.
    [[nodiscard]] std::optional<std::size_t> choice(std::string_view name) const;
    // A member the command needs only in some cases (a size without a paper name): as number() and
    // text(), refused with the member's "is required" text when it is left out.
    [[nodiscard]] Result<float> needed_number(std::string_view name) const;
    [[nodiscard]] Result<std::string_view> needed_text(std::string_view name) const;
    // The member as given (Object, Array and Any members), none when missing or null.
    [[nodiscard]] const json::Value* value(std::string_view name) const;

private:
    DeclaredParams(const json::Value& params, std::span<const ParamSpec> specs) : m_params(&params), m_specs(specs) {}
    // The member's value when it is present with the declared type, else the declared fallback.
    [[nodiscard]] const json::Value* member(const ParamSpec& spec) const;
    // The declaration of `name`; asking for an undeclared name is a fault of the handler.
    [[nodiscard]] const ParamSpec& spec(std::string_view name) const;

    const json::Value* m_params;
    std::span<const ParamSpec> m_specs;
};

// Whether `value` has the JSON type `type` declares (any text for String and Enum).
[[nodiscard]] bool param_type_fits(ParamType type, const json::Value& value);

}

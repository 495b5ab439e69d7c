/*
 * Reads command parameters through their declarations in two stages. The first pass walks the
 * declarations in order and stops at the first required member without a usable value or the first
 * enumeration text outside its choices. The getters then look a name up in the declarations, fetch
 * the member again, and turn to the declared fallback where it is absent or unusable. The reader
 * keeps only a pointer to the parameters and a span of declarations, so both must outlive it.
 */
#include "engine/declared_params.h"

#include "base/assert.h"
#include "engine/params.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace calvera::engine {

namespace {

// Names the type in messages when a declaration has no hint. Count reads as "number" and Enum as
// "string", since the words name JSON types and not the finer declared ones.
std::string_view type_word(ParamType type)
{
    switch (type) {
    case ParamType::Boolean: return "bool";
    case ParamType::Number:
    case ParamType::Count: return "number";
    case ParamType::String:
    case ParamType::Enum: return "string";
    case ParamType::Object: return "object";
    case ParamType::Array: return "array";
    case ParamType::Any: break;
    }
    return "value";
}

// Shared by the first pass and the needed_ getters, so a refusal reads alike from either. A Number
// called width without a hint gives "`width` (number) is required".
CommandError required_text(const ParamSpec& spec)
{
    std::string text = "`";
    text += spec.name;
    text += "` (";
    text += spec.hint.empty() ? type_word(spec.type) : spec.hint;
    text += ") is required";
    return CommandError::bad_params(std::move(text));
}

CommandError not_a_choice(const ParamSpec& spec)
{
    std::string text = "`";
    text += spec.name;
    text += "` is one of ";
    for (std::size_t i = 0; i < spec.choices.size(); ++i) {
        if (i)
            text += ", ";
        text += spec.choices[i];
    }
    return CommandError::bad_params(std::move(text));
}

// The whole text has to be a number: "12" gives 12, while "12pt" and an empty text give none.
// std::from_chars ignores the locale, so the decimal sign is a point on every machine.
std::optional<double> fallback_number(std::string_view text)
{
    double number = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (fault != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

// A fallback text is a JSON string without escapes: the declarations write plain words.
std::optional<std::string_view> fallback_text(std::string_view text)
{
    // The length test comes first because front and back need a character, and because a lone
    // quote would otherwise pass as both the opening and closing one. Two quotes give an empty
    // text, which is a value and not an absence.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return std::nullopt;
    return text.substr(1, text.size() - 2);
}

}

bool param_type_fits(ParamType type, const json::Value& value)
{
    switch (type) {
    case ParamType::Boolean: return value.is_bool();
    case ParamType::Number: return value.is_number();
    case ParamType::Count: return value.is_number();
    case ParamType::String:
    case ParamType::Enum: return value.is_string();
    case ParamType::Object: return value.is_object();
    case ParamType::Array: return value.is_array();
    case ParamType::Any: return true;
    }
    return false;
}

// An optional member of the wrong type is passed over without an error, while a required one is
// refused as if missing. Values outside a numeric range are not refused here; the getters clamp
// them.
Result<DeclaredParams> DeclaredParams::read(const json::Value& params, ParamList declared)
{
    CALVERA_ASSERT(declared.declared);
    DeclaredParams out(params, declared.items);
    for (const auto& spec : declared.items) {
        const json::Value* given = out.member(spec);
        // Numbers the float or count readers cannot use (not finite, negative counts) count as absent.
        const bool usable = given && (spec.type == ParamType::Number   ? param_f32(params, spec.name).has_value()
                                      : spec.type == ParamType::Count ? param_u64(params, spec.name).has_value()
                                                                       : true);
        // Moving on here also guarantees that the enumeration check below has a non-null member of
        // string type. No fallback is stored; the getters work it out when asked.
        if (!usable) {
            if (spec.required)
                return tl::make_unexpected(required_text(spec));
            continue;
        }
        if (spec.type == ParamType::Enum &&
            std::find(spec.choices.begin(), spec.choices.end(), given->str()) == spec.choices.end())
            return tl::make_unexpected(not_a_choice(spec));
    }
    return out;
}

// Gives null both for a missing member and for one of another type, which lets the getters treat
// the two alike; applying the fallback is left to them.
const json::Value* DeclaredParams::member(const ParamSpec& spec) const
{
    const json::Value* given = param_member(*m_params, spec.name);
    return given && param_type_fits(spec.type, *given) ? given : nullptr;
}

const ParamSpec& DeclaredParams::spec(std::string_view name) const
{
    const auto found = std::find_if(m_specs.begin(), m_specs.end(), [&](const ParamSpec& s) { return s.name == name; });
    CALVERA_ASSERT(found != m_specs.end());
    return *found;
}

std::optional<bool> DeclaredParams::boolean(std::string_view name) const
{
    const auto& declared = spec(name);
    CALVERA_ASSERT(declared.type == ParamType::Boolean);
    if (member(declared))
        return param_bool(*m_params, name);
    // Only these two exact words count as a fallback; any other text, an empty one included, means
    // no value.
    if (declared.fallback == "true" || declared.fallback == "false")
        return declared.fallback == "true";
    return std::nullopt;
}

// The fallback passes through the same clamp as a given number: with bounds 1 and 10, a given 12
// and a fallback of 12 both become 10. The clamp runs in double, the type of the bounds, and needs
// min not above max.
std::optional<float> DeclaredParams::number(std::string_view name) const
{
    const auto& declared = spec(name);
    CALVERA_ASSERT(declared.type == ParamType::Number);
    std::optional<float> out = member(declared) ? param_f32(*m_params, name) : std::nullopt;
    if (!out) {
        if (const auto fallback = fallback_number(declared.fallback))
            out = static_cast<float>(*fallback);
    }
    if (!out)
        return std::nullopt;
    return static_cast<float>(std::clamp(static_cast<double>(*out), declared.min, declared.max));
}

std::optional<std::uint64_t> DeclaredParams::count(std::string_view name) const
{
    const auto& declared = spec(name);
    CALVERA_ASSERT(declared.type == ParamType::Count);
    std::optional<std::uint64_t> out = member(declared) ? param_u64(*m_params, name) : std::nullopt;
    if (!out) {
        // A negative fallback is ignored, since converting it to an unsigned type is undefined; a
        // fraction is cut, so "2.7" gives 2.
        if (const auto fallback = fallback_number(declared.fallback); fallback && *fallback >= 0)
            out = static_cast<std::uint64_t>(*fallback);
    }
    if (!out)
        return std::nullopt;
    // The bounds are whole numbers well inside the range a double holds exactly.
    if (declared.min > 0 && static_cast<double>(*out) < declared.min)
        return static_cast<std::uint64_t>(declared.min);
    // An infinite maximum means no upper bound and could not be converted to an integer. With a
    // maximum of 100, 250 becomes 100.
    if (std::isfinite(declared.max) && static_cast<double>(*out) > declared.max)
        return static_cast<std::uint64_t>(declared.max);
    return out;
}

std::optional<std::string_view> DeclaredParams::text(std::string_view name) const
{
    const auto& declared = spec(name);
    CALVERA_ASSERT(declared.type == ParamType::String || declared.type == ParamType::Enum);
    if (const json::Value* given = member(declared))
        return std::string_view(given->str());
    // A fallback is a view into the declaration's text, not into the parameters.
    return fallback_text(declared.fallback);
}

// With choices left, center, right and the fallback "center" in quotes, a missing member gives 1.
// The first pass checks only given texts, so a fallback outside the choices ends here as no value.
std::optional<std::size_t> DeclaredParams::choice(std::string_view name) const
{
    const auto& declared = spec(name);
    CALVERA_ASSERT(declared.type == ParamType::Enum);
    const auto word = text(name);
    if (!word)
        return std::nullopt;
    const auto found = std::find(declared.choices.begin(), declared.choices.end(), *word);
    if (found == declared.choices.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - declared.choices.begin());
}

// A declared fallback satisfies the need too, so the refusal comes only when neither the member
// nor the fallback yields a number.
Result<float> DeclaredParams::needed_number(std::string_view name) const
{
    if (const auto out = number(name))
        return *out;
    return tl::make_unexpected(required_text(spec(name)));
}

Result<std::string_view> DeclaredParams::needed_text(std::string_view name) const
{
    if (const auto out = text(name))
        return *out;
    return tl::make_unexpected(required_text(spec(name)));
}

// Unlike the other getters, this one never consults the fallback.
const json::Value* DeclaredParams::value(std::string_view name) const
{
    return member(spec(name));
}

}

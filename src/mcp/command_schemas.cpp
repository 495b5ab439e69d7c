/*
 * Turns the parameter declarations of the engine's commands into JSON schemas.
 * command_schema_rules walks the command table and wraps each declared command's schema in an
 * if/then rule; params_schema builds that schema from one member_schema per parameter. No state is
 * kept between calls.
 */
#include "mcp/command_schemas.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace calvera::mcp {

namespace {

// Whole bounds come out as integers, as a client reading "minimum": 1 expects; a bound that is a
// 32-bit float (the page sides, 7.2 pt) as that float's shortest decimal, not as its double.
json::Value bound(double value)
{
    // Below 2^53 a double holds each whole number exactly and the cast to 64 bits cannot overflow:
    // 1.0 becomes 1.
    if (value == std::trunc(value) && std::fabs(value) < 0x1p53)
        return json::Value(static_cast<std::int64_t>(value));
    // The float 7.2 widens to about 7.1999998. It survives the round trip through float, is
    // printed as "7.2" and read back as the double 7.2. A bound that was a double 7.2 from the
    // start fails the comparison and is returned unchanged.
    const auto narrow = static_cast<float>(value);
    if (static_cast<double>(narrow) == value) {
        char text[32];
        const auto written = std::to_chars(text, text + sizeof text, narrow);
        double shortest = 0;
        if (written.ec == std::errc() && std::from_chars(text, written.ptr, shortest).ec == std::errc())
            return json::Value(shortest);
    }
    return json::Value(value);
}

json::Value member_schema(const engine::ParamSpec& spec)
{
    using engine::ParamType;
    json::Value schema = json::Value::object();
    switch (spec.type) {
    case ParamType::Boolean: schema.set("type", "boolean"); break;
    case ParamType::Number: schema.set("type", "number"); break;
    case ParamType::Count: schema.set("type", "integer"); break;
    case ParamType::String:
    case ParamType::Enum: schema.set("type", "string"); break;
    case ParamType::Object: schema.set("type", "object"); break;
    case ParamType::Array: schema.set("type", "array"); break;
    // Without a "type" the schema accepts a value of whatever JSON type.
    case ParamType::Any: break;
    }
    if (!spec.description.empty())
        schema.set("description", spec.description);
    if (!spec.choices.empty()) {
        json::Value names = json::Value::array();
        for (const auto name : spec.choices)
            names.push(json::Value(name));
        // Only an enumeration refuses other texts; a text member's choices are the usual values.
        schema.set(spec.type == ParamType::Enum ? "enum" : "examples", std::move(names));
    }
    // A count without a lower limit still gets a minimum of 0, while a number with an infinite
    // limit gets none, as JSON has no infinity.
    const double lowest = spec.type == ParamType::Count ? std::max(spec.min, 0.0) : spec.min;
    if (std::isfinite(lowest))
        schema.set("minimum", bound(lowest));
    if (std::isfinite(spec.max))
        schema.set("maximum", bound(spec.max));
    if (!spec.fallback.empty()) {
        // The fallback is JSON text; when it does not parse, the default is left out and the rest
        // of the schema stands.
        if (auto fallback = json::parse(spec.fallback))
            schema.set("default", std::move(*fallback));
    }
    return schema;
}

}

json::Value params_schema(const engine::ParamList& declared)
{
    json::Value properties = json::Value::object();
    json::Value required = json::Value::array();
    for (const auto& spec : declared.items) {
        properties.set(std::string(spec.name), member_schema(spec));
        if (spec.required)
            required.push(json::Value(spec.name));
    }
    return json::Value::object({{"type", "object"}, {"properties", std::move(properties)}, {"required", std::move(required)}});
}

json::Value command_schema_rules(const engine::CommandTable& table)
{
    json::Value rules = json::Value::array();
    for (const auto& spec : table.specs) {
        if (!spec.declared.declared)
            continue;
        // "properties" alone also holds when the member is absent, so without "required" each rule
        // would apply to input that names no command.
        json::Value when = json::Value::object(
            {{"properties", json::Value::object({{"command", json::Value::object({{"const", spec.id}})}})},
             {"required", json::Value::array({"command"})}});
        json::Value then = json::Value::object(
            {{"properties", json::Value::object({{"params", params_schema(spec.declared)}})}});
        rules.push(json::Value::object({{"if", std::move(when)}, {"then", std::move(then)}}));
    }
    return rules;
}

}

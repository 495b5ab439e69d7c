#pragma once

// The declared parameters of a command: what each member is called, what it holds, whether the
// command needs it and what it takes when it is left out. The declarations sit beside the command's
// spec; the command reads its parameters through `DeclaredParams` (engine/declared_params.h), and
// the automation channels describe the parameters to their clients from the same records.

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

namespace calvera::engine {

enum class ParamType : std::uint8_t {
    Boolean,
    Number,  // any JSON number, read as a 32-bit float
    Count,   // a whole number of 0 or more (a finite float is truncated toward zero)
    String,  // any text; `choices`, when given, name the usual ones without refusing others
    Enum,    // one of `choices` exactly; any other text is refused
    Object,
    Array,
    Any,     // more than one JSON type is read (a number or null, a text or a list)
};

struct ParamSpec {
    std::string_view name;
    ParamType type = ParamType::Any;
    bool required = false;
    // The words inside the parentheses of the "is required" text ("`count` (whole number, 1 or
    // more) is required"); empty: the type's own word.
    std::string_view hint = {};
    // What a left-out member stands for, as JSON text ("1", "true", "\"left\""); empty when leaving it
    // out means something of its own (keep what is there, toggle, follow another member).
    std::string_view fallback = {};
    // Numbers and counts: the range a value is brought into, both ends included.
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    std::span<const std::string_view> choices = {};
    std::string_view description = {};
};

// A command's declarations. `declared` tells a command that takes nothing (declared, no items) from
// one whose parameters are not declared yet, whose handler reads them by hand.
struct ParamList {
    std::span<const ParamSpec> items = {};
    bool declared = false;
};

[[nodiscard]] constexpr ParamList declare_params(std::span<const ParamSpec> items) { return {items, true}; }

// A command that takes no parameters; members given are left alone.
inline constexpr ParamList kNoParams{{}, true};

}

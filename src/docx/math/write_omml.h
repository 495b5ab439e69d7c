#pragma once

// Equations of the model as Office Math ("m:oMath"). An equation read from a file goes back with
// the markup it was read with while nothing it shows has changed; otherwise it is written from
// its math nodes, so a built or edited equation keeps its structure.

#include "doc/inline_object.h"
#include "doc/math.h"
#include "doc/props/prop_types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::docx {

// Node lists nested deeper than this are left out.
inline constexpr std::size_t kMaxMathWriteDepth = 64;

// One equation: "m:oMathPara" around the "m:oMath" when `display`. `holding_color` is the explicit
// colour of the run that holds the equation; a change of it against the stored markup makes the
// writer generate the equation afresh.
void write_equation(std::string& out, std::string_view linear, bool display, const doc::Math& math,
                    std::optional<doc::Rgb> holding_color);
// A copy of a display equation array with "(n)" after every row that ends in '#', counting with
// `counter` (which also counts rows that carry their own number); none when no row got a number.
[[nodiscard]] std::optional<doc::Math> number_equation_rows(const doc::Math& math, bool display,
                                                            std::uint32_t& counter);
void write_math_nodes(std::string& out, const doc::MList& nodes, std::size_t depth);
// An empty element whose "m:val" is the character, or "" for none.
void write_char_val(std::string& out, std::string_view name, std::optional<char32_t> ch);
// The stored markup inside an element that declares the story root's namespaces, so it parses alone.
[[nodiscard]] std::string wrap_math_xml(std::string_view omml);
// Whether one of the list's own runs (neither literal nor ordinary text) holds '#'.
[[nodiscard]] bool math_runs_contain_hash(const doc::MList& nodes);

}

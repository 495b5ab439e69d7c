#pragma once

// The table of Arabic function words the context checks explain a neighbour by: for each bare
// written form, what the word acts on, what it does to the next word, what it requires and in
// which register it is used. It is read from the data file shipped with the program, which must
// be exactly that file: any edit makes the parse give nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace calvera::proof {

struct ContextRequirement {
    std::string group;
    std::string acts_on;
    std::string effect_on_next;
    std::string requires_next;  // the file's "requires" column
    std::string register_;      // the file's "register" column
    friend bool operator==(const ContextRequirement&, const ContextRequirement&) = default;
};

struct ContextRequirementsTable {
    std::unordered_map<std::string, std::vector<ContextRequirement>> entries;  // bare form -> rows, file order
    std::uint64_t line_count = 0;  // non-empty lines after the header, construction-only ones included
};

inline constexpr std::uint64_t kMaxContextRequirementsBytes = 4'194'304;
// The digest of data/arabic/context/context_requirements.tsv as shipped.
inline constexpr std::string_view kContextRequirementsDigest =
    "73e044b7d599696f4c62e481c53ab79e294957c0212bdf6d3de0ad21ea0178ed";

// Vowel marks, the superscript alef and then tatweel removed; hamza letters and U+0653-U+065F stay.
[[nodiscard]] std::string bare_arabic_form(std::string_view text);
// None for an oversize file, another digest than the shipped one, invalid UTF-8 or a header
// without one of the eight columns.
[[nodiscard]] std::optional<ContextRequirementsTable> parse_context_requirements(std::string_view bytes);
// The same against a given digest (64 lower-case hexadecimal digits).
[[nodiscard]] std::optional<ContextRequirementsTable> parse_context_requirements_pinned(std::string_view bytes,
                                                                                       std::string_view digest);

}

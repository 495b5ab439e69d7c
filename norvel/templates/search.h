#pragma once

// The gallery's search: the query and every searched field folded to one comparable form, words
// matched as substrings, templates scored by where their words were found.

#include "templates/manifest.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::templates {

inline constexpr std::size_t kMaxQueryBytes = 16384;
inline constexpr std::size_t kMaxQueryTokens = 64;

struct TemplateQuery {
    std::string text;
    std::optional<std::string> category;  // exact code
    std::optional<Language> language;     // at least one variant of it
};

struct TemplateMatch {
    const Template* item = nullptr;  // into the catalogue searched
    std::uint32_t score = 0;
};

// Compatibility decomposition, full lower case, no marks, one form for the letters Arabic writes
// several ways, ASCII digits, single spaces and none at the ends.
[[nodiscard]] std::string normalize_search_text(std::string_view text);
// Rank order: score, then priority, then id. An over-long query finds nothing.
[[nodiscard]] std::vector<TemplateMatch> search_templates(std::span<const Template> catalogue,
                                                          const TemplateQuery& query);

}

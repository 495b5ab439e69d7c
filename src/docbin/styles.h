#pragma once

// The model's style sheet from the document's style records: every style flattened along its
// based-on chain, names normalised.

#include "docbin/sprm.h"
#include "docbin/stsh.h"
#include "doc/styles/style_sheet.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docbin {

inline constexpr std::size_t kMaxStyleChain = 16;

[[nodiscard]] doc::StyleSheet build_doc_style_sheet(const std::vector<DocStyleRecord>& records, const FontNames& fonts);
// 1-9 for a heading name ("heading 3", any ASCII case), else 0.
[[nodiscard]] int heading_level_of_name(std::string_view name);
[[nodiscard]] std::string canonical_style_id(std::string_view name);

// The list reference a paragraph style gives its paragraphs, gathered along its based-on chain.
struct StyleListRef {
    std::optional<std::int16_t> ilfo;
    std::optional<std::uint8_t> ilvl;
};
[[nodiscard]] std::vector<StyleListRef> style_list_refs(const std::vector<DocStyleRecord>& records);

}

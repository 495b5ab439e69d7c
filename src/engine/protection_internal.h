#pragma once

// What the protection guard's checks and its comparison of locked content share.

#include "doc/document.h"

#include <string_view>
#include <vector>

namespace calvera::engine::protection_detail {

// The character that stands for an inline object in a paragraph's text.
inline constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";

// The body, then every part in ascending id.
[[nodiscard]] std::vector<doc::StoryRef> stories_in_order(const doc::Document& document);

}

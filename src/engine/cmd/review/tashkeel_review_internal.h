#pragma once

// What the tashkeel review's units share: tashkeel_choices.cpp writes the forms the user chose,
// tashkeel_suggestions.cpp lists suggested forms and adds marks automatically from a review's rows.
// Only those two include it.

#include "doc/document.h"
#include "json/value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct Session;

namespace tashkeel_review {

// The string member `key` of an object, or nothing.
[[nodiscard]] std::string_view text_member(const json::Value& object, std::string_view key);

// The paragraph of a word named by paragraph index and byte range, when the story's text still has
// it there and it is not a word the tashkeel rules keep unchanged.
[[nodiscard]] std::optional<doc::BlockPath> word_in_place(const Session& session, doc::StoryRef story,
                                                         const std::vector<doc::BlockPath>& paths, std::uint64_t para,
                                                         std::uint64_t start, std::uint64_t end, std::string_view word);

// "1 word", "3 words".
[[nodiscard]] std::string words(std::size_t n);

}

}

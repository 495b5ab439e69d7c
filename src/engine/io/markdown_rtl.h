#pragma once

// Markdown has no way to say that a text runs right to left, so after a Markdown file opens, its
// source and its paragraphs decide: the last section, tables and paragraphs where right-to-left
// letters dominate are turned right to left. Code, links and addresses do not count.

#include "doc/document.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace calvera::engine {

struct StrongLetters {
    std::uint64_t rtl = 0;
    std::uint64_t other = 0;

    [[nodiscard]] bool rtl_dominated() const { return rtl > other; }
};

// Only for the extensions "md" and "markdown" (already lower-cased); any other does nothing.
void markdown_rtl_import(std::string_view extension, std::span<const std::uint8_t> bytes, doc::Document& document);

[[nodiscard]] StrongLetters count_strong_letters(std::string_view text);
// One source line without its markup, link targets, URLs and addresses.
[[nodiscard]] std::string strip_markdown_line(std::string_view line);
[[nodiscard]] std::string drop_links_and_addresses(std::string_view text);

}

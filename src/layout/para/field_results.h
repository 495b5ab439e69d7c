#pragma once

// The text a field shows in layout. Fields whose value depends on pagination or on document
// properties (page numbers and counts, section numbers, page references, style references, title,
// author, file name) are computed from a per-page context; every other field shows its stored
// result, which the field update commands keep current. Nothing computed here is written back.

#include "doc/document.h"
#include "doc/lists/number_format.h"
#include "doc/paragraph.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace calvera::layout {

struct BookmarkPage {
    std::uint32_t page = 0;  // the displayed page number
    doc::NumFormat format = doc::NumFormat::Decimal;

    friend bool operator==(const BookmarkPage&, const BookmarkPage&) = default;
};

// Built by the caller for one page and borrowed for the call; the document must outlive it.
struct FieldContext {
    const doc::Document* document = nullptr;
    std::optional<doc::Pos> paragraph_position;  // where STYLEREF searches from
    std::string title;
    std::string author;
    std::string file_name;
    std::unordered_map<std::string, BookmarkPage> bookmark_pages;  // looked up, never walked
    std::uint32_t total_pages = 0;
    std::uint32_t section_pages = 0;
    std::uint32_t section_number = 1;
    doc::NumFormat page_format = doc::NumFormat::Decimal;
};

struct FieldText {
    std::string text;
    bool computed = false;  // false: a copy of the stored result

    friend bool operator==(const FieldText&, const FieldText&) = default;
};

// The first white-space separated word without its leading "=" signs, ASCII letters upper-cased;
// empty for a blank instruction.
[[nodiscard]] std::string field_instruction_name(std::string_view instruction);

// The format named after the first `\*` switch that names one; none when no switch does.
[[nodiscard]] std::optional<doc::NumFormat> field_number_format(std::string_view instruction);

// `page` is the number of the page the field stands on.
[[nodiscard]] FieldText layout_field_text(std::string_view instruction, std::string_view stored_result,
                                          const FieldContext& context, std::uint32_t page);

// The text a STYLEREF field shows: the text of the nearest paragraph in the named style (a number
// 1 to 9 names that heading level), searching back from the field's paragraph and then forward.
inline constexpr std::string_view kStyleRefNoMatch = "Error: no paragraph in this style.";
[[nodiscard]] std::string style_ref_text(const doc::Document& document, std::string_view instruction,
                                         const doc::Pos& position);

// A digest of the paragraph's STYLEREF results for the layout cache key; 0 means "not applicable"
// and is never the digest itself.
[[nodiscard]] std::uint64_t styleref_hash(const FieldContext& context, const doc::Paragraph& paragraph);

}

#pragma once

// The twelve built-in citation styles, the in-text citation and bibliography entry texts they
// give a source, the reading of a citation field's code, and the order in which a bibliography
// lists and numbers the sources. Everything here is a pure function of its inputs.

#include "doc/document.h"
#include "doc/review.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::doc {

enum class CitationKind : std::uint8_t { AuthorDate, AuthorPage, Numbered };
enum class BibliographyOrder : std::uint8_t { ByNames, ByTitle, ByCitation };

struct CitationStyle {
    CitationKind kind = CitationKind::AuthorDate;
    std::optional<std::string_view> cite_sep1;
    std::optional<std::string_view> cite_sep2;
    std::optional<std::string_view> cite_close;
    std::string_view list_sep;
    std::string_view pair_sep;
    std::string_view last_sep;
    std::string_view et_al;
    std::uint32_t max_names = 0;  // 0: all
    std::uint8_t first_name_format = 0;
    std::uint8_t other_name_format = 0;
    std::string_view name;
    std::array<std::string_view, 2> aliases{};  // empty entries unused
    std::string_view cite_and;
    std::string_view book_template;
    std::string_view article_template;
    std::string_view heading;
    std::uint32_t et_al_min = 3;
    BibliographyOrder order = BibliographyOrder::ByNames;
};

// The style table in its fixed order; the first row ("APA") is the default.
[[nodiscard]] std::span<const CitationStyle> citation_styles();
[[nodiscard]] std::optional<const CitationStyle*> citation_style_by_name(std::string_view name);
// The found style, or the first row.
[[nodiscard]] const CitationStyle& citation_style_or_default(std::string_view name);

struct PersonName {
    std::string family;
    std::string given;

    friend bool operator==(const PersonName&, const PersonName&) = default;
};

// Names separated by ";", each "Family, Given" or "Given Family".
[[nodiscard]] std::vector<PersonName> parse_author_names(std::string_view author);
[[nodiscard]] std::string name_initials(std::string_view given, bool dotted);
[[nodiscard]] std::string format_person_name(std::uint8_t format, std::string_view family, std::string_view given);

[[nodiscard]] std::string format_citation_text(const Source& source, std::string_view style_name,
                                               std::uint64_t number, std::string_view pages);
[[nodiscard]] std::string format_bibliography_entry(const Source& source, std::string_view style_name,
                                                    std::uint64_t number);
// Appends a piece so that no two periods meet.
void append_entry_piece(std::string& buffer, std::string_view piece);

struct CitationCode {
    std::string_view tag;  // a slice of the code
    std::optional<std::string> pages;
};
[[nodiscard]] std::optional<CitationCode> parse_citation_code(std::string_view code);

// Indexes into the document's sources; position i numbers its source i + 1.
[[nodiscard]] std::vector<std::size_t> bibliography_order(const Document& doc, BibliographyOrder order,
                                                          std::optional<std::string_view> language);

// A tag for a source that has none: the first author's family name (or "Source") with only its
// letters and digits, then the year.
[[nodiscard]] std::string source_tag_for(const Source& source);

// Full Unicode simple case mapping, scalar by scalar.
[[nodiscard]] std::string unicode_upper(std::string_view text);
[[nodiscard]] std::string unicode_lower(std::string_view text);
// Letters and digits of every script (the alphabetic and numeric properties).
[[nodiscard]] bool is_unicode_alnum(char32_t c);

}

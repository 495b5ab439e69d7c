/*
 * Turns a source record and a style name into the text of an inline citation or a bibliography
 * entry, reads citation field codes, and decides which sources a bibliography lists and in what
 * order. One constant table holds the styles' separators, name formats and templates, and the
 * formatters take their row through citation_style_or_default, so an unknown name still yields
 * text. Author strings go through parse_author_names wherever they are used, so citations,
 * entries, sort keys and tags agree on who the first author is. An entry is made by cutting its
 * template at the group brackets, filling each cut in render_segment and joining the results with
 * append_entry_piece. Nothing here keeps state between calls: the formatters print the number they
 * are given and do not work it out themselves.
 */
#include "doc/citation.h"

#include "base/utf8.h"
#include "doc/text/collation.h"
#include "doc/story.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <unordered_set>

namespace calvera::doc {

namespace {

namespace utf8 = base::utf8;
using K = CitationKind;
using O = BibliographyOrder;

// Texts of the templates: U+27E6 and U+27E7 bracket optional groups.
#define OPEN "\u27E6"
#define CLOSE "\u27E7"

// The rows are positional, so a field added to CitationStyle in the middle shifts every value
// after it. The first row is the fallback of citation_style_or_default and has to stay first. The
// second citation separator has two roles: in author-date rows it precedes the pages (", p. "), in
// numbered rows it is the opening bracket ("["). A numbered row whose first separator is nullopt
// prints no pages in its citations. Each row has two templates, the first for a source without a
// journal and the second for one with a journal.
constexpr CitationStyle kStyles[] = {
    {K::AuthorDate, ", ", ", p. ", std::nullopt, ", ", ", & ", ", & ", "", 0, 2, 2, "APA", {"apa", ""}, "&",
     OPEN "{names} " CLOSE "({year}). {title}." OPEN " {publisher}." CLOSE OPEN " {url}" CLOSE,
     OPEN "{names} " CLOSE "({year}). {title}. {journal}" OPEN ", {volume}" CLOSE OPEN ", {pages}" CLOSE "." OPEN " {url}" CLOSE,
     "References", 3, O::ByNames},
    {K::AuthorDate, " ", ", ", std::nullopt, ", ", ", and ", ", and ", "", 0, 0, 1, "Chicago", {"chicago", ""}, "and",
     OPEN "{names}. " CLOSE "{year}. {title}." OPEN " {pub}." CLOSE OPEN " {url}" CLOSE,
     OPEN "{names}. " CLOSE "{year}. {title}. {journal}" OPEN ", {volume}" CLOSE OPEN ", {pages}" CLOSE "." OPEN " {url}" CLOSE,
     "References", 3, O::ByNames},
    {K::Numbered, ", ", "[", "]", ", ", ", ", ", ", ", et al.", 3, 6, 6, "GB/T 7714", {"gb", ""}, "and",
     "[{n}] " OPEN "{names}. " CLOSE "{title}[{type}]." OPEN " {pub}," CLOSE " {year}." OPEN " {url}." CLOSE,
     "[{n}] " OPEN "{names}. " CLOSE "{title}[{type}]. {journal}, {year}" OPEN ", {volume}" CLOSE OPEN ": {pages}" CLOSE "." OPEN " {url}." CLOSE,
     "References", 3, O::ByCitation},
    {K::Numbered, ", p. ", "[", "]", ", ", ", ", ", ", "", 0, 4, 4, "GOST (name sort)", {"gost", "gostname"}, "and",
     "{n}. " OPEN "{names} " CLOSE "{title}. \u2013" OPEN " {city} :" CLOSE OPEN " {publisher}," CLOSE " {year}." OPEN " \u2013 URL: {url}." CLOSE,
     "{n}. " OPEN "{names} " CLOSE "{title} // {journal}. \u2013 {year}." OPEN " \u2013 Vol. {volume}." CLOSE OPEN " \u2013 P. {pages}." CLOSE OPEN " \u2013 URL: {url}." CLOSE,
     "References", 3, O::ByNames},
    {K::Numbered, ", p. ", "[", "]", ", ", ", ", ", ", "", 0, 4, 4, "GOST (title sort)", {"gosttitle", ""}, "and",
     "{n}. " OPEN "{names} " CLOSE "{title}. \u2013" OPEN " {city} :" CLOSE OPEN " {publisher}," CLOSE " {year}." OPEN " \u2013 URL: {url}." CLOSE,
     "{n}. " OPEN "{names} " CLOSE "{title} // {journal}. \u2013 {year}." OPEN " \u2013 Vol. {volume}." CLOSE OPEN " \u2013 P. {pages}." CLOSE OPEN " \u2013 URL: {url}." CLOSE,
     "References", 3, O::ByTitle},
    {K::AuthorDate, ", ", ", p. ", std::nullopt, ", ", " and ", " and ", "", 0, 2, 2, "Harvard (Anglia)", {"harvard", ""}, "and",
     OPEN "{names}, " CLOSE "{year}. {title}." OPEN " {pub}." CLOSE OPEN " Available at: <{url}>." CLOSE,
     OPEN "{names}, " CLOSE "{year}. {title}. {journal}" OPEN ", {volume}" CLOSE OPEN ", pp. {pages}" CLOSE "." OPEN " Available at: <{url}>." CLOSE,
     "References", 4, O::ByNames},
    {K::Numbered, std::nullopt, "[", "]", ", ", ", ", ", ", "", 0, 3, 3, "IEEE", {"ieee", ""}, "and",
     "[{n}] " OPEN "{names}, " CLOSE "\u201C{title},\u201D" OPEN " {pub}," CLOSE " {year}." OPEN " {url}" CLOSE,
     "[{n}] " OPEN "{names}, " CLOSE "\u201C{title},\u201D {journal}" OPEN ", {volume}" CLOSE OPEN ", {pages}" CLOSE ", {year}." OPEN " {url}" CLOSE,
     "References", 3, O::ByCitation},
    {K::AuthorDate, " ", ", p. ", std::nullopt, ", ", " and ", " and ", "", 0, 5, 5, "ISO 690 (author-date)", {"iso690", ""}, "and",
     OPEN "{names}, " CLOSE "{year}. {title}." OPEN " {pub}." CLOSE OPEN " Available from: {url}" CLOSE,
     OPEN "{names}, " CLOSE "{year}. {title}. {journal}" OPEN ", {volume}" CLOSE OPEN ", {pages}" CLOSE "." OPEN " Available from: {url}" CLOSE,
     "References", 4, O::ByNames},
    {K::Numbered, ", p. ", "(", ")", ", ", " and ", " and ", "", 0, 5, 5, "ISO 690 (numerical)", {"iso690num", "iso690nmerical"}, "and",
     "{n}. " OPEN "{names}. " CLOSE "{title}." OPEN " {pub}," CLOSE " {year}." OPEN " Available from: {url}" CLOSE,
     "{n}. " OPEN "{names}. " CLOSE "{title}. {journal}. {year}" OPEN ", {volume}" CLOSE OPEN ", {pages}" CLOSE "." OPEN " Available from: {url}" CLOSE,
     "References", 4, O::ByCitation},
    {K::AuthorPage, std::nullopt, std::nullopt, std::nullopt, ", ", ", ", ", ", ", et al.", 1, 0, 0, "MLA", {"mla", ""}, "and",
     OPEN "{names}. " CLOSE "\u201C{title}.\u201D" OPEN " {publisher}," CLOSE " {year}." OPEN " {url}" CLOSE,
     OPEN "{names}. " CLOSE "\u201C{title}.\u201D {journal}" OPEN ", {volume}" CLOSE OPEN ", {pages}" CLOSE ", {year}." OPEN " {url}" CLOSE,
     "Works Cited", 3, O::ByNames},
    {K::Numbered, ", p. ", "(", ")", "; ", "; ", "; ", "", 0, 0, 0, "SIST02", {"sist", ""}, "and",
     "{n}) " OPEN "{names}. " CLOSE "{title}." OPEN " {city}," CLOSE OPEN " {publisher}," CLOSE " {year}." OPEN " {url}" CLOSE,
     "{n}) " OPEN "{names}. " CLOSE "{title}. {journal}. {year}" OPEN ", vol. {volume}" CLOSE OPEN ", p. {pages}" CLOSE "." OPEN " {url}" CLOSE,
     "References", 3, O::ByCitation},
    {K::AuthorDate, " ", ", ", std::nullopt, ", ", ", and ", ", and ", "", 0, 0, 1, "Turabian", {"turabian", ""}, "and",
     OPEN "{names}. " CLOSE "{title}." OPEN " {pub}," CLOSE " {year}." OPEN " {url}." CLOSE,
     OPEN "{names}. " CLOSE "\u201C{title}.\u201D {journal}" OPEN " {volume}" CLOSE " ({year})" OPEN ": {pages}" CLOSE "." OPEN " {url}." CLOSE,
     "Bibliography", 4, O::ByNames},
};

#undef OPEN
#undef CLOSE

// The same characters as the OPEN and CLOSE macros, which exist so that the brackets can be joined
// to the neighbouring literals; change both together, or the brackets are printed as text. Each
// takes several bytes in UTF-8, so the parser steps over them by size() and not by one.
constexpr std::string_view kOpen = "\u27E6";
constexpr std::string_view kClose = "\u27E7";

// Applies `map` to one scalar at a time, so a mapping can't turn one character into two. Bytes
// that do not decode become the replacement character without reaching `map`, which therefore sees
// valid scalars only. The result may differ from the input in bytes; the reserve is just a first
// estimate.
template <typename Map>
std::string map_scalars(std::string_view text, Map map)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        out += utf8::encode(d.valid ? map(d.scalar) : utf8::kReplacement);
        i += d.length;
    }
    return out;
}

std::string_view trimmed(std::string_view text) { return base::trim_whitespace(text); }

// The value of the {type} placeholder. A web source is settled first and gets its fixed code
// whether or not it has a URL or a journal; any other source gets a letter, with "/OL" added when
// it has a URL. A book with a URL gives "M/OL".
std::string document_type_code(const Source& source)
{
    const std::string kind = base::to_ascii_lower(source.kind);
    if (kind == "web" || kind == "website")
        return "EB/OL";
    // A journal outranks the stated kind: a "report" with a journal is "J", not "R". This agrees
    // with format_bibliography_entry, which also chooses the article template by the journal
    // alone. A source with no kind counts as a book.
    std::string letter = !source.journal.empty() ? "J"
                         : kind.empty() || kind == "book" ? "M"
                         : kind == "report"               ? "R"
                         : kind == "article"              ? "J"
                                                          : "Z";
    if (!source.url.empty())
        letter += "/OL";
    return letter;
}

// The {names} value: empty when there are no authors, which lets a template drop the whole group
// around it. The separators are chosen by how many names are shown, not by how many the source
// has. With a limit of 1 and three authors, one part is built, "Smith, Ann", and the suffix makes
// it "Smith, Ann, et al.".
std::string entry_names(const CitationStyle& style, const Source& source)
{
    const auto names = parse_author_names(source.author);
    if (names.empty())
        return {};
    std::size_t shown = names.size();
    // A limit of 0 means that every author is listed.
    if (style.max_names != 0 && style.max_names < shown)
        shown = style.max_names;
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < shown; ++i)
        parts.push_back(format_person_name(i == 0 ? style.first_name_format : style.other_name_format,
                                           names[i].family, names[i].given));
    std::string out;
    if (parts.size() == 1) {
        out = parts[0];
    } else if (parts.size() == 2) {
        out = parts[0] + std::string(style.pair_sep) + parts[1];
    } else {
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            if (i > 0)
                out += style.list_sep;
            out += parts[i];
        }
        // The last shown name gets last_sep even when the list was cut short, and the et al.
        // suffix then follows it. The suffix brings its own leading separator from the table.
        out += style.last_sep;
        out += parts.back();
    }
    if (shown < names.size())
        out += style.et_al;
    return out;
}

// Looks up one placeholder of a template. An unknown key gives an empty string, so a misspelt
// placeholder prints nothing, or silently drops the optional group it stands in.
std::string entry_value(std::string_view key, const CitationStyle& style, const Source& source, std::uint64_t number)
{
    if (key == "n")
        return std::to_string(number);
    if (key == "names")
        return entry_names(style, source);
    if (key == "title")
        return source.title;
    if (key == "publisher")
        return source.publisher;
    if (key == "city")
        return source.city;
    if (key == "journal")
        return source.journal;
    if (key == "volume")
        return source.volume;
    if (key == "pages")
        return source.pages;
    if (key == "url")
        return source.url;
    // Never empty, so a {year} inside an optional group could not cause that group to be dropped.
    if (key == "year")
        return source.year.empty() ? "n.d." : source.year;
    // City and publisher as one value: "Oslo: Fjord" when both are known, otherwise the one that
    // is, without the colon. It is empty only when both are.
    if (key == "pub") {
        if (!source.city.empty() && !source.publisher.empty())
            return source.city + ": " + source.publisher;
        return source.city.empty() ? source.publisher : source.city;
    }
    if (key == "type")
        return document_type_code(source);
    return {};
}

// One segment of a template; an optional group is dropped at its first empty value.
std::optional<std::string> render_segment(std::string_view segment, bool optional, const CitationStyle& style,
                                          const Source& source, std::uint64_t number)
{
    // Without `optional` the result always holds a string, and format_bibliography_entry
    // dereferences it on that ground. With it, one empty value discards the whole group, its
    // literal punctuation included, even if its other values are filled; a group without
    // placeholders is always kept.
    std::string out;
    std::size_t i = 0;
    while (i < segment.size()) {
        const auto open = segment.find('{', i);
        const auto close = open == std::string_view::npos ? open : segment.find('}', open);
        // With no complete {key} left, the rest is copied as it stands, so an unmatched brace
        // shows up in the entry instead of being lost.
        if (open == std::string_view::npos || close == std::string_view::npos) {
            append_entry_piece(out, segment.substr(i));
            break;
        }
        append_entry_piece(out, segment.substr(i, open - i));
        const std::string value = entry_value(segment.substr(open + 1, close - open - 1), style, source, number);
        if (optional && value.empty())
            return std::nullopt;
        append_entry_piece(out, value);
        i = close + 1;
    }
    return out;
}

}

std::span<const CitationStyle> citation_styles() { return kStyles; }

// Tries the full style name first, then aliases, so that style file names also work.
// "ISO690Nmerical.XSL" is no full name; it is reduced to "iso690nmericalxsl", loses "xsl", and
// then starts with both "iso690" and "iso690nmerical". The pointer returned refers to the static
// table, so it stays valid and is never null when the optional is engaged.
std::optional<const CitationStyle*> citation_style_by_name(std::string_view name)
{
    const std::string_view wanted = trimmed(name);
    for (const auto& style : kStyles) {
        if (base::equals_ignore_ascii_case(style.name, wanted))
            return &style;
    }
    // Only ASCII letters and digits survive, in lower case, which removes path marks, dots, spaces
    // and brackets. A name with none of them leaves an empty key that matches no alias.
    std::string key;
    for (char c : name) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))
            key += c;
        else if (c >= 'A' && c <= 'Z')
            key += base::ascii_lower(c);
    }
    if (key.size() > 2 && key.ends_with("xsl"))
        key.resize(key.size() - 3);
    // The longest matching prefix wins, not the first: "gosttitle" also begins with "gost", and
    // stopping at the first match would choose the name-sorted style for it. On equal lengths the
    // earlier row is kept.
    const CitationStyle* best = nullptr;
    std::size_t best_length = 0;
    for (const auto& style : kStyles) {
        for (std::string_view alias : style.aliases) {
            if (!alias.empty() && std::string_view(key).starts_with(alias) && alias.size() > best_length) {
                best = &style;
                best_length = alias.size();
            }
        }
    }
    if (!best)
        return std::nullopt;
    return best;
}

const CitationStyle& citation_style_or_default(std::string_view name)
{
    const auto found = citation_style_by_name(name);
    return found ? **found : kStyles[0];
}

// Authors are separated by semicolons, and the order of the input is kept. "Smith, Ann; Jan van
// Berg" gives family "Smith" with given "Ann", then family "Berg" with given "Jan van". Empty
// pieces, as after a trailing semicolon, are skipped, so the result may be empty.
std::vector<PersonName> parse_author_names(std::string_view author)
{
    std::vector<PersonName> out;
    std::size_t start = 0;
    while (start <= author.size()) {
        auto end = author.find(';', start);
        if (end == std::string_view::npos)
            end = author.size();
        const std::string_view piece = trimmed(author.substr(start, end - start));
        start = end + 1;
        if (!piece.empty()) {
            PersonName name;
            // Only the first comma divides the name; later ones stay in the given part. Without a
            // comma the last space divides it, and a single word becomes the family. A piece that
            // starts with a comma has an empty family, which format_person_name allows for.
            if (const auto comma = piece.find(','); comma != std::string_view::npos) {
                name.family = std::string(trimmed(piece.substr(0, comma)));
                name.given = std::string(trimmed(piece.substr(comma + 1)));
            } else if (const auto space = piece.rfind(' '); space != std::string_view::npos) {
                name.family = std::string(trimmed(piece.substr(space + 1)));
                name.given = std::string(trimmed(piece.substr(0, space)));
            } else {
                name.family = std::string(piece);
            }
            out.push_back(std::move(name));
        }
        if (end == author.size())
            break;
    }
    return out;
}

// Takes the first scalar of each whitespace-separated word, with its case unchanged: "Ann Marie"
// gives "A. M." dotted and "A M" undotted. A hyphen does not start a new word, so "Jean-Paul"
// gives "J.".
std::string name_initials(std::string_view given, bool dotted)
{
    std::vector<std::string> initials;
    std::size_t i = 0;
    while (i < given.size()) {
        auto d = utf8::decode(given, i);
        if (base::is_unicode_whitespace(d.scalar)) {
            i += d.length;
            continue;
        }
        // Copies all the bytes of the scalar, since a letter outside ASCII cut to one byte would
        // be broken UTF-8.
        initials.emplace_back(given.substr(i, d.length));
        while (i < given.size()) {
            d = utf8::decode(given, i);
            if (base::is_unicode_whitespace(d.scalar))
                break;
            i += d.length;
        }
    }
    std::string out;
    for (std::size_t k = 0; k < initials.size(); ++k) {
        if (k > 0)
            out += dotted ? ". " : " ";
        out += initials[k];
    }
    if (dotted && !out.empty())
        out += '.';
    return out;
}

// For Smith, Ann Marie the formats give: 0 "Smith, Ann Marie", 1 "Ann Marie Smith", 2 "Smith, A.
// M.", 3 "A. M. Smith", 4 "Smith A. M.", 5 "SMITH, Ann Marie", and 6 or any higher number "SMITH A
// M". The numbers are those stored in the style table.
std::string format_person_name(std::uint8_t format, std::string_view family, std::string_view given)
{
    std::string first;
    std::string second;
    std::string_view separator = " ";
    switch (format) {
    case 0: first = family, second = given, separator = ", "; break;
    case 1: first = given, second = family; break;
    case 2: first = family, second = name_initials(given, true), separator = ", "; break;
    case 3: first = name_initials(given, true), second = family; break;
    case 4: first = family, second = name_initials(given, true); break;
    case 5: first = unicode_upper(family), second = given, separator = ", "; break;
    default: first = unicode_upper(family), second = name_initials(given, false); break;
    }
    // When one half is empty the separator goes too, so a single-word author does not end in a
    // comma.
    if (first.empty())
        return second;
    if (second.empty())
        return first;
    return first + std::string(separator) + second;
}

// The inline citation. With author "Smith, Ann", year 2020 and pages "12", the APA row gives
// "(Smith, 2020, p. 12)" and the MLA row "(Smith 12)". Only family names are used, and the title
// takes their place when there are no authors.
std::string format_citation_text(const Source& source, std::string_view style_name, std::uint64_t number,
                                 std::string_view pages)
{
    const CitationStyle& style = citation_style_or_default(style_name);
    std::vector<std::string> families;
    for (auto& name : parse_author_names(source.author))
        families.push_back(std::move(name.family));
    std::string names;
    if (families.empty()) {
        names = source.title;
    } else if (families.size() == 1) {
        // The threshold is raised to at least 2 so that a small table value can't shorten a list
        // of one. It applies to inline citations only; bibliography entries are shortened by
        // max_names. With a threshold of 3, two authors are both named and three become "Smith et
        // al.".
        names = families[0];
    } else if (families.size() >= std::max<std::uint32_t>(style.et_al_min, 2)) {
        names = families[0] + " et al.";
    } else if (families.size() == 2) {
        names = families[0] + " " + std::string(style.cite_and) + " " + families[1];
    } else {
        for (std::size_t i = 0; i + 1 < families.size(); ++i) {
            if (i > 0)
                names += ", ";
            names += families[i];
        }
        names += " " + std::string(style.cite_and) + " " + families.back();
    }
    const std::string sep1(style.cite_sep1.value_or(""));
    const std::string sep2(style.cite_sep2.value_or(""));
    const std::string close(style.cite_close.value_or(""));
    const bool with_pages = !pages.empty();
    switch (style.kind) {
    case CitationKind::AuthorDate:
        return "(" + names + sep1 + source.year + (with_pages ? sep2 + std::string(pages) : "") + ")";
    case CitationKind::AuthorPage:
        return "(" + names + (with_pages ? " " + std::string(pages) : "") + ")";
    case CitationKind::Numbered:
        // Here sep2 is the opening bracket and sep1 stands before the pages: number 3 with pages
        // "12" gives "[3, 12]" for separators "[" and ", ". A style without sep1 falls through to
        // the plain number.
        if (with_pages && style.cite_sep1)
            return sep2 + std::to_string(number) + sep1 + std::string(pages) + close;
        return sep2 + std::to_string(number) + close;
    }
    return {};
}

// Joins pieces so that a value ending in a full stop and a template that supplies one do not print
// two. "Smith et al." followed by ". " becomes "Smith et al. ". One full stop at most is removed,
// and only where two pieces meet; dots within a piece are left alone.
void append_entry_piece(std::string& buffer, std::string_view piece)
{
    if (piece.empty())
        return;
    if (piece.front() == '.' && !buffer.empty() && buffer.back() == '.')
        piece.remove_prefix(1);
    buffer.append(piece);
}

// Literal stretches and optional groups alternate, and groups can't be nested, because a group
// ends at the first closing bracket. For Smith, Ann, 2020, "Trees", with no publisher or URL, the
// APA row first renders the names group as "Smith, A. ", then "(2020). Trees.", and drops the
// other two groups, leaving "Smith, A. (2020). Trees.".
std::string format_bibliography_entry(const Source& source, std::string_view style_name, std::uint64_t number)
{
    const CitationStyle& style = citation_style_or_default(style_name);
    const std::string_view tmpl = source.journal.empty() ? style.book_template : style.article_template;
    std::string out;
    std::size_t i = 0;
    while (i < tmpl.size()) {
        const auto open = tmpl.find(kOpen, i);
        if (open == std::string_view::npos) {
            append_entry_piece(out, *render_segment(tmpl.substr(i), false, style, source, number));
            break;
        }
        append_entry_piece(out, *render_segment(tmpl.substr(i, open - i), false, style, source, number));
        // A group without a closing bracket runs to the end of the template, and the step at the
        // bottom of the loop then ends the scan.
        const auto close = tmpl.find(kClose, open);
        const auto inner_start = open + kOpen.size();
        const auto inner = tmpl.substr(inner_start, close == std::string_view::npos ? std::string_view::npos
                                                                                    : close - inner_start);
        if (auto group = render_segment(inner, true, style, source, number))
            append_entry_piece(out, *group);
        i = close == std::string_view::npos ? tmpl.size() : close + kClose.size();
    }
    return out;
}

// Reads a field instruction such as "CITATION Smi20 \p 12" into the tag "Smi20" and pages "12".
// The keyword must be the first word, in capitals, and be followed by a tag; otherwise the field
// is no citation and the result is nullopt.
std::optional<CitationCode> parse_citation_code(std::string_view code)
{
    std::vector<std::string_view> pieces;
    std::size_t i = 0;
    // Stops after two words, as only the keyword and the tag are found by position.
    while (i < code.size() && pieces.size() < 2) {
        auto d = utf8::decode(code, i);
        if (base::is_unicode_whitespace(d.scalar)) {
            i += d.length;
            continue;
        }
        const std::size_t start = i;
        while (i < code.size()) {
            d = utf8::decode(code, i);
            if (base::is_unicode_whitespace(d.scalar))
                break;
            i += d.length;
        }
        pieces.push_back(code.substr(start, i - start));
    }
    if (pieces.size() < 2 || pieces[0] != "CITATION")
        return std::nullopt;
    CitationCode out{pieces[1], std::nullopt};
    if (const auto at = code.find("\\p"); at != std::string_view::npos) {
        const auto rest = code.substr(at + 2);
        out.pages = std::string(trimmed(rest.substr(0, rest.find("\\p"))));
    }
    return out;
}

// Returns indices into the document's sources, not copies. If the body cites B, A, B and the
// sources are A, B, C, citation order gives 1, 0, and the sorted orders arrange 0 and 1 by key; C
// is left out. When the body cites nothing, all sources are listed.
std::vector<std::size_t> bibliography_order(const Document& doc, BibliographyOrder order,
                                            std::optional<std::string_view> language)
{
    std::vector<std::string> cited;
    std::unordered_set<std::string> seen;
    for (const auto& path : story_paragraph_paths(doc, StoryRef::body())) {
        const Paragraph* paragraph = paragraph_at(doc, StoryRef::body(), path);
        if (!paragraph)
            continue;
        for (const auto& object : paragraph->objects()) {
            const auto* field = std::get_if<InlineObject::Field>(&object.value);
            if (!field)
                continue;
            // Other fields yield no code and are passed over. `cited` keeps each tag at its first
            // appearance, while `seen` answers whether it has appeared, so repeated citations do
            // not repeat an entry.
            if (auto code = parse_citation_code(field->instr)) {
                if (seen.insert(std::string(code->tag)).second)
                    cited.emplace_back(code->tag);
            }
        }
    }
    const auto& sources = *doc.sources;
    std::vector<std::size_t> out;
    // Walks the tags rather than the sources, since the order must follow the text. A tag with no
    // matching source is skipped, and where several sources share a tag the first is taken.
    if (order == BibliographyOrder::ByCitation && !cited.empty()) {
        for (const auto& tag : cited) {
            for (std::size_t k = 0; k < sources.size(); ++k) {
                if (sources[k].tag == tag) {
                    out.push_back(k);
                    break;
                }
            }
        }
        return out;
    }
    for (std::size_t k = 0; k < sources.size(); ++k) {
        if (cited.empty() || seen.contains(sources[k].tag))
            out.push_back(k);
    }
    // Reached in citation order only when nothing is cited; the sources then stay in their stored
    // order.
    if (order == BibliographyOrder::ByCitation)
        return out;
    // Indexed by source number, like the values in `out`, so the comparison needs no second
    // lookup. Slots of sources that are not listed stay default and are never compared.
    std::vector<CollationKey> keys(sources.size());
    for (std::size_t k : out) {
        if (order == BibliographyOrder::ByTitle) {
            keys[k] = collation_key(sources[k].title, language);
        } else {
            // Sorts by the family name of the first author, or by the title when there is none, so
            // works without an author are placed among the names.
            const auto names = parse_author_names(sources[k].author);
            keys[k] = collation_key(unicode_lower(names.empty() ? sources[k].title : names[0].family), language);
        }
    }
    // Stable, so that several works with the same key keep the order of the source list from one
    // run to the next.
    std::stable_sort(out.begin(), out.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return out;
}

// Builds a tag from the first author's family name and the year: "O'Brien, Pat" with 2019 gives
// "OBrien2019", and a source without authors gives "Source2019". It does not look at existing
// tags, so two works by one author in one year get the same one.
std::string source_tag_for(const Source& source)
{
    const auto names = parse_author_names(source.author);
    const std::string_view base = names.empty() ? std::string_view("Source") : std::string_view(names[0].family);
    std::string out;
    for (std::size_t i = 0; i < base.size();) {
        const auto d = utf8::decode(base, i);
        // Dropping spaces matters most here: parse_citation_code ends a tag at whitespace, so a
        // family name of two words would otherwise be cut when the field is read back.
        if (d.valid && is_unicode_alnum(d.scalar))
            out.append(base.substr(i, d.length));
        i += d.length;
    }
    return out + source.year;
}

// Uses the one-to-one mapping of ICU, which ignores the locale and the neighbouring letters: "ß"
// stays "ß" and does not become "SS".
std::string unicode_upper(std::string_view text)
{
    return map_scalars(text, [](char32_t c) { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c))); });
}

std::string unicode_lower(std::string_view text)
{
    return map_scalars(text, [](char32_t c) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))); });
}

// Wider than ASCII: letters of any script count, and so does any character with a numeric type,
// such as a superscript digit. Thus source_tag_for keeps names written in other scripts.
bool is_unicode_alnum(char32_t c)
{
    const auto u = static_cast<UChar32>(c);
    return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}

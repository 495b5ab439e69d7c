/*
 * Ranks the catalogue's templates against a typed query. normalize_search_text folds the query and
 * the template fields alike, so plain byte comparison is enough afterwards. search_templates
 * splits the folded query into words, drops templates that fail a filter or lack a word, and sorts
 * the rest by score. The results point into the catalogue passed in, which must outlive them.
 */
#include "templates/search.h"

#include "base/case_map.h"
#include "templates/categories.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace calvera::templates {

namespace {

// A word scores the weight of the best field that holds it. The weights lie at least 10 apart and
// the bonus is 5, so an exact hit in a lesser field (20 + 5) stays below a partial one in the next
// (30).
constexpr std::uint32_t kNameWeight = 100;
constexpr std::uint32_t kAliasWeight = 80;
constexpr std::uint32_t kKeywordWeight = 60;
constexpr std::uint32_t kSubjectWeight = 40;
constexpr std::uint32_t kCategoryWeight = 30;
constexpr std::uint32_t kDetailsWeight = 20;
constexpr std::uint32_t kExactBonus = 5;

// The letters Arabic writes in several ways, and the marks it may or may not write.
std::optional<char32_t> fold_arabic(char32_t c)
{
    // Dropped outright. The list is needed beside the mark test in normalize_search_text because
    // some of these, such as the stretching stroke 0x0640, are not marks by character type.
    if ((c >= 0x0610 && c <= 0x061A) || c == 0x0640 || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
        (c >= 0x06D6 && c <= 0x06ED))
        return std::nullopt;
    switch (c) {
    case 0x0622:
    case 0x0623:
    case 0x0625:
    case 0x0671: return 0x0627;
    case 0x0624: return 0x0648;
    case 0x0626:
    case 0x0649:
    case 0x06CC: return 0x064A;
    case 0x0629: return 0x0647;
    default: break;
    }
    // Both sets of Arabic digits become ASCII, so 0x0663 and 0x06F3 are each found by typing 3.
    if (c >= 0x0660 && c <= 0x0669)
        return U'0' + (c - 0x0660);
    if (c >= 0x06F0 && c <= 0x06F9)
        return U'0' + (c - 0x06F0);
    return c;
}

// Appends one code point as one to four bytes; a value that UTF-8 cannot encode adds nothing.
void append_utf8(std::string& out, char32_t c)
{
    char buf[4];
    std::int32_t len = 0;
    UBool error = false;
    U8_APPEND(reinterpret_cast<std::uint8_t*>(buf), len, 4, static_cast<UChar32>(c), error);
    if (!error)
        out.append(buf, static_cast<std::size_t>(len));
}

struct Field {
    std::string text;
    std::uint32_t weight;
};

// Folds the fields afresh for each template at each search. A category code that is not known
// simply adds no category names.
std::vector<Field> searched_fields(const Template& t)
{
    std::vector<Field> fields;
    const auto add = [&](const std::string& text, std::uint32_t weight) {
        fields.push_back({normalize_search_text(text), weight});
    };
    add(t.name_ar, kNameWeight);
    add(t.name_en, kNameWeight);
    for (const auto* list : {&t.aliases_ar, &t.aliases_en})
        for (const auto& s : *list)
            add(s, kAliasWeight);
    for (const auto* list : {&t.keywords_ar, &t.keywords_en, &t.tags_ar, &t.tags_en})
        for (const auto& s : *list)
            add(s, kKeywordWeight);
    add(t.subject_ar, kSubjectWeight);
    add(t.subject_en, kSubjectWeight);
    if (const auto category = template_category_by_code(t.category)) {
        add(std::string(category->name_ar), kCategoryWeight);
        add(std::string(category->name_en), kCategoryWeight);
    }
    add(t.details_ar, kDetailsWeight);
    add(t.details_en, kDetailsWeight);
    return fields;
}

}

std::string normalize_search_text(std::string_view text)
{
    // Decomposing first splits accented letters into a base and marks, which the loop then drops:
    // "é" ends as "e".
    const std::string lowered = base::unicode_lower(base::unicode_nfkd(text));
    std::string out;
    bool pending_space = false;
    std::int32_t i = 0;
    const auto* s = reinterpret_cast<const std::uint8_t*>(lowered.data());
    const auto length = static_cast<std::int32_t>(lowered.size());
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        // Ill-formed bytes become the replacement character, so they still take a place in the
        // text and do not join their neighbours.
        if (c < 0)
            c = 0xFFFD;
        const auto type = u_charType(c);
        if (type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK)
            continue;
        if (u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) {
            // A space is only remembered here and written before the next character that is kept.
            // That collapses runs and leaves none at the end; the test for empty output leaves
            // none at the start.
            pending_space = !out.empty();
            continue;
        }
        const auto emit = [&](char32_t ch) {
            if (pending_space)
                out.push_back(' ');
            pending_space = false;
            append_utf8(out, ch);
        };
        // Lower-casing keeps the sharp s, so it is spelled out here and "strasse" finds "straße".
        if (c == 0x00DF) {
            emit(U's');
            emit(U's');
            continue;
        }
        if (const auto folded = fold_arabic(static_cast<char32_t>(c)))
            emit(*folded);
    }
    return out;
}

// A query without words, empty or only spaces, returns every template that passes the filters,
// each with score 0.
std::vector<TemplateMatch> search_templates(std::span<const Template> catalogue, const TemplateQuery& query)
{
    if (query.text.size() > kMaxQueryBytes)
        return {};
    const std::string folded = normalize_search_text(query.text);
    std::vector<std::string> tokens;
    for (std::size_t start = 0; start < folded.size();) {
        // For the last word find returns npos; the minimum turns that into the text's end, and the
        // next start then ends the loop.
        const std::size_t space = std::min(folded.find(' ', start), folded.size());
        if (space > start)
            tokens.push_back(folded.substr(start, space - start));
        start = space + 1;
    }
    // Repeated words count separately, both towards this limit and in the score.
    if (tokens.size() > kMaxQueryTokens)
        return {};

    std::vector<TemplateMatch> matches;
    for (const auto& t : catalogue) {
        // A template without variants is not offered, even when no language was asked for.
        if (t.variants.empty())
            continue;
        if (query.category && t.category != *query.category)
            continue;
        if (query.language && std::none_of(t.variants.begin(), t.variants.end(),
                                           [&](const Variant& v) { return v.language == *query.language; }))
            continue;
        const auto fields = searched_fields(t);
        std::uint32_t score = 0;
        bool all_found = true;
        for (const auto& token : tokens) {
            std::uint32_t best = 0;
            bool found = false;
            for (const auto& f : fields) {
                if (f.text.find(token) == std::string::npos)
                    continue;
                found = true;
                // The best field counts, not the sum, so repeating a word across many keywords
                // gains nothing. The bonus needs the whole field to equal the word: "invoice"
                // scores 105 on the name "Invoice" and 100 on "Sales invoice".
                best = std::max(best, f.weight + (f.text == token ? kExactBonus : 0));
            }
            if (!found) {
                // Every word must be found somewhere, though different words may be found in
                // different fields.
                all_found = false;
                break;
            }
            score += best;
        }
        if (all_found)
            matches.push_back({&t, score});
    }
    // A smaller priority number comes first among equal scores, and the id settles what is left,
    // so the order does not depend on that of the catalogue while ids differ.
    std::stable_sort(matches.begin(), matches.end(), [](const TemplateMatch& a, const TemplateMatch& b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.item->priority != b.item->priority)
            return a.item->priority < b.item->priority;
        return a.item->id < b.item->id;
    });
    return matches;
}

}

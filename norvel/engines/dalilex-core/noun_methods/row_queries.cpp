/*
 * Searches and summarises lists of rows: some functions gather sets or parallel lists from them,
 * others step through them for the next match. The stepping searches keep their place in a
 * RowCursor owned by the caller, who passes the same cursor and the same lists again to continue.
 * The cluster search rests on cluster_sequences_compatible, which treats missing vowels as unknown
 * rather than different.
 */
#include "engines/dalilex-core/noun_methods/row_queries.h"

#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/templates.h"

namespace calvera::dalilex::nouns {

namespace {

constexpr std::string_view kShaddaText = "\u0651";

bool has_shadda(const text::LetterCluster& c) { return c.marks.find(kShaddaText) != std::string::npos; }

// A shadda together with a vowel counts, since the text is then more than the shadda alone.
bool has_other_mark(const text::LetterCluster& c) { return !c.marks.empty() && c.marks != kShaddaText; }

}

std::set<std::array<std::int64_t, 4>> rule_draft_derived_keys(const std::vector<Row>& rows)
{
    std::set<std::array<std::int64_t, 4>> out;
    for (const auto& row : rows) {
        const json::Value* source = row.get("source");
        // A row whose source is missing or not a string is passed over as well; rows with equal
        // keys collapse into one.
        if (!source || !source->is_string() || source->str() != "rule-draft")
            continue;
        out.insert({json_field_i64(row, "type_id"), json_field_i64(row, "present_id"), json_field_i64(row, "tense_id"),
                    json_field_i64(row, "person_id")});
    }
    return out;
}

// "1Q2~A3" gives 0, 1 and 2; a digit written twice counts once.
std::set<unsigned> template_root_slots(std::string_view templ)
{
    std::set<unsigned> out;
    for (char c : templ) {
        if (c >= '1' && c <= '5')
            out.insert(static_cast<unsigned>(c - '1'));
    }
    return out;
}

std::set<std::pair<std::string, std::string>> root_pattern_pairs(const std::vector<Row>& rows)
{
    std::set<std::pair<std::string, std::string>> out;
    // No row is left out, even one with an empty root, unlike in root_texts.
    for (const auto& row : rows)
        out.emplace(std::string(json_field_str(row, "root")), std::string(json_field_str(row, "pattern_id")));
    return out;
}

std::set<std::string> root_texts(const std::vector<Row>& rows)
{
    std::set<std::string> out;
    for (const auto& row : rows) {
        if (const auto root = json_field_str(row, "root"); !root.empty())
            out.emplace(root);
    }
    return out;
}

// One text per row in the same order, so position i belongs to row i.
std::vector<std::string> forms_of_rows(const std::vector<Row>& rows)
{
    std::vector<std::string> out;
    out.reserve(rows.size());
    for (const auto& row : rows)
        out.emplace_back(json_field_str(row, "form"));
    return out;
}

std::vector<std::u32string> folded_letter_lists(const std::vector<std::string>& texts)
{
    std::vector<std::u32string> out;
    out.reserve(texts.size());
    // Folding before the split lets words that differ only in the seat of a hamza compare equal.
    for (const auto& t : texts)
        out.push_back(text::to_chars(text::fold_hamza_seats(t)));
    return out;
}

std::vector<std::string> member_texts(const Row& row, const std::vector<std::string_view>& keys)
{
    std::vector<std::string> out;
    for (std::string_view key : keys) {
        const json::Value* v = row.get(key);
        if (v && v->is_bool())
            out.emplace_back(*v->as_bool() ? "true" : "false");
        else if (v && v->is_string())
            out.emplace_back(v->str());
        else
            out.emplace_back();
    }
    return out;
}

const Row* find_indexed_row(RowCursor& cursor, const std::vector<std::size_t>* positions, const std::vector<Row>& rows,
                            const RowTest& test)
{
    if (!positions)
        return nullptr;
    while (cursor.next < positions->size()) {
        // The cursor moves on before the test, so a row that was returned is not met again.
        // Positions past the end of the rows are skipped, and the pointer returned is into the
        // caller's rows.
        const std::size_t at = (*positions)[cursor.next++];
        if (at < rows.size() && test(rows[at]))
            return &rows[at];
    }
    return nullptr;
}

std::optional<std::string> first_template_match(RowCursor& cursor, const std::vector<Row>& patterns, const Row& entry,
                                                std::string_view root, std::string_view target)
{
    const bool own_analyses = !json_field_str(entry, "analyses").empty();
    const std::u32string root_chars = text::to_chars(root);
    while (cursor.next < patterns.size()) {
        const Row& row = patterns[cursor.next++];
        const std::string_view templ = json_field_str(row, "template");
        if (templ.empty())
            continue;
        if (own_analyses && json_field_str(row, "source") != "arabize")
            continue;
        // The filled template is brought to normal mark order before the comparison, and this
        // form, not the target, is what the caller gets.
        std::string form = text::normalize_arabic_marks(text::apply_root_to_template(templ, root_chars));
        if (text::vocalized_forms_agree(target, form))
            return form;
    }
    return std::nullopt;
}

// Compatibility does not carry over: a bare letter fits the same letter with fatha and also with
// kasra, yet those two do not fit each other. Code that holds several matches must compare them
// pair by pair.
bool cluster_sequences_compatible(const std::vector<text::LetterCluster>& a, const std::vector<text::LetterCluster>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].base != b[i].base || has_shadda(a[i]) != has_shadda(b[i]))
            return false;
        if (has_other_mark(a[i]) && has_other_mark(b[i]) && a[i].marks != b[i].marks)
            return false;
    }
    return true;
}

std::optional<ClusterMatch> first_cluster_match(RowCursor& cursor, const std::vector<std::size_t>& positions,
                                                const std::vector<Row>& rows, const RowForm& form_of,
                                                const std::vector<text::LetterCluster>& target)
{
    while (cursor.next < positions.size()) {
        const std::size_t at = positions[cursor.next++];
        if (at >= rows.size())
            continue;
        auto clusters = text::letter_clusters(form_of(rows[at]));
        // The split clusters go into the result, which spares the caller from splitting the form
        // again.
        if (cluster_sequences_compatible(clusters, target))
            return ClusterMatch{&rows[at], std::move(clusters)};
    }
    return std::nullopt;
}

}

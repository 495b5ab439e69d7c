/*
 * Turns the rows of the closed-word tables into the lookup data that ranking uses: words keyed by
 * their bare letters, two sorted prefix lists and the attachment table. The loader reads the
 * tables from bases.db and hands them to the builder, which also takes rows a caller already
 * holds. The builder indexes particle and pronoun rows by id first, because built words name their
 * members by id. Sets collect the words and prefixes, so repeats vanish and the vectors come out
 * sorted.
 */
#include "engines/dalilex/ranking/resources.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

namespace calvera::dalilex::ranking {

namespace {

// Empty pieces are kept: "a||b" gives "a", "" and "b", and an empty text gives one empty piece, so
// callers test for them. The pieces are views into the text, which must outlive them.
std::vector<std::string_view> split_bar(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const auto bar = text.find('|', start);
        out.push_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos)
            return out;
        start = bar + 1;
    }
}

// Compares whole pieces, so "noun" is not found in a list such as "pronoun|verb".
bool contains_piece(std::string_view list, std::string_view piece)
{
    const auto pieces = split_bar(list);
    return std::find(pieces.begin(), pieces.end(), piece) != pieces.end();
}

bool is_clitic_value(std::string_view attached)
{
    return attached == "yes" || attached == "only" || attached == "attached" || attached == "enclitic" ||
           attached == "proclitic";
}

template <typename T>
std::vector<T> sorted(std::set<T> items)
{
    return {items.begin(), items.end()};
}

using ClosedWordSets = std::unordered_map<std::string, std::set<ClosedWordEntry>>;

void add_closed_word(ClosedWordSets& words, const std::string& form, std::string_view table, const std::string& id,
                     bool is_particle_or_zarf)
{
    if (!is_word_form(form))
        return;
    // The key drops the diacritics, so differently vocalised forms share one key, while the entry
    // keeps the form as written. The same form from another table or id stays a separate entry,
    // since the set compares all the fields.
    words[text::strip_diacritics(form)].insert({form, std::string(table), id, is_particle_or_zarf});
}

const std::vector<Row>& table_rows(const ClosedTables& closed, std::string_view name)
{
    static const std::vector<Row> none;
    const auto it = closed.find(name);
    return it == closed.end() ? none : it->second;
}

}

std::string row_text(const Row& row, std::string_view column)
{
    const json::Value* value = row.get(column);
    if (!value || value->is_null())
        return {};
    if (value->is_string())
        return std::string(value->str());
    return value->to_compact();
}

std::int64_t row_integer(const Row& row, std::string_view column)
{
    const json::Value* value = row.get(column);
    if (!value)
        return 0;
    if (value->is_string()) {
        std::string_view text = value->str();
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
            text.remove_prefix(1);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
            text.remove_suffix(1);
        bool negative = false;
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
            negative = text.front() == '-';
            text.remove_prefix(1);
        }
        // Rejects text that from_chars would accept in part, such as "12a", and a second sign, as
        // in "+-5".
        if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return 0;
        // Parsed as a magnitude so that the smallest value, whose magnitude has no positive twin, fits too.
        std::uint64_t magnitude = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), magnitude).ec != std::errc())
            return 0;
        constexpr std::uint64_t kMax = static_cast<std::uint64_t>(INT64_MAX);
        if (negative) {
            // For "-9223372036854775808" the magnitude is kMax + 1 and gives INT64_MIN directly,
            // since negating it as a signed number would overflow. A larger magnitude is out of
            // range and gives 0.
            if (magnitude > kMax + 1)
                return 0;
            return magnitude == kMax + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
        }
        return magnitude > kMax ? 0 : static_cast<std::int64_t>(magnitude);
    }
    if (value->is_i64())
        return value->i64();
    if (value->is_u64())
        return value->u64() > static_cast<std::uint64_t>(INT64_MAX) ? 0 : static_cast<std::int64_t>(value->u64());
    return 0;
}

std::vector<std::string> row_forms(const Row& row)
{
    std::set<std::string> forms;
    for (const char* column : {"form_vowelized", "allomorphs"}) {
        const std::string listed = row_text(row, column);
        for (auto piece : split_bar(listed))
            if (!piece.empty())
                forms.emplace(piece);
    }
    // The bare form is only a fallback: one piece in either column above keeps it out. It is taken
    // whole, not split at bars.
    if (forms.empty()) {
        std::string bare = row_text(row, "form_bare");
        if (!bare.empty())
            forms.insert(std::move(bare));
    }
    return sorted(std::move(forms));
}

// Example: form_vowelized ends in U+0649 and the allomorphs list the same word ending in U+064A
// U+0652. Taking the bare letters of the first and putting U+064A last gives the bare letters of
// the second, which is dropped. A particle with a final letter other than the two tested keeps its
// forms unchanged.
std::vector<std::string> particle_forms(const Row& row)
{
    auto forms = row_forms(row);
    const auto v = text::to_chars(text::normalize_arabic_marks(row_text(row, "form_vowelized")));
    if (v.empty() || (v.back() != U'\u0627' && v.back() != U'\u0649'))
        return forms;
    auto y = text::to_chars(text::strip_diacritics(text::from_chars(v)));
    if (!y.empty())
        y.back() = U'\u064A';
    const std::string ya_form = text::from_chars(y);
    std::erase_if(forms, [&](const std::string& form) {
        return form.ends_with("\u064A\u0652") && text::strip_diacritics(form) == ya_form;
    });
    return forms;
}

// One unfit character rejects the word, and so does having nothing left once the diacritics are
// stripped; add_closed_word would otherwise file such a word under an empty key.
bool is_word_form(std::string_view word)
{
    if (word.empty())
        return false;
    for (char32_t c : text::to_chars(word)) {
        const bool ascii_letter = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
        // Letters of the scripts we serve; digits, spaces, punctuation and symbols are not word characters.
        const bool letter = c >= 0x00AA && c != 0xFFFD && !(c >= 0x0660 && c <= 0x0669) && c != 0x060C && c != 0x061B &&
                            c != 0x061F && c != 0x066A && c != 0x066B && c != 0x066C && c != 0x0640 && c != 0x00D7 &&
                            c != 0x00F7 && !(c >= 0x2000 && c <= 0x206F);
        const bool mark = (c >= 0x0300 && c <= 0x036F) || text::is_arabic_mark(c);
        if (!ascii_letter && !letter && !mark)
            return false;
    }
    return !text::strip_diacritics(word).empty();
}

RankingResources build_ranking_resources(const ClosedTables& closed, const std::vector<Row>& affix_slots,
                                         const std::set<std::string>& sound_changes, const std::vector<Row>& affix_compat)
{
    // Holds pointers into the rows of closed, so it is good only while that argument lives. Where
    // an id occurs twice, the later row wins, and a pronoun row replaces a particle row.
    std::unordered_map<std::string, const Row*> by_id;
    for (const char* table : {"particles", "pronouns_demonstratives_relatives"})
        for (const auto& row : table_rows(closed, table))
            by_id[row_text(row, "id")] = &row;

    ClosedWordSets words;
    for (const auto& row : table_rows(closed, "particles")) {
        if (is_clitic_value(row_text(row, "attached")))
            continue;
        for (const auto& form : particle_forms(row))
            add_closed_word(words, form, "particles", row_text(row, "id"), true);
    }
    for (const auto& row : table_rows(closed, "pronouns_demonstratives_relatives")) {
        // A substring test, so a longer value that contains "attached" counts too, unlike the
        // exact values in is_clitic_value.
        if (row_text(row, "set").find("attached") != std::string::npos)
            continue;
        for (const auto& form : row_forms(row))
            add_closed_word(words, form, "pronouns_demonstratives_relatives", row_text(row, "id"), false);
    }
    for (const auto& row : table_rows(closed, "built_words")) {
        const std::string id = row_text(row, "id");
        const std::string members = row_text(row, "members_ref");
        const std::string closed_members = row_text(row, "members_closed_ref");
        for (auto piece : split_bar(members)) {
            // Rows without an id are filed under the empty key, so an empty piece must not be
            // looked up or it could match one of them.
            const auto member = piece.empty() ? by_id.end() : by_id.find(std::string(piece));
            if (member == by_id.end())
                continue;
            const Row& m = *member->second;
            if (row_text(m, "set").find("attached") != std::string::npos || is_clitic_value(row_text(m, "attached")))
                continue;
            // The forms come from the member row, but the entry carries the built word's table and
            // id.
            for (const auto& form : particle_forms(m))
                add_closed_word(words, form, "built_words", id, false);
        }
        // A reference here carries its form after the first '#': "x#y" gives "y", and a piece
        // without '#' is passed over.
        for (auto piece : split_bar(closed_members)) {
            const auto hash = piece.find('#');
            if (hash != std::string_view::npos)
                add_closed_word(words, std::string(piece.substr(hash + 1)), "built_words", id, false);
        }
    }
    for (const auto& row : table_rows(closed, "zarf"))
        for (const auto& form : row_forms(row))
            add_closed_word(words, form, "zarf", row_text(row, "id"), true);

    std::set<PrefixForm> particle_prefixes;
    std::set<PrefixForm> noun_prefixes;
    for (const auto& row : affix_slots) {
        if (row_text(row, "side") != "prefix")
            continue;
        const std::string host = row_text(row, "host");
        // A host list with "any" puts the prefix in both lists, as "noun|particle" does; a list
        // with none of the three puts it in neither.
        const bool any = contains_piece(host, "any");
        for (const auto& form : row_forms(row)) {
            if (!is_word_form(form))
                continue;
            // The slot order comes first in the struct, so its default comparison sorts prefixes
            // by slot, then form, then id.
            const PrefixForm prefix{row_integer(row, "slot_order"), form, row_text(row, "id")};
            if (any || contains_piece(host, "particle"))
                particle_prefixes.insert(prefix);
            if (any || contains_piece(host, "noun"))
                noun_prefixes.insert(prefix);
        }
    }

    RankingResources resources;
    resources.particle_prefixes = sorted(std::move(particle_prefixes));
    resources.noun_prefixes = sorted(std::move(noun_prefixes));
    for (auto& [key, entries] : words)
        resources.closed_words.emplace(key, sorted(std::move(entries)));
    resources.attachment_table = build_attachment_table(closed, sound_changes, affix_compat);
    return resources;
}

Result<RankingResources> load_ranking_resources(const std::string& data_folder)
{
    const std::filesystem::path path = std::filesystem::path(data_folder) / "bases.db";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return RankingResources{};
    auto db = Database::open_read_only(path.string());
    if (!db)
        return tl::unexpected(db.error());
    // A table that cannot be read counts as empty: a data set may ship without some of the lists.
    const auto read = [&](std::string_view table) {
        auto rows = read_table(*db, table);
        return rows ? std::move(*rows) : std::vector<Row>{};
    };
    ClosedTables closed;
    // These names must match the ones build_ranking_resources looks up, because a name it does not
    // find reads as an empty table.
    for (const char* table : {"particles", "pronouns_demonstratives_relatives", "built_words", "zarf"})
        closed[table] = read(table);
    std::set<std::string> sound_changes;
    for (const auto& row : read("sound_changes"))
        sound_changes.insert(row_text(row, "id"));
    return build_ranking_resources(closed, read("affix_slots"), sound_changes, read("affix_compat"));
}

}

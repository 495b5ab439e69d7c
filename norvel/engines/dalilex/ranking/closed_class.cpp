/*
 * Reads a word as a closed-class word with optional prefix clitics and at most one attached
 * pronoun. The bare letters are split at each possible prefix boundary, and the remainder is
 * looked up both in the attachment table, which holds host and pronoun already joined, and among
 * the plain closed words. Each hit is put back together with its prefixes and kept only if it
 * agrees with the marks the user wrote. The surviving records are sorted by affix count, and the
 * ranked variant wraps them without changing that order.
 */
#include "engines/dalilex/ranking/closed_class.h"

#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace calvera::dalilex::ranking {

namespace {

// Extends the current split depth first, recording it before trying longer ones. If و and ب are
// slots in rising order, وبه yields positions 0, 1 and 2. The shared pieces list is copied into
// each result, and every push is undone after the recursive call.
void split_from(std::u32string_view letters, std::span<const PrefixForm> slots, std::size_t position,
                std::int64_t last_order, std::vector<std::pair<std::string, std::string>>& pieces, std::size_t min_stem,
                std::vector<CliticSplit>& out)
{
    out.push_back({position, pieces});
    for (const auto& slot : slots) {
        // Strictly rising order allows one clitic per slot order and also bounds the recursion,
        // even for a form that strips to nothing.
        if (slot.slot_order <= last_order)
            continue;
        const auto f = text::to_chars(text::strip_diacritics(slot.form));
        const auto rest = letters.substr(position);
        // The prefix test must come first: it guarantees that the unsigned subtraction cannot
        // wrap.
        if (!rest.starts_with(f) || rest.size() - f.size() < min_stem)
            continue;
        pieces.emplace_back(slot.form, slot.id);
        split_from(letters, slots, position + f.size(), slot.slot_order, pieces, min_stem, out);
        pieces.pop_back();
    }
}

// A dictionary hit for the remainder after the prefixes; an empty suffix_id means that no pronoun
// is attached.
struct Candidate {
    std::string form;
    std::string table;
    std::string id;
    std::string suffix_id;
};

// Keeps the sort keys beside the finished JSON value so that sorting need not read them back out
// of it.
struct Record {
    std::size_t affixes;
    std::string table;
    std::string id;
    std::string vocalized;
    json::Value value;
};

}

std::vector<CliticSplit> clitic_splits(std::u32string_view letters, std::span<const PrefixForm> slots,
                                       std::size_t min_stem)
{
    std::vector<CliticSplit> out;
    std::vector<std::pair<std::string, std::string>> pieces;
    // Starting from order -1 lets a slot of order 0 come first.
    split_from(letters, slots, 0, -1, pieces, min_stem, out);
    return out;
}

std::vector<json::Value> closed_class_readings(const RankingResources& resources, std::string_view word)
{
    const std::string bare = text::strip_diacritics(word);
    const auto letters = text::to_chars(bare);
    if (letters.empty())
        return {};

    std::vector<Record> records;
    std::set<std::tuple<std::string, std::string, std::string>> accepted;
    // A minimum stem of 1 keeps the prefixes from using up the whole word, while one-letter hosts
    // stay possible.
    for (const auto& split : clitic_splits(letters, resources.particle_prefixes, 1)) {
        const std::string rest = text::from_chars(std::u32string_view(letters).substr(split.position));
        std::vector<Candidate> candidates;
        if (const auto it = resources.attachment_table.find(rest); it != resources.attachment_table.end())
            for (const auto& entry : it->second)
                candidates.push_back({entry.form, entry.table, entry.id, entry.suffix_id});
        if (const auto it = resources.closed_words.find(rest); it != resources.closed_words.end())
            for (const auto& entry : it->second)
                candidates.push_back({entry.form, entry.table, entry.id, {}});

        for (auto& candidate : candidates) {
            std::string vocalized;
            for (const auto& piece : split.pieces)
                vocalized += piece.first;
            vocalized += candidate.form;
            // The lookup ignored the marks, so the rebuilt form is checked against the word as
            // written; this rejects a reading whose vowels contradict it.
            if (text::strip_diacritics(vocalized) != bare || !text::vocalized_forms_agree(word, vocalized))
                continue;
            // Neither prefix ids nor the suffix id are in the key, so of several routes to the
            // same form, table and id the first is kept; attached forms were added before plain
            // words.
            if (!accepted.emplace(vocalized, candidate.table, candidate.id).second)
                continue;
            json::Value record = json::Value::object();
            record.set("pos", "closed");
            record.set("table", candidate.table);
            record.set("id", candidate.id);
            record.set("vocalized", vocalized);
            json::Value prefix = json::Value::array();
            for (const auto& piece : split.pieces)
                prefix.push(piece.second);
            record.set("prefix", std::move(prefix));
            json::Value suffix = json::Value::array();
            if (!candidate.suffix_id.empty())
                suffix.push(candidate.suffix_id);
            record.set("suffix", std::move(suffix));
            if (candidate.table == "zarf") {
                record.set("word_class", "zarf");
                record.set("noun_kind", "zarf");
            }
            const std::size_t affixes = split.pieces.size() + (candidate.suffix_id.empty() ? 0 : 1);
            records.push_back({affixes, candidate.table, candidate.id, std::move(vocalized), std::move(record)});
        }
    }
    // Table, id and vocalised form break ties, so the result does not depend on the order in which
    // the splits were found.
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return std::tie(a.affixes, a.table, a.id, a.vocalized) < std::tie(b.affixes, b.table, b.id, b.vocalized);
    });
    std::vector<json::Value> out;
    out.reserve(records.size());
    for (auto& record : records)
        out.push_back(std::move(record.value));
    return out;
}

std::vector<RankedReading> ranked_closed_class_readings(const RankingResources& resources, std::string_view word)
{
    std::vector<RankedReading> out;
    for (auto& record : closed_class_readings(resources, word)) {
        // The affixes are counted before the record is moved into the ranked reading, since a
        // moved-from value can no longer be relied on.
        const std::size_t affixes = record.get("prefix")->as_array()->size() + record.get("suffix")->as_array()->size();
        out.push_back(new_ranked_reading("closed_class", "held_closed", affixes, std::move(record)));
    }
    return out;
}

}

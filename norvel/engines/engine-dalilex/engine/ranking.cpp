/*
 * Turns the engine's readings of a word into ranked readings, each given a tier and a sub-rank
 * from the evidence found on it. A RankingContext is built first and holds the closed-class
 * resources, the nawasikh table and, where needed, a second engine limited to "arabize" that
 * confirms verbs. rank_word_readings does the central work: engine readings, then closed-class
 * readings, then proper names if a names file is given. The variant functions call it again with
 * respelled words when the word as written yields nothing. The word-knowledge functions answer the
 * cheaper question of whether a word is known, and go through the ranking only when names take
 * part.
 */
#include "engines/engine-dalilex/engine/ranking.h"

#include "engines/engine-dalilex/engine/names.h"

#include "engines/dalilex/ranking/closed_class.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <set>
#include <tuple>

namespace calvera::dalilex::engine {

namespace {

using text::to_chars;
using text::from_chars;

using VerbIdentity = std::tuple<std::optional<std::int64_t>, std::optional<std::int64_t>, std::optional<std::int64_t>,
                                std::optional<std::int64_t>, std::string>;

// What makes two verb readings the same verb form across engines. The source and the vocalised
// text are left out, so a reading from another source can match an "arabize" one; an unset id
// equals only another unset id.
VerbIdentity identity_of(const EngineReading& r) { return {r.type_id, r.present_id, r.tense_id, r.person_id, r.root}; }

// True for exactly one source named "arabize"; a list that holds it beside others gives false, and
// so does an empty one.
bool arabize_only(const DictionaryEngine& engine)
{
    return engine.options.sources.size() == 1 && engine.options.sources.front() == "arabize";
}

const json::Value* fact(const EngineReading& r, std::string_view key) { return r.facts.get(key); }

// An absent fact counts as false, so callers need not test for presence first.
bool fact_truthy(const EngineReading& r, std::string_view key)
{
    const json::Value* v = fact(r, key);
    return v && ranking::json_truthy(*v);
}

// False for an absent fact and for one that is not a string; the comparison is exact and
// case-sensitive.
bool fact_is(const EngineReading& r, std::string_view key, std::string_view text)
{
    const json::Value* v = fact(r, key);
    return v && v->is_string() && v->str() == text;
}

}

namespace {

json::Value optional_value(const std::optional<std::string>& v) { return v ? json::Value(*v) : json::Value(); }
json::Value optional_value(const std::optional<std::int64_t>& v) { return v ? json::Value(*v) : json::Value(); }

// An empty list becomes an empty array, not null, unlike an unset optional.
json::Value texts_value(const std::vector<std::string>& items)
{
    json::Array out;
    out.reserve(items.size());
    for (const std::string& i : items)
        out.emplace_back(i);
    return json::Value(std::move(out));
}

}

// Every member written (null when unset); the facts are not a member of their own but laid over the
// members, and `bare` and `template_pattern` are the engine's working values, never part of the
// form. Each word ranked makes one of these per reading, so the members go straight into the
// object's list in key order, a fact named like a member in the member's place: both lists are
// sorted, so they are merged, and no member is made only to be dropped or copied again.
json::Value engine_reading_to_json(const EngineReading& r)
{
    std::vector<json::Member> members;
    // 22 is the number of put calls below; a fact that replaces a member makes the final list
    // shorter than this bound.
    members.reserve(22 + r.facts.size());
    auto fact = r.facts.begin();
    // Called in the byte order of the keys; the value is made only when no fact takes its place.
    const auto put = [&](std::string_view key, const auto& make) {
        // Facts that sort before this key go out first. A fact "gloss", for instance, is written
        // when "lemma" is put, since it falls between "gender" and "lemma".
        for (; fact != r.facts.end() && std::string_view(fact->key) < key; ++fact)
            members.push_back(*fact);
        if (fact != r.facts.end() && fact->key == key) {
            // Stepping past the fact here keeps it from being written a second time by a later put
            // or by the closing loop.
            members.push_back(*fact++);
            return;
        }
        members.push_back({std::string(key), make()});
    };
    // These helpers return closures that refer to the reading's own members and copy nothing until
    // put calls them, so a member hidden by a fact costs no JSON value.
    const auto text = [](const std::string& v) { return [&v] { return json::Value(v); }; };
    const auto optional = [](const auto& v) { return [&v] { return optional_value(v); }; };
    const auto texts = [](const std::vector<std::string>& v) { return [&v] { return texts_value(v); }; };
    // A new member must be inserted at its place in byte order. Put too late, its fact would
    // already have been flushed as a smaller key, and the object would receive the key twice.
    put("case", optional(r.case_));
    put("cases", texts(r.cases));
    put("evidence_tier", [&] {
        // JSON has no NaN or infinity, so a tier that is not finite is written like an unset one.
        return r.evidence_tier && std::isfinite(*r.evidence_tier) ? json::Value(*r.evidence_tier) : json::Value();
    });
    put("gender", optional(r.gender));
    put("lemma", text(r.lemma));
    put("mood", optional(r.mood));
    put("noun_types", texts(r.noun_types));
    put("number", optional(r.number));
    put("pattern", optional(r.pattern));
    put("person_id", optional(r.person_id));
    put("plural", optional(r.plural));
    put("pos", text(r.pos));
    put("prefix", text(r.prefix));
    put("present_id", optional(r.present_id));
    put("root", text(r.root));
    put("root_norm", text(r.root_norm));
    put("source", text(r.source));
    put("state", optional(r.state));
    put("suffix", text(r.suffix));
    put("tense_id", optional(r.tense_id));
    put("type_id", optional(r.type_id));
    put("vocalized", text(r.vocalized));
    // Facts that sort after "vocalized" are still pending here.
    for (; fact != r.facts.end(); ++fact)
        members.push_back(*fact);
    return json::Value(json::Object::from_unsorted(std::move(members)));
}

// verbs_by_root holds positions in the same engine's verbs list, so both must come from one
// engine. An unknown root gives false.
bool root_has_arabize_verb(const DictionaryEngine& engine, std::string_view root)
{
    const auto entry = engine.verbs_by_root.find(std::string(root));
    if (entry == engine.verbs_by_root.end())
        return false;
    return std::any_of(entry->second.begin(), entry->second.end(),
                       [&](std::size_t i) { return json_field_str(engine.verbs[i], "source") == "arabize"; });
}

// A missing bases.db gives an empty map, while a file that exists but cannot be opened is an
// error. An empty folder name means the current directory.
Result<NawasikhByRoot> load_nawasikh(const std::string& data_folder)
{
    NawasikhByRoot out;
    const std::filesystem::path path = std::filesystem::path(data_folder.empty() ? "." : data_folder) / "bases.db";
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined counts as missing.
    if (!std::filesystem::exists(path, ec))
        return out;
    auto db = Database::open_read_only(path.string());
    if (!db)
        return tl::make_unexpected(db.error());
    auto rows = read_table(*db, "nawasikh_verbs");
    if (!rows)
        return out;  // an unreadable table is an empty one
    for (const Row& row : *rows) {
        // Rows marked with anything but exactly "yes" are skipped. Several rows may share a root
        // and present_id, and they gather under one key.
        if (ranking::row_text(row, "in_verbs_db") != "yes")
            continue;
        out[{ranking::row_text(row, "root"), ranking::row_integer(row, "present_id")}].push_back(
            {ranking::row_text(row, "id"), ranking::row_text(row, "family")});
    }
    return out;
}

// Loads the second engine, the resources and the nawasikh table in that order. The first failure
// is returned, so no partly filled context reaches the caller.
Result<RankingContext> build_ranking_context(const DictionaryEngine& engine, const std::string& data_folder)
{
    RankingContext context;
    if (!arabize_only(engine)) {
        // The second engine reads the same databases as the main one but accepts a single source;
        // the options not set here keep their defaults.
        EngineOptions options;
        options.main_db_path = engine.options.main_db_path;
        options.sources = {"arabize"};
        options.derived_db_path = engine.options.derived_db_path;
        auto arabize = load_dictionary_engine(std::move(options));
        if (!arabize)
            return tl::make_unexpected(arabize.error());
        context.arabize_engine = std::move(*arabize);
    }
    auto resources = ranking::load_ranking_resources(data_folder);
    if (!resources)
        return tl::make_unexpected(resources.error());
    auto nawasikh = load_nawasikh(data_folder);
    if (!nawasikh)
        return tl::make_unexpected(nawasikh.error());
    context.resources = std::move(*resources);
    context.nawasikh_by_root = std::move(*nawasikh);
    return context;
}

// The data folder is the one holding the main database: "data/main.db" gives "data". A bare file
// name gives an empty folder, which load_nawasikh takes as the current directory.
Result<RankingContext> open_ranking_context(const DictionaryEngine& engine)
{
    const std::filesystem::path main(engine.options.main_db_path);
    std::string folder = main.parent_path().string();
    // The parent of a root path is the root itself, so such a path names no file, and the current
    // directory is used instead.
    if (main.has_parent_path() && main.parent_path() == main)
        folder = ".";
    else if (main.empty() || main == main.root_path())
        folder = ".";
    return build_ranking_context(engine, folder);
}

// Output order is engine readings, closed-class readings, then names; nothing is sorted or merged
// here. A failure in the names step fails the whole call, including readings already gathered.
Result<std::vector<ranking::RankedReading>> rank_word_readings(const RankingContext& context, const DictionaryEngine& engine,
                                                               std::string_view word, bool analysis_flag,
                                                               const std::optional<std::string>& names_source)
{
    // The engine's word analysis is its template analysis here; the flag has nothing to switch yet.
    (void)analysis_flag;
    // The shared pointer keeps the analysed list alive for as long as the reference below is used.
    const std::shared_ptr<const std::vector<EngineReading>> analysed = shared_template_readings(engine, word);
    const std::vector<EngineReading>& readings = *analysed;

    const std::string bare = text::strip_diacritics(word);
    const std::u32string letters = to_chars(bare);
    // Texts to look up for confirming verbs: the bare word, plus what remains after removing the
    // affixes of each verb reading. The set keeps a stem shared by several readings from being
    // analysed twice.
    std::set<std::string> stems{bare};
    for (const EngineReading& r : readings) {
        if (r.pos != "verb" || (r.prefix.empty() && r.suffix.empty()))
            continue;
        const std::u32string p = to_chars(text::strip_diacritics(r.prefix));
        const std::u32string s = to_chars(text::strip_diacritics(r.suffix));
        // The strict size test comes first because it leaves at least one letter and keeps the
        // subtractions from wrapping. With 6 letters, a prefix of 1 and a suffix of 2, the stem is
        // the 3 letters starting at index 1.
        if (p.size() + s.size() < letters.size() && letters.compare(0, p.size(), p) == 0
            && letters.compare(letters.size() - s.size(), s.size(), s) == 0)
            stems.insert(from_chars(letters.substr(p.size(), letters.size() - p.size() - s.size())));
    }
    // When the main engine is itself the lookup, its own "arabize" verbs confirm themselves.
    const DictionaryEngine& lookup = context.arabize_engine ? *context.arabize_engine : engine;
    std::set<VerbIdentity> arabize_verbs;
    const auto collect_from = [&](const std::vector<EngineReading>& found) {
        for (const EngineReading& r : found) {
            if (r.pos == "verb" && r.source == "arabize")
                arabize_verbs.insert(identity_of(r));
        }
    };
    auto collect = [&](std::string_view text) {
        // The word's own analysis by the same engine is at hand; a second one would copy it out of
        // the cache.
        if (&lookup == &engine && text == word)
            collect_from(readings);
        else
            collect_from(*shared_template_readings(lookup, text));
    };
    for (const std::string& stem : stems)
        collect(stem);
    // The marked spelling is looked up as well, since the stems carry no diacritics from the word.
    if (word != bare)
        collect(word);

    const bool only_arabize = arabize_only(engine);
    std::vector<json::Value> closed = ranking::closed_class_readings(context.resources, word);
    // Sized once: a ranked reading is large, and each regrowth of the list was an allocation of
    // its own beside the moves.
    std::vector<ranking::RankedReading> out;
    out.reserve(readings.size() + closed.size());
    for (const EngineReading& r : readings) {
        std::string tier = "generated";
        std::uint64_t sub_rank = 3;
        // The order of these tests decides the result, as the first match wins. Candidate evidence
        // outranks everything, even a confirmed verb, and a non-verb with both a present_id and
        // "lexicon_attested" stays "generated" with sub-rank 2. A reading matching no test keeps
        // "generated" and 3.
        if (fact_truthy(r, "template_candidate") || fact_is(r, "lexicon_evidence", "candidate")) {
            tier = "candidate";
            sub_rank = 0;
        } else if (r.pos == "verb") {
            if (arabize_verbs.contains(identity_of(r))) {
                tier = "held_lexical";
                sub_rank = 0;
            } else {
                // The exact form was not confirmed, so the verb stays "generated"; a root that has
                // some "arabize" verb in the main engine gives 0, otherwise 1.
                sub_rank = root_has_arabize_verb(engine, r.root) ? 0 : 1;
            }
        } else if (r.present_id) {
            sub_rank = 2;
        } else if (fact_truthy(r, "candidate") && fact_truthy(r, "plural_rule_id")) {
            sub_rank = 1;
        } else if (fact_truthy(r, "lexicon_attested")) {
            tier = "held_lexical";
            sub_rank = 0;
        } else if (fact_is(r, "lexicon_evidence", "lexicon-draft") || fact_is(r, "plural_rule_id", "lexicon-draft")) {
            tier = "held_lexical";
            sub_rank = 1;
        } else if (r.source == "arabize" && fact_truthy(r, "template_id")) {
            sub_rank = 0;
        }
        ranking::RankedReading ranked = ranking::new_ranked_reading(r.pos, tier, sub_rank, engine_reading_to_json(r));
        // The nawasikh marks are added only when the engine is not limited to "arabize", and need
        // a present_id because it is half of the map key.
        if (!only_arabize && r.pos == "verb" && r.present_id) {
            const auto entries = context.nawasikh_by_root.find({r.root, *r.present_id});
            if (entries != context.nawasikh_by_root.end() && !entries->second.empty()) {
                std::string ids;
                std::vector<std::string> families;
                for (const NasikhEntry& e : entries->second) {
                    // Ids are joined one per row, families once each in order of first appearance:
                    // rows 3 and 7 of one family F give ids "3|7" and families "F".
                    ids += (ids.empty() ? "" : "|") + e.id;
                    if (std::find(families.begin(), families.end(), e.family) == families.end())
                        families.push_back(e.family);
                }
                std::string joined;
                for (const auto& f : families)
                    joined += (joined.empty() ? "" : "|") + f;
                ranked.nasikh_ids = std::move(ids);
                ranked.nasikh_families = std::move(joined);
            }
        }
        out.push_back(std::move(ranked));
    }

    for (json::Value& record : closed) {
        if (!record.is_object())
            continue;
        // The sub-rank of a closed-class record is its number of affixes: two prefixes and one
        // suffix give 3. A missing or non-array list adds nothing. The count must be finished
        // before the record is moved away below.
        std::uint64_t n = 0;
        for (const char* key : {"prefix", "suffix"}) {
            if (const json::Value* list = record.get(key); list && list->as_array())
                n += list->as_array()->size();
        }
        out.push_back(ranking::new_ranked_reading("closed_class", "held_closed", n, std::move(record)));
    }

    if (names_source) {
        auto names = proper_name_readings(context.resources, word, *names_source);
        if (!names)
            return tl::make_unexpected(names.error());
        for (auto& r : *names)
            out.push_back(std::move(r));
        // The names-draft nouns come from the engine's noun component, which this engine does not
        // carry, so there are none (as for an engine without nouns).
    }
    return out;
}

// Variants are tried only if the word itself has no reading. The names path is resolved once, so
// the word and its variants use the same file.
Result<std::vector<ranking::RankedReading>> rank_readings_with_variants(const RankingContext& context,
                                                                        const DictionaryEngine& engine, std::string_view word,
                                                                        const RankQueryOptions& options)
{
    const std::optional<std::string> names = names_tsv_path(options.names_path, options.names_disabled);
    auto readings = rank_word_readings(context, engine, word, options.analysis_flag, names);
    if (!readings || !readings->empty() || !options.variants)
        return readings;
    const std::vector<SpellingVariant> variants = spelling_variants(word);
    // The distinct rules in the order the variants first show them, which sets their priority.
    std::vector<std::string> rules;
    for (const auto& v : variants) {
        if (std::find(rules.begin(), rules.end(), v.rule) == rules.end())
            rules.push_back(v.rule);
    }
    // The first rule that yields readings ends the search, but within that rule the readings of
    // every variant are kept. Each is stamped with the rule and the spelling it came from.
    for (const std::string& rule : rules) {
        std::vector<ranking::RankedReading> found;
        for (const auto& v : variants) {
            if (v.rule != rule)
                continue;
            auto ranked = rank_word_readings(context, engine, v.text, options.analysis_flag, names);
            if (!ranked)
                return ranked;
            for (auto& r : *ranked) {
                r.via_variant = rule;
                r.variant_form = v.text;
                found.push_back(std::move(r));
            }
        }
        if (!found.empty())
            return found;
    }
    return std::vector<ranking::RankedReading>{};
}

WordKnowledge quick_word_knowledge(const DictionaryEngine& engine, std::string_view word)
{
    const std::shared_ptr<const std::vector<EngineReading>> analysed = shared_template_readings(engine, word);
    const std::vector<EngineReading>& readings = *analysed;
    WordKnowledge out;
    out.known = !readings.empty();
    // all_of is true for an empty list, so without the test on known an unknown word would be
    // reported as candidate-only.
    out.candidate_only = out.known && std::all_of(readings.begin(), readings.end(), [](const EngineReading& r) {
        return fact_truthy(r, "template_candidate") || fact_is(r, "lexicon_evidence", "candidate");
    });
    return out;
}

Result<WordKnowledge> word_knowledge(const RankingContext& context, const DictionaryEngine& engine, std::string_view word,
                                     const std::optional<std::string>& names_path, const RankQueryOptions& options)
{
    // Without names no ranking is needed. A closed-class match settles the answer as known and not
    // candidate-only, whatever the engine holds.
    if (!names_path) {
        if (!ranking::closed_class_readings(context.resources, word).empty())
            return WordKnowledge{true, false, false};
        return quick_word_knowledge(engine, word);
    }
    auto ranked = rank_word_readings(context, engine, word, options.analysis_flag, names_path);
    if (!ranked)
        return tl::make_unexpected(ranked.error());
    WordKnowledge out;
    out.known = !ranked->empty();
    // One reading without candidate evidence is enough to make this false. The cells are checked
    // as well as the tier, because the facts were flattened into them.
    out.candidate_only = out.known && std::all_of(ranked->begin(), ranked->end(), [](const ranking::RankedReading& r) {
        const json::Value* candidate = r.cells.get("template_candidate");
        const json::Value* evidence = r.cells.get("lexicon_evidence");
        return r.tier == "candidate" || (candidate && ranking::json_truthy(*candidate))
               || (evidence && evidence->is_string() && evidence->str() == "candidate");
    });
    return out;
}

Result<WordKnowledge> word_knowledge_with_variants(const RankingContext& context, const DictionaryEngine& engine,
                                                   std::string_view word, const RankQueryOptions& options)
{
    const std::optional<std::string> names = names_tsv_path(options.names_path, options.names_disabled);
    auto knowledge = word_knowledge(context, engine, word, names, options);
    if (!knowledge || knowledge->known || !options.variants)
        return knowledge;
    // Stops at the first known spelling, in the order the variants were made. The answer then has
    // candidate_only false, whatever was found for that variant.
    for (const SpellingVariant& v : spelling_variants(word)) {
        auto variant = word_knowledge(context, engine, v.text, names, options);
        if (!variant)
            return variant;
        if (variant->known)
            return WordKnowledge{true, true, false};
    }
    return WordKnowledge{};
}

}

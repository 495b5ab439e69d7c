#include "engines/engine-dalilex/readings/readings_query.h"

#include "engines/engine-dalilex/dataset/data_tables.h"
#include "engines/engine-dalilex/readings/case_forms.h"
#include "engines/engine-dalilex/readings/raw_pieces.h"
#include "engines/engine-dalilex/readings/reading_record.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include "base/utf8.h"

#include <algorithm>
#include <numeric>
#include <span>

namespace calvera::dalilex::readings {

namespace {

engine::RankQueryOptions rank_options(const dataset::ReadingsOptions& options)
{
    engine::RankQueryOptions out;
    out.names_path = options.names_table;
    out.names_disabled = options.skip_names;
    out.variants = true;
    out.analysis_flag = false;
    return out;
}

// The table a candidate stands for in the ranker's decision; the text lives as long as the reading.
std::string_view candidate_table(const ranking::RankedReading& r)
{
    if (r.pos == "proper_name")
        return "proper_name";
    if (const json::Value* table = r.cells.get("table"); table && table->is_string() && !table->str().empty())
        return table->str();
    return r.pos;
}

// The candidate without its cells, which the query keeps beside the candidates (they are left in
// the ranked reading).
ReadingCandidate to_candidate(ranking::RankedReading&& r)
{
    ReadingCandidate c;
    c.tier_number = ranking::tier_rank(r.tier);
    c.order = r.sub_rank;
    c.table = std::string(candidate_table(r));
    c.tier = std::move(r.tier);
    c.variant_rule = std::move(r.via_variant);
    c.variant = std::move(r.variant_form);
    c.pos_fine = std::move(r.pos_fine);
    return c;
}

json::Value decision(const std::vector<ranking::RankedReading>& ranked)
{
    std::optional<std::uint64_t> best;
    for (const auto& r : ranked)
        if (r.tier != "candidate")
            best = std::min(best.value_or(ranking::tier_rank(r.tier)), ranking::tier_rank(r.tier));
    // The distinct tables of the best tier, sorted: a word has a handful of readings, so a sorted
    // list of views into them stands for a set of copied texts.
    std::vector<std::string_view> labels;
    std::string_view best_name = "unknown";
    if (best) {
        for (const auto& r : ranked) {
            if (r.tier != "candidate" && ranking::tier_rank(r.tier) == *best) {
                const std::string_view label = candidate_table(r);
                if (const auto at = std::lower_bound(labels.begin(), labels.end(), label); at == labels.end() || *at != label)
                    labels.insert(at, label);
                best_name = r.tier;
            }
        }
    }
    std::string joined;
    for (std::string_view l : labels) {
        if (!joined.empty())
            joined += '|';
        joined += l;
    }
    return json::Value::object({{"ambiguous", json::Value(labels.size() > 1)},
                                {"best_tier", json::Value(best_name)},
                                {"class", json::Value(labels.empty() ? std::string_view("unknown") : std::string_view(joined))},
                                {"decided", json::Value(labels.size() == 1)}});
}

void append_distinct(json::Value& list, const json::Value& value)
{
    json::Array* items = list.as_array();
    if (items && std::find(items->begin(), items->end(), value) == items->end())
        items->push_back(value);
}

}

dataset::DictionaryEngineConfig engine_config(const engine::DictionaryEngine& engine)
{
    return {engine.options.main_db_path, engine.options.sources, engine.options.derived_db_path, engine.options.nouns_db_path};
}

std::string normalize_query_word(std::string_view word)
{
    if (word.size() > 2 && word.starts_with("\xEF\xBB\xBF"))
        word.remove_prefix(3);
    std::u32string out = text::to_chars(text::normalize_arabic_marks(base::trim_whitespace(word)));
    std::erase(out, U'\u0640');
    return text::from_chars(out);
}

Result<json::Value> query_readings(const engine::RankingContext& context, const engine::DictionaryEngine& engine,
                                   const dataset::DictionaryEngineConfig& config, std::string_view word,
                                   const dataset::ReadingsOptions& options)
{
    auto opened = dataset::open_readings_data_set(config, options);
    if (!opened)
        return tl::make_unexpected(opened.error());
    const json::Value* manifest_hash = (*opened)->manifest.get("manifest_hash");
    auto data = dataset::readings_data_set_for((*opened)->folder);
    if (!data)
        return tl::make_unexpected(data.error());

    const std::string w = normalize_query_word(word);
    const std::string bare = text::strip_diacritics(w);
    std::vector<ranking::RankedReading> ranked;
    if (!bare.empty()) {
        auto first = engine::rank_readings_with_variants(context, engine, w, rank_options(options));
        if (!first)
            return tl::make_unexpected(first.error());
        ranked = std::move(*first);
    }
    // The second ranking pass feeds the case forms of noun readings with the cells of attested forms.
    // This ranker reads no second-pass switch, so a second pass would rank the word again to the same
    // candidates: the first pass's cells stand for it.
    const bool noun_candidate = std::any_of(ranked.begin(), ranked.end(), [](const ranking::RankedReading& r) {
        const json::Value* pos = r.cells.get("pos");
        return pos && pos->is_string() && pos->str() == "noun";
    });
    const std::shared_ptr<const dataset::LexiconIndex> lexicon = dataset::lexicon_index_for(config.nouns_db, config.sources);
    const std::shared_ptr<const dataset::TemplateTable> templates = dataset::template_table(config.derived_db);
    const bool arabize_only = !config.sources.empty()
                              && std::all_of(config.sources.begin(), config.sources.end(), [](const std::string& s) { return s == "arabize"; });

    std::vector<std::size_t> order(ranked.size());
    std::iota(order.begin(), order.end(), 0);
    // The decision reads the ranked readings' cells, which then move into the candidates.
    json::Value decided = decision(ranked);
    // The cells stay in one list of their own, in rank order: the records read them as their rows
    // and the case forms as the second pass's cells, so no copy of them is made for either.
    std::vector<ReadingCandidate> candidates;
    std::vector<json::Value> cells_of;
    candidates.reserve(ranked.size());
    cells_of.reserve(ranked.size());
    for (auto& r : ranked) {
        candidates.push_back(to_candidate(std::move(r)));
        cells_of.push_back(std::move(r.cells));
    }
    const std::span<const json::Value> second_pass = noun_candidate ? std::span<const json::Value>(cells_of)
                                                                    : std::span<const json::Value>();
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (candidates[a].tier_number != candidates[b].tier_number)
            return candidates[a].tier_number < candidates[b].tier_number;
        return candidates[a].order < candidates[b].order;
    });

    std::vector<BuiltReading> built;
    built.reserve(order.size());
    const auto id_of = [](const BuiltReading& r) {
        const json::Value* id = r.record.get(Field::reading_id);
        return id && id->is_string() ? id->str() : std::string_view();
    };
    for (std::size_t i : order) {
        BuiltReading reading = build_reading_record(**data, *lexicon, *templates, candidates[i], cells_of[i], arabize_only);
        // A word has a handful of readings: the earlier one with the same id is found by a look
        // along them, where a table of the ids cost a copy of each and the table's own blocks.
        const std::string_view id = id_of(reading);
        const auto kept = std::find_if(built.begin(), built.end(), [&](const BuiltReading& b) { return id_of(b) == id; });
        if (kept != built.end()) {
            ReadingCells& earlier = kept->record;
            append_distinct(earlier[Field::sources], *reading.record.get(Field::source));
            append_distinct(earlier[Field::row_statuses], *reading.record.get(Field::row_status));
            continue;
        }
        built.push_back(std::move(reading));
    }
    CellsContext cells{context, engine, **data, second_pass, w, {}, {}};
    // The cells step ranks the bare word without names; with names skipped here as well, the first
    // pass already is that ranking (a word without a noun candidate has no noun readings to rank for).
    if (options.skip_names && w == bare)
        cells.first_pass_word = bare;
    build_reading_cells(cells, built);
    std::vector<json::Value> finished = finish_readings(**data, std::move(built));

    std::string kind = "none";
    if (!finished.empty()) {
        const auto has = [&](const char* key, bool value) {
            return std::any_of(finished.begin(), finished.end(), [&](const json::Value& r) {
                const json::Value* v = r.get(key);
                return v && v->type() == json::Value::Type::Bool && v->boolean() == value;
            });
        };
        kind = has("via_variant", true) ? "via_variant" : has("candidate", false) ? "exact" : "candidate_only";
    }
    if (!finished.empty()) {
        const std::vector<RawCluster> clusters = raw_clusters(word);
        for (json::Value& reading : finished)
            reading.set("pieces", build_raw_pieces(word, clusters, reading, (*data)->affix_slots));
    }

    // Made in one piece, in the byte order of the keys, rather than member by member.
    std::vector<json::Member> members;
    members.reserve(10);
    members.push_back({"bare", json::Value(bare)});
    members.push_back({"decision", std::move(decided)});
    members.push_back({"manifest", manifest_hash ? *manifest_hash : json::Value()});
    members.push_back({"normalised", json::Value(w != word)});
    members.push_back({"query", json::Value(word)});
    members.push_back({"readings", json::Value(json::Array(std::move(finished)))});
    members.push_back({"result_kind", json::Value(kind)});
    members.push_back({"schema", json::Value("readings-v1")});
    members.push_back({"trusted_pair", json::Value(lexicon->origins.has_value())});
    members.push_back({"word", json::Value(w)});
    return json::Value(json::Object::from_unsorted(std::move(members)));
}

Result<json::Value> query_word_knowledge(const engine::RankingContext& context, const engine::DictionaryEngine& engine,
                                         std::string_view word, const dataset::ReadingsOptions& options)
{
    const std::string w = normalize_query_word(word);
    engine::WordKnowledge known;
    if (!text::strip_diacritics(w).empty()) {
        auto checked = engine::word_knowledge_with_variants(context, engine, w, rank_options(options));
        if (!checked)
            return tl::make_unexpected(checked.error());
        known = *checked;
    }
    return json::Value::object({{"candidate_only", json::Value(known.candidate_only)},
                                {"known", json::Value(known.known)},
                                {"via_variant", json::Value(known.known_via_variant)}});
}

}

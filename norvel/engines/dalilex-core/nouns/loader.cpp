/*
 * Fills one in-memory noun data set from database tables, optional side files and a user lexicon,
 * then derives the lookup indexes from it. Rows are filtered by the enabled sources and stored in
 * vectors; many indexes hold positions in those vectors, so a vector must not be reordered or
 * shortened once its index exists. The lexicon rows of both databases go through one cleaning and
 * grouping step that also links listed plurals to their singulars. Failed reads of the main inputs
 * end the load through TRY, while a missing base database or a malformed meta value only leaves
 * its member empty.
 */
#include "engines/dalilex-core/nouns/loader.h"

#include "engines/dalilex-core/nouns/plural_rules.h"
#include "engines/dalilex-core/nouns/rule_forms.h"
#include "engines/dalilex-core/nouns/template_indexes.h"
#include "engines/dalilex-core/nouns/tsv_records.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"
#include "engines/dalilex-core/text/templates.h"

#include "base/env.h"
#include "base/try.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace calvera::dalilex::nouns {

namespace fs = std::filesystem;

#ifndef CALVERA_DALILEX_FALLBACK_DATA
// Relative to the working folder unless the build defines it; noun_data_folder appends
// "../../data", so the default ends up as "../../data".
#define CALVERA_DALILEX_FALLBACK_DATA "."
#endif

namespace {

// The parent of a path as the loader needs it: a bare file name has the working folder (the
// empty path) as parent, a root or empty path has none.
std::optional<fs::path> parent_folder(const std::string& main_db)
{
    const fs::path path(main_db);
    if (main_db.empty() || path == path.root_path())
        return std::nullopt;
    return path.parent_path();
}

// The error_code overload reports a failed file-system query as false instead of throwing, so a
// path that cannot be examined counts as no file.
bool is_regular(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Does not throw either: a path that cannot be examined counts as no folder, which sends the
// callers on to their fallback.
bool is_dir(const fs::path& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

void read_nisba_bases(const EngineLoadOptions& options, NounDataSet& data)
{
    const auto parent = parent_folder(options.main_db);
    if (!parent)
        return;
    // An empty parent joins to plain "bases.db", which is then looked up in the working folder.
    const fs::path bases = *parent / "bases.db";
    if (!is_regular(bases))
        return;
    // The base rules are optional: a broken base database leaves them empty.
    auto db = Database::open_read_only(bases.string());
    if (!db)
        return;
    auto rows = read_table(*db, "nisba_bases");
    if (!rows)
        return;
    nisba_base_rules_from_rows(*rows, data.nisba_base_rules);
}

// The proclitic combinations that may stand before a noun, with their vowels: conjunction
// outermost, then preposition, then the article, whose alef drops after لِ (لِلْ).
std::vector<CliticPrefix> make_clitic_prefixes()
{
    struct Part {
        std::string_view bare;
        std::string_view vocalized;
    };
    // The empty first part stands for a missing conjunction or, in the next table, a missing
    // preposition, so the loops also yield the article alone and the empty prefix. In all 3 x 4 x
    // 2 = 24 prefixes come out, the empty one first.
    static constexpr Part kConjunctions[] = {{"", ""}, {"\u0648", "\u0648\u064E"}, {"\u0641", "\u0641\u064E"}};
    static constexpr Part kPrepositions[] = {
        {"", ""}, {"\u0628", "\u0628\u0650"}, {"\u0643", "\u0643\u064E"}, {"\u0644", "\u0644\u0650"}};
    std::vector<CliticPrefix> out;
    for (const auto& c : kConjunctions) {
        for (const auto& p : kPrepositions) {
            const std::string bare = std::string(c.bare) + std::string(p.bare);
            const std::string vocalized = std::string(c.vocalized) + std::string(p.vocalized);
            const bool preposition = !p.bare.empty();
            // The two flags say whether the prefix holds the article and whether it holds a
            // preposition, in that order.
            out.push_back({bare, vocalized, false, preposition});
            // For وَ plus لِ this branch gives ولل and وَلِلْ; for وَ plus بِ the other one gives
            // وبال and وَبِالْ.
            if (p.bare == "\u0644")
                out.push_back({std::string(c.bare) + "\u0644\u0644", vocalized + "\u0644\u0652", true, true});
            else
                out.push_back({bare + "\u0627\u0644", vocalized + "\u0627\u0644\u0652", true, preposition});
        }
    }
    return out;
}

// Works in passes that depend on each other: rows are cleaned and grouped, the grouped rows get
// their final positions in data.entries, every listed plural is collected, and only then is each
// entry checked for parents. The last pass cannot be merged into the one before it, since a
// singular may stand after its plural.
void prepare_entries(std::vector<Row> rows, NounDataSet& data)
{
    // Entries with equal bare lemmas stand together, in the order of their first appearance.
    std::vector<std::string> order;
    std::unordered_map<std::string, std::vector<Row>> groups;
    for (auto& row : rows) {
        std::string lemma = std::string(json_field_str(row, "lemma_bare"));
        // A row without a bare lemma gets one from its vocalized lemma; the result is written back
        // below, so later code can rely on "lemma_bare" being filled.
        if (lemma.empty())
            lemma = text::strip_diacritics(json_field_str(row, "lemma_vocalized"));
        // Entries whose words are not purely Arabic cannot be reached by any Arabic lookup.
        if (!text::is_arabic_letters(lemma))
            continue;
        row.set("lemma_bare", json::Value(lemma));
        // Keeps the root as the lexicon gave it under a key of its own; rows composed by rule
        // leave this key empty, or copy it from a confirming entry.
        row.set("_lexicon_root", json::Value(std::string(json_field_str(row, "root"))));
        std::string vocalized = std::string(json_field_str(row, "lemma_vocalized"));
        if (vocalized.empty())
            vocalized = lemma;
        // "_vocalized" is the form with normalized marks, or the bare lemma when the row has no
        // vowels, while "lemma_vocalized" stays as it was read.
        row.set("_vocalized", json::Value(text::normalize_arabic_marks(vocalized)));
        // The hash map has no useful order, so a lemma is noted in the order list the first time
        // it is met and the groups are later emptied in that order.
        auto [it, inserted] = groups.try_emplace(lemma);
        if (inserted)
            order.push_back(lemma);
        it->second.push_back(std::move(row));
    }
    for (const auto& lemma : order) {
        for (auto& row : groups[lemma])
            data.entries.push_back(std::move(row));
    }
    // Plural parents: the listed plurals of every entry point back at their singular. An entry is
    // the plural of another only when its vowels agree with the listed plural and the root is the
    // same: كِتَاب is not the plural كُتَّاب of كَاتِب though both are written كتاب.
    struct Listed {
        // Position of the singular in data.entries.
        std::size_t entry;
        // The listed plural with its vowels, needed to tell apart plurals that share their
        // letters.
        std::string plural;
    };
    std::unordered_map<std::string, std::vector<Listed>> listed;
    for (std::size_t i = 0; i < data.entries.size(); ++i) {
        const Row& entry = data.entries[i];
        for (const auto& plural : split_list(json_field_str(entry, "plurals"))) {
            if (plural.empty())
                continue;
            const std::string bare = text::strip_diacritics(plural);
            auto& list = data.plural_index[bare];
            // An entry that lists two plurals with the same letters is indexed once here, but both
            // stay in the listed map because their vowels may differ.
            if (std::find(list.begin(), list.end(), i) == list.end())
                list.push_back(i);
            listed[bare].push_back({i, plural});
        }
    }
    for (std::size_t i = 0; i < data.entries.size(); ++i) {
        Row& entry = data.entries[i];
        const std::string lemma(json_field_str(entry, "lemma_bare"));
        // A set, so that two singular entries with the same vocalized lemma give one parent and
        // the parents come out sorted.
        std::set<std::string> parents;
        if (const auto found = listed.find(lemma); found != listed.end()) {
            for (const auto& [j, plural] : found->second) {
                const Row& singular = data.entries[j];
                // Skips the entry itself and its homographs, which share the bare lemma, and
                // singulars of another root. Two empty roots count as equal.
                if (json_field_str(singular, "lemma_bare") == lemma || json_field_str(singular, "root") != json_field_str(entry, "root"))
                    continue;
                if (text::vocalized_forms_agree(json_field_str(entry, "lemma_vocalized"), plural))
                    parents.insert(std::string(json_field_str(singular, "lemma_vocalized")));
            }
        }
        json::Array list;
        for (const auto& p : parents)
            list.emplace_back(p);
        // Read before the list is moved into the row on the next line.
        const bool is_plural = !list.empty();
        entry.set("_plural_parents", json::Value(std::move(list)));
        entry.set("_is_plural", json::Value(is_plural));
        data.lemma_bare_index[lemma].push_back(i);
        // These are the UTF-8 bytes of أ, إ, ؤ, ئ and ء. A lemma with none of them stays out of
        // the folded index and is found by its bare letters.
        if (lemma.find("\xD8\xA3") != std::string::npos || lemma.find("\xD8\xA5") != std::string::npos ||
            lemma.find("\xD8\xA4") != std::string::npos || lemma.find("\xD8\xA6") != std::string::npos ||
            lemma.find("\xD8\xA1") != std::string::npos)
            data.folded_lemma_index[text::fold_hamza_seats(lemma)].push_back(i);
        const std::string root(json_field_str(entry, "root"));
        if (!root.empty())
            data.root_set.insert(root);
    }
}

// Entries whose vocalised lemma spells other letters than their bare lemma (a seat written
// differently, a long vowel) are found under the vocalised letters too.
void index_vocalized_bare(NounDataSet& data)
{
    for (std::size_t i = 0; i < data.entries.size(); ++i) {
        const Row& entry = data.entries[i];
        const std::string key = text::strip_diacritics(text::tidy_vocalized_form(json_field_str(entry, "lemma_vocalized")));
        // Equal keys are left out because lemma_bare_index has them already. An entry therefore
        // cannot be found in both indexes under the same letters, and noun_entries_for_word relies
        // on this to add it once.
        if (key != json_field_str(entry, "lemma_bare"))
            data.vocalized_bare_index[key].push_back(i);
    }
}

// Prepares the templates with which a plural is traced back to its singular. A rule without a stem
// placeholder gives one candidate; a rule with one is rendered for each pattern it covers. Each
// candidate keeps the rule's position in plural_rules and the pattern ids it applies to.
void build_plural_template_candidates(NounDataSet& data)
{
    for (std::size_t k = 0; k < data.plural_rules.size(); ++k) {
        const Row& rule = data.plural_rules[k];
        if (json_field_str(rule, "number") == "dual")
            continue;
        const std::string_view templ = json_field_str(rule, "plural_template");
        std::set<std::string> applies;
        for (auto& item : applies_to_list(rule))
            applies.insert(std::move(item));
        // The closing brace is left out of the search, so a placeholder with more text after
        // "stem" is recognised too.
        if (templ.find("{stem") == std::string_view::npos) {
            data.plural_template_candidates.push_back({std::string(templ), k, {applies.begin(), applies.end()}});
            continue;
        }
        // An "ending:" condition does not name patterns, so such a rule is rendered for every
        // loaded pattern: with 40 patterns it adds 40 candidates. Otherwise only the patterns
        // named in the list are used.
        const bool by_ending =
            std::any_of(applies.begin(), applies.end(), [](const std::string& item) { return item.starts_with("ending:"); });
        for (const auto& pattern : data.patterns) {
            const std::string id(json_field_str(pattern, "pattern_id"));
            if (!by_ending && !applies.contains(id))
                continue;
            // The digits take the place of root letters, so the rendered plural is itself a
            // template with numbered slots.
            const std::string base = text::fill_template(json_field_str(pattern, "template"), "12345");
            data.plural_template_candidates.push_back({render_rule_form(templ, base, "12345"), k, {id}});
        }
    }
}

}

// All or nothing: one member of the wrong shape discards those already read. {"a":[1,2]} gives one
// key with two ids, {"a":[1,2],"b":"x"} gives an empty map.
std::map<std::string, std::vector<std::int64_t>> parse_root_types(std::string_view value)
{
    std::map<std::string, std::vector<std::int64_t>> out;
    auto parsed = json::parse(value);
    if (!parsed || !parsed->is_object())
        return {};
    for (const auto& member : parsed->as_object()->members()) {
        const json::Array* ids = member.value.as_array();
        if (!ids)
            return {};
        std::vector<std::int64_t> list;
        for (const auto& id : *ids) {
            const auto n = id.as_i64();
            // A number held as floating point is refused whatever as_i64 returns for it.
            if (!n || id.is_f64())
                return {};
            list.push_back(*n);
        }
        out[member.key] = std::move(list);
    }
    return out;
}

// The rules keep the order of the JSON array, repeats included. A single bad pair empties the
// result: [["x","y"],["z"]] gives no rules at all.
std::vector<std::pair<std::string, std::string>> parse_hamza_rules(std::string_view value)
{
    std::vector<std::pair<std::string, std::string>> out;
    auto parsed = json::parse(value);
    if (!parsed || !parsed->is_array())
        return {};
    for (const auto& pair : *parsed->as_array()) {
        const json::Array* items = pair.as_array();
        // The size is tested first, so the two element accesses stay within the array.
        if (!items || items->size() != 2 || !(*items)[0].is_string() || !(*items)[1].is_string())
            return {};
        out.emplace_back(std::string((*items)[0].str()), std::string((*items)[1].str()));
    }
    return out;
}

std::string noun_data_folder(const std::string& folder)
{
    if (is_dir(folder))
        return folder;
    // Returned without testing that it exists; a missing folder shows only when a list is read
    // from it.
    return (fs::path(CALVERA_DALILEX_FALLBACK_DATA) / "../../data").lexically_normal().string();
}

// Tries three places in turn: the environment variable, the "../data" folder next to the main
// database's folder, and the build-time fallback.
std::string resolve_data_folder(const EngineLoadOptions& options)
{
    // A non-empty value wins as it stands, without a test that the folder exists; an empty one
    // counts as unset.
    if (auto value = base::env::get(kDataDirVar); value && !value->empty())
        return *value;
    const auto parent = parent_folder(options.main_db);
    // "db/main.db" gives "db/../data"; a bare file name, or a path without a parent, gives
    // "./../data".
    const fs::path candidate = (parent && !parent->empty() ? *parent : fs::path(".")) / "../data";
    if (is_dir(candidate))
        return candidate.string();
    return noun_data_folder(candidate.string());
}

Result<std::unique_ptr<NounDataSet>> load_noun_data_set(const std::optional<std::string>& nouns_db,
                                                        const EngineLoadOptions& options,
                                                        const std::vector<Row>& verb_rows)
{
    // Stays closed when no nouns database is given. The table helper then returns no rows, so a
    // user lexicon alone can still fill the entries.
    Database db;
    if (nouns_db)
        db = TRY(Database::open_read_only(*nouns_db));
    const auto& sources = options.sources;
    const bool rule_draft = std::find(sources.begin(), sources.end(), "rule-draft") != sources.end();
    // True only when "arabize" is the single enabled source; next to any other source it is false.
    const bool arabize_only = sources.size() == 1 && sources.front() == "arabize";
    const auto table = [&](std::string_view name) -> Result<std::vector<Row>> {
        if (!db.is_open())
            return std::vector<Row>{};
        return read_table(db, name);
    };

    auto data = std::make_unique<NounDataSet>();
    data->types = keep_rows_of_sources(TRY(table("types")), sources);
    data->patterns = keep_rows_of_sources(TRY(table("patterns")), sources);
    data->plural_rules = keep_rows_of_sources(TRY(table("plural_rules")), sources);
    // A row without "arabize_id" goes to the inflection rows if its source is enabled. A row with
    // one is kept only in arabize-only mode and is dropped when, say, "arabize" is enabled
    // together with another source.
    for (auto& row : TRY(table("inflection"))) {
        const auto source = json_field_str(row, "source");
        const bool enabled = std::find(sources.begin(), sources.end(), source) != sources.end();
        const bool arabize_row = !json_field_str(row, "arabize_id").empty();
        if (enabled && !arabize_row)
            data->inflection.push_back(row);
        else if (arabize_only && source == "arabize" && arabize_row)
            data->arabize_rows.push_back(row);
    }
    data->rule_draft = rule_draft;
    data->arabize_only = arabize_only;
    data->clitic_prefixes = make_clitic_prefixes();

    read_nisba_bases(options, *data);

    if (rule_draft) {
        const fs::path lists = fs::path(resolve_data_folder(options)) / "nouns";
        for (auto& row : TRY(read_tsv_records((lists / "gender_samai.tsv").string()))) {
            const std::string key = text::strip_diacritics(json_field_str(row, "lemma"));
            // Several rows may share a bare lemma and all are kept, whereas in the compounds below
            // a later row replaces an earlier one.
            data->samai_gender[key].push_back(std::move(row));
        }
        for (auto& row : TRY(read_tsv_records((lists / "idh_compounds.tsv").string()))) {
            const std::string key = text::strip_diacritics(json_field_str(row, "lemma"));
            data->idh_compounds[key] = std::move(row);
        }
    }

    for (std::size_t i = 0; i < data->inflection.size(); ++i) {
        const Row& row = data->inflection[i];
        data->inflection_index[{std::string(json_field_str(row, "ending_class")), std::string(json_field_str(row, "number")),
                                std::string(json_field_str(row, "state"))}]
            .push_back(i);
    }
    for (std::size_t i = 0; i < data->plural_rules.size(); ++i) {
        const Row& rule = data->plural_rules[i];
        auto items = applies_to_list(rule);
        std::sort(items.begin(), items.end());
        // Sorting brings equal items together for unique, so a rule that lists a, b, a is indexed
        // once under a and once under b.
        items.erase(std::unique(items.begin(), items.end()), items.end());
        for (const auto& item : items) {
            if (!item.empty())
                data->rules_by_applies_to[item].push_back(i);
        }
        if (const std::string fixed = lexical_fixed_singular(rule); !fixed.empty())
            data->rules_by_lexical_singular[fixed].push_back(i);
        // If two rules share an id, the later one is found; the same holds for the pattern and
        // type indexes below.
        data->rule_index[std::string(json_field_str(rule, "rule_id"))] = i;
        const auto singular = json_field_str(rule, "example_singular");
        if (text::is_arabic_letters(singular) && text::is_arabic_letters(json_field_str(rule, "example_plural")))
            data->rules_by_example_singular[text::strip_diacritics(singular)].push_back(i);
    }
    if (db.is_open()) {
        for (const auto& row : TRY(read_table(db, "meta"))) {
            const auto key = json_field_str(row, "key");
            if (key == "root_types")
                data->root_types = parse_root_types(json_field_str(row, "value"));
            else if (key == "hamza_rules")
                data->hamza_rules = parse_hamza_rules(json_field_str(row, "value"));
        }
    }
    for (std::size_t i = 0; i < data->patterns.size(); ++i)
        data->pattern_index[std::string(json_field_str(data->patterns[i], "pattern_id"))] = i;
    for (std::size_t i = 0; i < data->types.size(); ++i) {
        const Row& type = data->types[i];
        const std::string id(json_field_str(type, "type_id"));
        data->type_index[id] = i;
        // Several types may carry the same Arabic label, so each label keeps a list of ids.
        data->type_ids_by_value_ar[std::string(json_field_str(type, "value_ar"))].push_back(id);
    }

    std::vector<Row> lexicon;
    for (auto& row : TRY(table("lexicon"))) {
        const auto source = json_field_str(row, "source");
        if (std::find(sources.begin(), sources.end(), source) != sources.end())
            lexicon.push_back(std::move(row));
    }
    if (options.user_lexicon_db) {
        auto user_db = TRY(Database::open_read_only(*options.user_lexicon_db));
        for (auto& row : TRY(read_table(user_db, "lexicon"))) {
            // Overwrites whatever source the row names: user rows are not filtered by the enabled
            // sources and are marked as the user's own.
            row.set("source", json::Value("user"));
            row.set("_lexicon_evidence", json::Value("user"));
            lexicon.push_back(std::move(row));
        }
    }
    // Both lexicons go in together, because grouping and plural links have to reach across them.
    // Within a lemma, user rows come after the others.
    prepare_entries(std::move(lexicon), *data);
    for (const auto& verb : verb_rows)
        data->root_set.insert(std::string(json_field_str(verb, "root_norm")));
    // A root written with a final alef maqsura is also known by its yeh (رمى, رمي).
    std::vector<std::string> yeh_variants;
    // The variants are collected first and inserted after the loop, so the set does not change
    // while it is walked.
    for (const auto& root : data->root_set) {
        // The final letter takes two bytes in UTF-8, so a size above 2 means that something stands
        // before it. رمى has six bytes: four are kept and the yeh is added.
        if (root.size() > 2 && root.ends_with("\u0649"))
            yeh_variants.push_back(root.substr(0, root.size() - 2) + "\u064A");
    }
    data->root_set.insert(yeh_variants.begin(), yeh_variants.end());
    if (rule_draft)
        index_vocalized_bare(*data);
    // The builders receive the whole data set, so they run once the rows and the root set are
    // complete.
    build_plural_template_candidates(*data);
    build_rule_draft_index(*data);
    build_pattern_matchers(*data);
    build_arabize_template_index(*data);
    return data;
}

}

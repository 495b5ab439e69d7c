/*
 * Builds a queryable DictionaryEngine from read-only SQLite databases. load_dictionary_engine goes
 * in a fixed order: correction groups, verbs, templates and affixes, compilation, row counts and
 * nouns, since a verb takes its `_group` from the correction groups and the draft completion walks
 * the verb indexes. Rows are tagged in place with keys such as `_group`, `_weak_quad` and
 * `_noun_rules`, which template_applies_to_verb reads to pair templates with verbs. Both template
 * passes fill one TemplateTables, the input of compile_templates. The source name "rule-draft"
 * acts as a switch that changes filtering and root normalization and adds generated rows.
 */
#include "engines/engine-dalilex/engine/dictionary_engine.h"

#include "engines/dalilex-core/derived/root_constraints.h"
#include "engines/dalilex-core/nouns/loader.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/templates.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace calvera::dalilex::engine {

namespace {

using text::to_chars;
using text::from_chars;

bool contains(const std::vector<std::string>& list, std::string_view text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Keeps the order of first insertion and ignores an index that is already listed. The search is
// linear.
void file_once(std::vector<std::size_t>& list, std::size_t index)
{
    if (std::find(list.begin(), list.end(), index) == list.end())
        list.push_back(index);
}

// The text is moved only when it is new, so a duplicate leaves the list and its order untouched.
void append_unique(std::vector<std::string>& list, std::string text)
{
    if (!contains(list, text))
        list.push_back(std::move(text));
}

// A missing key counts as false, and so does a value of another type, such as the number 1.
bool is_true(const Row& row, std::string_view key)
{
    const json::Value* v = row.get(key);
    return v && v->is_bool() && *v->as_bool();
}

// Draft replacement and correction-group overrides both compare rows by these four ids, so the
// field order must be the same wherever a key is built.
SlotKey slot_key(const Row& row)
{
    return {json_field_i64(row, "type_id"), json_field_i64(row, "present_id"), json_field_i64(row, "tense_id"),
            json_field_i64(row, "person_id")};
}

// "correction-group:N" with an optionally signed decimal N of at least one digit.
std::optional<std::int64_t> correction_group_of_note(std::string_view note)
{
    constexpr std::string_view kLead = "correction-group:";
    if (!note.starts_with(kLead))
        return std::nullopt;
    const std::string_view rest = note.substr(kLead.size());
    std::string_view digits = rest;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    // The digits are checked before conversion, so "correction-group:-12" yields a group, while
    // "correction-group:", "correction-group:+" and "correction-group:7a" yield none and the row
    // counts as ungrouped.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // The number goes through a temporary row so that json_field_i64 converts it, sign included,
    // just as it reads the other integer fields.
    Row probe;
    probe.set("n", json::Value(rest));
    return json_field_i64(probe, "n");
}

// The main pass drops templates of tenses outside this list. Tenses 23 to 26 belong here too,
// although in draft mode their suffixes are copied from 21 and 22.
bool is_kept_verb_tense(std::int64_t tense)
{
    switch (tense) {
    case 11: case 12: case 21: case 22: case 23: case 24: case 25: case 26: case 30: return true;
    default: return false;
    }
}

// The range has a gap: 112 and 113 get no root constraints, while 114 does.
bool noun_rules_for_tense(std::int64_t tense) { return (tense >= 101 && tense <= 111) || tense == 114; }

std::string normalize_verb_root(std::string_view root, std::int64_t type, std::int64_t present, bool rule_draft)
{
    return text::normalize_root(root, type, present, rule_draft);
}

}

// The match is exact and case-sensitive, so the draft mode is on just when the source list holds
// this very string.
bool rule_draft_switch(const EngineOptions& options) { return contains(options.sources, "rule-draft"); }

// Appends one database's rows to tables, which the caller shares between both passes. The main
// pass also records group overrides and draft prefixes on the engine. An unreadable templates
// table is an error and leaves tables as they were.
Result<void> load_template_tables(DictionaryEngine& engine, const Database& db, TemplatePass pass, TemplateTables& tables)
{
    auto rows = read_table(db, "templates");
    if (!rows)
        return tl::make_unexpected(rows.error());
    const bool draft = engine.rule_draft();

    // Draft slots are gathered in a loop of their own because an "arabize" row may come before the
    // draft row that replaces it. Deciding in a single loop would make the result depend on row
    // order.
    std::set<SlotKey> draft_keys;
    for (const Row& row : *rows) {
        if (json_field_str(row, "source") == "rule-draft")
            draft_keys.insert(slot_key(row));
    }

    std::set<std::int64_t> tenses_seen;
    for (Row& row : *rows) {
        if (!contains(engine.options.sources, json_field_str(row, "source")))
            continue;
        const std::int64_t tense = json_field_i64(row, "tense_id");
        if (pass == TemplatePass::Main) {
            // The group is recorded before the tense filter, so a row that is dropped below still
            // registers its group for its slot. template_applies_to_verb uses that set to keep
            // ungrouped templates away from verbs of the group.
            if (auto group = correction_group_of_note(json_field_str(row, "note"))) {
                row.set("_group", json::Value(*group));
                engine.template_group_keys[slot_key(row)].insert(*group);
            }
            if (!is_kept_verb_tense(tense))
                continue;
            row.set("pos", json::Value("verb"));
        } else {
            if (draft) {
                // A draft template replaces the "arabize" one of the same type, present, tense and
                // person. Slots without a draft row keep their "arabize" row.
                if (json_field_str(row, "source") == "arabize" && draft_keys.contains(slot_key(row)))
                    continue;
                if (json_field_str(row, "context") == "retained")
                    continue;
                const bool has_both = row.contains("stem_class") && row.contains("context");
                // The flag needs both columns on the row and a tense in the constrained range.
                // When it is false, template_applies_to_verb skips the root constraint.
                row.set("_noun_rules", json::Value(has_both && noun_rules_for_tense(tense)));
            }
            // Noun templates start at tense 101. Lower tenses are left to the main pass, so a verb
            // template in the derived database is not added a second time.
            if (tense < 101)
                continue;
            row.set("pos", json::Value("noun"));
        }
        // Recorded only for rows that passed the filters, so the blank affixes added below go to
        // tenses that really have a template in this pass.
        tenses_seen.insert(tense);
        tables.rows.push_back(std::move(row));
    }

    for (const auto& [table, map] : {std::pair{"prefixes", &tables.prefixes}, std::pair{"suffixes", &tables.suffixes}}) {
        auto affixes = read_table(db, table);
        if (!affixes)
            continue;  // a missing affix table is an empty one
        for (const Row& row : *affixes) {
            // Affixes are filtered by source in the main pass only. The derived pass takes all of
            // them, though its templates are still filtered.
            if (pass == TemplatePass::Main && !contains(engine.options.sources, json_field_str(row, "source")))
                continue;
            std::string letters(json_field_str(row, "chars"));
            const std::int64_t tense = json_field_i64(row, "tense_id");
            // The draft prefix is stored before letters is moved into the affix list; in the
            // opposite order it would be stored from a moved-from string. The pointer comparison
            // limits this to the prefixes table, as the loop serves both.
            if (pass == TemplatePass::Main && map == &tables.prefixes && json_field_str(row, "source") == "rule-draft"
                && row.contains("tense_id"))
                engine.draft_prefixes.emplace(letters, tense);
            append_unique((*map)[tense], std::move(letters));
        }
    }

    if (pass == TemplatePass::Derived) {
        // A noun template without affixes of its own still takes the bare stem.
        for (std::int64_t tense : tenses_seen) {
            for (auto* map : {&tables.prefixes, &tables.suffixes}) {
                auto& list = (*map)[tense];
                // The blank goes in only when the list is empty. A tense that already has affixes,
                // from either pass, gets no blank from here.
                if (list.empty())
                    list.emplace_back();
            }
        }
    }
    if (pass == TemplatePass::Main && draft) {
        // The subjunctive and jussive take the indicative's object suffixes.
        const std::vector<std::string> active = tables.suffixes.contains(21) ? tables.suffixes[21] : std::vector<std::string>{};
        const std::vector<std::string> passive = tables.suffixes.contains(22) ? tables.suffixes[22] : std::vector<std::string>{};
        tables.suffixes[23] = active;
        tables.suffixes[24] = active;
        tables.suffixes[25] = passive;
        tables.suffixes[26] = passive;
    }
    return {};
}

namespace {

// The conjugation rows of the weak quadriliteral verbs of one (type, present 7) pair.
void synthesize_weak_quad_rows(std::int64_t type, TemplateTables& tables)
{
    // Endings for tenses 11 and 12. Person 3 has no case and would fall to the default, which is
    // the ending of person 42, so callers must handle person 3 before calling.
    auto past_end = [](std::int64_t person) -> std::string {
        switch (person) {
        case 1: return "Q";
        case 2: return "Qا";
        case 11: return "QتX";
        case 12: return "QتQا";
        case 13: return "XنQ";
        case 21: return "XتQ";
        case 22: return "XتEمQا";
        case 23: return "XتEمX";
        case 31: return "XتA";
        case 32: return "XتEمQا";
        case 33: return "XتEن~Q";
        case 41: return "XتE";
        default: return "XنQا";
        }
    };
    auto ends_with = [](const std::string& t, std::string_view e) { return t.size() >= e.size() && t.ends_with(e); };

    struct Built {
        std::int64_t tense, person;
        std::string pattern;
    };
    std::vector<Built> built;
    const std::vector<std::int64_t> persons_30 = {21, 22, 23, 31, 32, 33};
    const std::vector<std::int64_t> persons = {1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33, 41, 42};
    for (std::int64_t tense : {11, 12, 21, 22, 30}) {
        // The base is cut by bytes, which works because it is plain ASCII: "1Q2X3A4" gives s =
        // "1Q2X3" and v = "A". The final 4 is dropped because the weak last letter is spelled out
        // per person below, or left out.
        const std::string base = tense == 11 ? "1Q2X3Q4" : tense == 12 ? "1E2X3A4" : tense == 22 ? "1Q2X3Q4" : "1Q2X3A4";
        const std::string s = base.substr(0, 5);
        const std::string v = base.substr(5, 1);
        for (std::int64_t person : tense == 30 ? persons_30 : persons) {
            std::string p;
            if (tense == 11) {
                // Persons 1, 3, 11 and 12 replace or lose the ي, and the rest keep it. Person 2
                // becomes "1Q2X3Q" + "ي" + "Qا", and person 11 becomes "1Q2X3QتX" with no weak
                // letter.
                if (person == 1) p = s + "Qى";
                else if (person == 3) p = s + "QوXا";
                else if (person == 11) p = s + "QتX";
                else if (person == 12) p = s + "QتQا";
                else p = s + "Q" + "ي" + past_end(person);
            } else if (tense == 12) {
                if (person == 3) {
                    p = s + "Eوا";
                } else {
                    std::string end = past_end(person);
                    // In tense 12 the ي follows A and takes no X of its own, so the leading X of
                    // the ending is removed. Person 21 turns "XتQ" into "تQ" and gives
                    // "1E2X3AيتQ".
                    if (end.starts_with('X'))
                        end.erase(0, 1);
                    p = s + v + "ي" + end;
                }
            } else {
                // v is "A" for tenses 21 and 30 and "Q" for 22, so the "Q" choices below apply to
                // tense 22 alone. For person 3, tense 21 gives "1Q2X3EونQ" and tense 22 gives
                // "1Q2X3QوXنQ", both before the prefix is added.
                const std::string w = v == "A" ? "ي" : "ى";
                if (person == 2 || person == 12 || person == 22 || person == 32)
                    p = s + v + "ي" + (tense == 30 ? "Qا" : "QانA");
                else if (person == 3 || person == 23)
                    p = s + (v == "Q" ? "QوX" : "Eو") + (tense == 30 ? "ا" : "نQ");
                else if (person == 13 || person == 33)
                    p = s + v + "ي" + (v == "Q" ? "XنQ" : "نQ");
                else if (person == 31)
                    p = s + (v == "Q" ? "QيX" : "Aي") + (tense == 30 ? "" : "نQ");
                else
                    p = tense == 30 ? s + v : s + v + w;
                if (tense != 30) {
                    // Tense 30 takes no prefix. In tenses 21 and 22, person 13 shares ي with
                    // persons 1 to 3, and the persons not named here take ت.
                    const std::string prefix = (person == 1 || person == 2 || person == 3 || person == 13) ? "ي"
                                               : person == 41 ? "أ" : person == 42 ? "ن" : "ت";
                    p = prefix + "E" + p;
                }
            }
            built.push_back({tense, person, std::move(p)});
        }
    }
    // The size is fixed before the loop because the loop appends to the same vector; otherwise it
    // would also walk the derived rows. One call ends with 62 first rows and 56 derived ones, 118
    // in all.
    const std::size_t first_rows = built.size();
    for (std::size_t i = 0; i < first_rows; ++i) {
        // This must be a copy: the push_back calls below can reallocate the vector and leave a
        // reference dangling.
        const Built row = built[i];
        if (row.tense != 21 && row.tense != 22)
            continue;
        // Tense 21 yields 23 and 24, and tense 22 yields 25 and 26, with the jussive always one
        // above the subjunctive. Persons 13 and 33 match neither branch below and keep the
        // indicative pattern in both.
        const std::int64_t subjunctive = row.tense == 21 ? 23 : 25;
        std::string subj = row.pattern;
        std::string juss = row.pattern;
        const std::int64_t person = row.person;
        if (person == 2 || person == 3 || person == 12 || person == 22 || person == 23 || person == 31 || person == 32) {
            std::string t = row.pattern;
            // Both endings have the same byte length, so one size serves for either. Person 3 of
            // tense 21 goes from "يE1Q2X3EونQ" to "يE1Q2X3Eو", then gains ا, and both moods share
            // the result.
            if (ends_with(t, "نA") || ends_with(t, "نQ"))
                t.erase(t.size() - std::string_view("نA").size());
            if (person == 3 || person == 23)
                t += "ا";
            subj = juss = t;
        } else if (person != 13 && person != 33) {
            std::string t = row.pattern;
            // Trailing mark letters are removed first, so that the last character is the weak
            // letter itself and not a mark after it.
            while (!t.empty() && (t.back() == 'A' || t.back() == 'Q' || t.back() == 'E' || t.back() == 'X'))
                t.pop_back();
            // The weak letter takes several bytes in UTF-8, so it is removed as a whole character.
            // "يE1Q2X3Aي" becomes "يE1Q2X3A" in the jussive, while the subjunctive keeps the
            // letter and adds Q. After ا or ى nothing is added.
            std::u32string j = to_chars(t);
            if (!j.empty())
                j.pop_back();
            juss = from_chars(j);
            subj = t;
            if (!(ends_with(t, "ا") || ends_with(t, "ى")))
                subj += "Q";
        }
        built.push_back({subjunctive, person, subj});
        built.push_back({subjunctive + 1, person, juss});
    }

    std::int64_t id = -100000;
    for (const Built& b : built) {
        Row row;
        row.set("tense_id", json::Value(b.tense));
        row.set("person_id", json::Value(b.person));
        row.set("template_bare", json::Value(text::strip_diacritics(text::apply_root_to_template(b.pattern, U"12345"))));
        row.set("template", json::Value(b.pattern));
        row.set("id", json::Value(id--));
        row.set("type_id", json::Value(type));
        // The present is fixed at 7 to match the condition under which complete_draft_rules calls
        // this.
        row.set("present_id", json::Value(std::int64_t{7}));
        row.set("pos", json::Value("verb"));
        row.set("source", json::Value("rule-draft"));
        // Verbs flagged by complete_draft_rules carry the same value, for example -31 for type 31.
        // The two must stay equal, or the weak verbs match none of these rows.
        row.set("_group", json::Value(-type));
        row.set("_weak_quad", json::Value(true));
        tables.rows.push_back(std::move(row));
    }
}

}

// Call this once verbs and both template passes are loaded, and before compile_templates. It
// changes the engine's verb rows as well as the tables.
void complete_draft_rules(DictionaryEngine& engine, TemplateTables& tables)
{
    // Pairs keep the order in which verbs first show them, so generated rows are appended in a
    // repeatable order for the same input.
    std::vector<TypeKey> pairs;
    for (const Row& verb : engine.verbs) {
        const TypeKey key{json_field_i64(verb, "type_id"), json_field_i64(verb, "present_id")};
        if (std::find(pairs.begin(), pairs.end(), key) == pairs.end())
            pairs.push_back(key);
    }
    for (const TypeKey& key : pairs) {
        if (key.first != 31 && key.first != 32)
            continue;
        bool any = false;
        for (std::size_t index : engine.verbs_by_type[key]) {
            Row& verb = engine.verbs[index];
            const std::u32string root = to_chars(json_field_str(verb, "root"));
            // The length test comes first, so root[3] exists when it is read. A four-letter root
            // ending in another letter stays an ordinary verb.
            if (root.size() != 4 || (root[3] != U'ا' && root[3] != U'ى' && root[3] != U'ي'))
                continue;
            verb.set("_weak_quad", json::Value(true));
            // This overwrites the correction group set while loading, so a flagged verb no longer
            // follows correction-group templates.
            verb.set("_group", json::Value(-key.first));
            any = true;
        }
        // Verbs are flagged for whichever present they have, but rows are generated only for
        // present 7, and only when the pair holds at least one weak verb.
        if (key.second == 7 && any)
            synthesize_weak_quad_rows(key.first, tables);
    }
    // The list of each tense is separate, since 23 and 24 hold copies of 21, so the form with
    // kasra has to be added to each. A tense without "ك" gets nothing.
    for (std::int64_t tense : {11, 21, 23, 24, 30}) {
        auto& list = tables.suffixes[tense];
        if (contains(list, "ك") && !contains(list, "كِ"))
            list.emplace_back("كِ");
    }
}

bool template_applies_to_verb(const DictionaryEngine& engine, const Row& verb, const Row& templ)
{
    // A weak quadriliteral verb accepts only generated templates with its own group, so type 31
    // never takes the rows of type 32. The test comes first so that no later rule can let an
    // ordinary template through.
    if (is_true(verb, "_weak_quad"))
        return is_true(templ, "_weak_quad") && json_field_i64(templ, "_group") == json_field_i64(verb, "_group");
    if (templ.empty())
        return true;
    // This is the reverse guard: generated rows never reach a verb without the flag.
    if (is_true(templ, "_weak_quad"))
        return false;
    if (json_field_str(templ, "pos") == "verb") {
        const std::int64_t group = json_field_i64(templ, "_group");
        // A template with a group serves that group alone. A template without one is the default
        // for its slot.
        if (group != 0)
            return group == json_field_i64(verb, "_group");
        const auto overrides = engine.template_group_keys.find(slot_key(templ));
        if (overrides == engine.template_group_keys.end())
            return true;
        // The default gives way where the verb's group has its own template in the slot. If group
        // 5 is the only one recorded there, a verb of group 5 skips the default, while verbs of
        // groups 0 and 6 use it.
        return !overrides->second.contains(json_field_i64(verb, "_group"));
    }
    if (!is_true(templ, "_noun_rules"))
        return true;
    // The constraint is tested on the normalized root stored at load time, not on the spelling in
    // the verbs table.
    return derived::root_meets_constraint(json_field_str(verb, "root_norm"), json_field_str(templ, "first_radicals"),
                                            json_field_str(templ, "root_constraint"));
}

Result<void> count_table_presence(const Database& db, std::string_view label, LoadCounts& counts)
{
    auto names = query_first_column_texts(
        db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    if (!names)
        return tl::make_unexpected(names.error());
    for (const std::string& name : *names) {
        // Table names cannot be bound as SQL parameters, so each is quoted as an identifier with
        // inner quotes doubled: a"b becomes "a""b".
        std::string quoted = "\"";
        for (char c : name) {
            quoted += c;
            if (c == '"')
                quoted += '"';
        }
        quoted += '"';
        auto count = query_rows_as_json(db, "SELECT count(*) AS n FROM " + quoted);
        if (!count)
            return tl::make_unexpected(count.error());
        const std::int64_t n = count->empty() ? 0 : json_field_i64(count->front(), "n");
        counts.rows[std::string(label) + "." + name] = n;
        // The unlabelled key keeps the first count stored under that name. When two databases
        // share a table name, the later one appears only under its labelled key.
        counts.rows.try_emplace(name, n);
        auto columns = query_rows_as_json(db, "PRAGMA table_info(" + quoted + ")");
        if (!columns)
            return tl::make_unexpected(columns.error());
        // Not all tables have a source column, and grouping by a missing one would fail the query
        // and with it the whole load.
        const bool has_source = std::any_of(columns->begin(), columns->end(),
                                            [](const Row& c) { return json_field_str(c, "name") == "source"; });
        if (!has_source)
            continue;
        auto by_source = query_rows_as_json(db, "SELECT source AS s, count(*) AS n FROM " + quoted + " GROUP BY source");
        if (!by_source)
            return tl::make_unexpected(by_source.error());
        for (const Row& r : *by_source)
            counts.by_source[std::string(label) + "." + name + "." + std::string(json_field_str(r, "s"))] = json_field_i64(r, "n");
    }
    return {};
}

Result<std::unique_ptr<DictionaryEngine>> load_dictionary_engine(EngineOptions options)
{
    const auto start = std::chrono::steady_clock::now();
    auto main_db = Database::open_read_only(options.main_db_path);
    if (!main_db)
        return tl::make_unexpected(main_db.error());

    auto engine = std::make_unique<DictionaryEngine>();
    // options is moved from here on, so later steps read engine->options. The main database is
    // opened earlier, while the path is still in options.
    engine->options = std::move(options);
    engine->stem_trie.emplace_back();
    const bool draft = engine->rule_draft();
    // Phase timings for development only; the program's start-up guard removes the variable.
    const bool profile_load = std::getenv("DALILEX_PROFILE_LOAD") != nullptr;
    // Times are cumulative from the start of the load, so the cost of one phase is the difference
    // between two printed lines.
    auto phase = [&](const char* name) {
        if (profile_load)
            std::fprintf(stderr, "DALILEX_PROFILE_LOAD %s %.3f ms\n", name,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    };

    std::map<std::tuple<std::string, std::int64_t, std::int64_t>, std::int64_t> correction_groups;
    if (draft) {
        // A failed read is tolerated: the map stays empty and verbs get group 0. If two rows share
        // root, type and present, the later one wins.
        if (auto rows = read_table(*main_db, "correction_groups")) {
            for (const Row& row : *rows)
                correction_groups[{std::string(json_field_str(row, "root")), json_field_i64(row, "type_id"),
                                   json_field_i64(row, "present_id")}] = json_field_i64(row, "group_id");
        }
        engine->has_correction_groups = !correction_groups.empty();
    }

    if (auto rows = read_table(*main_db, "meta")) {
        for (const Row& row : *rows) {
            if (json_field_str(row, "key") == "profile")
                engine->profile = std::string(json_field_str(row, "value"));
        }
    }

    auto verbs = read_table(*main_db, "verbs");
    if (!verbs)
        return tl::make_unexpected(verbs.error());
    for (Row& row : *verbs) {
        // Without the draft switch these verbs are left out entirely, so they enter neither the
        // list nor an index.
        if (!draft && json_field_str(row, "class_source") == "rule-draft")
            continue;
        std::string root(json_field_str(row, "root"));
        const std::int64_t type = json_field_i64(row, "type_id");
        const std::int64_t present = json_field_i64(row, "present_id");
        // Groups are looked up by the root as written in the table, before normalization.
        const auto group = correction_groups.find({root, type, present});
        row.set("_group", json::Value(group == correction_groups.end() ? std::int64_t{0} : group->second));
        std::string root_norm = normalize_verb_root(root, type, present, draft);
        row.set("root_norm", json::Value(root_norm));
        // The index is the position this row takes at the push_back below. The three maps hold
        // positions rather than pointers, so growth of the vector is harmless, but nothing may
        // reorder or erase verbs afterwards.
        const std::size_t index = engine->verbs.size();
        file_once(engine->verbs_by_root[root], index);
        file_once(engine->verbs_by_root_norm[root_norm], index);
        file_once(engine->verbs_by_type[{type, present}], index);
        engine->verbs.push_back(std::move(row));
    }
    phase("verbs");

    TemplateTables tables;
    if (auto loaded = load_template_tables(*engine, *main_db, TemplatePass::Main, tables); !loaded)
        return tl::make_unexpected(loaded.error());
    if (engine->options.derived_db_path) {
        auto derived = Database::open_read_only(*engine->options.derived_db_path);
        if (!derived)
            return tl::make_unexpected(derived.error());
        if (auto loaded = load_template_tables(*engine, *derived, TemplatePass::Derived, tables); !loaded)
            return tl::make_unexpected(loaded.error());
    }
    // Runs after the suffixes of 21 have been copied to 23 and 24, and before compilation, which
    // takes the completed tables.
    if (draft)
        complete_draft_rules(*engine, tables);
    phase("templates");

    compile_templates(*engine, tables);
    phase("compile");

    // Set before the tables are counted, so that try_emplace leaves it alone: "verbs" is the
    // number of verbs kept, while "verbs.verbs" is the raw size of the table.
    engine->load_counts.rows["verbs"] = static_cast<std::int64_t>(engine->verbs.size());
    engine->load_counts.rows["compiled_templates"] = static_cast<std::int64_t>(engine->templates.size());
    if (auto counted = count_table_presence(*main_db, "verbs", engine->load_counts); !counted)
        return tl::make_unexpected(counted.error());
    if (engine->options.derived_db_path) {
        auto derived = Database::open_read_only(*engine->options.derived_db_path);
        if (!derived)
            return tl::make_unexpected(derived.error());
        if (auto counted = count_table_presence(*derived, "derived", engine->load_counts); !counted)
            return tl::make_unexpected(counted.error());
    }
    // Either path is enough, so the noun loader may be called with no noun database and just a
    // user lexicon.
    if (engine->options.nouns_db_path || engine->options.user_db_path) {
        nouns::EngineLoadOptions noun_options;
        noun_options.main_db = engine->options.main_db_path;
        noun_options.sources = engine->options.sources;
        noun_options.nouns_db = engine->options.nouns_db_path;
        noun_options.user_lexicon_db = engine->options.user_db_path;
        auto noun_data = nouns::load_noun_data_set(engine->options.nouns_db_path, noun_options, engine->verbs);
        if (!noun_data)
            return tl::make_unexpected(noun_data.error());
        engine->noun_data = std::move(*noun_data);
    }
    for (const auto& [path, label] : {std::pair{&engine->options.nouns_db_path, "nouns"},
                                      std::pair{&engine->options.user_db_path, "user"}}) {
        // path points to an optional string, so the first dereference tests for presence and the
        // second gives the path.
        if (!*path)
            continue;
        auto db = Database::open_read_only(**path);
        if (!db)
            return tl::make_unexpected(db.error());
        if (auto counted = count_table_presence(*db, label, engine->load_counts); !counted)
            return tl::make_unexpected(counted.error());
    }
    phase("counts");

    engine->load_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return engine;
}

}

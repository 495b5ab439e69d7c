/*
 * Resolves one reading to sense numbers and then to full rows. match_reading_senses works on the
 * SenseIndex alone and tries its routes in a fixed order, moving on from the own-id route only
 * when that leaves no sense. The verb and noun routes collect candidate groups and pass them to
 * select_senses, which removes repeats and applies the limit, so the order of the groups decides
 * what is shown. lookup_senses runs the match first and queries the database only for the lexemes
 * it chose.
 */
#include "engines/dalilex-meanings/meanings/sense_match.h"

#include "engines/dalilex-meanings/meanings/text_keys.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <tuple>

namespace calvera::dalilex::meanings {

namespace {

// An entry with another part of speech is passed over by same_word. These are also the values
// pos_fine_class can return, so the two must stay in step for its mismatch test to work.
constexpr std::string_view kNominalPos[] = {"noun", "masdar", "adjective", "participle"};
constexpr std::string_view kTablesWithoutMeanings[] = {"zarf", "particles", "built_words", "pronouns_demonstratives_relatives"};
// The position in this table and in the next is a rank that breaks ties in verb_cell_candidates,
// so reordering either one can change which lexeme a verb is matched to.
constexpr std::uint32_t kVerbForms[] = {11, 12, 21, 22, 23, 24, 25, 26, 30};
constexpr std::uint32_t kPersonCodes[] = {0, 1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33, 41, 42, 1001, 1002, 1003, 1011, 1012, 1013};
constexpr std::string_view kSourceTags[] = {"arabize", "rule-draft"};
// Counted over all groups of one match, not for each group. Senses found by the reading's own id
// are not limited by it.
constexpr std::size_t kMostChosen = 3;

template <typename Range>
bool one_of(const Range& range, std::string_view text)
{
    return std::find(std::begin(range), std::end(range), text) != std::end(range);
}

bool is_missing(std::string_view text) { return text.empty() || text == "n/a" || text == "unknown"; }

// A key of the reading, or the empty text when it is absent or not a text.
std::string text_key(const json::Value& reading, std::string_view key)
{
    const json::Value* v = reading.get(key);
    const auto s = v ? v->as_string() : std::nullopt;
    return s ? std::string(*s) : std::string();
}

std::string closed_table(const json::Value& reading)
{
    const json::Value* extras = reading.get("extras");
    return extras && extras->is_object() ? text_key(*extras, "closed_table") : std::string();
}

// The space keeps "tower" from counting as a verb's gloss while "to write" does.
bool verbal_gloss(const std::string& key) { return key.size() > 2 && key.starts_with("to "); }

// Form 12, 22, 25 and 26 are of one kind, every other number of the other.
bool second_kind(std::uint32_t form) { return form == 12 || form == 22 || form == 25 || form == 26; }

// A value that is not in the range gets the range's length, so it ranks after every listed one.
template <typename Range>
std::size_t rank_of(const Range& range, std::uint32_t value)
{
    return static_cast<std::size_t>(std::find(std::begin(range), std::end(range), value) - std::begin(range));
}

// A candidate lexeme before selection. The senses pointer reaches into the SenseIndex and owns
// nothing, so the index must outlive the group, and select_senses dereferences it without a null
// check.
struct Group {
    std::string lexeme_id;
    std::string explanation;
    const std::vector<IndexedSense>* senses = nullptr;
    bool mismatch = false;
};

enum class Mode { Plain, Nominal };

// At most three senses over all groups, no gloss and no definition twice; a group left with
// nothing is not shown.
std::vector<MatchedGroup> select_senses(const SenseIndex& index, const std::vector<Group>& groups, Mode mode)
{
    std::size_t total = 0;
    // Shared by all groups, so a later lexeme cannot repeat what an earlier one has shown. Glosses
    // are compared by their gloss_key, definitions byte for byte, and a match on either one is
    // enough to drop a sense.
    std::set<std::string> glosses, definitions;
    std::vector<MatchedGroup> out;
    for (const Group& group : groups) {
        if (total >= kMostChosen)
            break;
        MatchedGroup chosen{group.lexeme_id, group.explanation, {}};
        for (const IndexedSense& sense : *group.senses) {
            const std::string key = gloss_key(sense.en_gloss);
            if (mode == Mode::Nominal && verbal_gloss(key) && index.verb_homographs.contains(group.lexeme_id))
                continue;
            if (glosses.contains(key) || definitions.contains(sense.ar_definition))
                continue;
            glosses.insert(key);
            definitions.insert(sense.ar_definition);
            chosen.sense_numbers.push_back(sense.sense_no);
            // This leaves only the inner loop. The group being filled is still added below, and
            // the check at the top of the outer loop then stops the rest.
            if (++total == kMostChosen)
                break;
        }
        if (!chosen.sense_numbers.empty())
            out.push_back(std::move(chosen));
    }
    return out;
}

// Rebuilds the lexeme id each candidate cell would give and looks it up, nearest cell first. The
// work ends at the first lexeme that has a sense to show, so the result holds at most one group.
SenseMatch verb_rows(const SenseIndex& index, const std::string& lemma, const std::string& headword, const std::string& root,
                     const std::array<std::uint32_t, 4>& cell)
{
    std::vector<Group> groups;
    std::set<std::string> made;
    for (const VerbCellCandidate& candidate : verb_cell_candidates(cell[2], cell[3])) {
        const std::string cell_text = "cell:" + std::to_string(cell[0]) + ":" + std::to_string(cell[1]) + ":" +
                                      std::to_string(candidate.form) + ":" + std::to_string(candidate.person);
        // The id is built from the lemma and root as the reading spells them, while the headword
        // compared below has been through arabic_nfc.
        std::string id = recipe_lexeme_id("verb", lemma, root, cell_text, candidate.source);
        const auto first = index.first_senses.find(id);
        // An id that is found but belongs to a differently spelt headword is refused, and an id
        // already taken through another cell is not added twice.
        if (first == index.first_senses.end() || made.contains(id) || first->second.headword != headword)
            continue;
        const auto senses = index.senses.find(id);
        if (senses == index.senses.end())
            continue;
        made.insert(id);
        groups.push_back({id, recipe_explanation("verb", cell_text, candidate.source, id), &senses->second, false});
        if (!select_senses(index, groups, Mode::Plain).empty())
            break;
    }
    SenseMatch match;
    match.groups = select_senses(index, groups, Mode::Plain);
    if (!match.groups.empty())
        match.basis = "verb_row";
    return match;
}

SenseMatch same_word(const SenseIndex& index, const std::string& headword, const std::string& root, const std::string& pos_fine)
{
    SenseMatch match;
    const auto entries = index.headwords.find(headword);
    if (entries == index.headwords.end())
        return match;
    const std::string r = arabic_nfc(root);
    const std::optional<std::string> fine = pos_fine_class(pos_fine);
    std::vector<Group> groups;
    for (const HeadwordEntry& entry : entries->second) {
        if (!one_of(kNominalPos, entry.pos))
            continue;
        const auto senses = index.senses.find(entry.lexeme_id);
        if (senses == index.senses.end())
            continue;
        std::string label;
        // A reading with a root accepts only entries of that root, both normalized. Without one,
        // the entry's root must be "unknown" or empty; an entry whose root is "n/a" is passed
        // over.
        if (!is_missing(r)) {
            if (arabic_nfc(entry.root) != r)
                continue;
            label = entry.root;
        } else if (entry.root == "unknown") {
            label = "unknown";
        } else if (!entry.root.empty()) {
            continue;
        } else {
            // Only a function word, every sense of it "other", stands for a reading without a root.
            if (!std::all_of(senses->second.begin(), senses->second.end(), [](const IndexedSense& s) { return s.pos == "other"; }))
                continue;
            label = "none: function word";
        }
        // A differing or unknown fine class does not exclude the entry, it only moves it back. For
        // "numeral", whose class is "noun", a noun entry comes before a masdar entry.
        groups.push_back({entry.lexeme_id,
                          "reading lemma = headword of " + entry.lexeme_id + " (" + entry.pos + ", root " + label + ")",
                          &senses->second, !fine || *fine != entry.pos});
    }
    // Sorting has to come before selection, because the first groups use up the limit of three and
    // win over repeats. False sorts before true, so matching classes lead, and the lexeme id makes
    // the order independent of the index.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return std::tie(a.mismatch, a.lexeme_id) < std::tie(b.mismatch, b.lexeme_id);
    });
    match.groups = select_senses(index, groups, Mode::Nominal);
    if (!match.groups.empty())
        match.basis = "nominal_same_word";
    return match;
}

}

// For example "cell:1:2:11:3" gives {1, 2, 11, 3}. Empty parts are kept by the split, so a doubled
// or trailing colon makes the whole id invalid instead of being skipped.
std::optional<std::array<std::uint32_t, 4>> parse_pattern_cell(std::string_view pattern_id)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = pattern_id.find(':', start);
        parts.push_back(pattern_id.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    if (parts.size() != 5 || parts[0] != "cell")
        return std::nullopt;
    std::array<std::uint32_t, 4> numbers{};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string_view digits = parts[i + 1];
        // Nine digits reach at most 999999999, which fits in 32 bits, so the sum below cannot
        // overflow.
        if (digits.empty() || digits.size() > 9)
            return std::nullopt;
        std::uint32_t n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return std::nullopt;
            n = n * 10 + static_cast<std::uint32_t>(c - '0');
        }
        numbers[i] = n;
    }
    return numbers;
}

std::optional<std::string> pos_fine_class(std::string_view pos_fine)
{
    if (pos_fine == "noun" || pos_fine == "numeral" || pos_fine == "proper_name")
        return "noun";
    if (pos_fine == "masdar")
        return "masdar";
    if (pos_fine == "adjective" || pos_fine == "nisba_adjective")
        return "adjective";
    if (pos_fine == "participle_active" || pos_fine == "participle_passive")
        return "participle";
    return std::nullopt;
}

// Orders all 189 pairs of the two tables and returns 378 candidates. For form 12 and person 3 the
// order starts (12,3), (11,1), (12,0), (12,1), (12,2), (12,11), goes on through 22, 25 and 26, and
// ends with the forms of the other kind. A cell that is not in the tables is not added, so (11,1)
// then leads.
std::vector<VerbCellCandidate> verb_cell_candidates(std::uint32_t form, std::uint32_t person)
{
    struct Pair {
        std::uint32_t x, y;
    };
    std::vector<Pair> pairs;
    for (std::uint32_t x : kVerbForms) {
        for (std::uint32_t y : kPersonCodes)
            pairs.push_back({x, y});
    }
    const auto key = [&](const Pair& p) {
        // False sorts before true, so each condition is written negated to bring its matches to
        // the front.
        return std::make_tuple(!(p.x == form && p.y == person), !(p.x == 11 && p.y == 1), second_kind(p.x) != second_kind(form),
                               rank_of(kVerbForms, p.x), rank_of(kPersonCodes, p.y));
    };
    std::stable_sort(pairs.begin(), pairs.end(), [&](const Pair& a, const Pair& b) { return key(a) < key(b); });
    std::vector<VerbCellCandidate> out;
    out.reserve(pairs.size() * 2);
    for (const Pair& p : pairs) {
        // Both tags of a pair stay together, so a nearer cell with the second tag is tried before
        // a farther cell with the first.
        for (std::string_view tag : kSourceTags)
            out.push_back({p.x, p.y, tag});
    }
    return out;
}

Result<SenseMatch> match_reading_senses(const MeaningsDb& db, const json::Value& reading)
{
    const SenseIndex& index = *TRY(db.sense_index());
    const std::string lexeme_id = text_key(reading, "lexeme_id");
    const std::string pos = text_key(reading, "pos");
    const std::string root = text_key(reading, "root");
    const std::string lemma = text_key(reading, "lemma");
    const std::string headword = arabic_nfc(lemma);
    const auto cell = parse_pattern_cell(text_key(reading, "pattern_id"));
    const bool noun = pos == "noun";

    if (const auto own = index.senses.find(lexeme_id); own != index.senses.end()) {
        // A noun spelt like a verb of its root must not take the verb's senses ("to write" for كَتْب).
        const bool lemma_in_force = noun && cell && (*cell)[2] > 100;
        const auto first = index.first_senses.find(lexeme_id);
        const bool lemma_is_headword = first != index.first_senses.end() && first->second.headword == headword;
        const bool homograph = index.verb_homographs.contains(lexeme_id) || (lemma_in_force && lemma_is_headword);
        MatchedGroup group{lexeme_id, "readings-v1 lexeme_id = meanings.senses " + lexeme_id, {}};
        // All senses that pass are kept in index order, without the limit or the removal of
        // repeats that select_senses applies.
        for (const IndexedSense& sense : own->second) {
            if (noun && verbal_gloss(gloss_key(sense.en_gloss)) && homograph)
                continue;
            group.sense_numbers.push_back(sense.sense_no);
        }
        // When the filter has dropped every sense, the reading goes on to the routes below as if
        // its id were unknown.
        if (!group.sense_numbers.empty())
            return SenseMatch{"own_id", {std::move(group)}};
    }
    if (is_missing(headword) || one_of(kTablesWithoutMeanings, closed_table(reading)))
        return SenseMatch{};
    if (pos == "verb" && cell) {
        // A cheap test that spares rebuilding up to 378 ids for a verb the index does not hold
        // under this headword and root.
        if (!index.verb_pairs.contains({headword, arabic_nfc(root)}))
            return SenseMatch{};
        return verb_rows(index, lemma, headword, root, *cell);
    }
    // A verb without a readable cell ends here with no senses, and so does a noun that has one;
    // only nouns without a cell are searched by headword.
    if (!noun || cell)
        return SenseMatch{};
    return same_word(index, headword, root, text_key(reading, "pos_fine"));
}

// Runs one query for each matched lexeme and keeps the order of the match. An error from any query
// fails the whole lookup, so no partial list is returned.
Result<std::vector<SenseGroup>> lookup_senses(const MeaningsDb& db, const json::Value& reading)
{
    const SenseMatch match = TRY(match_reading_senses(db, reading));
    std::vector<SenseGroup> out;
    for (const MatchedGroup& group : match.groups) {
        const std::vector<Sense> fetched = TRY(db.senses_of_lexeme(group.lexeme_id));
        SenseGroup shown{group.lexeme_id, match.basis.value_or(""), group.explanation, {}};
        for (std::int64_t number : group.sense_numbers) {
            // A number with no row among those fetched is left out silently, and its group is
            // still returned even if it ends up empty.
            const auto it = std::find_if(fetched.begin(), fetched.end(), [&](const Sense& s) { return s.sense_no == number; });
            if (it != fetched.end())
                shown.senses.push_back(*it);
        }
        out.push_back(std::move(shown));
    }
    return out;
}

}

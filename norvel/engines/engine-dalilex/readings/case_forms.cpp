/*
 * Fills in, for each noun reading of a word, its form in every case and state, the states it
 * excludes and the kind of its case marking. build_reading_cells first collects the states seen
 * per group of readings, then looks for each state's forms in the noun data, and for the reading's
 * own state falls back to analyses already ranked and then to a fresh ranking. These sources go
 * through one selection, which answers "unknown" when paradigms disagree. Inflections are cached
 * for one call, while rankings are kept in the context and outlive it.
 */
#include "engines/engine-dalilex/readings/case_forms.h"

#include "engines/engine-dalilex/dataset/affix_pieces.h"
#include "engines/engine-dalilex/dataset/validation.h"
#include "engines/engine-dalilex/dataset/value_readers.h"

#include "engines/dalilex-core/api/case_endings.h"
#include "engines/dalilex-core/api/database.h"
#include "engines/dalilex-core/nouns/analysis_builder.h"
#include "engines/dalilex-core/nouns/declension.h"
#include "engines/dalilex-core/text/arabic_text.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <unordered_map>

namespace calvera::dalilex::readings {

namespace {

using dataset::json_get;
using dataset::json_text_if_truthy;
using dataset::json_truthy;

// The order here is the order in which present and excluded states are listed.
constexpr std::array<std::string_view, 3> kStates{"indef", "def", "idafa"};
constexpr std::array<std::string_view, 3> kCases{"nom", "acc", "gen"};
constexpr std::array<std::string_view, 1> kGenitiveOnly{"gen"};

bool is_text(const json::Value* v, std::string_view text) { return v && v->is_string() && v->str() == text; }

std::string string_of(const json::Value* v) { return v && v->is_string() ? std::string(v->str()) : std::string(); }

const json::Value& member(const json::Value& object, std::string_view key) { return json_get(object, key); }

// Counts characters, so the text must already be stripped of diacritics; a mark left in it would
// count as a letter.
std::size_t letter_count(std::string_view bare) { return text::to_chars(bare).size(); }

// The first `n` letters of a text with the marks that follow each.
std::string first_letters(std::string_view text, std::size_t n)
{
    const std::array<std::size_t, 1> counts{n};
    return dataset::split_by_letter_counts(text, counts).front();
}

// The text after its first `n` letters (and their marks).
std::string after_letters(std::string_view text, std::size_t n)
{
    // The second count is whatever the first leaves: 6 letters with n = 2 give the counts 2 and 4.
    // When n exceeds the total it is 0, where a plain subtraction would wrap.
    const std::size_t total = letter_count(text::strip_diacritics(text));
    const std::array<std::size_t, 2> counts{n, total > n ? total - n : 0};
    return dataset::split_by_letter_counts(text, counts)[1];
}

// A case name among the three, for a value that is a text; none otherwise.
std::optional<std::string_view> case_name(const json::Value& value)
{
    if (!value.is_string())
        return std::nullopt;
    // The view returned points into kCases and not into the JSON value, so it can serve as a map
    // key after the value is gone.
    for (std::string_view c : kCases)
        if (value.str() == c)
            return c;
    return std::nullopt;
}

bool has_case(std::span<const std::string_view> allowed, std::string_view c)
{
    return std::find(allowed.begin(), allowed.end(), c) != allowed.end();
}

// Counts the leading letters an analysis shares with the target once its article is off. The
// target كتاب against الكتب compares with كتب and scores 2. The target must be bare and without
// article.
std::size_t common_prefix_score(std::string_view target, const json::Value& analysis)
{
    std::u32string w = text::to_chars(text::strip_diacritics(string_of(analysis.get("vocalized"))));
    if (w.size() >= 2 && w[0] == U'ا' && w[1] == U'ل')
        w.erase(0, 2);
    const std::u32string t = text::to_chars(target);
    std::size_t n = 0;
    while (n < t.size() && n < w.size() && t[n] == w[n])
        ++n;
    return n;
}

// Compares letters alone, so analyses that differ just in their vowels all match.
bool is_target_match(const json::Value& analysis, std::string_view target)
{
    return without_article(text::strip_diacritics(json_text_if_truthy(member(analysis, "vocalized")))) == target;
}

// Unlike is_target_match this compares the vowels too, and the stem passed in must itself come
// from stem_without_ending for the two sides to be normalized alike.
bool has_reading_stem(const json::Value& analysis, std::string_view stem, std::string_view bare_suffix)
{
    return stem_without_ending(without_article(vocalized_text(analysis)), bare_suffix) == stem;
}

// The analysis with its form rebuilt on the reading's stem: its own article part, the stem, then
// its case ending and what follows the ending.
json::Value rebuilt_on_stem(const json::Value& analysis, std::string_view stem)
{
    const std::string v = string_of(analysis.get("vocalized"));
    std::string article;
    // The article is looked for in the bare text but taken from the vocalized one, so the marks on
    // its letters come along.
    if (text::strip_diacritics(v).starts_with("ال"))
        article = first_letters(v, 2);
    json::Value out = analysis.is_object() ? analysis : json::Value::object();
    out.set("vocalized", json::Value(article + std::string(stem) + json_text_if_truthy(member(analysis, "case_ending"))
                                     + json_text_if_truthy(member(analysis, "after_ending"))));
    return out;
}

// All three cases are written in the result, "unknown" where the map has none, so that two results
// can be compared as whole objects.
json::Value case_forms_object(const std::map<std::string_view, json::Value>& forms)
{
    json::Value out = json::Value::object();
    for (std::string_view c : kCases) {
        const auto f = forms.find(c);
        out.set(std::string(c), f == forms.end() ? json::Value("unknown") : f->second);
    }
    return out;
}

std::string canonical_text(const json::Value& value)
{
    std::string out;
    dataset::write_canonical_json(value, out);
    return out;
}

// A state the cells step builds forms for: exactly "def", "indef" or "idafa".
bool is_cell_state(const json::Value* state)
{
    // The long names canonical_state understands, such as "definite", are not accepted here.
    return state && state->is_string() && std::find(kStates.begin(), kStates.end(), state->str()) != kStates.end();
}

}

// Folds the different state names onto the three short ones. Any other text, the empty one
// included, gives none, which then compares unequal to every state.
std::optional<std::string> canonical_state(std::string_view state)
{
    if (state == "def" || state == "definite")
        return "def";
    if (state == "indef" || state == "indefinite")
        return "indef";
    if (state == "idafa" || state == "suffixed" || state == "construct")
        return "idafa";
    return std::nullopt;
}

std::string bare_suffix(const json::Value& object)
{
    // The vocalized suffix is kept beside the bare one because stripping removes the very mark
    // that tells a tanween alef from a plain one: an indefinite ًا gives an empty suffix, while ا
    // without the tanween stays.
    const std::string s = json_text_if_truthy(member(object, "suffix"));
    const std::string bare = text::strip_diacritics(s);
    // The alef of an accusative tanween carries no letter of the word's own.
    if (canonical_state(json_text_if_truthy(member(object, "state"))) == "indef" && bare == "ا" && s.find("\u064B") != std::string::npos)
        return {};
    return bare;
}

std::string vocalized_text(const json::Value& value) { return value.is_object() ? json_text_if_truthy(member(value, "vocalized")) : std::string(); }

// Reduces a text to the letters compared with the written word: non-spacing marks and the tatweel
// (U+0640) go, and alef wasla (U+0671) becomes plain alef. Both sides of a comparison have to pass
// through it.
std::string bare_letters(std::string_view t)
{
    std::u32string out;
    for (char32_t c : text::to_chars(text::normalize_arabic_marks(t))) {
        if (u_charType(static_cast<UChar32>(c)) == U_NON_SPACING_MARK || c == U'\u0640')
            continue;
        out.push_back(c == U'\u0671' ? U'\u0627' : c);
    }
    return text::from_chars(out);
}

// Takes off the suffix letters, then an accusative tanween with its alef, then the final vowel.
// For كِتَابُهُ with the suffix ه, 5 letters less 1 leave كِتَابُ, and dropping the damma gives
// كِتَاب. The suffix must be bare, since its length is counted in letters. With an empty suffix
// the last two steps still run.
std::string stem_without_ending(std::string_view t, std::string_view b)
{
    std::string r(t);
    if (!b.empty()) {
        const std::size_t letters = letter_count(text::strip_diacritics(t));
        const std::size_t suffix = letter_count(b);
        // A suffix as long as the word or longer leaves zero letters; the test prevents the
        // unsigned difference from wrapping.
        r = first_letters(t, letters > suffix ? letters - suffix : 0);
    }
    // The tanween may be written before or after its alef. Each of the two takes two bytes in
    // UTF-8, hence the 4.
    if (r.size() > 3 && (r.ends_with("\u064B\u0627") || r.ends_with("\u0627\u064B")))
        r.resize(r.size() - 4);
    std::u32string chars = text::to_chars(r);
    std::u32string kept;
    while (!chars.empty() && chars.back() >= U'\u064B' && chars.back() <= U'\u0652') {
        // Shadda and sukun belong to the stem and are put back. They are met from the end
        // backwards, so inserting at the front keeps their order.
        if (chars.back() == U'\u0651' || chars.back() == U'\u0652')
            kept.insert(kept.begin(), chars.back());
        chars.pop_back();
    }
    return text::normalize_arabic_marks(text::from_chars(chars + kept));
}

// The article is recognised by its letters alone and cut with its marks. Since nothing but the
// spelling is tested, both texts of a comparison should pass through here.
std::string without_article(std::string_view t)
{
    const std::string bare = text::strip_diacritics(t);
    if (bare.size() > 3 && bare.starts_with("ال"))
        return after_letters(t, 2);
    return std::string(t);
}

// Readings with equal keys are treated as the same noun in different states. The state is
// therefore left out of the key; lexeme, number, prefix and bare suffix must agree.
std::string case_group_key(const ReadingCells& record, const json::Value& row)
{
    const auto field = [&](std::string_view key) { return record.get(key) ? *record.get(key) : json::Value(); };
    const json::Value key(json::Array{field("lexeme_id"), dataset::json_text_or_unknown(field("number")),
                                      json::Value(canonical_text(field("prefix"))), json::Value(bare_suffix(row))});
    return canonical_text(key);
}

// Gives one stem for each piece, in the same order; a piece that is not an object yields an empty
// text instead of being skipped, so positions still correspond.
std::vector<std::string> map_piece_vocalized_forms(std::span<const json::Value> pieces, std::string_view b)
{
    std::vector<std::string> out;
    out.reserve(pieces.size());
    for (const json::Value& p : pieces)
        out.push_back(stem_without_ending(without_article(vocalized_text(p)), b));
    return out;
}

// Adds up the letters of the prefix pieces and takes that many from the front of the vocalized
// word, so pieces و and ال give its first 3 letters with their marks. An "unknown" piece makes the
// length uncertain and gives none, which later turns every rebuilt form into "unknown".
std::optional<std::string> vocalized_prefix(const ReadingCells& record)
{
    const json::Value* prefix = record.get(Field::prefix);
    const json::Array* pieces = prefix ? prefix->as_array() : nullptr;
    std::size_t n = 0;
    if (pieces) {
        for (const json::Value& p : *pieces) {
            const json::Value* t = p.get("text");
            if (is_text(t, "unknown"))
                return std::nullopt;
            n += letter_count(text::strip_diacritics(string_of(t)));
        }
    }
    const std::string word = string_of(record.get(Field::vocalized));
    if (word == "unknown")
        return std::nullopt;
    return first_letters(word, n);
}

// The form must already have its marks normalized; here that is done to the row's side alone.
bool affix_row_fits_form(const dataset::TableRow& row, std::string_view form)
{
    const auto column = [&](const char* key) {
        const auto c = row.find(key);
        return c == row.end() ? std::string() : c->second;
    };
    if (text::normalize_arabic_marks(column("form_vowelized")) == form)
        return true;
    const std::string allomorphs = column("allomorphs");
    std::size_t start = 0;
    while (start <= allomorphs.size()) {
        // A missing bar counts as the end of the text. For "x|y" the parts start at 0 and 2, and
        // start then becomes 4, past the size of 3, which ends the loop. Empty parts are passed
        // over.
        const std::size_t bar = std::min(allomorphs.find('|', start), allomorphs.size());
        const std::string_view part = std::string_view(allomorphs).substr(start, bar - start);
        if (!part.empty() && text::normalize_arabic_marks(part) == form)
            return true;
        start = bar + 1;
    }
    return false;
}

// Finds the vocalized prefix, whether it holds the article, and whether it forces the genitive.
// The affix table is asked first; the letters of the prefix, and for an ambiguous piece the row's
// own cases, decide where the table does not.
PrefixAnalysis analyse_prefix(const ReadingCells& record, const json::Value& row, const dataset::ReadingsDataSet& data)
{
    PrefixAnalysis out;
    out.vocalized = vocalized_prefix(record);
    const json::Value* prefix = record.get(Field::prefix);
    const json::Array* pieces = prefix ? prefix->as_array() : nullptr;
    const auto piece_text = [](const json::Value& p) { return string_of(p.get("text")); };
    const auto affix_id = [](const json::Value& p) { return string_of(p.get("affix_id")); };
    const auto column = [](const dataset::TableRow& r, const char* key) {
        const auto c = r.find(key);
        return c == r.end() ? std::string() : c->second;
    };

    // Cuts the vocalized prefix at the piece boundaries, so that segment i belongs to piece i; it
    // stays empty when the vocalized prefix is not known.
    std::vector<std::string> segments;
    if (out.vocalized && pieces) {
        std::vector<std::size_t> lengths;
        for (const json::Value& p : *pieces)
            lengths.push_back(letter_count(text::strip_diacritics(piece_text(p))));
        segments = dataset::split_by_letter_counts(*out.vocalized, lengths);
    }

    bool article_found = false;
    if (!data.affix_slot_index.empty() && pieces) {
        for (const json::Value& p : *pieces) {
            const auto at = data.affix_slot_index.find(affix_id(p));
            if (at != data.affix_slot_index.end() && column(data.affix_slots[at->second], "kind") == "article") {
                out.has_article = true;
                article_found = true;
                break;
            }
        }
    }
    // No piece was identified as an article by its id, so the spelling decides: the bare prefix
    // has to end in ال or لل, each four bytes long.
    if (!article_found) {
        const std::string bare = text::strip_diacritics(json_text_if_truthy(member(row, "prefix")));
        out.has_article = bare.size() >= 4 && (bare.ends_with("ال") || bare.ends_with("لل"));
    }

    if (!pieces)
        return out;
    for (std::size_t i = 0; i < pieces->size() && !out.prepositional; ++i) {
        const json::Value& p = (*pieces)[i];
        std::vector<const dataset::TableRow*> candidates;
        // A known id settles the piece with one candidate. Otherwise the rows that fit its letters
        // as a noun prefix are gathered, and there may be several.
        if (const auto at = data.affix_slot_index.find(affix_id(p)); at != data.affix_slot_index.end()) {
            candidates.push_back(&data.affix_slots[at->second]);
        } else {
            const std::string bare = text::strip_diacritics(piece_text(p));
            for (const dataset::TableRow& r : data.affix_slots) {
                if (!dataset::affix_row_fits_bare(r, "prefix", bare, std::string("noun")))
                    continue;
                // A lam merged with the article follows the lam it stands for, never starts a word.
                if (column(r, "join_change") == "lam_plus_article"
                    && (i == 0 || text::strip_diacritics(piece_text((*pieces)[i - 1])) != column(r, "form_bare")))
                    continue;
                candidates.push_back(&r);
            }
            // The vowels narrow the candidates down. If none fits the vowelled segment the wider
            // list stands, so an unlisted vowelling does not lose the piece.
            if (i < segments.size()) {
                const std::string s = text::normalize_arabic_marks(segments[i]);
                std::vector<const dataset::TableRow*> fitting;
                for (const dataset::TableRow* r : candidates)
                    if (affix_row_fits_form(*r, s))
                        fitting.push_back(r);
                if (!fitting.empty())
                    candidates = std::move(fitting);
            }
        }
        if (candidates.empty())
            continue;
        const auto first_preposition = std::find_if(candidates.begin(), candidates.end(),
                                                    [&](const dataset::TableRow* r) { return column(*r, "kind") == "preposition"; });
        if (first_preposition == candidates.end())
            continue;
        // When every candidate is a preposition it does not matter which one is meant. With a
        // mixture the row's cases decide below.
        if (std::all_of(candidates.begin(), candidates.end(), [&](const dataset::TableRow* r) { return column(*r, "kind") == "preposition"; })) {
            out.prepositional = true;
            break;
        }
        // The list in "cases" comes first; without one, the text in "case" is split at its dashes,
        // so "acc-gen" gives acc and gen. Such a row does not count as prepositional, because all
        // its cases would have to be gen. An empty text gives one empty case and fails too.
        std::vector<std::string> cases;
        const json::Value& listed = member(row, "cases");
        if (listed.as_array() && !listed.as_array()->empty()) {
            for (const json::Value& c : *listed.as_array())
                cases.push_back(c.is_string() ? std::string(c.str()) : dataset::json_text(c));
        } else {
            const std::string c = json_text_if_truthy(member(row, "case"));
            std::size_t start = 0;
            for (;;) {
                const std::size_t dash = c.find('-', start);
                cases.push_back(c.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
                if (dash == std::string::npos)
                    break;
                start = dash + 1;
            }
        }
        if (!cases.empty() && std::all_of(cases.begin(), cases.end(), [](const std::string& c) { return c == "gen"; }))
            out.prepositional = true;
    }
    return out;
}

namespace {

// The selection over analyses held where they are: the callers pick them out of longer lists, or
// join two lists, and copying the analyses was most of the cost of doing so.
json::Value select_case_forms_among(std::span<const json::Value* const> analyses, std::string_view target,
                                    std::span<const std::string_view> allowed, std::string_view written, std::string_view b)
{
    // Paradigms: the analyses of one number and plural rule, in the order first met.
    std::vector<std::pair<std::string, std::vector<const json::Value*>>> groups;
    for (const json::Value* a : analyses) {
        // The key is a canonical text of both values, so numbers, texts and nulls can be compared
        // without handling each type.
        const std::string key = canonical_text(json::Value(json::Array{member(*a, "number"), member(*a, "plural_rule_id")}));
        auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& e) { return e.first == key; });
        if (g == groups.end()) {
            groups.emplace_back(key, std::vector<const json::Value*>{});
            // Appending may move the vector's elements, so the iterator is taken again.
            g = groups.end() - 1;
        }
        g->second.push_back(a);
    }

    const std::string stem = stem_without_ending(written, b);
    const std::string bare_stem = text::strip_diacritics(stem);
    const std::string own_form = text::normalize_arabic_marks(without_article(written));
    std::vector<json::Value> yielded;
    for (const auto& entry : groups) {
        const std::vector<const json::Value*>& group = entry.second;
        // A paradigm none of whose forms has the target's letters belongs to another word and has
        // no say in the result.
        if (std::none_of(group.begin(), group.end(), [&](const json::Value* a) { return is_target_match(*a, target); }))
            continue;
        std::map<std::string_view, json::Value> forms;
        std::map<std::string_view, std::size_t> best;
        // A first choice for each case from the whole paradigm: the longest shared beginning wins,
        // and a tie keeps the earlier analysis. These forms remain for cases the narrower choice
        // below does not reach.
        for (const json::Value* a : group) {
            const auto c = case_name(member(*a, "case"));
            if (!c)
                continue;
            const std::size_t score = common_prefix_score(target, *a);
            if (const auto b_at = best.find(*c); b_at == best.end() || b_at->second < score) {
                forms[*c] = member(*a, "vocalized");
                best[*c] = score;
            }
        }

        std::vector<const json::Value*> marks;
        for (const json::Value* a : group)
            if (is_text(&member(*a, "ending_kind"), "mark"))
                marks.push_back(a);
        std::vector<json::Value> rebuilt;
        std::vector<const json::Value*> working = group;
        // Forms that end in a plain mark may take over the written word's vowels, but just when
        // all their stems have the same letters as the written stem. With no such form the whole
        // paradigm stays in use.
        const bool marks_share_stem = !marks.empty() && std::all_of(marks.begin(), marks.end(), [&](const json::Value* a) {
            return without_article(text::strip_diacritics(string_of(&member(*a, "stem_vocalized")))) == bare_stem;
        });
        if (marks_share_stem) {
            std::vector<const json::Value*> own;
            for (const json::Value* a : marks)
                if (has_reading_stem(*a, stem, b))
                    own.push_back(a);
            // The analyses with exactly the written stem replace the paradigm only if they cover
            // every allowed case; otherwise some cases would come from one vowelling and some from
            // another.
            const bool own_cover = std::all_of(allowed.begin(), allowed.end(), [&](std::string_view c) {
                return std::any_of(own.begin(), own.end(), [&](const json::Value* a) { return case_name(member(*a, "case")) == c; });
            });
            std::set<std::string> stems;
            for (const json::Value* a : marks)
                stems.insert(stem_without_ending(without_article(vocalized_text(*a)), b));
            if (own_cover) {
                working = std::move(own);
            } else if (stems.size() == 1) {
                // One stem in every mark-ending form: the written word's own vowels carry over.
                for (const json::Value* a : marks)
                    rebuilt.push_back(rebuilt_on_stem(*a, stem));
                // The pointers are taken after rebuilt has been filled, since appending to it
                // could move its elements. For the same reason rebuilt is declared outside this
                // block: working points into it until the final choice is done.
                working.clear();
                for (const json::Value& a : rebuilt)
                    working.push_back(&a);
            }
        }

        std::map<std::string_view, json::Value> final_forms;
        std::map<std::string_view, std::size_t> final_best;
        for (const json::Value* a : working) {
            const auto c = case_name(member(*a, "case"));
            if (!c)
                continue;
            const std::size_t score = common_prefix_score(target, *a);
            const auto had = final_best.find(*c);
            // A form equal to the written one is taken even with a lower score. The higher of the
            // two scores is then kept, so a later analysis has to beat that one or equal the
            // written form itself.
            const bool take = had == final_best.end() || had->second < score
                              || text::normalize_arabic_marks(without_article(json_text_if_truthy(member(*a, "vocalized")))) == own_form;
            if (!take)
                continue;
            final_forms[*c] = member(*a, "vocalized");
            final_best[*c] = had == final_best.end() ? score : std::max(had->second, score);
        }
        // The narrower choice overrides the first one case by case, and a paradigm counts only
        // when the two together fill every allowed case.
        for (auto& [c, form] : final_forms)
            forms[c] = std::move(form);
        if (std::all_of(allowed.begin(), allowed.end(), [&](std::string_view c) { return forms.contains(c); }))
            yielded.push_back(case_forms_object(forms));
    }
    // Paradigms that give different forms leave the question open, so one disagreement makes the
    // whole answer "unknown" instead of favouring the first.
    if (yielded.empty() || std::any_of(yielded.begin(), yielded.end(), [&](const json::Value& v) { return !(v == yielded.front()); }))
        return json::Value("unknown");
    return yielded.front();
}

}

json::Value select_case_forms(std::span<const json::Value> analyses, std::string_view target, std::span<const std::string_view> allowed,
                              std::string_view written, std::string_view b)
{
    std::vector<const json::Value*> held;
    held.reserve(analyses.size());
    for (const json::Value& a : analyses)
        held.push_back(&a);
    return select_case_forms_among(held, target, allowed, written, b);
}

// Tells whether a ranked analysis is the same noun form as the row except for its case. The case
// is not compared but must be one of the three, because siblings in other cases are what supplies
// the missing forms. The state passed in must be one of the short names.
bool is_attested_sibling(const json::Value& cells, const json::Value& row, std::string_view state, std::string_view b)
{
    if (!is_text(&member(cells, "pos"), "noun"))
        return false;
    for (const char* key : {"lemma", "root", "pattern_id", "tense_id", "present_id", "type_id", "number"})
        if (!(member(cells, key) == member(row, key)))
            return false;
    return canonical_state(json_text_if_truthy(member(cells, "state"))) == state
           && json_text_if_truthy(member(cells, "prefix")) == json_text_if_truthy(member(row, "prefix")) && bare_suffix(cells) == b
           && case_name(member(cells, "case")).has_value() && json_truthy(member(cells, "ending_known"));
}

namespace {

json::Value attested_case_forms_among(std::span<const std::span<const json::Value>> lists, const json::Value& row,
                                      std::string_view state, std::span<const std::string_view> allowed)
{
    const std::string b = bare_suffix(row);
    std::vector<const json::Value*> siblings;
    for (const std::span<const json::Value> cells : lists)
        for (const json::Value& e : cells)
            if (is_attested_sibling(e, row, state, b))
                siblings.push_back(&e);
    // A suffix that is present but bare-empty is an accusative tanween, whose alef must leave the
    // target too. For كِتَابًا plain stripping gives كتابا, which would not match the other cases;
    // through the stem it becomes كتاب.
    const std::string v = json_text_if_truthy(member(row, "vocalized"));
    std::string target = without_article(text::strip_diacritics(v));
    if (json_truthy(member(row, "suffix")) && b.empty())
        target = text::strip_diacritics(stem_without_ending(without_article(v), ""));
    return select_case_forms_among(siblings, target, allowed, without_article(v), b);
}

}

json::Value attested_case_forms(std::span<const json::Value> cells, const json::Value& row, std::string_view state,
                                std::span<const std::string_view> allowed)
{
    const std::span<const json::Value> lists[] = {cells};
    return attested_case_forms_among(lists, row, state, allowed);
}

// True when at least one case holds something other than "unknown" or "n/a". A value that is not
// an object, such as the text "unknown", gives false.
bool is_usable_form(const json::Value& forms)
{
    const json::Object* members = forms.as_object();
    return members && std::any_of(members->begin(), members->end(), [](const json::Member& m) {
        return !is_text(&m.value, "unknown") && !is_text(&m.value, "n/a");
    });
}

// Puts the word's own vocalized prefix before each form. When that prefix already contains the
// article, the form's article is removed first: وَال and الكِتَابُ give وَالكِتَابُ, not a doubled
// ال. Without a known prefix each case becomes "unknown", whereas an empty prefix is a known one
// and leaves the form in place.
json::Value rebuild_with_prefix(const json::Value& forms, const std::optional<std::string>& prefix, bool has_article)
{
    json::Value out = json::Value::object();
    const json::Object* members = forms.as_object();
    if (!members)
        return out;
    for (const json::Member& m : *members) {
        if (prefix && m.value.is_string() && m.value.str() != "unknown")
            out.set(m.key, json::Value(*prefix + (has_article ? without_article(m.value.str()) : std::string(m.value.str()))));
        else
            out.set(m.key, json::Value("unknown"));
    }
    return out;
}

// An unrecognised state is an error, while absent noun data or a lemma not found gives an empty
// list. An empty number in the request means all numbers.
Result<std::vector<json::Value>> inflect_noun(const engine::DictionaryEngine& engine, const NounFormRequest& request)
{
    if (request.state != "def" && request.state != "indef" && request.state != "idafa" && request.state != "suffixed")
        return tl::make_unexpected(DictionaryError::bad_input("unknown noun state: " + request.state));
    std::vector<json::Value> out;
    const nouns::NounDataSet* data = engine.noun_data.get();
    if (!data)
        return out;
    const std::string lemma = text::normalize_arabic_marks(request.lemma);
    // The index goes by bare letters, so it can return nouns that differ in their vowels; the loop
    // then keeps the entries whose vocalized singular equals the lemma.
    const auto entries = data->lemma_bare_index.find(text::strip_diacritics(lemma));
    if (entries == data->lemma_bare_index.end())
        return out;
    std::vector<WordAnalysis> forms;
    for (std::size_t at : entries->second) {
        const Row& entry = data->entries[at];
        if (text::normalize_arabic_marks(nouns::noun_vocalized_singular(entry)) != lemma)
            continue;
        for (const nouns::CaseForm& c : nouns::noun_case_forms(*data, entry, request.state, request.bare_suffix)) {
            if (!request.number.empty() && c.number != request.number)
                continue;
            // The noun data is asked with "suffixed" as given, but the analysis is labelled idafa
            // so that it compares with the three cell states.
            const std::string state = request.state == "suffixed" ? "idafa" : request.state;
            const std::string surface = state == "def" ? "ال" + c.form : c.form;
            WordAnalysis a = nouns::build_noun_analysis(*data, entry, {surface, state == "def" ? "ال" : "", request.bare_suffix,
                                                                        c.number, c.case_, state});
            // The selection separates paradigms by this id, so it has to travel with each form.
            a.extra["plural_rule_id"] = json::Value(c.rule_id);
            forms.push_back(std::move(a));
        }
    }
    for (const WordAnalysis& a : analyze_word_api(std::move(forms)))
        out.push_back(word_analysis_to_json_value(a));
    return out;
}

// Works on all readings of the word together, because the states a noun allows are gathered from
// its sibling readings. Nouns and names get the three case fields written, other parts of speech
// are left untouched, and the row of a noun in a cell state must not be null.
void build_reading_cells(CellsContext& context, std::vector<BuiltReading>& readings)
{
    std::map<std::string, std::set<std::string>> group_states;
    for (const BuiltReading& r : readings) {
        if (!is_text(r.record.get(Field::pos), "noun") || !is_cell_state(r.record.get(Field::state)))
            continue;
        group_states[case_group_key(r.record, *r.row)].insert(std::string(r.record.get(Field::state)->str()));
    }

    std::unordered_map<std::string, std::vector<json::Value>> inflected;
    // Looks in the second-pass cells, then in the context's earlier rankings, and ranks the word
    // only if both lack it. A ranking that fails is stored as an empty list, so it is not tried
    // again with this context.
    const auto ranked_cells = [&](const std::string& word) -> std::span<const json::Value> {
        if (context.first_pass_word && *context.first_pass_word == word)
            return context.second_pass_cells;
        for (const auto& [w, cells] : context.ranked_words)
            if (w == word)
                return cells;
        std::vector<json::Value> cells;
        engine::RankQueryOptions options;
        options.names_disabled = true;
        options.variants = true;
        options.analysis_flag = true;
        if (auto ranked = engine::rank_readings_with_variants(context.ranking, context.engine, word, options))
            for (ranking::RankedReading& r : *ranked)
                cells.push_back(std::move(r.cells));
        context.ranked_words.emplace_back(word, std::move(cells));
        return context.ranked_words.back().second;
    };
    const std::string word_letters = bare_letters(context.word);

    for (BuiltReading& reading : readings) {
        ReadingCells& record = reading.record;
        const json::Value* pos = record.get(Field::pos);
        if (!is_text(pos, "noun") && !is_text(pos, "name"))
            continue;
        // Nothing can be built for these, so the fields say "unknown" rather than stay absent.
        if (is_text(pos, "name") || !is_cell_state(record.get(Field::state))) {
            for (Field key : {Field::case_forms, Field::states_excluded, Field::case_kind})
                record.set(key, json::Value("unknown"));
            continue;
        }
        const json::Value& row = *reading.row;
        const std::string own_state(record.get(Field::state)->str());
        // Filled by walking kStates, so the order is fixed whatever order the readings came in.
        std::vector<std::string_view> present;
        const auto listed = group_states.find(case_group_key(record, row));
        for (std::string_view s : kStates)
            if (listed == group_states.end() ? s == own_state : listed->second.contains(std::string(s)))
                present.push_back(s);

        const std::string b = bare_suffix(row);
        const std::string bare_prefix = text::strip_diacritics(json_text_if_truthy(member(row, "prefix")));
        const std::size_t p = letter_count(bare_prefix);
        const std::string vocalized = json_text_if_truthy(member(row, "vocalized"));
        const std::string bare_form = text::strip_diacritics(vocalized);
        std::optional<std::string> target;
        // For a prefix و and the bare form والكتاب, cutting 1 letter leaves الكتاب and the article
        // then goes too. If the form does not start with the prefix there is no target yet, and
        // without one no inflection is tried.
        if (bare_form.starts_with(bare_prefix))
            target = without_article(after_letters(bare_form, p));
        // When the prefix already ends in the article, what follows is taken as it is. For
        // الالتزام the rest is التزام, and removing an article once more would wrongly leave تزام.
        if (bare_prefix.size() >= 4 && (bare_prefix.ends_with("ال") || bare_prefix.ends_with("لل")))
            target = after_letters(bare_form, p);
        const bool marks_only_suffix = json_truthy(member(row, "suffix")) && b.empty();
        // Replaces the target with one that lacks the tanween's alef, as the inflected forms of
        // the other cases do.
        if (marks_only_suffix)
            target = without_article(after_letters(text::strip_diacritics(stem_without_ending(vocalized, "")), p));
        const std::string number_text = string_of(record.get(Field::number));
        const bool number_known = number_text == "singular" || number_text == "dual" || number_text == "plural";
        const PrefixAnalysis prefix = analyse_prefix(record, row, context.data);
        const std::span<const std::string_view> allowed = prefix.prepositional ? std::span<const std::string_view>(kGenitiveOnly)
                                                                               : std::span<const std::string_view>(kCases);

        json::Value lexeme_cases = json::Value::object();
        for (std::string_view state : present) {
            json::Value value("unknown");
            // The noun data is asked only for rows without a tense_id and with a definite number.
            // A definite state together with a suffix is passed over.
            if (target && member(row, "tense_id").is_null() && number_known && (state != "def" || b.empty())) {
                // A noun with an attached suffix is requested in the idafa state, with the suffix
                // handed along.
                const NounFormRequest request{json_text_if_truthy(member(row, "lemma")), number_text,
                                              b.empty() ? std::string(state) : std::string("idafa"), b};
                const std::string key = request.lemma + '\t' + request.number + '\t' + request.state + '\t' + request.bare_suffix;
                auto cached = inflected.find(key);
                if (cached == inflected.end()) {
                    // An error is cached as an empty list, the same as a lemma without forms, and
                    // the value stays "unknown" for the fallbacks below.
                    auto forms = inflect_noun(context.engine, request);
                    cached = inflected.emplace(key, forms ? std::move(*forms) : std::vector<json::Value>{}).first;
                }
                // One lemma can have several entries, so forms with another pattern or root are
                // left out. The pointers lead into the cache entry, which does not change while
                // they are used.
                std::vector<const json::Value*> kept;
                for (const json::Value& a : cached->second)
                    if (json_text_if_truthy(member(a, "pattern_id")) == json_text_if_truthy(member(row, "pattern_id"))
                        && json_text_if_truthy(member(a, "root")) == json_text_if_truthy(member(row, "root")))
                        kept.push_back(&a);
                value = select_case_forms_among(kept, *target, allowed, after_letters(vocalized, p), b);
                if (value.is_object())
                    value = rebuild_with_prefix(value, prefix.vocalized, prefix.has_article);
            }
            // The row describes its own state alone, so ranked analyses can vouch for that state
            // but not for its siblings' states.
            if (is_text(&value, "unknown") && state == own_state)
                value = attested_case_forms(context.second_pass_cells, row, state, allowed);
            if (is_text(&value, "unknown") && state == own_state) {
                // The word is ranked without a tanween alef, so that the nominative and genitive
                // spelled without it are found.
                const std::string w = marks_only_suffix ? text::strip_diacritics(stem_without_ending(vocalized, "")) : bare_form;
                // The cells of the word, and of the word with an alef after it, are read where the
                // rankings keep them (a ranking added to the list moves the others' cells without
                // moving their elements, so the first span stays good).
                std::span<const json::Value> lists[2] = {ranked_cells(w), {}};
                std::size_t count = 1;
                // The indefinite accusative is often spelled with an added alef, كتابا beside
                // كتاب, and would be missed under the shorter spelling. It is not looked for after
                // a preposition, where the accusative is not allowed.
                if (state == "indef" && b.empty() && has_case(allowed, "acc"))
                    lists[count++] = ranked_cells(w + "ا");
                value = attested_case_forms_among(std::span(lists, count), row, state, allowed);
            }
            // After a preposition the other two cases cannot occur, which "n/a" says as opposed to
            // "unknown". The value is an object from here on, even when no form was found.
            if (prefix.prepositional) {
                const json::Value* gen = value.get("gen");
                value = json::Value::object({{"acc", json::Value("n/a")}, {"gen", gen ? *gen : json::Value("unknown")}, {"nom", json::Value("n/a")}});
            }
            lexeme_cases.set(std::string(state), std::move(value));
        }

        json::Array excluded;
        for (std::string_view s : kStates)
            if (std::find(present.begin(), present.end(), s) == present.end())
                excluded.emplace_back(s);
        // These point into lexeme_cases and are good until it is moved into the extras below.
        std::vector<const json::Value*> usable;
        for (const json::Member& m : *lexeme_cases.as_object())
            if (m.value.is_object() && is_usable_form(m.value))
                usable.push_back(&m.value);
        // Holds when each usable state shows one and the same text in all three cases. "unknown"
        // counts as a text of its own, so a partly filled state does not qualify. After a
        // preposition the genitive alone is known, which cannot show whether the cases differ.
        const bool single_form = !prefix.prepositional && !usable.empty() && std::all_of(usable.begin(), usable.end(), [](const json::Value* f) {
            std::set<std::string> texts;
            for (const json::Member& m : *f->as_object())
                texts.insert(canonical_text(m.value));
            return texts.size() == 1;
        });
        const std::string declension = string_of(record.get(Field::declension));
        std::string case_kind = "unknown";
        // The order matters: a recorded indeclinable outranks the forms, maqsur or unchanging
        // forms come next, then any usable form. The remaining declension names are consulted only
        // when no form was found.
        if (declension == "indeclinable")
            case_kind = "indeclinable";
        else if (declension == "maqsur" || single_form)
            case_kind = "positional";
        else if (!usable.empty())
            case_kind = "declinable";
        else if (declension == "dual" || declension == "mamdud" || declension == "diptote" || declension == "triptote"
                 || declension == "defective" || declension == "sound_plural_m" || declension == "sound_plural_f")
            case_kind = "declinable";

        // The forms shown are those the written word itself can be; the extras keep them all.
        json::Value shown = lexeme_cases;
        // Reads the full forms and changes the copy. For the written word كتاب the accusative
        // كِتَابًا has the letters كتابا, so it is shown as "n/a" while the extras still hold it.
        for (const json::Member& m : *lexeme_cases.as_object()) {
            json::Value* forms = shown.get(m.key);
            if (!forms->is_object())
                continue;
            for (const json::Member& f : *m.value.as_object()) {
                if (f.value.is_string() && f.value.str() != "n/a" && f.value.str() != "unknown" && bare_letters(f.value.str()) != word_letters)
                    forms->set(f.key, json::Value("n/a"));
            }
        }
        // The full forms move only now, after the loop above and the usable pointers are finished
        // with them. A record without an extras object does not get one here.
        if (json::Value* extras = record.get(Field::extras); extras && extras->is_object())
            extras->set("lexeme_cases", std::move(lexeme_cases));
        record.set(Field::case_kind, json::Value(case_kind));
        record.set(Field::case_forms, std::move(shown));
        record.set(Field::states_excluded, json::Value(std::move(excluded)));
    }
}

}

/*
 * Finds the readings of an Arabic word and writes a reading as JSON. The word's bare letters are
 * cut into prefix, stem and suffix by the engine's affix pairs; the stem is matched against the
 * compiled templates, and the letters in the template's root slots look up dictionary verbs. From
 * each verb the whole form is rebuilt with vowels, and it is kept only if its bare letters equal
 * the word's and its marks agree with those written. The JSON text of a reading also settles
 * whether two readings are duplicates. Finished lists are shared through a cache in the engine,
 * which is touched only under its lock.
 */
#include "engines/engine-dalilex/engine/dictionary_engine.h"

#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"
#include "engines/dalilex-core/text/templates.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace calvera::dalilex::engine {

namespace {

using text::from_chars;
using text::to_chars;

// When the cache holds this many words it is emptied whole before the next list is stored, so no
// order of use has to be tracked.
constexpr std::size_t kCacheWords = 1024;

// Appends to `out` and never clears it, so nested values can be written into one buffer. Bytes of
// UTF-8 letters pass through as they are; only quotes, backslashes and control characters are
// escaped.
void json_string(std::string& out, std::string_view s)
{
    out += '"';
    // The bytes are read as unsigned: with a signed char the bytes of an Arabic letter would be
    // negative and would fall into the control character branch.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

void json_value(std::string& out, const json::Value& v);

// Writes the value without spaces and calls itself for the items of arrays and objects. Object
// members keep the order in which the object yields them, so two objects with the same members in
// another order give different texts.
void json_value(std::string& out, const json::Value& v)
{
    if (v.is_null()) {
        out += "null";
    } else if (v.is_bool()) {
        out += *v.as_bool() ? "true" : "false";
    } else if (v.is_i64()) {
        // Whole numbers are written from their integer type, since a double holds integers exactly
        // only up to 2^53.
        out += std::to_string(v.i64());
    } else if (v.is_u64()) {
        out += std::to_string(v.u64());
    } else if (v.is_f64()) {
        char buf[32];
        // Seventeen significant digits are enough for any finite double to be read back unchanged;
        // 0.1 is written as 0.10000000000000001.
        std::snprintf(buf, sizeof buf, "%.17g", *v.as_f64());
        out += buf;
    } else if (v.is_string()) {
        json_string(out, v.str());
    } else if (const json::Array* a = v.as_array()) {
        out += '[';
        bool first = true;
        for (const json::Value& item : *a) {
            if (!first)
                out += ',';
            first = false;
            json_value(out, item);
        }
        out += ']';
    } else if (const json::Object* o = v.as_object()) {
        out += '{';
        bool first = true;
        for (const auto& member : *o) {
            if (!first)
                out += ',';
            first = false;
            json_string(out, member.key);
            out += ':';
            json_value(out, member.value);
        }
        out += '}';
    }
}

// Builds one JSON object in the order of the calls. Keys are not compared with one another, so the
// caller has to keep them distinct.
class ObjectText {
public:
    void text(std::string_view key, std::string_view value) { json_string(member(key), value); }
    // A missing value is written as null and not left out, so a missing text and an empty one stay
    // different in the JSON form.
    void optional_text(std::string_view key, const std::optional<std::string>& value)
    {
        if (value)
            text(key, *value);
        else
            member(key) += "null";
    }
    void optional_int(std::string_view key, const std::optional<std::int64_t>& value)
    {
        member(key) += value ? std::to_string(*value) : "null";
    }
    void list(std::string_view key, const std::vector<std::string>& values)
    {
        std::string& out = member(key);
        out += '[';
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i)
                out += ',';
            json_string(out, values[i]);
        }
        out += ']';
    }
    void raw(std::string_view key, const json::Value& value) { json_value(member(key), value); }
    // Adds the closing brace to a copy and leaves the buffer open. With no members the result is
    // {}.
    [[nodiscard]] std::string finish() { return m_out + "}"; }

private:
    // Writes the comma, the key and the colon, and returns the buffer for the value. The caller
    // must append exactly one value before the next member is begun, or the text is no longer
    // JSON.
    std::string& member(std::string_view key)
    {
        m_out += m_first ? "" : ",";
        m_first = false;
        json_string(m_out, key);
        m_out += ':';
        return m_out;
    }
    std::string m_out = "{";
    bool m_first = true;
};

// Every affix pair is tried on every word, and an affix is a few letters: a plain loop costs less
// than the library comparison that std::equal makes of it.
bool starts_with_chars(const std::u32string& text, const std::u32string& lead)
{
    // The length test comes first because the loop indexes `text` by the positions of `lead`. An
    // empty lead fits every text.
    if (text.size() < lead.size())
        return false;
    for (std::size_t i = 0; i < lead.size(); ++i)
        if (text[i] != lead[i])
            return false;
    return true;
}

bool ends_with_chars(const std::u32string& text, const std::u32string& tail)
{
    // Compares from the last letter backwards. The length test must come first, because std::equal
    // reads as many letters of `text` as `tail` has.
    return text.size() >= tail.size() && std::equal(tail.rbegin(), tail.rend(), text.rbegin());
}

// Whether two readings have one JSON form (engine_reading_json_text). Texts and whole numbers
// written differently give different forms, so they are compared first and the forms are written
// only for readings equal in all of them. A word has a few dozen readings at most.
// A reading takes several hundred bytes, so a list of two is already a large block, and the
// allocator tidies every small block freed so far before it hands one out: a word's list is made
// room for four readings at its first, where growing it by one, two and four made three of them.
constexpr std::size_t kFirstReadings = 4;

void keep(std::vector<EngineReading>& list, EngineReading&& reading)
{
    if (list.capacity() == 0)
        list.reserve(kFirstReadings);
    list.push_back(std::move(reading));
}

// The evidence tier and the facts are compared only through the JSON text. `bare` and
// `template_pattern` are not in that text, so readings that differ in nothing but the template
// they came from count as one.
bool same_json_form(const EngineReading& a, const EngineReading& b)
{
    return a.pos == b.pos && a.root == b.root && a.root_norm == b.root_norm && a.lemma == b.lemma && a.vocalized == b.vocalized
           && a.type_id == b.type_id && a.present_id == b.present_id && a.tense_id == b.tense_id && a.person_id == b.person_id
           && a.prefix == b.prefix && a.suffix == b.suffix && a.source == b.source && a.mood == b.mood && a.pattern == b.pattern
           && a.gender == b.gender && a.number == b.number && a.case_ == b.case_ && a.cases == b.cases && a.state == b.state
           && a.plural == b.plural && a.noun_types == b.noun_types
           && engine_reading_json_text(a) == engine_reading_json_text(b);
}

// Relies on Unicode placing the three tanween and the three short vowels in one run, from fathatan
// to kasra. Shadda and sukun come after the run and are not case marks.
bool is_case_mark(char32_t c) { return c >= text::kFathatan && c <= text::kKasra; }

// A noun written with its case ending (مَدْرَسَةٌ, الْمَدْرَسَةِ) carries on its last letter a vowel
// or a tanween that no template writes: the templates spell the word up to its ending. The ending
// marks of the last letter, and the word without them; none when the last letter carries none.
struct CaseEnding {
    std::string marks;
    std::string word_without;
};

// Splits the marks of the last letter in two: vowels and tanween go to `marks`, the rest, such as
// a shadda, stays on the word. مَدْرَسَةٌ gives the dammatan and مَدْرَسَة.
std::optional<CaseEnding> case_ending_of(std::string_view word)
{
    std::vector<text::LetterCluster> clusters = text::letter_clusters(word);
    // A cluster with base 0 has no letter, so there is nothing an ending could stand on.
    if (clusters.empty() || clusters.back().base == 0)
        return std::nullopt;
    CaseEnding out;
    std::string kept;
    for (char32_t m : to_chars(clusters.back().marks))
        text::append_char(is_case_mark(m) ? out.marks : kept, m);
    if (out.marks.empty())
        return std::nullopt;
    clusters.back().marks = kept;
    out.word_without = text::join_clusters(clusters);
    return out;
}

// Whether the last letter of a generated form is left without a vowel, for an ending to be put on.
bool open_for_ending(std::string_view vocalized)
{
    // A sukun closes the letter just as a vowel does, while a shadda leaves it open. The caller
    // relies on this so as not to put a second vowel on a form that already has one.
    const std::vector<text::LetterCluster> clusters = text::letter_clusters(vocalized);
    if (clusters.empty() || clusters.back().base == 0)
        return false;
    for (char32_t m : to_chars(clusters.back().marks)) {
        if (is_case_mark(m) || m == text::kSukun)
            return false;
    }
    return true;
}

bool has_tanween(std::string_view marks)
{
    const std::u32string chars = to_chars(marks);
    return std::any_of(chars.begin(), chars.end(), [](char32_t c) { return c >= text::kFathatan && c <= text::kKasratan; });
}

bool is_sun_letter(char32_t c) { return std::u32string_view(U"تثدذرزسشصضطظلن").find(c) != std::u32string_view::npos; }

// The word with no marks on its first `letters` letters, and, after the article, no shadda on a
// sun letter that follows it.
std::string without_clitic_marks(std::string_view word, std::size_t letters, bool article)
{
    // Walks the word cluster by cluster. With two letters and the article, الشَّمْس loses any
    // marks on the alif and the lam, and the shin after them loses its shadda but keeps its fatha.
    std::vector<text::LetterCluster> clusters = text::letter_clusters(word);
    std::size_t seen = 0;
    for (auto& c : clusters) {
        // Clusters without a letter are not counted, since `letters` is the length of the bare
        // prefix.
        if (c.base == 0)
            continue;
        if (seen < letters) {
            c.marks.clear();
        } else {
            if (article && is_sun_letter(c.base)) {
                std::u32string marks = to_chars(c.marks);
                // Only the shadda comes from the article. The vowel belongs to the noun and must
                // still be compared with the reading.
                std::erase(marks, text::kShadda);
                c.marks = from_chars(marks);
            }
            // Only the first letter after the prefix can be changed by the article; the marks of
            // the letters behind it stay as written.
            break;
        }
        ++seen;
    }
    return text::join_clusters(clusters);
}

}

// The order of the members is fixed, because same_json_form compares these texts as strings. A
// field left out here would no longer tell two readings apart unless same_json_form compares it by
// itself.
std::string engine_reading_json_text(const EngineReading& r)
{
    ObjectText o;
    o.text("pos", r.pos);
    o.text("root", r.root);
    o.text("root_norm", r.root_norm);
    o.text("lemma", r.lemma);
    o.text("vocalized", r.vocalized);
    o.optional_int("type_id", r.type_id);
    o.optional_int("present_id", r.present_id);
    o.optional_int("tense_id", r.tense_id);
    o.optional_int("person_id", r.person_id);
    o.text("prefix", r.prefix);
    o.text("suffix", r.suffix);
    o.text("source", r.source);
    o.optional_text("mood", r.mood);
    o.optional_text("pattern", r.pattern);
    o.optional_text("gender", r.gender);
    o.optional_text("number", r.number);
    o.optional_text("case", r.case_);
    o.list("cases", r.cases);
    o.optional_text("state", r.state);
    o.optional_text("plural", r.plural);
    o.list("noun_types", r.noun_types);
    if (r.evidence_tier)
        o.raw("evidence_tier", json::Value(*r.evidence_tier));
    else
        o.raw("evidence_tier", json::Value());
    // The facts become members of the object itself, beside the fixed ones, so a fact's key should
    // not repeat one of the names above.
    for (const auto& member : r.facts)
        o.raw(member.key, member.value);
    return o.finish();
}

// Only the suffix ه gets a vowel, and it depends on the end of the stem: kasra after a kasra or
// after a ya without fatha or damma, otherwise damma. So فِي takes هِ, while a stem ending in a
// damma takes هُ. Any other suffix comes back unchanged, and an empty one stays empty.
std::string attach_suffix(std::string_view suffix, std::string_view vocalized_stem)
{
    if (suffix.empty())
        return {};
    if (suffix != "ه")
        return std::string(suffix);
    const auto clusters = text::letter_clusters(vocalized_stem);
    bool kasra = false;
    if (!clusters.empty()) {
        const auto& last = clusters.back();
        const std::u32string marks = to_chars(last.marks);
        const bool has = [&](char32_t m) { return marks.find(m) != std::u32string::npos; }(text::kKasra);
        const bool fatha_or_damma = marks.find(text::kFatha) != std::u32string::npos || marks.find(text::kDamma) != std::u32string::npos;
        // A ya with a fatha or damma is a sounded consonant and takes the damma; a ya with neither
        // acts like a kasra. An empty stem leaves `kasra` false.
        kasra = has || (last.base == U'ي' && !fatha_or_damma);
    }
    std::string out(suffix);
    text::append_char(out, kasra ? text::kKasra : text::kDamma);
    return out;
}

// Puts a fatha after each of the listed letters and copies the others as they are, so وس becomes
// وَسَ. The prefix should come in without marks, or a letter would get a second one; the caller
// checks this.
std::string vocalize_verb_prefix(std::string_view prefix)
{
    std::string out;
    for (char32_t c : to_chars(prefix)) {
        text::append_char(out, c);
        if (c == U'و' || c == U'ف' || c == U'س' || c == U'ل' || c == U'أ')
            text::append_char(out, text::kFatha);
    }
    return out;
}

// The noun prefixes differ from the verb ones: ل takes a kasra here and a fatha there. وب becomes
// وَبِ. Letters outside both lists are copied without a vowel.
std::string vocalize_noun_prefix(std::string_view prefix)
{
    std::string out;
    for (char32_t c : to_chars(prefix)) {
        text::append_char(out, c);
        if (c == U'ب' || c == U'ل')
            text::append_char(out, text::kKasra);
        else if (c == U'ف' || c == U'ك' || c == U'و')
            text::append_char(out, text::kFatha);
    }
    return out;
}

std::vector<EngineReading> template_readings(const DictionaryEngine& engine, std::string_view word)
{
    // Copies the list, so the caller may change it without touching the one in the cache.
    return *shared_template_readings(engine, word);
}

// Returns a list that the cache and other callers may hold too, hence const; it stays alive
// through the pointer even after the cache is emptied. A word that finds nothing gives an empty
// list, not a null pointer, and that list is cached as well.
std::shared_ptr<const std::vector<EngineReading>> shared_template_readings(const DictionaryEngine& engine, std::string_view word)
{
    // The key is the word with its marks, since they decide which readings are kept: the bare and
    // the vowelled spelling are separate entries.
    const std::string key(word);
    {
        // The lock covers the lookup only, not the analysis. Two threads may therefore work out
        // the same word at once, and each finishes with a list of its own.
        std::lock_guard lock(engine.analysis_cache.lock);
        if (auto hit = engine.analysis_cache.entries.find(key); hit != engine.analysis_cache.entries.end())
            return hit->second;
    }

    std::vector<EngineReading> result;
    // Nouns read with a construct ending, kept back until the verbs are known.
    std::vector<EngineReading> construct;
    const std::string bare = text::strip_diacritics(word);
    // A word that is empty, or consists of marks alone, has no stem to match and goes straight to
    // the end with no readings.
    if (!bare.empty()) {
        const std::u32string b = to_chars(bare);
        const bool draft = engine.rule_draft();
        // A stem's spellings with their letters, and the templates the trie matched for each, in the
        // list the trie gave for that spelling: a stem matches hundreds of templates.
        struct StemMatches {
            std::vector<std::string> candidates;
            std::vector<std::u32string> letters;
            std::vector<std::vector<std::size_t>> templates;
        };
        // Several pairs can leave the same stem, for instance pairs whose bare letters are equal,
        // so each stem goes through the trie only once per word.
        std::unordered_map<std::string, StemMatches> memo;

        // The pairs are tried in their own order, which is the order the readings are found in.
        std::vector<std::size_t> fitting;
        std::size_t groups_fitting = 0;
        for (const DictionaryEngine::AffixPrefixGroup& group : engine.affix_prefix_groups) {
            if (!starts_with_chars(b, group.prefix))
                continue;
            ++groups_fitting;
            for (std::size_t pair : group.pairs)
                if (ends_with_chars(b, engine.affix_pairs_bare[pair].second))
                    fitting.push_back(pair);
        }
        // Only pairs from several groups need sorting. With a single group the pairs are taken in
        // the order the group lists them, which therefore has to be ascending.
        if (groups_fitting > 1)
            std::sort(fitting.begin(), fitting.end());

        for (std::size_t pair : fitting) {
            const auto& [P, S] = engine.affix_pairs[pair];
            const std::u32string& p = engine.affix_pairs_bare[pair].first;
            const std::u32string& s = engine.affix_pairs_bare[pair].second;
            // Prefix and suffix can each fit and still overlap: in a word of three letters, a
            // prefix of two and a suffix of two would share one. The length test rules this out
            // and keeps the unsigned subtraction below from wrapping. A stem of no letters is let
            // through.
            if (b.size() < p.size() + s.size() || !starts_with_chars(b, p) || !ends_with_chars(b, s))
                continue;
            const std::string stem = from_chars(b.substr(p.size(), b.size() - p.size() - s.size()));
            auto entries = memo.find(stem);
            if (entries == memo.end()) {
                std::vector<std::string> candidates{stem};
                // A madda stands for a hamza and an alif, which a template may spell as two
                // letters. For آكل the stem أاكل is tried as well, after the spelling as written.
                if (draft && stem.find("آ") != std::string::npos) {
                    std::string alt;
                    for (char32_t c : to_chars(stem)) {
                        if (c == U'آ')
                            alt += "أا";
                        else
                            text::append_char(alt, c);
                    }
                    candidates.push_back(std::move(alt));
                }
                StemMatches matches;
                for (std::size_t ci = 0; ci < candidates.size(); ++ci) {
                    matches.templates.push_back(match_stem_trie(engine, candidates[ci]));
                    matches.letters.push_back(to_chars(candidates[ci]));
                }
                matches.candidates = std::move(candidates);
                entries = memo.emplace(stem, std::move(matches)).first;
            }

            for (std::size_t ci = 0; ci < entries->second.templates.size(); ++ci) {
                for (std::size_t index : entries->second.templates[ci]) {
                    // The trie looks at the stem alone, so a template can match that does not take
                    // this pair of affixes.
                    if (!engine.template_has_pair(index, pair))
                        continue;
                    const CompiledTemplate& t = engine.templates[index];
                    // The binary search needs the contexts sorted by pair number.
                    const auto context = std::lower_bound(t.contexts->begin(), t.contexts->end(), pair,
                                                          [](const TemplateContext& x, std::size_t p) { return x.pair < p; });
                    if (context == t.contexts->end() || context->pair != pair)
                        continue;

                    // The letter shape of the stem pattern, marks gone: what the trie matched against.
                    const std::u32string& shape = t.shape_chars;
                    const std::u32string& c = entries->second.letters[ci];
                    // One place for each digit 1 to 5 of the shape, at the digit less one; 0 means
                    // not filled yet.
                    char32_t slots[5] = {0, 0, 0, 0, 0};
                    bool rejected = false;
                    for (std::size_t i = 0; i < std::min(c.size(), shape.size()); ++i) {
                        if (shape[i] < U'1' || shape[i] > U'5')
                            continue;
                        char32_t letter = c[i];
                        // In draft mode the letter is brought to one hamza form before it is
                        // stored, so that a root letter is found whatever seat the word writes it
                        // on.
                        if (draft) {
                            std::string one;
                            text::append_char(one, letter == U'آ' ? U'أ' : letter);
                            letter = to_chars(text::fold_hamza_seats(one)).front();
                        }
                        char32_t& slot = slots[shape[i] - U'1'];
                        // A slot that occurs twice must hold the same letter both times. With
                        // shape 122, مدد fills slot 2 with د twice and passes; مدر is rejected
                        // because ر meets the د already there.
                        if (slot != 0 && slot != letter) {
                            rejected = true;
                            break;
                        }
                        slot = letter;
                    }
                    if (rejected)
                        continue;
                    // The root is read in the slot order of the template's group and not in the
                    // order of the word, because the group's index was built with that order. With
                    // shape م12و3 and order 1, 2, 3, مكتوب gives كتب. Slots left empty are
                    // skipped, and the order may name five slots at most.
                    char32_t root[5];
                    std::size_t root_size = 0;
                    for (unsigned s : engine.group_slot_order[t.group]) {
                        if (slots[s] != 0)
                            root[root_size++] = slots[s];
                    }
                    const RootIndex& roots = engine.group_root_index[t.group];
                    const auto verbs = roots.find(std::u32string_view(root, root_size));
                    if (verbs == roots.end())
                        continue;

                    const TemplateFields& a = t.fields;
                    const std::int64_t group = a.group;
                    const bool noun_rules = a.noun_rules;
                    const std::int64_t tense = a.tense_id;
                    const std::string_view template_pos = a.pos;
                    const std::string_view template_source = a.source;
                    const std::int64_t template_person = a.person_id;
                    const bool template_candidate = a.candidate;
                    const bool is_verb = template_pos == "verb";

                    for (std::size_t vi : verbs->second) {
                        const VerbFields& v = engine.verb_fields[vi];
                        const std::string_view verb_root = v.root;
                        const std::string_view verb_root_norm = v.root_norm;
                        const std::int64_t verb_type = v.type_id;
                        const std::int64_t verb_present = v.present_id;
                        std::string_view verb_lemma = v.lemma_past;
                        // Rows with a group take the lemma that compile_templates built for the
                        // same root, type and present; without such an entry the verb's own past
                        // form stays.
                        if (group != 0) {
                            const auto hit = engine.group_lemmas.find({std::string(verb_root), verb_type, verb_present});
                            if (hit != engine.group_lemmas.end())
                                verb_lemma = hit->second;
                        }
                        // P and S are the letters the form is built with, while L and R are what
                        // the reading reports as its prefix and suffix. One pair can thus give
                        // several readings.
                        for (const auto& [L, R] : context->variants) {
                            const bool verb_affix = is_verb && engine.has_correction_groups && (!L.empty() || !R.empty());
                            const bool rule_draft_reading = noun_rules || verb_affix || template_source == "rule-draft"
                                                            || engine.draft_prefixes.contains({L, tense});
                            // Has to follow the same condition as `by_norm` in compile_templates,
                            // or the form would be built from another spelling of the root than
                            // the one it was found by.
                            std::string root_text(group != 0 || noun_rules ? verb_root_norm : verb_root);
                            if (rule_draft_reading) {
                                std::string plain;
                                // A madda as a root letter would bring an alif of its own into the
                                // pattern. It is put in as a plain hamza, and place_hamza_seats
                                // then chooses the seat once the neighbouring vowels are known.
                                for (char32_t ch : to_chars(root_text))
                                    text::append_char(plain, ch == U'آ' ? U'أ' : ch);
                                root_text = std::move(plain);
                            }
                            std::string stem_vocalized = text::apply_root_to_template(t.pattern, to_chars(root_text));
                            if (rule_draft_reading)
                                stem_vocalized = text::place_hamza_seats(stem_vocalized);

                            std::string prefix_part;
                            std::string suffix_part;
                            if (verb_affix) {
                                // A prefix that already carries marks is taken as it is; only a
                                // bare one is given its vowels.
                                prefix_part = P != text::strip_diacritics(P) ? P : vocalize_verb_prefix(P);
                                // The suffix comes after the stem is built, since its vowel
                                // depends on the stem's last letter.
                                suffix_part = attach_suffix(S, stem_vocalized);
                            } else if (noun_rules) {
                                const std::u32string pc = to_chars(P);
                                // The size is in bytes: four are two Arabic letters in UTF-8, the
                                // length of the article alone. What stands before the article is
                                // vocalized separately, so ولل becomes وَ and لِل.
                                if (P.size() >= 4 && (ends_with_chars(pc, U"ال") || ends_with_chars(pc, U"لل"))) {
                                    std::string article = ends_with_chars(pc, U"لل") ? "لِل" : "ال";
                                    const std::string rest = from_chars(pc.substr(0, pc.size() - 2));
                                    const auto clusters = text::letter_clusters(stem_vocalized);
                                    // The article's lam merges into a sun letter, so the noun's
                                    // first letter takes a shadda and the lam stays without a
                                    // sukun. شَمْس gives الشَّمْس, while قَمَر gives الْقَمَر.
                                    if (!clusters.empty() && is_sun_letter(clusters.front().base)) {
                                        if (to_chars(clusters.front().marks).find(text::kShadda) == std::u32string::npos) {
                                            std::u32string sc = to_chars(stem_vocalized);
                                            // The shadda goes straight after the first letter,
                                            // before its vowel.
                                            sc.insert(sc.begin() + 1, text::kShadda);
                                            stem_vocalized = from_chars(sc);
                                        }
                                    } else {
                                        text::append_char(article, text::kSukun);
                                    }
                                    prefix_part = vocalize_noun_prefix(rest) + article;
                                } else {
                                    prefix_part = vocalize_noun_prefix(P);
                                }
                                suffix_part = attach_suffix(S, stem_vocalized);
                            } else {
                                prefix_part = P;
                                suffix_part = S;
                            }

                            // Most forms built spell another word: they are told apart before the
                            // reading is filled in.
                            std::string vocalized = prefix_part + stem_vocalized + suffix_part;
                            std::string vocalized_bare = text::strip_diacritics(vocalized);
                            // This test also settles the hamza seats. In draft mode the trie
                            // accepts any seat, and a form whose hamza lands on another seat than
                            // in the word is dropped here.
                            if (vocalized_bare != bare)
                                continue;
                            EngineReading r;
                            r.vocalized = std::move(vocalized);
                            r.bare = std::move(vocalized_bare);
                            r.pos = std::string(template_pos);
                            r.root = std::string(verb_root);
                            r.root_norm = std::string(verb_root_norm);
                            r.lemma = std::string(verb_lemma);
                            r.template_pattern = t.pattern;
                            r.type_id = verb_type;
                            r.present_id = verb_present;
                            r.tense_id = tense;
                            r.person_id = template_person;
                            r.prefix = L;
                            r.suffix = R;
                            r.source = rule_draft_reading ? "rule-draft" : std::string(template_source);
                            // Any other tense leaves the mood without a value, which the JSON form
                            // shows as null.
                            switch (tense) {
                            case 21: case 22: r.mood = "indicative"; break;
                            case 23: case 25: r.mood = "subjunctive"; break;
                            case 24: case 26: r.mood = "jussive"; break;
                            default: break;
                            }
                            if (template_candidate)
                                r.facts.set("template_candidate", json::Value(true));

                            // A word written without marks puts no limit on the vowels, so each
                            // form with the right letters passes. For a verb the marks must agree
                            // as they stand; only the other readings get the allowances below.
                            if (word != bare && !text::vocalized_forms_agree(word, r.vocalized)) {
                                if (is_verb)
                                    continue;
                                // The derived nouns' clitics are spelt with few vowels or none (the
                                // article without its sukun), and a clitic's vowel is fixed by the
                                // clitic, so it tells no reading from another: the marks written on
                                // the clitics, and the shadda the article gives a sun letter, are not
                                // held against the reading.
                                const bool article = ends_with_chars(p, U"ال") || ends_with_chars(p, U"لل");
                                const std::string query = p.empty() ? std::string(word) : without_clitic_marks(word, p.size(), article);
                                bool fits = text::vocalized_forms_agree(query, r.vocalized);
                                // A noun without a suffix may show its case ending; the reading then
                                // carries it, so its state and case follow from the form.
                                if (!fits && S.empty() && open_for_ending(r.vocalized)) {
                                    if (const auto ending = case_ending_of(query);
                                        ending && text::vocalized_forms_agree(ending->word_without, r.vocalized)) {
                                        // The ending follows the last letter, and the marks are
                                        // then brought into the engine's normal order, so the same
                                        // form compares equal however its marks were typed. For
                                        // مَدْرَسَةٌ the reading مَدْرَسَة gains its dammatan.
                                        r.vocalized = text::normalize_arabic_marks(r.vocalized + ending->marks);
                                        fits = true;
                                        // A vowel without tanween or article is the ending of a noun in
                                        // construct (or of a diptote), whose state the next word tells;
                                        // it is also the vowel a verb ends in, and a word a verb spells
                                        // so is left to the verb.
                                        if (!article && !has_tanween(ending->marks)) {
                                            if (std::none_of(construct.begin(), construct.end(),
                                                             [&](const EngineReading& kept) { return same_json_form(kept, r); }))
                                                keep(construct, std::move(r));
                                            continue;
                                        }
                                    }
                                }
                                if (!fits)
                                    continue;
                            }
                            // The first of several equal readings stays, so the order of the pairs
                            // and templates decides which template it names.
                            if (std::any_of(result.begin(), result.end(),
                                            [&](const EngineReading& kept) { return same_json_form(kept, r); }))
                                continue;
                            keep(result, std::move(r));
                        }
                    }
                }
            }
        }
    }

    // Can be decided only after the last pair, since a verb may be found late. The readings held
    // back follow the others, and one that equals a reading already there is dropped.
    if (std::none_of(result.begin(), result.end(), [](const EngineReading& r) { return r.pos == "verb"; })) {
        for (EngineReading& r : construct)
            if (std::none_of(result.begin(), result.end(), [&](const EngineReading& kept) { return same_json_form(kept, r); }))
                keep(result, std::move(r));
    }

    auto shared = std::make_shared<const std::vector<EngineReading>>(std::move(result));
    std::lock_guard lock(engine.analysis_cache.lock);
    // Emptying the map does not end the lists already handed out; their holders keep them alive.
    if (engine.analysis_cache.entries.size() >= kCacheWords)
        engine.analysis_cache.entries.clear();
    // Another thread may have stored this word in the meantime; its entry is replaced, and whoever
    // holds the earlier list keeps it.
    engine.analysis_cache.entries.insert_or_assign(key, shared);
    return shared;
}

}

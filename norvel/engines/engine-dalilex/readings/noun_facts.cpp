/*
 * Works out grammatical facts about an Arabic noun reading (number, state, declension, diptote,
 * gender, plural kind, case kind) and records how well each is supported. build_noun_facts sends a
 * dataset row down one of two roads, and both write through the shared ReadingCells and
 * ReadingFacts: a strongly based value goes into the record with its basis, a weak one waits as a
 * candidate while the record says "unknown". settle_facts then demotes values left without a
 * basis, settle_case_kind publishes bases and proposals into extras, and finish_reading_cells
 * lists the usable cases. The steps depend on that order, since each later one reads what the
 * earlier ones left in the record, facts or extras.
 */
#include "engines/engine-dalilex/readings/noun_facts.h"

#include "engines/engine-dalilex/dataset/value_readers.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include "base/utf8.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace calvera::dalilex::readings {

namespace {

using dataset::json_get;
using dataset::json_text;
using dataset::json_truthy;

// Whole bare suffixes, compared exactly, so marks must be stripped first. The first person "ي" is
// left out, and callers that accept it test for it separately, because alone it counts towards
// state but not towards number.
constexpr std::array<std::string_view, 10> kPronounSuffixes{"ه", "ك", "ها", "هم", "هن", "كم", "كن", "نا", "هما", "كما"};

bool is_text(const json::Value* v, std::string_view text) { return v && v->is_string() && v->str() == text; }
bool is_text(const json::Value& v, std::string_view text) { return is_text(&v, text); }

bool is_pronoun_suffix(std::string_view s)
{
    return std::find(kPronounSuffixes.begin(), kPronounSuffixes.end(), s) != kPronounSuffixes.end();
}

// The dividing line between a fact and a guess. The other bases used here, "ending" and "default",
// fail this test, so set_fact keeps such values only as candidates.
bool is_strong(std::string_view basis)
{
    return basis == "form" || basis == "stored" || basis == "pattern" || basis == "cell_label";
}

std::string reading_text_field(const ReadingCells& record, std::string_view key)
{
    const json::Value* v = record.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

// Returns a reference into the record, or to a shared empty array when the field is missing or is
// no list. The reference must not be used after that same field has been replaced.
const json::Array& reading_list_field(const ReadingCells& record, std::string_view key)
{
    static const json::Array kNone;
    const json::Value* v = record.get(key);
    return v && v->as_array() ? *v->as_array() : kNone;
}

std::string piece_text(const json::Value& piece)
{
    const json::Value* t = piece.get("text");
    return t && t->is_string() ? std::string(t->str()) : std::string();
}

// A piece whose text is "unknown" is a placeholder for something not analysed, so conclusions
// drawn from the joined text would be wrong. Pieces that are not objects are passed over.
bool has_unknown_piece(const json::Array& pieces)
{
    return std::any_of(pieces.begin(), pieces.end(), [](const json::Value& p) {
        return p.is_object() && is_text(p.get("text"), "unknown");
    });
}

// Keeps the word "unknown" if a piece holds it, unlike bare_suffix_text. Callers therefore check
// has_unknown_piece before they trust the result.
std::string bare_joined(const json::Array& pieces)
{
    std::string out;
    for (const json::Value& p : pieces)
        out += text::strip_diacritics(piece_text(p));
    return out;
}

// The texts of the suffix pieces that are known, without their marks.
std::string bare_suffix_text(const json::Array& suffix)
{
    std::string out;
    for (const json::Value& p : suffix) {
        const std::string t = piece_text(p);
        if (t != "unknown")
            out += t;
    }
    return text::strip_diacritics(out);
}

// A JSON integer that fits; a real, a text or null is no id here.
std::optional<std::int64_t> cell_id(const json::Value& v)
{
    if (v.is_i64())
        return v.i64();
    // An unsigned value above the signed maximum, such as 2^63, would turn negative in the cast,
    // so it is treated as no id.
    if (v.is_u64() && v.u64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(v.u64());
    return std::nullopt;
}

// An id that is missing or unreadable stays empty and is still part of the key, so such a row
// finds only templates filed under the same gap.
dataset::TemplateKey template_key_of_row(const json::Value& row)
{
    return {cell_id(json_get(row, "type_id")), cell_id(json_get(row, "present_id")), cell_id(json_get(row, "tense_id")),
            cell_id(json_get(row, "person_id"))};
}

bool ends_with_alef_or_maqsura(std::string_view text) { return text.ends_with("ا") || text.ends_with("ى"); }

// A derived cell whose person is a plural one (3mp, 3fp) holds the broken plurals of its noun:
// nothing in the written word marks them plural, so the cell must.
bool is_broken_plural_cell(std::optional<std::int64_t> person) { return person == 3 || person == 13; }

// The first word after "variant ", else "candidate ", else "قياسي " in a template's note, bare.
std::string variant_word(std::string_view note)
{
    std::size_t at = std::string_view::npos;
    std::size_t lead = 0;
    // The order of the markers decides, not their place in the note: in "candidate X variant Y"
    // the word taken is Y.
    for (std::string_view marker : {std::string_view("variant "), std::string_view("candidate "), std::string_view("قياسي ")}) {
        at = note.find(marker);
        if (at != std::string_view::npos) {
            lead = marker.size();
            break;
        }
    }
    if (at == std::string_view::npos)
        return {};
    // Decoded to whole characters so that the whitespace and punctuation tests never see half of a
    // multi-byte letter. For "variant فعيل, rare" the word runs up to the space as "فعيل," and
    // then loses its comma.
    std::u32string rest = text::to_chars(note.substr(at + lead));
    std::size_t begin = 0;
    while (begin < rest.size() && base::is_unicode_whitespace(rest[begin]))
        ++begin;
    std::size_t end = begin;
    while (end < rest.size() && !base::is_unicode_whitespace(rest[end]))
        ++end;
    std::u32string word = rest.substr(begin, end - begin);
    while (!word.empty() && (word.back() == U',' || word.back() == U':' || word.back() == U';'))
        word.pop_back();
    return text::strip_diacritics(text::from_chars(word));
}

// Derives the facts of a row that names a cell of the paradigm. Number and state come from the
// written prefix and suffix, declension and gender from the templates filed under the same ids.
// The record must already hold the split word and its vocalized text.
void cell_road(const NounFactsInputs& in, const json::Value& row, ReadingCells& record, ReadingFacts& facts)
{
    const json::Array& prefix = reading_list_field(record, "prefix");
    const json::Array& suffix = reading_list_field(record, "suffix");
    const std::string prefix_text = bare_joined(prefix);
    std::string marked_suffix;
    for (const json::Value& p : suffix)
        marked_suffix += piece_text(p);
    const std::string s = text::strip_diacritics(marked_suffix);
    const std::string last = suffix.empty() ? std::string() : text::strip_diacritics(piece_text(suffix.back()));
    // Unlike s, this leaves out unknown pieces, because the gender step at the end uses it even
    // when the suffix is only partly known.
    const std::string b = bare_suffix_text(suffix);
    const json::Value* stem_value = record.get(Field::stem);
    const bool stem_unknown = is_text(stem_value, "unknown");
    const std::string bare_stem = stem_value && stem_value->is_string() ? text::strip_diacritics(stem_value->str()) : std::string();
    const std::u32string v = text::to_chars(reading_text_field(record, "vocalized"));
    const std::optional<std::int64_t> tense = cell_id(json_get(row, "tense_id"));
    const std::optional<std::int64_t> person = cell_id(json_get(row, "person_id"));

    std::string number = "unknown";
    // One unknown piece or an unknown stem stops both number and state. The local number then
    // stays "unknown", which also skips the declension and plural kind branches further down,
    // while gender can still be found from the templates.
    if (!has_unknown_piece(prefix) && !has_unknown_piece(suffix) && !stem_unknown) {
        const std::u32string stem_chars = text::to_chars(bare_stem);
        // A stem ending in one of these letters may hold a dual or sound plural ending that lost
        // its nun before a pronoun, as in كتاباه, "his two books". A pronoun after such a stem is
        // therefore no proof of a singular.
        const bool open_stem = !stem_chars.empty() && (stem_chars.back() == U'ا' || stem_chars.back() == U'و' || stem_chars.back() == U'ي');
        // Stem "كتاب" with suffix "ها" gives singular, while stem "كتابا" with the same suffix
        // stays unknown. A lone "ا" is singular only when it carries fathatan in the marked text.
        // The pieces "ات" and "ها" give plural through the two-piece test. "ين" matches nothing,
        // because without marks the dual and the masculine plural are spelled alike.
        if (s.empty() && is_broken_plural_cell(person))
            number = "plural";
        else if (s.empty())
            number = "singular";
        else if (s == "ا" && marked_suffix.find("\u064B") != std::string::npos)
            number = "singular";
        else if (is_pronoun_suffix(s) && !open_stem)
            number = "singular";
        else if (s == "ات" || s == "ون" || s == "و")
            number = "plural";
        else if (suffix.size() == 2 && s.starts_with("ات") && (is_pronoun_suffix(last) || last == "ي"))
            number = "plural";
        else if (s == "ان" || s == "تان")
            number = "dual";

        std::string state = "unknown";
        bool exclude_definite = false;
        // Looks at the last three characters rather than just the last, since an alif or another
        // mark may follow the tanween, as in "ًا". A word of three characters or fewer is scanned
        // whole.
        const bool tanween_at_end = std::any_of(v.size() > 3 ? v.end() - 3 : v.begin(), v.end(), [](char32_t c) {
            return c == U'\u064B' || c == U'\u064C' || c == U'\u064D';
        });
        // The order matters: the article outranks a tanween, which outranks the suffix. "لل" is
        // the article after the preposition li, with its alif dropped. The later size test counts
        // bytes, and an Arabic letter takes two in UTF-8, so fewer than 4 means a single letter,
        // which tells too little. The final "ان", "ون" or "ين" keeps its nun, which would fall in
        // an idafa, hence "indef".
        if (prefix_text.ends_with("ال") || prefix_text.ends_with("لل"))
            state = "def";
        else if (tanween_at_end)
            state = "indef";
        else if (is_pronoun_suffix(s) || s == "ي" || s == "و")
            state = "idafa";
        else if (suffix.size() >= 2 && (is_pronoun_suffix(last) || last == "ي"))
            state = "idafa";
        else if (s.empty())
            exclude_definite = true;
        else if (s.size() < 4)
            state = "unknown";
        else if (s.ends_with("ان") || s.ends_with("ون") || s.ends_with("ين") || s.ends_with("تان") || s.ends_with("تين"))
            state = "indef";

        if (number != "unknown")
            set_fact(facts, record, "number", json::Value(number), "form");
        if (state != "unknown")
            set_fact(facts, record, "state", json::Value(state), "form");
        // With no article, tanween or suffix, the word may be indefinite or the head of an idafa.
        // The state stays unknown, and only "def" can be ruled out.
        if (exclude_definite)
            facts.states_excluded = std::vector<std::string>{"def"};
    }

    // A defective noun drops its final ya in some forms, as in قاض beside قاضي, so the folded stem
    // is offered to the template match with a ya added as well.
    const std::string stem_key = stem_unknown ? std::string() : dataset::fold_for_template(bare_stem);
    const std::string second_key = stem_key + "ي";
    static const std::vector<dataset::TemplateRow> kNone;
    const auto found = in.templates.find(template_key_of_row(row));
    const std::vector<dataset::TemplateRow>& rows = found == in.templates.end() ? kNone : found->second;
    std::string root = json_truthy(json_get(row, "root_norm")) ? json_text(json_get(row, "root_norm"))
                       : json_truthy(json_get(row, "root"))    ? json_text(json_get(row, "root"))
                                                               : std::string();
    std::vector<const dataset::TemplateRow*> candidates;
    for (const dataset::TemplateRow& r : rows)
        if (dataset::template_matches_stem(r, root, stem_key, second_key))
            candidates.push_back(&r);
    // When no template fits the stem, all the rows of the cell stand in as candidates. This does
    // not loosen the result, because the steps below set a fact only where the candidates agree.
    if (candidates.empty())
        for (const dataset::TemplateRow& r : rows)
            candidates.push_back(&r);

    // For these two tense ids the singular gets no declension or plural kind, and gender is not
    // read from the templates at all.
    const bool exclamation = tense == 112 || tense == 113;
    // Sets a declension only if the cell is unambiguous. The diptote values are compared over all
    // rows of the cell, not just the matching ones, and then every candidate must yield the same
    // pair. One row giving triptote and another diptote leaves both fields untouched.
    const auto declension_from_templates = [&] {
        if (dataset::distinct_diptotes(rows).size() > 1 || candidates.empty())
            return;
        const auto first = template_row_declension(*candidates.front());
        for (const dataset::TemplateRow* r : candidates)
            if (template_row_declension(*r) != first)
                return;
        set_fact(facts, record, "declension", json::Value(first.first), "pattern");
        set_fact(facts, record, "diptote", json::Value(first.second), "pattern");
    };
    // A sound plural or a dual shows its declension in the suffix, so no template is asked. A
    // broken plural shows nothing there: its kind comes from the cell's person and its declension
    // from the templates. A plural with a pronoun after "ات" matches no branch and gets no
    // declension here.
    if (number == "plural") {
        if (s == "ات") {
            set_fact(facts, record, "declension", json::Value("sound_plural_f"), "form");
            set_fact(facts, record, "plural_kind", json::Value("sound_f"), "form");
            set_fact(facts, record, "diptote", json::Value("no"), "form");
        } else if (s == "ون" || s == "و") {
            set_fact(facts, record, "declension", json::Value("sound_plural_m"), "form");
            set_fact(facts, record, "plural_kind", json::Value("sound_m"), "form");
            set_fact(facts, record, "diptote", json::Value("no"), "form");
        } else if (s.empty() && is_broken_plural_cell(person)) {
            set_fact(facts, record, "plural_kind", json::Value("broken"), "cell_label");
            declension_from_templates();
        }
    } else if (number == "singular" && !exclamation) {
        declension_from_templates();
        set_fact(facts, record, "plural_kind", json::Value("n/a"), "form");
    } else if (number == "dual") {
        set_fact(facts, record, "declension", json::Value("dual"), "form");
        set_fact(facts, record, "plural_kind", json::Value("n/a"), "form");
    }

    // Every candidate must return the same gender with the same basis. A single one without an
    // answer, or one saying "m" by "pattern" against "m" by "cell_label", leaves gender as it was.
    if (!exclamation && !candidates.empty()) {
        std::optional<std::pair<json::Value, std::string>> first;
        bool agree = true;
        for (const dataset::TemplateRow* r : candidates) {
            auto g = template_row_gender(tense, person, *r, number, b);
            if (!g || (first && *g != *first)) {
                agree = false;
                break;
            }
            if (!first)
                first = std::move(g);
        }
        if (agree && first)
            set_fact(facts, record, "gender", first->first, first->second);
    }
}

// Marks a value already in the record as supported. Unlike set_fact it changes neither the record
// nor the candidates.
void set_basis(ReadingFacts& facts, std::string_view field, std::string basis) { facts.basis[std::string(field)] = std::move(basis); }

// Reads the number after the second colon: "RULE:x:103:y" gives 103, while "RULE:103" has no
// second colon and gives nothing.
std::optional<std::int64_t> rule_code(std::string_view pattern)
{
    if (!pattern.starts_with("RULE:"))
        return std::nullopt;
    const std::size_t second = pattern.find(':', 5);
    if (second == std::string_view::npos)
        return std::nullopt;
    std::string_view code = pattern.substr(second + 1);
    if (const std::size_t third = code.find(':'); third != std::string_view::npos)
        code = code.substr(0, third);
    return dataset::parse_whole_number(code);
}

// Handles rows that are not paradigm cells. The record's values mostly come in ready, so the first
// half only decides which of them deserve a basis, and the second half fills gaps in plural kind,
// declension and gender.
void lexeme_road(const NounFactsInputs& in, const json::Value& row, ReadingCells& record, ReadingFacts& facts)
{
    const std::string pt = dataset::json_text_if_truthy(json_get(row, "pattern_id"));
    // pt is empty for a falsy pattern_id and so doubles as the test for having a pattern. pt2 is
    // the id's text in either case and serves only as the lookup key.
    const std::string pt2 = json_text(json_get(row, "pattern_id"));
    const auto pattern_class = in.lexicon.pattern_tanween.find(pt2);
    const std::string pr = dataset::json_text_if_truthy(json_get(row, "plural_rule_id"));
    const auto field = [&](const char* key) -> std::optional<std::string> {
        const json::Value* v = record.get(key);
        return v && v->is_string() ? std::optional<std::string>(std::string(v->str())) : std::nullopt;
    };
    // Copies taken before this function writes anything. They do not follow later set_fact calls,
    // which is why the broken plural step below reads plural_kind and declension from the record
    // again.
    const std::optional<std::string> n = field("number");
    const std::optional<std::string> d = field("declension");
    const std::optional<std::string> pk = field("plural_kind");
    const bool rule_pattern = pt.starts_with("RULE:");
    const bool pattern_flag = !rule_pattern && pattern_class != in.lexicon.pattern_tanween.end()
                              && (pattern_class->second == "indeclinable" || pattern_class->second == "triptote"
                                  || pattern_class->second == "diptote");
    const json::Value& row_diptote = json_get(row, "diptote");
    // A known pattern class outranks the row's own flag. That flag counts only when it is a
    // boolean true: false, null or a number gives no basis.
    const std::optional<std::string> diptote_basis =
        pattern_flag ? std::optional<std::string>("pattern")
        : (row_diptote.type() == json::Value::Type::Bool && row_diptote.boolean()) ? std::optional<std::string>("stored")
                                                                                   : std::nullopt;
    const std::string bare_lemma = text::strip_diacritics(dataset::json_text_if_truthy(json_get(row, "lemma")));
    const bool feminine_lemma = bare_lemma.size() >= 2 && bare_lemma.ends_with("ة");
    const bool open_lemma = bare_lemma.size() >= 2 && (bare_lemma.ends_with("ى") || bare_lemma.ends_with("اء") || bare_lemma.ends_with("ا"));
    const std::string b = bare_suffix_text(reading_list_field(record, "suffix"));
    const json::Value* stem_value = record.get(Field::stem);
    const std::string bare_stem = stem_value && stem_value->is_string() && stem_value->str() != "unknown"
                                      ? text::strip_diacritics(stem_value->str())
                                      : std::string();

    // Values that came with the record are accepted as they stand, except the two markers for no
    // value. Without a basis here, settle_facts would later turn gender and number back into
    // proposals.
    for (const auto& [key, basis] : {std::pair{"gender", "stored"}, std::pair{"number", "stored"}, std::pair{"state", "form"}}) {
        const json::Value* v = record.get(key);
        if (!is_text(v, "unknown") && !is_text(v, "n/a"))
            set_basis(facts, key, basis);
    }

    const bool diptote_unknown = is_text(record.get(Field::diptote), "unknown");
    if (n == "dual" && d == "dual") {
        set_basis(facts, "declension", "stored");
        if (diptote_basis && !diptote_unknown)
            set_basis(facts, "diptote", *diptote_basis);
    } else if (n == "plural" && (d == "sound_plural_m" || d == "sound_plural_f")) {
        // A plural rule id on the row means the plural was recorded as such. Without one, the
        // support is only the shape of the word.
        const std::string basis = pr.empty() ? "form" : "stored";
        set_basis(facts, "declension", basis);
        if (is_text(record.get(Field::diptote), "no"))
            set_basis(facts, "diptote", basis);
    } else if (!pt.empty() && diptote_basis && d != "unknown") {
        // The diptote flag supports the declension only if a pattern class backs it or the
        // declension is itself one the flag speaks of. With a stored flag and declension "maqsur",
        // only diptote gets a basis.
        if (pattern_flag || d == "diptote" || d == "indeclinable")
            set_basis(facts, "declension", *diptote_basis);
        if (!diptote_unknown)
            set_basis(facts, "diptote", *diptote_basis);
    }

    // Having no plural kind follows from the number, so it counts as stored only when the number
    // has a basis of its own.
    if (pk == "n/a" && facts.basis.contains("number"))
        set_basis(facts, "plural_kind", "stored");
    else if (n == "plural" && pk != "unknown")
        set_basis(facts, "plural_kind", pr.empty() ? "form" : "stored");

    if (n == "plural") {
        // With no suffix split off, a sound ending is still inside the stem: "معلمون" gives
        // sound_m, "معلمات" gives sound_f, and any other stem is taken as broken. A real plural
        // rule id blocks this guess, but the value "lexicon-draft" does not.
        if (pk == "unknown" && (pr.empty() || pr == "lexicon-draft") && !bare_stem.empty() && b.empty()) {
            if (bare_stem.ends_with("ات")) {
                set_fact(facts, record, "plural_kind", json::Value("sound_f"), "form");
                set_fact(facts, record, "declension", json::Value("sound_plural_f"), "form");
            } else if (bare_stem.ends_with("ون") || bare_stem.ends_with("ين")) {
                set_fact(facts, record, "plural_kind", json::Value("sound_m"), "form");
                set_fact(facts, record, "declension", json::Value("sound_plural_m"), "form");
            } else {
                set_fact(facts, record, "plural_kind", json::Value("broken"), "form");
            }
        }
        // Reads the record afresh, because the block above may just have set "broken". The stem is
        // passed on with its marks.
        if (is_text(record.get(Field::plural_kind), "broken") && is_text(record.get(Field::declension), "unknown") && stem_value
            && stem_value->is_string() && stem_value->str() != "unknown") {
            const std::string root = dataset::json_text_if_truthy(json_get(row, "root"));
            const std::optional<std::string> cls = dataset::broken_plural_class(root, stem_value->str(), in.plural_drafts);
            // A defective diptote becomes two facts, declension "defective" and diptote "yes",
            // while a plain diptote gives "diptote" and "yes".
            if (cls == "defective_diptote" || cls == "diptote") {
                set_fact(facts, record, "declension", json::Value(cls == "diptote" ? "diptote" : "defective"), "pattern");
                set_fact(facts, record, "diptote", json::Value("yes"), "pattern");
            } else if (cls == "triptote" && is_text(record.get(Field::declension), "unknown") && !facts.basis.contains("declension")) {
                // Triptote is what remains when nothing special is seen, so it is only proposed.
                // confirm_triptote can still raise it to a fact.
                facts.candidates["declension"] = {json::Value("triptote"), "default"};
            }
        }
        return;
    }

    // Both bases used here are weak, so set_fact leaves the record at "unknown" and only stores a
    // proposal, which settle_case_kind can publish as tentative.
    if (pt.empty() && n == "singular" && d == "unknown") {
        const std::optional<std::string> ending =
            dataset::ending_class_code(dataset::json_text_if_truthy(json_get(row, "ending_class")));
        if (ending == "maqsur" || ending == "mamdud" || ending == "defective")
            set_fact(facts, record, "declension", json::Value(*ending), "ending");
        else if (ending == "triptote")
            set_fact(facts, record, "declension", json::Value("triptote"), "default");
    }

    if (is_text(record.get(Field::gender), "unknown") && (pt.empty() || rule_pattern) && n != "plural") {
        const std::optional<std::int64_t> code = rule_code(pt);
        const auto write = [&](json::Value value, const char* basis) { set_fact(facts, record, "gender", std::move(value), basis); };
        const json::Value both(json::Array{json::Value("m"), json::Value("f")});
        const std::int64_t c = code.value_or(0);
        // The order of the tests carries the rule. The first two groups of codes decide whatever
        // the lemma looks like, and after them the lemma's ending comes before the masculine
        // codes. With code 101, a lemma in "ة" yields a weak "f", one in "اء" stays undecided
        // through the empty branch, and any other becomes "m" by pattern. A missing code counts as
        // 0, which is in no group, so only the ending can then speak.
        if (c == 103 || c == 107 || c == 108) {
            write(both, "pattern");
        } else if (c == 109 || c == 110) {
            write(json::Value("f"), "pattern");
        } else if (feminine_lemma) {
            write(json::Value("f"), "ending");
        } else if (open_lemma) {
        } else if (c == 101 || c == 102 || c == 104 || c == 105 || c == 106) {
            write(json::Value("m"), "pattern");
        } else if (c == 111 || c == 114) {
            write(json::Value("m"), "default");
        }
    }
}

// Both ids are needed to place a row in the paradigm. Person and present ids may be null and
// simply stay empty in the template key.
bool is_cell_row(const json::Value& row)
{
    return row.is_object() && !json_get(row, "tense_id").is_null() && !json_get(row, "type_id").is_null();
}

std::string upper_ascii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Raises a triptote guess, or an unknown declension, to a fact once every sign against it has been
// checked. Each early return leaves record and facts untouched, so the guess stays a guess.
void confirm_triptote(const NounFactsInputs& in, const json::Value& row, ReadingCells& record, ReadingFacts& facts)
{
    if (facts.basis.contains("declension"))
        return;
    const json::Value* declension = record.get(Field::declension);
    if (!is_text(declension, "triptote") && !is_text(declension, "unknown"))
        return;
    if (!is_text(record.get(Field::pos), "noun"))
        return;
    const std::string fine = reading_text_field(record, "pos_fine");
    if (fine == "unknown_noun" || fine == "proper_name")
        return;
    // A waiting proposal of another class, such as "maqsur" from the ending, is evidence against
    // triptote and must not be overwritten.
    if (const auto c = facts.candidates.find("declension"); c != facts.candidates.end() && !is_text(c->second.value, "triptote"))
        return;
    // Duals and sound plurals decline by their suffix, so only a singular or a broken plural can
    // be confirmed from its stem.
    const std::string number = reading_text_field(record, "number");
    if (number != "singular" && !(number == "plural" && reading_text_field(record, "plural_kind") == "broken"))
        return;
    if (has_unknown_piece(reading_list_field(record, "prefix")) || has_unknown_piece(reading_list_field(record, "suffix")))
        return;
    // A missing ending class is no objection, but a class other than triptote is.
    const std::optional<std::string> ending = dataset::ending_class_code(dataset::json_text_if_truthy(json_get(row, "ending_class")));
    if (ending && *ending != "triptote")
        return;
    const json::Value& types = json_get(row, "noun_types");
    const json::Array* type_list = types.as_array();
    if (type_list && std::any_of(type_list->begin(), type_list->end(), [](const json::Value& t) { return json_text(t).starts_with("DECL.DIPTOTE."); }))
        return;
    const std::string stem = reading_text_field(record, "stem");
    // Alif with fathatan can be the accusative ending of a triptote or the end of a weak noun such
    // as "فتًى" or its like, so the stem alone is not enough. In arabize_only mode the question
    // stays open; otherwise a noun type naming a weak class, in upper or lower case, blocks the
    // confirmation.
    if (ends_with_tanween_alif(stem)) {
        if (in.arabize_only)
            return;
        if (type_list && std::any_of(type_list->begin(), type_list->end(), [](const json::Value& t) {
                const std::string u = upper_ascii(json_text(t));
                return u.starts_with("DECL.")
                       && (u.find("MAQSUR") != std::string::npos || u.find("MAMDUD") != std::string::npos
                           || u.find("MANQUS") != std::string::npos || u.find("DEFECTIVE") != std::string::npos);
            }))
            return;
    }
    if (!dataset::triptote_shape(stem, dataset::json_text_if_truthy(json_get(row, "root"))))
        return;
    // "form" is a strong basis, so these calls also remove any waiting proposal for the two
    // fields.
    set_fact(facts, record, "declension", json::Value("triptote"), "form");
    set_fact(facts, record, "diptote", json::Value("no"), "form");
}

}

namespace {

constexpr std::array<const char*, 7> kGrammaticalFields{"declension", "diptote", "gender", "number", "plural_kind", "state",
                                                        "case_kind"};

// Covers five_nouns under "declinable", whereas settle_case_kind keeps the kind of that class
// "unknown" when it fills the field.
std::string expected_case_kind(std::string_view declension)
{
    return declension == "maqsur" ? "positional" : declension == "indeclinable" ? "indeclinable" : "declinable";
}

// The places of the fields the case step settles or proposes: the grammatical fields first, in
// their order above, then the case forms and the cases. The step keeps its bases and proposals in
// arrays by these places and makes their JSON objects once, at its end, rather than searching and
// rebuilding objects keyed by name for every field it reads or writes.
constexpr std::array<const char*, 10> kTentativeFields{"declension", "diptote",   "gender",     "number",       "plural_kind",
                                                       "state",      "case_kind", "case_forms", "lexeme_cases", "surface_cases"};
constexpr std::size_t kDeclension = 0;
constexpr std::size_t kCaseKind = 6;
constexpr std::size_t kCaseForms = 7;
constexpr std::size_t kLexemeCases = 8;
// SettledBases and TentativeValues are indexed by the same places, so the shorter list must be the
// exact start of the longer one. Reordering either list, or moving a named place, fails here
// instead of silently mixing up fields.
static_assert([] {
    for (std::size_t i = 0; i < kGrammaticalFields.size(); ++i)
        if (std::string_view(kGrammaticalFields[i]) != kTentativeFields[i])
            return false;
    return std::string_view(kTentativeFields[kDeclension]) == "declension" && std::string_view(kTentativeFields[kCaseKind]) == "case_kind"
           && std::string_view(kTentativeFields[kCaseForms]) == "case_forms"
           && std::string_view(kTentativeFields[kLexemeCases]) == "lexeme_cases";
}());

// The strong basis of each grammatical field whose value is known; the texts are the facts' own.
using SettledBases = std::array<std::optional<std::string_view>, kGrammaticalFields.size()>;
using TentativeValues = std::array<std::optional<json::Value>, kTentativeFields.size()>;

// The result holds views into the basis map, so that map must outlive it and stay unchanged. A
// basis for a value that is still "unknown", or one that is weak, is left out.
SettledBases settled_fact_bases(const ReadingCells& record, const std::map<std::string, std::string>& basis)
{
    SettledBases out;
    for (std::size_t i = 0; i < kGrammaticalFields.size(); ++i) {
        const auto b = basis.find(kGrammaticalFields[i]);
        if (b == basis.end())
            continue;
        const json::Value* v = record.get(kGrammaticalFields[i]);
        if (v && !is_text(v, "unknown") && is_strong(b->second))
            out[i] = b->second;
    }
    return out;
}

// A proposal is shown only while its field is still open: the record must say "unknown" and no
// strong basis may exist.
TentativeValues tentative_fact_values(const ReadingCells& record, const ReadingFacts& facts, const SettledBases& settled)
{
    TentativeValues out;
    for (std::size_t i = 0; i < kGrammaticalFields.size(); ++i) {
        const char* field = kGrammaticalFields[i];
        const auto c = facts.candidates.find(field);
        if (c == facts.candidates.end() || !is_text(record.get(field), "unknown") || settled[i]
            || (c->second.basis != "ending" && c->second.basis != "default"))
            continue;
        out[i] = json::Value::object({{"basis", json::Value(c->second.basis)}, {"value", c->second.value}});
    }
    return out;
}

json::Value tentative_entry(json::Value value, const json::Value& basis)
{
    return json::Value::object({{"basis", basis}, {"value", std::move(value)}});
}

// Lists the cases, in the order nom, acc, gen, that have a real form in at least one state not
// excluded. With "def" excluded and forms {"def": {"nom": x}, "indef": {"nom": "unknown", "acc":
// y}} the result is ["acc"]. Forms that are no object, such as the text "unknown", give an empty
// list.
json::Value visible_cases(const json::Value& forms, const json::Value& excluded)
{
    json::Array out;
    const json::Object* states = forms.as_object();
    if (!states)
        return json::Value(std::move(out));
    const auto is_excluded = [&](std::string_view state) {
        const json::Array* list = excluded.as_array();
        return list && std::any_of(list->begin(), list->end(), [&](const json::Value& v) { return is_text(v, state); });
    };
    for (const char* c : {"nom", "acc", "gen"}) {
        bool usable = false;
        for (const auto& member : *states) {
            if (is_excluded(member.key) || !member.value.is_object())
                continue;
            const json::Value* form = member.value.get(c);
            if (form && !form->is_null() && !is_text(form, "unknown") && !is_text(form, "n/a"))
                usable = true;
        }
        if (usable)
            out.emplace_back(c);
    }
    return json::Value(std::move(out));
}

}

// Fills in a missing case kind from a supported declension, then separates what is settled from
// what is only proposed and publishes both in extras. Anything that rests on an unknown declension
// is moved out of the record, so the record never shows case forms built on a guess.
void settle_case_kind(const json::Value& enums, ReadingCells& record, const ReadingFacts& facts)
{
    const std::string d = reading_text_field(record, "declension");
    const json::Value* declension = record.get(Field::declension);
    const json::Value* allowed = enums.get("declension");
    const bool listed = allowed && allowed->as_array()
                        && std::any_of(allowed->as_array()->begin(), allowed->as_array()->end(),
                                       [&](const json::Value& v) { return is_text(v, d); });
    // The declension must have a basis and appear in the enum list. A value that is merely present
    // does not decide the case kind.
    if (is_text(record.get(Field::case_kind), "unknown") && declension && !declension->is_null() && !is_text(declension, "unknown")
        && !is_text(declension, "n/a") && listed && facts.basis.contains("declension")) {
        const std::string kind = d == "maqsur" ? "positional" : d == "five_nouns" ? "unknown" : d == "indeclinable" ? "indeclinable" : "declinable";
        record.set(Field::case_kind, json::Value(kind));
    }
    const std::string ck = reading_text_field(record, "case_kind");
    SettledBases settled = settled_fact_bases(record, facts.basis);
    // A case kind without its own basis can borrow one. If it is what the declension implies, it
    // takes the declension's basis; otherwise a declinable or positional kind counts as "form"
    // when the case forms hold an object for some state.
    if (ck != "n/a" && ck != "unknown" && !settled[kCaseKind]) {
        const json::Value* forms = record.get(Field::case_forms);
        const bool has_form_object = forms && forms->as_object()
                                     && std::any_of(forms->as_object()->begin(), forms->as_object()->end(),
                                                    [](const auto& m) { return m.value.is_object(); });
        if (ck == expected_case_kind(d) && settled[kDeclension])
            settled[kCaseKind] = settled[kDeclension];
        else if ((ck == "declinable" || ck == "positional") && has_form_object)
            settled[kCaseKind] = "form";
    }
    TentativeValues tentative = tentative_fact_values(record, facts, settled);
    const json::Value declension_basis = tentative[kDeclension] ? *tentative[kDeclension]->get("basis") : json::Value();

    // The case forms exist although the declension is unknown, so they are proposals too. The case
    // kind goes with them: if it is unknown itself, a proposed "maqsur" shows as "positional", and
    // no proposal shows as "declinable". All entries carry the basis of the declension proposal,
    // or null if there is none.
    if (is_text(record.get(Field::declension), "unknown") && record.get(Field::case_forms) && record.get(Field::case_forms)->is_object()) {
        std::string shown = ck;
        if (ck == "n/a" || ck == "unknown") {
            const json::Value* value = tentative[kDeclension] ? tentative[kDeclension]->get("value") : nullptr;
            shown = value && value->is_string() ? expected_case_kind(value->str()) : "declinable";
        }
        // The forms must be copied before the next line overwrites the field they are read from.
        tentative[kCaseForms] = tentative_entry(*record.get(Field::case_forms), declension_basis);
        record.set(Field::case_forms, json::Value("unknown"));
        json::Value* extras = record.get(Field::extras);
        if (extras && extras->is_object() && extras->get("lexeme_cases")) {
            tentative[kLexemeCases] = tentative_entry(*extras->get("lexeme_cases"), declension_basis);
            extras->as_object()->erase("lexeme_cases");
        }
        tentative[kCaseKind] = tentative_entry(json::Value(shown), declension_basis);
        record.set(Field::case_kind, json::Value("unknown"));
        // The kind may have received the basis "form" a few lines up. Since its value is now
        // "unknown", keeping that basis would publish support for a value that is no longer there.
        settled[kCaseKind].reset();
    } else if (ck != "n/a" && ck != "unknown" && !settled[kCaseKind]) {
        // The forms stay in the record here because the declension is known. Only the unsupported
        // kind is withdrawn and offered as a proposal.
        tentative[kCaseKind] = tentative_entry(json::Value(ck), declension_basis);
        record.set(Field::case_kind, json::Value("unknown"));
    }

    json::Value* extras = record.get(Field::extras);
    if (!extras || !extras->is_object())
        return;
    // Both objects are gathered as member lists and made once, in key order.
    std::vector<json::Member> bases;
    for (std::size_t i = 0; i < kGrammaticalFields.size(); ++i)
        if (settled[i])
            bases.push_back({kGrammaticalFields[i], json::Value(*settled[i])});
    if (!bases.empty())
        extras->set("basis", json::Value(json::Object::from_unsorted(std::move(bases))));
    std::vector<json::Member> published;
    for (std::size_t i = 0; i < kTentativeFields.size(); ++i)
        if (tentative[i])
            published.push_back({kTentativeFields[i], std::move(*tentative[i])});
    if (!published.empty())
        extras->set("tentative", json::Value(json::Object::from_unsorted(std::move(published))));
}

// Must run after settle_case_kind, which may have moved the case forms into the tentative object
// read here.
void finish_reading_cells(ReadingCells& record)
{
    const bool nominal = is_text(record.get(Field::pos), "noun") || is_text(record.get(Field::pos), "name");
    // Read where it stands: the record's fields keep their places while other fields change.
    static const json::Value kNone;
    const json::Value& excluded = record.get(Field::states_excluded) ? *record.get(Field::states_excluded) : kNone;
    const json::Value* forms = record.get(Field::case_forms);
    if (!forms || !record.get(Field::extras) || !record.get(Field::extras)->is_object())
        return;
    json::Value surface = visible_cases(*forms, excluded);
    json::Value& extras = record[Field::extras];
    if (!nominal) {
        extras.as_object()->erase("surface_cases");
        return;
    }
    // If the forms were withdrawn, the field holds the text "unknown" and this list is empty. The
    // cases then appear only in the tentative list below.
    extras.set("surface_cases", std::move(surface));
    json::Value* tentative = extras.get("tentative");
    if (tentative && tentative->is_object()) {
        const json::Value* tentative_forms = tentative->get("case_forms");
        if (tentative_forms && tentative_forms->is_object() && tentative_forms->get("value") && tentative_forms->get("value")->is_object()) {
            // Copied first, because adding a member to the same object may move the ones already
            // in it.
            const json::Value basis = tentative_forms->get("basis") ? *tentative_forms->get("basis") : json::Value();
            tentative->set("surface_cases",
                           json::Value::object({{"basis", basis}, {"value", visible_cases(*tentative_forms->get("value"), excluded)}}));
        }
    }
}

// The gate for new values. A strong basis overwrites the record and drops any proposal, even if an
// earlier fact stood there. A weak one never touches the record.
void set_fact(ReadingFacts& facts, ReadingCells& record, std::string_view field, json::Value value, std::string_view basis)
{
    const std::string key(field);
    if (is_strong(basis)) {
        record.set(key, std::move(value));
        facts.basis[key] = std::string(basis);
        facts.candidates.erase(key);
        return;
    }
    // A weak value is kept only while the field is open and has no basis. A later weak value
    // replaces an earlier one.
    if (is_text(record.get(key), "unknown") && !facts.basis.contains(key))
        facts.candidates[key] = {std::move(value), std::string(basis)};
}

// Withdraws each value that neither road could support: it becomes a candidate and the record goes
// back to "unknown". State is the exception and is accepted as "form". For example, a declension
// "maqsur" without a basis becomes a candidate with basis "ending", and a gender "m" one with
// basis "default".
void settle_facts(ReadingCells& record, ReadingFacts& facts)
{
    const json::Value* state = record.get(Field::state);
    if ((!state || !(is_text(state, "n/a") || is_text(state, "unknown"))) && !facts.basis.contains("state"))
        facts.basis["state"] = "form";
    for (const char* key : {"declension", "diptote", "plural_kind", "gender", "number"}) {
        const json::Value* v = record.get(key);
        if (is_text(v, "n/a") || is_text(v, "unknown") || facts.basis.contains(key))
            continue;
        const bool ending = std::string_view(key) == "declension"
                            && (is_text(v, "defective") || is_text(v, "maqsur") || is_text(v, "mamdud"));
        // v points into the field that the next line overwrites, so the old value has to be copied
        // out first.
        json::Value before = v ? *v : json::Value();
        record.set(key, json::Value("unknown"));
        facts.candidates[key] = {std::move(before), ending ? "ending" : "default"};
    }
}

// The stem class is checked before the flag, because weak endings form classes of their own
// whether or not the noun is a diptote. A manqus row with a nonzero flag gives "defective" and
// "yes", keeping both pieces of information.
std::pair<std::string, std::string> template_row_declension(const dataset::TemplateRow& row)
{
    std::string declension;
    if (row.stem_class == "manqus")
        declension = "defective";
    else if (row.stem_class == "maqsur")
        declension = "maqsur";
    else if (row.template_bare.ends_with("اء") || row.template_bare.ends_with("آء"))
        declension = "mamdud";
    else
        declension = row.diptote != 0 ? "diptote" : "triptote";
    return {declension, row.diptote != 0 ? "yes" : "no"};
}

// Gives the gender one template row supports, with its basis. An empty result means the row cannot
// tell, and cell_road then sets no gender for the whole cell.
std::optional<std::pair<json::Value, std::string>> template_row_gender(std::optional<std::int64_t> tense,
                                                                      std::optional<std::int64_t> person,
                                                                      const dataset::TemplateRow& row, std::string_view number,
                                                                      std::string_view bare_suffix)
{
    using Gender = std::pair<json::Value, std::string>;
    const json::Value m("m");
    const json::Value f("f");
    const json::Value both(json::Array{m, f});
    if (number == "plural" && bare_suffix == "ات" && person == 1)
        return std::nullopt;
    // These person ids fix the gender by themselves, so they are settled before the tense is
    // looked at and hold even when the tense is missing.
    if (person == 1001 || person == 1002 || person == 1003)
        return Gender{m, "cell_label"};
    if (person == 1011 || person == 1012 || person == 1013)
        return Gender{f, "cell_label"};
    // A broken plural cell serves the plurals of the masculine and the feminine noun alike.
    if (is_broken_plural_cell(person))
        return std::nullopt;
    const bool feminine = row.template_bare.ends_with("ة");
    const std::string variant = variant_word(row.note);
    if (!tense)
        return std::nullopt;
    switch (*tense) {
    case 101:
    case 102:
        if (person == 1)
            return Gender{m, "cell_label"};
        if (person == 11)
            return Gender{f, "cell_label"};
        return std::nullopt;
    // The word in the note can overrule the cell. Nouns on فعيل may serve both genders in one
    // form, so the masculine default is not given for that variant.
    case 103:
        if (person == 11)
            return Gender{f, "cell_label"};
        if (variant == "فعيل")
            return std::nullopt;
        return Gender{m, "cell_label"};
    case 104:
    case 105:
    case 106:
        if (person == 11)
            return Gender{f, "cell_label"};
        return Gender{feminine ? f : m, "pattern"};
    case 107:
        if (person == 1)
            return Gender{both, "pattern"};
        return Gender{f, "cell_label"};
    // Words on مفعال and فعول are used unchanged for both genders, hence the pair of values
    // instead of "m".
    case 108:
        if (person == 11)
            return std::nullopt;
        if (variant == "مفعال" || variant == "فعول")
            return Gender{both, "pattern"};
        return Gender{m, "cell_label"};
    case 109:
    case 110:
        return Gender{f, "pattern"};
    case 111:
    case 114:
        if (feminine)
            return Gender{f, "pattern"};
        // Masculine is concluded only from a regular stem without a final "اء", "ا" or "ى", since
        // those endings can mark a feminine as well. Such rows give no answer.
        if (row.stem_class == "regular" && !row.template_bare.ends_with("اء") && !ends_with_alef_or_maqsura(row.template_bare))
            return Gender{m, "pattern"};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// Both orders occur in written text, with the fathatan before the alif or after it, so either must
// be recognised.
bool ends_with_tanween_alif(std::string_view text) { return text.ends_with("\u064B\u0627") || text.ends_with("\u0627\u064B"); }

void build_noun_facts(const NounFactsInputs& inputs, const json::Value& row, ReadingCells& record, ReadingFacts& facts)
{
    if (is_cell_row(row))
        cell_road(inputs, row, record, facts);
    else
        lexeme_road(inputs, row, record, facts);
    // Runs last because it relies on the bases and proposals the chosen road has left, and must
    // not compete with a declension that road has already proved.
    confirm_triptote(inputs, row, record, facts);
}

}

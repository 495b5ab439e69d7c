/*
 * Turns a candidate's row into one reading's record and a list of such records into JSON. The
 * row's members are indexed once, the part of speech is settled from them, and the record is then
 * filled in steps that lean on earlier ones: grammatical fields, affix pieces and stem, basis
 * marks and noun facts, and near the end the two ids, which hash fields already written. A record
 * starts with every key "unknown", so a step that cannot decide may simply leave its field alone,
 * while "n/a" says the field does not apply. Once the list is in its final order, a last pass adds
 * ranks, excluded states and case kind and gives up each record as a JSON object.
 */
#include "engines/engine-dalilex/readings/reading_record.h"

#include "engines/engine-dalilex/dataset/affix_pieces.h"
#include "engines/engine-dalilex/dataset/validation.h"
#include "engines/engine-dalilex/dataset/value_readers.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include "base/sha256.h"
#include "base/utf8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string_view>

namespace calvera::dalilex::readings {

namespace {

using dataset::json_text;
using dataset::json_truthy;

// "unknown" and "n/a" are different answers: the first means the value could not be settled, the
// second that the field has no meaning for this word. Later steps test for each by its text, so
// the two must not be swapped.
const json::Value kUnknown("unknown");
const json::Value kNotApplicable("n/a");

// Only null and the empty string count as unset; a number, false or an empty array counts as a
// given value.
bool is_unset_text(const json::Value& v) { return v.is_null() || (v.is_string() && v.str().empty()); }

// A value that is not a string gives an empty string, so a number or null in the row matches no
// table name.
std::string text_of(const json::Value& v) { return v.is_string() ? std::string(v.str()) : std::string(); }

bool is_text(const json::Value& v, std::string_view text) { return v.is_string() && v.str() == text; }

// The members of a candidate's row that building its reading reads. A record reads about forty of
// them, and a search of the row by name for each was the largest part of building it: one walk over
// the row's members, which an object keeps in ascending byte order, beside these names in the same
// order finds them all, and every read after that is an index.
enum class Col : std::uint8_t {
    abstract_base,
    abstract_base_rule,
    base_lemma,
    diptote,
    ending_class,
    evidence_tier,
    gender,
    id,
    lemma,
    lexicon_evidence,
    mood,
    name,
    names_tier,
    nisba_kind,
    nisba_rule,
    number,
    pattern_id,
    person_id,
    plural,
    plural_rule_id,
    pos,
    prefix,
    present_id,
    root,
    sex,
    source,
    state,
    status,
    suffix,
    table,
    template_candidate,
    tense_id,
    type_id,
    variant,
    via_variant,
    vocalized,
    vowel_lemma,
    vowel_source,
    // Sizes both the name table and the pointer array, so it must stay the last enumerator.
    kCount
};

// Entry i is the row key of the enumerator with value i, so a new column goes at the same place in
// both lists. A name left out here would leave an empty last entry and fail the sort check, but
// two enumerators swapped in the enum alone would still compile and read each other's values.
constexpr std::array<std::string_view, static_cast<std::size_t>(Col::kCount)> kColNames = {
    "abstract_base",
    "abstract_base_rule",
    "base_lemma",
    "diptote",
    "ending_class",
    "evidence_tier",
    "gender",
    "id",
    "lemma",
    "lexicon_evidence",
    "mood",
    "name",
    "names_tier",
    "nisba_kind",
    "nisba_rule",
    "number",
    "pattern_id",
    "person_id",
    "plural",
    "plural_rule_id",
    "pos",
    "prefix",
    "present_id",
    "root",
    "sex",
    "source",
    "state",
    "status",
    "suffix",
    "table",
    "template_candidate",
    "tense_id",
    "type_id",
    "variant",
    "via_variant",
    "vocalized",
    "vowel_lemma",
    "vowel_source",
};
static_assert(std::ranges::is_sorted(kColNames), "the walk in RowFields needs the names in byte order");

// A view of one row by column. It keeps pointers into the row's members and copies nothing, so the
// row must outlive it and must not change while it is in use.
class RowFields {
public:
    explicit RowFields(const json::Value& row) : m_row(row)
    {
        // Every slot points at the shared null from the start, so the index operator can
        // dereference without a check, even when the row is not an object and the walk never runs.
        m_fields.fill(&kNull);
        const json::Object* object = row.as_object();
        if (!object)
            return;
        const std::vector<json::Member>& members = object->members();
        std::size_t m = 0;
        std::size_t c = 0;
        while (m < members.size() && c < kColNames.size()) {
            // Both lists ascend, so the smaller side can be dropped for good. With row keys "foo"
            // and "gender", the columns up to "evidence_tier" are passed because "foo" sorts after
            // them, then "foo" is passed because it sorts before "gender", and then "gender"
            // matches.
            const int order = std::string_view(members[m].key).compare(kColNames[c]);
            if (order < 0) {
                ++m;
            } else if (order > 0) {
                ++c;
            } else {
                m_fields[c++] = &members[m++].value;
            }
        }
    }

    // Null when the row lacks the member, as a lookup by name gives.
    [[nodiscard]] const json::Value& operator[](Col col) const { return *m_fields[static_cast<std::size_t>(col)]; }
    // Compares addresses, not values: a member that is present with the value null counts as
    // present, while reading it gives the same null as a missing one.
    [[nodiscard]] bool has(Col col) const { return m_fields[static_cast<std::size_t>(col)] != &kNull; }
    [[nodiscard]] const json::Value& json() const { return m_row; }

private:
    // One object for all rows, whose address doubles as the mark of a missing member.
    static inline const json::Value kNull;
    const json::Value& m_row;
    std::array<const json::Value*, static_cast<std::size_t>(Col::kCount)> m_fields;
};

// Builds a JSON array of strings, used where a field holds several values at once, such as both
// genders.
json::Value texts(std::initializer_list<std::string_view> items)
{
    json::Array out;
    for (std::string_view i : items)
        out.emplace_back(i);
    return json::Value(std::move(out));
}

// Each member is a single string, an array of strings when the person code covers several values,
// or "unknown".
struct PersonFeatures {
    json::Value gender;
    json::Value number;
};

// Reads gender and number out of a person code made of person, gender and number letters: "2md"
// gives "m" and "dual", "3fp" gives "f" and "plural". First person codes have no gender letter and
// are matched whole. A code of any other shape gives "unknown" for both.
PersonFeatures person_features(std::string_view code)
{
    if (code == "1s")
        return {texts({"m", "f"}), json::Value("singular")};
    // This one code stands for two numbers as well as two genders, so both features are arrays.
    if (code == "1p")
        return {texts({"m", "f"}), texts({"dual", "plural"})};
    if (code.size() == 3 && (code[0] == '2' || code[0] == '3') && (code[1] == 'm' || code[1] == 'f')) {
        // A last letter other than s, d or p gives a null pointer, and the code then falls through
        // to "unknown" instead of yielding a gender without a number.
        const char* number = code[2] == 's' ? "singular" : code[2] == 'd' ? "dual" : code[2] == 'p' ? "plural" : nullptr;
        if (number)
            return {json::Value(std::string(1, code[1])), json::Value(number)};
    }
    return {kUnknown, kUnknown};
}

// The sex column is read only when gender is null or empty. A gender that is given but not
// recognised ends as "unknown" and does not fall back to sex.
json::Value gender_of(const RowFields& row)
{
    const json::Value* source = &row[Col::gender];
    if (is_unset_text(*source))
        source = &row[Col::sex];
    if (is_unset_text(*source))
        return kUnknown;
    // Surrounding whitespace is removed but case is kept, so " f " is recognised and "F" is not.
    const std::string g(base::trim_whitespace(json_text(*source)));
    if (g == "m" || g == "masc" || g == "masculine")
        return json::Value("m");
    if (g == "f" || g == "fem" || g == "feminine")
        return json::Value("f");
    if (g == "mf" || g == "m|f" || g == "f|m" || g == "both" || g == "common")
        return texts({"m", "f"});
    return kUnknown;
}

// Accepts the plain number or a longer label that ends with it after a hyphen or underscore:
// "broken_plural" gives "plural". The separator is required, so "nonplural" gives "unknown".
json::Value number_of(const RowFields& row)
{
    const json::Value& n = row[Col::number];
    if (is_unset_text(n))
        return kUnknown;
    const std::string s = json_text(n);
    for (std::string_view x : {"singular", "dual", "plural"}) {
        if (s == x || s.ends_with("-" + std::string(x)) || s.ends_with("_" + std::string(x)))
            return json::Value(x);
    }
    return kUnknown;
}

// Folds the spellings of a state into three codes, "def", "indef" and "idafa"; a suffixed noun and
// a construct one both become "idafa". Other text gives "unknown".
json::Value state_of(const RowFields& row)
{
    const json::Value& v = row[Col::state];
    if (!json_truthy(v))
        return kUnknown;
    const std::string s = json_text(v);
    if (s == "def" || s == "definite")
        return json::Value("def");
    if (s == "indef" || s == "indefinite")
        return json::Value("indef");
    if (s == "idafa" || s == "suffixed" || s == "construct")
        return json::Value("idafa");
    return kUnknown;
}

// Declension, plural kind and diptote of a noun from its row and its pattern's tanween.
void noun_rules(const dataset::LexiconIndex& lexicon, const RowFields& row, ReadingCells& record)
{
    const std::string bare_suffix = text::strip_diacritics(dataset::json_text_if_truthy(row[Col::suffix]));
    const std::string bare_vocalized = text::strip_diacritics(dataset::json_text_if_truthy(row[Col::vocalized]));
    const std::string plural_rule = dataset::json_text_if_truthy(row[Col::plural_rule_id]);
    // A row that carries a tense id, or has no pattern, gives these rules nothing to work from, so
    // all three fields are left open.
    if (!row[Col::tense_id].is_null() || !json_truthy(row[Col::pattern_id])) {
        record.set(Field::declension, kUnknown);
        record.set(Field::plural_kind, kUnknown);
        record.set(Field::diptote, kUnknown);
        return;
    }
    // The number must already be in the record when this function runs, since it chooses the
    // branch below. Setting the other fields does not disturb the reference, because the cells sit
    // in a fixed array.
    const json::Value& number = *record.get(Field::number);
    // A pattern marked indeclinable decides before anything else: the row's own diptote flag,
    // ending class and plural rule are not consulted for it.
    if (const auto p = lexicon.pattern_tanween.find(json_text(row[Col::pattern_id]));
        p != lexicon.pattern_tanween.end() && p->second == "indeclinable") {
        record.set(Field::declension, json::Value("indeclinable"));
        record.set(Field::diptote, json::Value("no"));
        record.set(Field::plural_kind, is_text(number, "plural") ? kUnknown : kNotApplicable);
        return;
    }
    const json::Value& d = row[Col::diptote];
    // Only a real JSON boolean counts; the text "true" or the number 1 gives "unknown".
    const json::Value flag(d.type() == json::Value::Type::Bool ? (d.boolean() ? "yes" : "no") : "unknown");
    if (is_text(number, "plural")) {
        std::string w = bare_vocalized;
        // The attached suffix hides the plural ending, so it is cut off first: "كتاباتهم" with the
        // suffix "هم" becomes "كتابات", which ends in "ات". Both texts have had their diacritics
        // stripped, so the byte comparison and the cut by byte length agree.
        if (!bare_suffix.empty() && w.ends_with(bare_suffix))
            w.resize(w.size() - bare_suffix.size());
        const auto set = [&](const char* declension, const char* kind, const char* diptote) {
            record.set(Field::declension, json::Value(declension));
            record.set(Field::plural_kind, json::Value(kind));
            record.set(Field::diptote, json::Value(diptote));
        };
        // A plural rule id takes precedence over the ending. The endings are tried only when there
        // is no rule id, and the masculine ones also need a value in the plural column, because
        // singular words can end in the same letters. A plural that fits neither sound class keeps
        // an "unknown" declension, and is called broken only when its rule id says so.
        if (plural_rule.starts_with("PL-SM")
            || ((w.ends_with("ون") || w.ends_with("ين")) && json_truthy(row[Col::plural]) && plural_rule.empty()))
            set("sound_plural_m", "sound_m", "no");
        else if (plural_rule.starts_with("PL-SF") || (w.ends_with("ات") && plural_rule.empty()))
            set("sound_plural_f", "sound_f", "no");
        else
            set("unknown",
                plural_rule.starts_with("PL-B") || plural_rule.starts_with("PL-U") || plural_rule.starts_with("arabize:")
                    ? "broken"
                    : "unknown",
                "unknown");
    } else if (is_text(number, "dual")) {
        record.set(Field::declension, json::Value("dual"));
        record.set(Field::plural_kind, kNotApplicable);
        record.set(Field::diptote, flag);
    } else if (is_text(number, "singular")) {
        const std::optional<std::string> ending =
            dataset::ending_class_code(dataset::json_text_if_truthy(row[Col::ending_class]));
        // The class "triptote" is settled only together with the diptote flag: yes turns it into
        // "diptote", no confirms it, and an unknown flag leaves the declension unknown. Other
        // ending classes are taken as they are, and no class at all leaves "unknown".
        json::Value declension = kUnknown;
        if (ending && *ending == "triptote")
            declension = is_text(flag, "yes") ? json::Value("diptote") : is_text(flag, "no") ? json::Value("triptote") : kUnknown;
        else if (ending)
            declension = json::Value(*ending);
        record.set(Field::declension, std::move(declension));
        record.set(Field::plural_kind, kNotApplicable);
        record.set(Field::diptote, flag);
    } else {
        record.set(Field::declension, kUnknown);
        record.set(Field::plural_kind, kUnknown);
        record.set(Field::diptote, flag);
    }
}

// Fills the inflection fields by one of three routes: closed words, verbs, and everything else.
// Closed words return early; the other two share the verb form and weak class steps at the end.
// Gender and number of a closed word other than a particle are not touched, so they keep the value
// the record began with.
void grammatical_fields(const dataset::ReadingsDataSet& data, const dataset::LexiconIndex& lexicon, const RowFields& row,
                        std::string_view pos, bool closed, bool name, ReadingCells& record)
{
    if (closed) {
        for (Field key : {Field::state, Field::case_forms, Field::states_excluded, Field::tense, Field::person, Field::mood, Field::verb_form, Field::weak_class, Field::plural_kind})
            record.set(key, kNotApplicable);
        if (pos == "pronoun") {
            const auto p = data.pronouns.find(json_text(row[Col::id]));
            // The pronoun table's "mabni" is written as "indeclinable" in the record. A pronoun
            // that is not in the table, or has another declension there, gets "unknown".
            const bool mabni = p != data.pronouns.end() && p->second.contains("declension") && p->second.at("declension") == "mabni";
            const json::Value cls(mabni ? "indeclinable" : "unknown");
            record.set(Field::case_kind, cls);
            record.set(Field::declension, cls);
            record.set(Field::diptote, kUnknown);
        } else if (pos == "particle") {
            for (Field key : {Field::gender, Field::number, Field::case_kind, Field::declension, Field::diptote})
                record.set(key, kNotApplicable);
        } else {
            for (Field key : {Field::case_kind, Field::declension, Field::diptote})
                record.set(key, kUnknown);
        }
        return;
    }
    if (pos == "verb") {
        const std::string code = dataset::id_label(data, "person_id", row[Col::person_id]);
        PersonFeatures features = person_features(code);
        record.set(Field::gender, std::move(features.gender));
        record.set(Field::number, std::move(features.number));
        for (Field key : {Field::state, Field::case_kind, Field::case_forms, Field::states_excluded, Field::declension, Field::diptote, Field::plural_kind})
            record.set(key, kNotApplicable);
        std::string tense = dataset::id_label(data, "tense_id", row[Col::tense_id]);
        // Labels other than these three are not passed on, so the mood choice below has only four
        // tenses to tell apart.
        if (tense != "imperative" && tense != "present" && tense != "past")
            tense = "unknown";
        record.set(Field::tense, json::Value(tense));
        // The label is stored as it came, even when it is not a code that yields a gender and
        // number.
        record.set(Field::person, json::Value(code));
        // Mood is read from the row for the present only. The past and the imperative get "n/a",
        // while an unknown tense leaves the mood unknown, since it might have been a present.
        if (tense == "present")
            record.set(Field::mood, dataset::allowed_or_unknown(data, "mood", row[Col::mood]));
        else
            record.set(Field::mood, tense == "unknown" ? kUnknown : kNotApplicable);
    } else {
        record.set(Field::gender, gender_of(row));
        record.set(Field::number, number_of(row));
        record.set(Field::state, state_of(row));
        // A name is handled as a name even if its part of speech is "noun", so the noun rules
        // never run on it and its declension stays "unknown".
        const std::string_view kind = name ? std::string_view("name") : pos;
        if (kind == "particle") {
            for (Field key : {Field::declension, Field::plural_kind, Field::diptote})
                record.set(key, kNotApplicable);
        } else if (kind == "noun") {
            noun_rules(lexicon, row, record);
        } else {
            record.set(Field::declension, kUnknown);
            record.set(Field::plural_kind, kNotApplicable);
            record.set(Field::diptote, kUnknown);
        }
        const json::Value& number = *record.get(Field::number);
        // Catches what the early exit of the noun rules leaves behind: a singular noun without a
        // pattern arrives here with an "unknown" plural kind, but a word known to be singular or
        // dual has none, so it becomes "n/a".
        if ((is_text(number, "dual") || is_text(number, "singular")) && is_text(*record.get(Field::plural_kind), "unknown"))
            record.set(Field::plural_kind, kNotApplicable);
        for (Field key : {Field::tense, Field::person, Field::mood})
            record.set(key, kNotApplicable);
    }
    // Applies to verbs and nominals alike. With no present id, a name gets "n/a" and any other
    // word keeps the "unknown" it began with; the weak class below follows the same rule.
    if (const json::Value& present = row[Col::present_id]; !present.is_null())
        record.set(Field::verb_form, json::Value(dataset::id_label(data, "present_id", present)));
    else if (name)
        record.set(Field::verb_form, kNotApplicable);
    if (const json::Value& type = row[Col::type_id]; !type.is_null())
        record.set(Field::weak_class, json::Value(dataset::id_label(data, "type_id", type)));
    else if (name)
        record.set(Field::weak_class, kNotApplicable);
    // Matters for a name whose part of speech is "verb": it came through the verb branch, and the
    // tense, person and mood set there are replaced here.
    if (name) {
        for (Field key : {Field::tense, Field::person, Field::mood})
            record.set(key, kNotApplicable);
    }
}

// Notes in the facts where a settled value came from: "cell_label" for a verb's features, read
// from its person code, and "stored" for values taken from a table or row. The caller passes one
// record as both input and output.
void basis_marks(std::string_view pos, bool name, const ReadingCells& record, ReadingFacts& facts, ReadingCells& out)
{
    // A value that is null, "unknown" or "n/a" gets no basis, since there is nothing whose origin
    // could be named.
    const auto settled = [&](const char* key) {
        const json::Value& v = *record.get(key);
        return !v.is_null() && !is_text(v, "unknown") && !is_text(v, "n/a");
    };
    if (pos == "verb") {
        for (const char* key : {"gender", "number"})
            if (settled(key))
                facts.basis[key] = "cell_label";
        return;
    }
    if (pos == "noun" && !name)
        return;  // the noun facts builder owns these
    if (name) {
        for (const char* key : {"gender", "number"})
            if (settled(key))
                facts.basis[key] = "stored";
        return;
    }
    if (pos == "pronoun" && is_text(*record.get(Field::declension), "indeclinable")) {
        facts.basis["declension"] = "stored";
        facts.basis["case_kind"] = "stored";
    } else if (pos == "built_word") {
        // The grammatical step leaves a built word's declension and case kind "unknown"; they are
        // settled here, so this must run after it or the values would be overwritten.
        out.set(Field::declension, json::Value("indeclinable"));
        out.set(Field::case_kind, json::Value("indeclinable"));
        facts.basis["declension"] = "stored";
        facts.basis["case_kind"] = "stored";
    }
}

// Joins the pieces in order without their diacritics, so that the result can be compared with the
// bare form of the whole word.
std::string bare_joined(const std::vector<json::Value>& pieces)
{
    std::string out;
    for (const json::Value& p : pieces)
        out += text::strip_diacritics(dataset::json_get_str(p, "text"));
    return out;
}

// A number in the row wins over the candidate's tier. Anything else, including text and null, is
// replaced by a default: 2 for "name_tier" and "generated", 3 for "candidate", 0 for other tiers.
json::Value evidence_tier(const json::Value& value, std::string_view tier)
{
    if (value.type() == json::Value::Type::U64 || value.type() == json::Value::Type::I64)
        return value;
    if (value.type() == json::Value::Type::F64) {
        const double d = value.f64();
        // A whole number stored as a double is turned into an integer, so 2.0 becomes 2, while
        // 2.5, infinities and NaN are returned unchanged. Values at or beyond the 64-bit limits
        // are clamped first, because casting a double that does not fit is undefined behaviour.
        if (std::isfinite(d) && std::floor(d) == d) {
            if (d >= 9.2233720368547758e18)
                return json::Value(std::numeric_limits<std::int64_t>::max());
            if (d <= -9.2233720368547758e18)
                return json::Value(std::numeric_limits<std::int64_t>::min());
            return json::Value(static_cast<std::int64_t>(d));
        }
        return value;
    }
    if (tier == "name_tier" || tier == "generated")
        return json::Value(2);
    if (tier == "candidate")
        return json::Value(3);
    return json::Value(0);
}

// The short digest of the array of the given values: its canonical text is written member by member,
// which gives the text of the array without copying the values into one.
// Every reading takes two of these, so the text, the id and the digest's state are kept per thread
// and reused: making a fresh digest context and text buffer for each was a third of the cost of an
// id, and the id goes straight into its value.
json::Value short_id(std::string_view prefix, std::initializer_list<const json::Value*> key)
{
    thread_local std::string text;
    thread_local std::string id;
    thread_local base::Sha256 digest;
    text.assign(1, '[');
    for (const json::Value* v : key) {
        // The text holds just the opening bracket before the first value, so a longer text means a
        // comma is due.
        if (text.size() > 1)
            text += ',';
        dataset::write_canonical_json_marks_normalised(*v, text);
    }
    text += ']';
    digest.update(text.data(), text.size());
    // The buffer still holds the id made by the previous call on this thread, so it is reset to
    // the prefix before the digest is written.
    id.assign(prefix);
    digest.finish_hex_prefix(id, 16);
    return json::Value(std::string_view(id));
}

}

// Builds from the candidate's own cells. The result keeps a pointer to them, so the candidate must
// outlive it.
BuiltReading build_reading_record(const dataset::ReadingsDataSet& data, const dataset::LexiconIndex& lexicon,
                                  const dataset::TemplateTable& templates, const ReadingCandidate& candidate, bool arabize_only)
{
    return build_reading_record(data, lexicon, templates, candidate, candidate.cells, arabize_only);
}

// Takes the row separately, so a candidate can be read with cells other than its own. The result
// points at these cells, which must outlive it.
BuiltReading build_reading_record(const dataset::ReadingsDataSet& data, const dataset::LexiconIndex& lexicon,
                                  const dataset::TemplateTable& templates, const ReadingCandidate& candidate,
                                  const json::Value& cells, bool arabize_only)
{
    // Stands in for cells that are not an object. It is static because the result keeps a pointer
    // to the row after this function returns.
    static const json::Value empty = json::Value::object();
    const json::Value& row = cells.is_object() ? cells : empty;
    const RowFields cols(row);
    const auto get = [&](Col col) -> const json::Value& { return cols[col]; };

    // Any one of three signs makes the reading a name: its tier, its table, or a names tier in its
    // row. The flag is separate from the part of speech, which for a name outside the proper name
    // table still comes from the row.
    const bool name = candidate.tier == "name_tier" || candidate.table == "proper_name" || json_truthy(get(Col::names_tier));
    const bool closed = is_text(get(Col::pos), "closed");
    std::string pos;
    if (closed) {
        const std::string table = text_of(get(Col::table));
        // The row of a closed word says only "closed", so its part of speech comes from the table
        // it was found in. A table not listed gives "unknown".
        pos = table == "zarf"                                ? "zarf"
              : table == "particles"                         ? "particle"
              : table == "built_words"                       ? "built_word"
              : table == "pronouns_demonstratives_relatives" ? "pronoun"
                                                             : "unknown";
    } else if (candidate.table == "proper_name") {
        pos = "name";
    } else {
        pos = json_text(dataset::allowed_or_unknown(data, "pos", get(Col::pos)));
    }

    BuiltReading built;
    ReadingCells record;
    // Rows without a vocalized form fall back to their name column.
    record.set(Field::vocalized, dataset::json_text_or_unknown(json_truthy(get(Col::vocalized)) ? get(Col::vocalized) : get(Col::name)));
    record.set(Field::lemma, dataset::json_text_or_unknown(get(Col::lemma)));
    record.set(Field::root, dataset::json_text_or_unknown(get(Col::root)));
    record.set(Field::pos, json::Value(pos));

    // An empty fine tag counts as none. A closed word then offers its part of speech in its place,
    // while other words offer null. Verbs take no fine tag at all.
    const bool fine_given = candidate.pos_fine && !candidate.pos_fine->empty();
    if (pos == "verb")
        record.set(Field::pos_fine, kNotApplicable);
    else if (closed)
        record.set(Field::pos_fine, dataset::allowed_or_unknown(data, "pos_fine", json::Value(fine_given ? *candidate.pos_fine : pos)));
    else
        record.set(Field::pos_fine, dataset::allowed_or_unknown(data, "pos_fine", fine_given ? json::Value(*candidate.pos_fine) : json::Value()));

    // A form without a pattern but with tense and type ids gets a key built from its cell: type 1,
    // present 2, tense 11 and person 3 give "cell:1:2:11:3". With neither, the field stays
    // "unknown". This value enters the lexeme id, so changing its shape changes ids.
    if (json_truthy(get(Col::pattern_id)))
        record.set(Field::pattern_id, json::Value(json_text(get(Col::pattern_id))));
    else if (!get(Col::tense_id).is_null() && !get(Col::type_id).is_null())
        record.set(Field::pattern_id, json::Value("cell:" + json_text(get(Col::type_id)) + ":" + json_text(get(Col::present_id)) + ":" +
                                             json_text(get(Col::tense_id)) + ":" + json_text(get(Col::person_id))));

    // The small objects of a record are gathered as member lists and made once, in key order, rather
    // than grown member by member.
    std::vector<json::Member> cell_key;
    cell_key.reserve(4);
    for (Col col : {Col::type_id, Col::present_id, Col::tense_id, Col::person_id})
        if (const json::Value& v = get(col); !v.is_null())
            cell_key.push_back({std::string(kColNames[static_cast<std::size_t>(col)]), v});

    grammatical_fields(data, lexicon, cols, pos, closed, name, record);

    std::vector<json::Value> prefix = dataset::affix_pieces(data, get(Col::prefix), "prefix", row, pos);
    std::vector<json::Value> suffix = dataset::affix_pieces(data, get(Col::suffix), "suffix", row, pos);
    json::Value stem = kUnknown;
    const json::Value& vocalized = *record.get(Field::vocalized);
    // A piece whose text is "unknown" has no letters to count, so the stem cannot be cut out
    // around it.
    const auto any_unknown = [](const std::vector<json::Value>& pieces) {
        for (const json::Value& p : pieces)
            if (dataset::json_get_str(p, "text") == "unknown")
                return true;
        return false;
    };
    if (vocalized.is_string() && vocalized.str() != "unknown" && !any_unknown(prefix) && !any_unknown(suffix)) {
        const std::string p = bare_joined(prefix);
        const std::string s = bare_joined(suffix);
        const std::string v = text::strip_diacritics(vocalized.str());
        const std::size_t pn = text::char_count(p);
        const std::size_t sn = text::char_count(s);
        const std::size_t vn = text::char_count(v);
        // The first two tests alone would let prefix and suffix overlap in a short word; the
        // strict comparison rules that out and leaves at least one letter for the stem. Characters
        // are counted because an Arabic letter takes more than one byte.
        if (v.starts_with(p) && v.ends_with(s) && pn + sn < vn) {
            // With a prefix of 1 letter, a suffix of 2 and a word of 6, the counts are 1, 3 and 2.
            // They are taken from the bare forms but applied to the vocalized text, and the middle
            // part becomes the stem.
            const std::array<std::size_t, 3> counts{pn, vn - pn - sn, sn};
            const std::vector<std::string> parts = dataset::split_by_letter_counts(vocalized.str(), counts);
            if (parts.size() >= 2 && !parts[1].empty())
                stem = json::Value(parts[1]);
        }
    }
    record.set(Field::stem, std::move(stem));
    // The pieces are not read again: they move into the record rather than being copied whole.
    record.set(Field::prefix, json::Value(std::move(prefix)));
    record.set(Field::suffix, json::Value(std::move(suffix)));

    // Reads gender, number and declension and writes only declension and case kind of a built
    // word, whose reading it never reads back, so the record may be marked in place.
    basis_marks(pos, name, record, built.facts, record);
    if (pos == "noun" && !name) {
        // The engine holds no plural rule drafts yet, so a broken plural's class comes from its
        // derived template alone.
        static const std::vector<dataset::PluralDraft> kNoDrafts;
        // The facts are gathered first and then settled against the record. Both steps come before
        // the ids, which hash state, number and gender as they stand at that point.
        build_noun_facts({templates, lexicon, kNoDrafts, arabize_only}, row, record, built.facts);
        settle_facts(record, built.facts);
    }

    record.set(Field::evidence_tier, evidence_tier(get(Col::evidence_tier), candidate.tier));
    record.set(Field::rank_tier, json::Value(candidate.tier));
    record.set(Field::candidate, json::Value(candidate.tier == "candidate" || json_truthy(get(Col::template_candidate))
                                        || is_text(get(Col::lexicon_evidence), "candidate")));
    // A variant rule on the candidate is enough by itself; the row's flag is read only when there
    // is none.
    const bool via_variant = candidate.variant_rule && !candidate.variant_rule->empty() ? true : json_truthy(get(Col::via_variant));
    record.set(Field::via_variant, json::Value(via_variant));

    // The name test comes first, so a closed word that is also a name is given the source "names".
    const json::Value source = name ? json::Value("names") : closed ? json::Value("bases") : dataset::json_text_or_unknown(get(Col::source));
    record.set(Field::source, source);
    record.set(Field::sources, json::Value(json::Array{source}));

    // The origin is looked up by lemma, root and pattern together, with the lemma's marks
    // normalised. Without an origins table or a match, the origin id stays "unknown".
    if (lexicon.origins && pos == "noun" && get(Col::tense_id).is_null() && json_truthy(get(Col::pattern_id)) && !closed) {
        const dataset::LexiconKey key{text::normalize_arabic_marks(json_truthy(get(Col::lemma)) ? json_text(get(Col::lemma)) : ""),
                                      json_truthy(get(Col::root)) ? json_text(get(Col::root)) : "", json_text(get(Col::pattern_id))};
        const auto origin = lexicon.origins->find(key);
        if (origin != lexicon.origins->end())
            record.set(Field::origin_id, json::Value(origin->second));
    }

    std::string status = "unknown";
    if (!name) {
        // The order sets the precedence: draft evidence from the lexicon outranks the row's
        // source, so such a row is a "lexicon-draft" even if its source is "arabize". Names skip
        // this and keep "unknown".
        if (is_text(get(Col::lexicon_evidence), "lexicon-draft"))
            status = "lexicon-draft";
        else if (is_text(get(Col::source), "arabize"))
            status = "source";
        else if (is_text(get(Col::source), "rule-draft") || is_text(get(Col::status), "rule-draft"))
            status = "rule-draft";
    }
    record.set(Field::row_status, json::Value(status));
    record.set(Field::row_statuses, json::Value(json::Array{json::Value(status)}));

    std::vector<json::Member> extras;
    extras.reserve(8);
    const auto extra = [&](std::string key, json::Value value) { extras.push_back({std::move(key), std::move(value)}); };
    for (Col col : {Col::base_lemma, Col::nisba_rule, Col::nisba_kind, Col::abstract_base, Col::abstract_base_rule,
                    Col::vowel_source, Col::vowel_lemma, Col::plural}) {
        const json::Value& v = get(col);
        // Null, empty text and empty arrays are left out; false and 0 are kept as real values.
        if (!v.is_null() && !(v.is_string() && v.str().empty()) && !(v.as_array() && v.as_array()->empty()))
            extra(std::string(kColNames[static_cast<std::size_t>(col)]), v);
    }
    // The candidate's variant wins over the row's. If neither gives one, both variant members are
    // left out of the extras.
    json::Value variant;
    if (candidate.variant && !candidate.variant->empty())
        variant = json::Value(*candidate.variant);
    else if (json_truthy(get(Col::variant)))
        variant = get(Col::variant);
    if (!variant.is_null()) {
        extra("variant", variant);
        // With no rule on the candidate, the row's via_variant value is copied as it is, so this
        // member need not be text.
        extra("variant_rule", candidate.variant_rule && !candidate.variant_rule->empty() ? json::Value(*candidate.variant_rule)
                                                                                              : get(Col::via_variant));
    }
    if (pos == "verb") {
        if (const std::optional<std::int64_t> tense = dataset::json_as_int(get(Col::tense_id)); tense && !get(Col::tense_id).is_null()) {
            // Voice follows from the tense id: 11 gives "active" and 12 gives "passive". An id
            // outside both lists adds no voice member.
            switch (*tense) {
            case 11: case 21: case 23: case 24: case 30: extra("voice", json::Value("active")); break;
            case 12: case 22: case 25: case 26: extra("voice", json::Value("passive")); break;
            default: break;
            }
        }
    }
    if (closed) {
        // A missing column is written as an empty string, but a column that is present and null
        // stays null.
        extra("closed_table", cols.has(Col::table) ? cols[Col::table] : json::Value(""));
        extra("closed_id", cols.has(Col::id) ? cols[Col::id] : json::Value(""));
    }
    if (!cell_key.empty())
        extra("arabize", json::Value(json::Object::from_unsorted(std::move(cell_key))));
    record.set(Field::extras, json::Value(json::Object::from_unsorted(std::move(extras))));

    // Reading through a const reference selects the const lookup, so a cell still on its starting
    // "unknown" is read without being written into place.
    const ReadingCells& fields = record;
    const auto field = [&](Field key) { return fields.get(key); };
    // Readings that agree in these five fields share a lexeme id. The reading id hashes the lexeme
    // id first and then the inflection fields, so it must be computed before the lexeme value is
    // moved into the record. The order of the fields is part of both ids.
    json::Value lexeme = short_id("lx_", {field(Field::pos), field(Field::lemma), field(Field::root), field(Field::pattern_id), field(Field::source)});
    json::Value reading_id =
        short_id("rd_", {&lexeme, field(Field::vocalized), field(Field::prefix), field(Field::suffix), field(Field::state), field(Field::number),
                         field(Field::gender), field(Field::tense), field(Field::person), field(Field::mood)});
    record.set(Field::lexeme_id, std::move(lexeme));
    record.set(Field::reading_id, std::move(reading_id));

    built.row = &row;
    built.record = std::move(record);
    return built;
}

// Takes the list by value because each record is emptied into its JSON object. The output keeps
// the order of the input.
std::vector<json::Value> finish_readings(const dataset::ReadingsDataSet& data, std::vector<BuiltReading> built)
{
    std::vector<json::Value> out;
    out.reserve(built.size());
    for (std::size_t i = 0; i < built.size(); ++i) {
        ReadingCells& record = built[i].record;
        // The rank is the position counted from 0, so the list must already be in its final order.
        record.set(Field::rank, json::Value(static_cast<std::uint64_t>(i)));
        // The excluded states are filled in only while both this field and the state are open and
        // the facts supply a list. Verbs and closed words hold "n/a" here and are passed over.
        if (is_text(*record.get(Field::states_excluded), "unknown") && is_text(*record.get(Field::state), "unknown")
            && built[i].facts.states_excluded) {
            json::Array states;
            for (const std::string& s : *built[i].facts.states_excluded)
                states.emplace_back(s);
            record.set(Field::states_excluded, json::Value(std::move(states)));
        }
        // Runs after the excluded states are written, so it sees them in the record; the finishing
        // step follows, and only then is the record turned into JSON.
        settle_case_kind(data.enums, record, built[i].facts);
        finish_reading_cells(record);
        out.push_back(std::move(record).to_json());
    }
    return out;
}

}

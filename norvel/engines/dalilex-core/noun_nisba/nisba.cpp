/*
 * Base rules are applied here in both directions: a word ending in yeh is cut back to possible
 * base nouns, and a base noun is turned into its vocalised nisba. The backward path proposes bases
 * by letters alone, looks them up, then rebuilds the nisba from the stored vowels and drops a base
 * whose result disagrees with the word. The forward path accepts a form when the backward path
 * returns the same lemma and rule. The feminine record is derived from a masculine entry, and the
 * abstract noun record from that feminine record, so they are built in that order.
 */
#include "engines/dalilex-core/noun_nisba/nisba.h"

#include "engines/dalilex-core/noun_nisba/ordering.h"
#include "engines/dalilex-core/nouns/declension.h"
#include "engines/dalilex-core/nouns/entry_lemma.h"
#include "engines/dalilex-core/nouns/rule_forms.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"

#include "base/utf8.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace calvera::dalilex::nouns {

using text::from_chars;
using text::LetterCluster;
using text::to_chars;

namespace {

bool ends_with(std::u32string_view text, std::u32string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool has_mark(const LetterCluster& c, char32_t mark)
{
    std::string encoded;
    text::append_char(encoded, mark);
    return c.marks.find(encoded) != std::string::npos;
}

// Takes off tanwin, short vowels and sukun but leaves shadda (U+0651), so a doubled letter stays
// doubled when its vowel is replaced.
void remove_vowels(LetterCluster& c)
{
    std::u32string marks = to_chars(c.marks);
    std::erase_if(marks, [](char32_t m) { return (m >= 0x064B && m <= 0x0650) || m == 0x0652; });
    c.marks = from_chars(marks);
}

void add_mark(LetterCluster& c, char32_t mark)
{
    std::u32string marks = to_chars(c.marks);
    if (marks.find(mark) == std::u32string::npos)
        marks.push_back(mark);
    // Marks are kept in code point order, so a fatha or kasra comes before a shadda on the same
    // letter whatever the order of insertion.
    std::sort(marks.begin(), marks.end());
    c.marks = from_chars(marks);
}

// The shape فَعِل: fatha on the first letter, a bare kasra on the second.
bool has_faail_shape(const std::vector<LetterCluster>& c)
{
    // The caller has already cut off the rule's base tail, so three clusters means three letters
    // before that tail. Long vowels and weak letters in second or third place rule the shape out.
    if (c.size() != 3)
        return false;
    const auto not_in = [](char32_t b, std::u32string_view set) { return set.find(b) == std::u32string_view::npos; };
    return has_mark(c[1], text::kKasra) && !has_mark(c[1], text::kShadda) && has_mark(c[0], text::kFatha) &&
           not_in(c[1].base, U"اوي") && not_in(c[2].base, U"اويى");
}

bool root_ends_weak(std::string_view root)
{
    const std::u32string r = to_chars(text::strip_diacritics(root));
    return !r.empty() && (r.back() == 0x064A || r.back() == 0x0649 || r.back() == 0x0648);
}

}

std::vector<Row> entries_by_lemma_bare(const NounDataSet& data, std::string_view bare)
{
    std::vector<Row> out;
    const auto found = data.lemma_bare_index.find(std::string(bare));
    if (found == data.lemma_bare_index.end())
        return out;
    for (std::size_t i : found->second) {
        if (is_base_noun_entry(data, data.entries[i]))
            out.push_back(data.entries[i]);
    }
    return out;
}

// Works on letter clusters in a fixed order: cut the base tail, reshape the stem, put the rule's
// vowels on the last letter left, then append yeh with shadda. A step that does not fit the entry
// ends in nullopt, which callers treat as "try the next rule".
std::optional<std::string> rebuild_nisba(const NounDataSet& data, const Row& entry, const NisbaBaseRule& rule)
{
    const std::string lemma(json_field_str(entry, "lemma_vocalized"));
    auto c = text::letter_clusters(text::strip_final_harakat(lemma));
    // Looks at the last letter before any final teh marbuta. If it is already a yeh with shadda,
    // as in مِصْرِيَّة, just a rule whose base tail is ي may go on; otherwise a nisba ending would
    // be added to a nisba ending.
    for (std::size_t i = c.size(); i-- > 0;) {
        if (c[i].base == 0x0629)
            continue;
        if (c[i].base == 0x064A && has_mark(c[i], text::kShadda) && rule.base_tail != "ي")
            return std::nullopt;
        break;
    }
    if (!rule.base_tail.empty()) {
        const std::size_t k = base::utf8::scalar_count(rule.base_tail);
        // The minimum keeps the subtraction from wrapping when the lemma is shorter than the tail;
        // the letter comparison then fails and the rule is refused.
        const std::size_t take = std::min(k, c.size());
        std::string letters;
        text::append_cluster_bases(std::span(c).subspan(c.size() - take), letters);
        if (letters != rule.base_tail)
            return std::nullopt;
        c.resize(c.size() - take);
    }
    // With a tail of ة, مَدِينَة is down to four clusters here. The yeh is dropped and the second
    // letter gets a fatha, which leaves مَدَن and in the end مَدَنِيّ. Stems with a weak second
    // letter, or with equal second and fourth letters, are refused; nisba_readings applies the
    // same limits in reverse, so the two must change together.
    if (rule.kind == "fa3iila") {
        if (c.size() != 4 || c[2].base != 0x064A || c[1].base == c[3].base || c[1].base == 0x0648 || c[1].base == 0x064A)
            return std::nullopt;
        LetterCluster second = c[1];
        remove_vowels(second);
        add_mark(second, text::kFatha);
        c = {c[0], second, c[3]};
    }
    if (has_faail_shape(c)) {
        // مَلِك becomes مَلَك here, and so مَلَكِيّ.
        if (rule.kind == "fa3il") {
            remove_vowels(c[1]);
            add_mark(c[1], text::kFatha);
        } else if (rule.kind == "keep" || rule.kind == "drop") {
            // When a "fa3il" rule exists for the same tail, the plain rules give way to it, so
            // this shape does not also get a nisba that keeps the kasra.
            for (const auto& other : data.nisba_base_rules) {
                if (other.kind == "fa3il" && other.base_tail == rule.base_tail)
                    return std::nullopt;
            }
        }
    } else if (rule.kind == "fa3il") {
        return std::nullopt;
    }
    // A tail as long as the lemma leaves nothing to carry the vowel, and c.back() below needs at
    // least one cluster.
    if (c.empty())
        return std::nullopt;
    std::u32string ins = to_chars(rule.insert_vocalized);
    if (ins.empty())
        ins = U"\u0650";
    // Leading marks of the insert belong to the last stem letter and replace its old vowel; the
    // rest is appended as text. An insert of fatha, waw, kasra puts the fatha on that letter and
    // appends وِ before the final yeh. An empty insert counts as a single kasra.
    remove_vowels(c.back());
    std::size_t i = 0;
    while (i < ins.size() && text::is_arabic_mark(ins[i]))
        add_mark(c.back(), ins[i++]);
    std::string nisba;
    text::append_cluster_bases({}, nisba);
    for (const auto& cluster : c) {
        if (cluster.base != 0)
            text::append_char(nisba, cluster.base);
        nisba += cluster.marks;
    }
    nisba += from_chars(ins.substr(i));
    // These bytes are yeh followed by shadda in UTF-8. No case ending is added.
    nisba += "\xD9\x8A\xD9\x91";
    return nisba;
}

// Readings come out in rule order and, within a rule, in lookup order. They are not ranked here; a
// caller that wants the best one sorts with nisba_candidate_less.
std::vector<Row> nisba_readings(const NounDataSet& data, std::string_view word, const BaseLookup& entries_for_base,
                                std::string_view evidence)
{
    std::vector<Row> out;
    const std::string bare = text::strip_diacritics(word);
    const std::u32string bare_chars = to_chars(bare);
    // At least three letters must remain before the yeh. Only U+064A counts as the ending, so a
    // word written with alef maqsura yields nothing.
    if (bare_chars.size() < 4 || bare_chars.back() != 0x064A)
        return out;
    // Collects the roots of stored nouns spelt like the word whose final yeh has no shadda and
    // whose root ends weakly. In such nouns the yeh can be a root letter, not a nisba ending.
    std::set<std::string> weak_roots;
    if (const auto found = data.lemma_bare_index.find(bare); found != data.lemma_bare_index.end()) {
        for (std::size_t i : found->second) {
            const Row& e = data.entries[i];
            const std::string root(json_field_str(e, "root"));
            if (root.empty() || !root_ends_weak(root))
                continue;
            const auto clusters = text::letter_clusters(json_field_str(e, "lemma_vocalized"));
            if (clusters.empty() || !has_mark(clusters.back(), text::kShadda))
                weak_roots.insert(root);
        }
    }
    // One such root of fewer than four characters rejects the whole word. Longer roots merely
    // exclude bases of the same root further down.
    for (const auto& root : weak_roots) {
        if (base::utf8::scalar_count(text::strip_diacritics(root)) < 4)
            return out;
    }
    const std::u32string stem = bare_chars.substr(0, bare_chars.size() - 1);
    std::set<std::tuple<std::string, std::string, std::string>> seen;
    // Each rule is undone on letters alone, so this step may propose too much; rebuild_nisba and
    // the comparisons after it decide. A kind not handled below leaves the base unset and is
    // skipped.
    for (const auto& rule : data.nisba_base_rules) {
        const std::u32string nisba_tail = to_chars(rule.nisba_tail);
        const std::u32string base_tail = to_chars(rule.base_tail);
        std::optional<std::u32string> base;
        if (rule.kind == "waw") {
            if (ends_with(stem, nisba_tail)) {
                std::u32string b = stem.substr(0, stem.size() - nisba_tail.size()) + base_tail;
                // With nisba tail و and base tail ي, the stem علو gives علي, which passes because
                // it has three letters. Longer or shorter bases in yeh are not proposed by this
                // kind.
                if (rule.base_tail != "ي" || b.size() == 3)
                    base = b;
            }
        } else if (rule.kind == "keep") {
            if (!stem.empty() && std::u32string_view(U"ةاىءيآ").find(stem.back()) == std::u32string_view::npos)
                base = stem;
        } else if (rule.kind == "drop") {
            base = stem + base_tail;
        } else if (rule.kind == "fa3il") {
            if (stem.size() == 3)
                base = stem + base_tail;
        } else if (rule.kind == "fa3iila") {
            if (stem.size() == 3 && stem[1] != 0x0648 && stem[1] != 0x064A && stem[1] != stem[2])
                base = std::u32string{stem[0], stem[1], 0x064A, stem[2]} + base_tail;
        } else if (rule.kind == "manqus_waw") {
            // The strict size test guarantees that b is not empty before b.back() is read.
            if (ends_with(stem, nisba_tail) && stem.size() > nisba_tail.size()) {
                std::u32string b = stem.substr(0, stem.size() - nisba_tail.size());
                if (std::u32string_view(U"اةوىي").find(b.back()) == std::u32string_view::npos)
                    base = b;
            }
        }
        if (!base || base->size() < rule.min_base_len)
            continue;
        const std::string base_text = from_chars(*base);
        for (const Row& e : entries_for_base(base_text)) {
            const std::string root(json_field_str(e, "root"));
            if (!weak_roots.empty() && weak_roots.count(root))
                continue;
            // The shortened base must be spelt like at least one stored noun with a weak final
            // root letter. That noun need not be the row under test, since the check goes by
            // spelling.
            if (rule.kind == "manqus_waw") {
                const auto found = data.lemma_bare_index.find(base_text);
                if (found == data.lemma_bare_index.end() ||
                    std::none_of(found->second.begin(), found->second.end(), [&](std::size_t i) {
                        const auto r = to_chars(text::strip_diacritics(json_field_str(data.entries[i], "root")));
                        return !r.empty() && (r.back() == 0x0649 || r.back() == 0x0648 || r.back() == 0x064A);
                    }))
                    continue;
            }
            const auto nisba = rebuild_nisba(data, e, rule);
            // The letters must match exactly, while the vowels need only agree with the marks
            // typed in the word, so an unvocalised word can keep several readings.
            if (!nisba || text::strip_diacritics(*nisba) != bare || !text::vocalized_forms_agree(word, *nisba))
                continue;
            const std::string lemma(json_field_str(e, "lemma_vocalized"));
            // The key holds the rule's kind, not its id. If two rules of one kind build the same
            // nisba from the same lemma, the earlier rule's id is the one recorded. Root is not in
            // the key either, so homographs with identical vowels yield one reading.
            if (!seen.insert({*nisba, lemma, rule.kind}).second)
                continue;
            Row r;
            r.set("lemma_vocalized", json::Value(*nisba));
            r.set("lemma_bare", json::Value(bare));
            r.set("root", json::Value(root));
            r.set("pattern_id", json::Value("NIS_RULE"));
            r.set("type_ids", json::Value("منسوب"));
            r.set("gender", json::Value("m"));
            r.set("plurals", json::Value(""));
            r.set("plural_rule_ids", json::Value(""));
            r.set("source", json::Value("rule-draft"));
            r.set("_vocalized", json::Value(*nisba));
            r.set("_lexicon_root", json::Value(""));
            r.set("_root_evidence", json::Value("rule"));
            // A base that itself rests on a rule lowers the reading to "candidate", whatever
            // evidence the caller passed.
            r.set("_lexicon_evidence",
                  json::Value(json_field_str(e, "_base_evidence") == "rule" ? std::string("candidate") : std::string(evidence)));
            r.set("_gender_evidence", json::Value("rule"));
            r.set("_draft_plurals", json::Value(""));
            r.set("_draft_evidence", json::Value(json::Array{}));
            r.set("_verb_attested", json::Value(false));
            r.set("_nisba_base", json::Value(lemma));
            r.set("_nisba_rule", json::Value(rule.id));
            out.push_back(std::move(r));
        }
    }
    return out;
}

std::string nisba_form(const NounDataSet& data, const Row& entry)
{
    const auto lookup = [&](std::string_view base) { return entries_by_lemma_bare(data, base); };
    // A hamza that is a root letter stays in the nisba (إِنْشَائِيّ); only the feminine or converted
    // hamza of an extended noun gives way to waw (صَحْرَاوِيّ).
    const bool root_hamza = weak_ending_class(data, entry) == "ممدود همزته أصلية";
    for (const auto& rule : data.nisba_base_rules) {
        // The bytes are the letter waw, so this skips the rules that insert one.
        if (root_hamza && rule.insert_vocalized.find("\xD9\x88") != std::string::npos)
            continue;
        const auto nisba = rebuild_nisba(data, entry, rule);
        if (!nisba)
            continue;
        // The round trip also applies the limits found only in nisba_readings, such as the minimum
        // base length and the weak root test. A nisba of three letters therefore fails here even
        // though rebuild_nisba produced it.
        for (const auto& reading : nisba_readings(data, *nisba, lookup, "rule")) {
            if (json_field_str(reading, "_nisba_base") == json_field_str(entry, "lemma_vocalized") &&
                json_field_str(reading, "_nisba_rule") == rule.id)
                return text::normalize_arabic_marks(*nisba);
        }
    }
    return {};
}

namespace {

bool starts_with_nis(std::string_view pid) { return pid.size() >= 3 && pid.substr(0, 3) == "NIS"; }

bool stored_in(const NounDataSet& data, const Row& entry)
{
    const auto found = data.lemma_bare_index.find(std::string(json_field_str(entry, "lemma_bare")));
    if (found == data.lemma_bare_index.end())
        return false;
    // The comparison covers the whole row, so a row that shares just its spelling with a stored
    // noun does not count.
    return std::any_of(found->second.begin(), found->second.end(), [&](std::size_t i) { return data.entries[i] == entry; });
}

std::vector<Row> analyses_of(const NounDataSet& data, std::string_view word)
{
    return nisba_readings(data, word, [&](std::string_view base) { return entries_by_lemma_bare(data, base); }, "rule");
}

}

// Tests run from cheapest to dearest: a recorded base, then pattern and type, then a full rule
// analysis. Without base rules the answer is false even for a NIS pattern.
bool is_nisba_entry(const NounDataSet& data, const Row& entry)
{
    if (data.nisba_base_rules.empty())
        return false;
    if (!json_field_str(entry, "_nisba_base").empty())
        return true;
    if (!stored_in(data, entry))
        return false;
    const std::string v = entry_vocalized_lemma(data, entry);
    // Pattern and type can also belong to a form such as مِصْرِيَّة; requiring a final yeh keeps
    // those out.
    const auto ends_in_yeh = [&] {
        const std::string bare = text::strip_diacritics(v);
        return bare.size() >= 2 && ends_with(to_chars(bare), U"\u064A");
    };
    if (starts_with_nis(json_field_str(entry, "pattern_id")))
        return ends_in_yeh();
    std::string types(json_field_str(entry, "type_ids"));
    types += "|";
    if (const Row* pattern = find_pattern(data, json_field_str(entry, "pattern_id")))
        types += json_field_str(*pattern, "type_ids");
    if (types.find("منسوب") != std::string::npos)
        return ends_in_yeh();
    // With no label to go by, the ending must be fully marked and at least one rule must lead back
    // to a stored base. The mark tests come first so that the analysis runs for few entries.
    const auto c = text::letter_clusters(v);
    if (c.size() > 2 && c.back().base == 0x064A && has_mark(c.back(), text::kShadda) && has_mark(c[c.size() - 2], text::kKasra) &&
        !analyses_of(data, json_field_str(entry, "lemma_bare")).empty())
        return ends_in_yeh();
    return false;
}

Row feminine_nisba_record(const NounDataSet& data, const Row& entry)
{
    // The vowels come from the entry itself; choosing among homographs needs the vowel-source query.
    const Row& source = entry;
    const std::string masculine = entry_vocalized_lemma(data, entry);
    std::string fem = text::strip_final_harakat(entry_vocalized_lemma(data, source));
    const auto clusters = text::letter_clusters(fem);
    // The shadda is added if the lemma lacks it, then fatha and teh marbuta. The fatha has to
    // stand directly before the teh marbuta, because abstract_noun_record looks for that exact
    // ending.
    if (clusters.empty() || !has_mark(clusters.back(), text::kShadda))
        text::append_char(fem, text::kShadda);
    fem += "\u064E\u0629";
    const std::string_view pid = json_field_str(entry, "pattern_id");
    const std::string pattern = starts_with_nis(pid) ? std::string(pid) : std::string("NIS_RULE");
    std::string base(json_field_str(entry, "_nisba_base"));
    std::string rule(json_field_str(entry, "_nisba_rule"));
    // An entry without a recorded base takes it from the best-ranked analysis of its masculine
    // form. A rule id already on the entry is kept; if no rule is found at all, "held_nisba" is
    // written below.
    if (base.empty()) {
        auto readings = analyses_of(data, masculine);
        std::stable_sort(readings.begin(), readings.end(),
                         [&](const Row& a, const Row& b) { return nisba_candidate_less(data, a, b); });
        if (!readings.empty()) {
            base = std::string(json_field_str(readings.front(), "_nisba_base"));
            if (rule.empty())
                rule = std::string(json_field_str(readings.front(), "_nisba_rule"));
        }
    }
    const json::Value* evidence = entry.get("_lexicon_evidence");
    // The copy keeps root, types and any other field not overwritten below. Plurals are cleared
    // because they belong to the masculine.
    Row r = entry;
    r.set("pattern_id", json::Value(pattern));
    r.set("lemma_vocalized", json::Value(fem));
    r.set("lemma_bare", json::Value(text::strip_diacritics(fem)));
    r.set("gender", json::Value("feminine"));
    r.set("plurals", json::Value(""));
    r.set("plural_rule_ids", json::Value(""));
    r.set("_lexicon_root", json::Value(""));
    r.set("_draft_plurals", json::Value(""));
    r.set("source", json::Value("rule-draft"));
    r.set("_vocalized", json::Value(fem));
    r.set("_lexicon_evidence", evidence && evidence->is_string() ? *evidence : json::Value("lexicon"));
    r.set("_draft_evidence", json::Value(json::Array{}));
    r.set("_root_evidence", json::Value("rule"));
    r.set("_gender_evidence", json::Value("rule"));
    r.set("_nisba_base", json::Value(base));
    r.set("_nisba_rule", json::Value(rule.empty() ? std::string("held_nisba") : rule));
    r.set("_nisba_masculine", json::Value(masculine));
    return r;
}

Row abstract_noun_record(const Row& feminine)
{
    const std::string v(json_field_str(feminine, "_vocalized"));
    std::string plural;
    const std::string_view ending = "\u064E\u0629";
    // The teh marbuta is replaced and its fatha kept: مِصْرِيَّة gives مِصْرِيَّات. With any other
    // ending the plural stays empty.
    if (v.size() >= 4 && v.size() >= ending.size() && v.compare(v.size() - ending.size(), ending.size(), ending) == 0)
        plural = v.substr(0, v.size() - std::string_view("\u0629").size()) + "\u0627\u062A";
    std::string evidence = "rule";
    // Lexicon evidence on the feminine does not carry over and becomes "rule"; another string,
    // such as "candidate", is passed on unchanged.
    if (const json::Value* e = feminine.get("_lexicon_evidence");
        e && e->is_string() && e->str() != "lexicon-draft" && e->str() != "lexicon")
        evidence = std::string(e->str());
    Row r = feminine;
    r.set("pattern_id", json::Value("NIS_ABSTRACT"));
    r.set("type_ids", json::Value("مصدر صناعي"));
    r.set("gender", json::Value("feminine"));
    r.set("lemma_vocalized", json::Value(v));
    r.set("plurals", json::Value(""));
    r.set("_rule_plurals", json::Value(plural));
    r.set("_nisba_kind", json::Value("abstract"));
    r.set("_nisba_masculine", json::Value(""));
    r.set("_lexicon_evidence", json::Value(evidence));
    return r;
}

}

/*
 * Reads a written noun by generating forms and comparing them with it. The word is stripped of
 * marks and cut into proclitic, stem and pronoun; the lookup engine supplies readings of the stem,
 * which are inflected for number and case, joined again with vocalised clitics, and kept if they
 * match the word. The pronoun's vowel depends on the end of the inflected form, so
 * vocalize_pronoun_suffix runs after inflection. Results follow the order of the proclitic table,
 * then of the pronoun list.
 */
#include "engines/dalilex-core/nouns/inflected_analysis.h"

#include "engines/dalilex-core/nouns/analysis_builder.h"
#include "engines/dalilex-core/nouns/paradigm.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace calvera::dalilex::nouns {

namespace {

using text::to_chars;

// None of these pronouns ends in another, so a word matches the empty entry and at most one more.
constexpr std::string_view kPronounSuffixes[] = {"", "ي", "نا", "ك", "كما", "كم", "كن", "ه", "ها", "هما", "هم", "هن"};

bool is_sun_letter(char32_t c) { return std::u32string_view(U"تثدذرزسشصضطظلن").find(c) != std::u32string_view::npos; }

bool has_mark(const text::LetterCluster& c, std::string_view mark) { return c.marks.find(mark) != std::string::npos; }

std::string replace_all(std::string text, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}

// Only the form's last letter decides between هُ and هِ: كِتَابُ with هم gives هُمْ, كِتَابِ gives
// هِمْ. An empty form takes the damma, and a suffix found in no table comes back unchanged.
std::string vocalize_pronoun_suffix(std::string_view form, std::string_view suffix)
{
    const auto clusters = text::letter_clusters(form);
    bool kasra = false;
    if (!clusters.empty()) {
        const auto& last = clusters.back();
        // A final yeh without fatha or damma counts as a kasra, so فِي takes هِ, while a yeh with
        // fatha takes هُ.
        kasra = has_mark(last, "\u0650") ||
                (last.base == U'\u064A' && !has_mark(last, "\u064E") && !has_mark(last, "\u064F"));
    }
    const std::string h = kasra ? "\u0647\u0650" : "\u0647\u064F";
    struct Entry {
        std::string_view suffix;
        std::string_view vocalized;  // after H when it begins with "+"
    };
    static constexpr Entry kTable[] = {
        {"", ""},           {"ك", "كَ"},     {"ي", "ي"},       {"ها", "هَا"},     {"كِ", "كِ"},
        {"كم", "كُمْ"},      {"كن", "\u0643\u064F\u0646\u0651\u064E"}, {"نا", "نَا"}, {"ني", "نِي"},
        {"كما", "كُمَا"},
    };
    if (suffix == "ه")
        return h;
    if (suffix == "هم")
        return h + "مْ";
    if (suffix == "هن")
        return h + "\u0646\u0651\u064E";
    if (suffix == "هما")
        return h + "مَا";
    for (const auto& e : kTable) {
        if (e.suffix == suffix)
            return std::string(e.vocalized);
    }
    // Two pronouns in a chain (أَعْطَيْتُكَهُ): the second follows the fatha of the كَ.
    static constexpr std::string_view kSecond[] = {"ه", "ي", "ها", "هم", "هن", "هما"};
    // كم, كن and كما were already returned by the table, so they are not taken for chains. For كه
    // the rest is ه, giving كَهُ; no rest begins with ك, so the recursion goes one level deep.
    if (suffix.starts_with("ك")) {
        const std::string_view rest = suffix.substr(std::string_view("ك").size());
        if (std::find(std::begin(kSecond), std::end(kSecond), rest) != std::end(kSecond))
            return "كَ" + vocalize_pronoun_suffix("كَ", rest);
    }
    return std::string(suffix);
}

std::vector<WordAnalysis> analyze_inflected_noun(const NounDataSet& data, std::string_view word, const NounLookupEngine& engine)
{
    std::vector<WordAnalysis> out;
    const std::string bare = text::strip_diacritics(word);
    const std::size_t n = to_chars(bare).size();
    std::set<std::tuple<std::string, std::string, std::string, std::string, std::string, std::optional<std::string>, std::string>> keys;
    // An entry with empty text matches every word; a noun without proclitics is read only through
    // such an entry.
    for (const auto& proclitic : data.clitic_prefixes) {
        if (!bare.starts_with(proclitic.text))
            continue;
        for (std::string_view suffix : kPronounSuffixes) {
            // A noun with the article takes no pronoun, so these proclitics go only with the empty
            // suffix.
            if (!suffix.empty() && (proclitic.has_article || !bare.ends_with(suffix)))
                continue;
            const std::size_t k = to_chars(proclitic.text).size();
            const std::size_t s = to_chars(suffix).size();
            // At least one letter must remain for the stem, since front() is called on it below.
            // With three letters, a one-letter proclitic and كم leave nothing, so that split is
            // skipped.
            if (k + s >= n)
                continue;
            const std::string stem = text::char_substring(bare, k, n - s - k);
            const char32_t first = to_chars(stem).front();
            const AttachmentContext context{std::string(suffix), proclitic.has_article};
            const std::string state = proclitic.has_article ? "def" : (!suffix.empty() ? "suffixed" : "indef");
            for (const auto& reading : noun_entries_for_stem(data, stem, engine)) {
                for (const auto& number_form : noun_number_forms(data, reading, suffix.empty())) {
                    for (const auto& variant : noun_case_variants(data, reading, number_form, context)) {
                        // A preposition governs the genitive, so the nominative and accusative
                        // drop out; variants with any other case label stay.
                        if (proclitic.has_preposition && (variant.case_ == "nom" || variant.case_ == "acc"))
                            continue;
                        std::string fv = variant.form;
                        std::vector<std::string> pronouns;
                        // The pronoun ي replaces the case vowel with a kasra: كِتَابُ loses its
                        // damma and becomes كِتَابِي. Cases that end up spelled alike stay
                        // separate readings, because the case is part of the key.
                        if (suffix == "ي") {
                            fv = text::strip_final_harakat(fv);
                            pronouns = {"\u0650\u064A"};
                        } else if (suffix == "ك") {
                            pronouns = {vocalize_pronoun_suffix(fv, suffix), "\u0643\u0650"};
                        } else {
                            pronouns = {vocalize_pronoun_suffix(fv, suffix)};
                        }
                        const auto clusters = text::letter_clusters(fv);
                        for (const auto& p : pronouns) {
                            std::vector<std::string> candidates{proclitic.vocalized + fv + p};
                            // The assimilated spelling is added beside the plain one, so both are
                            // compared with the word. For a stem شَمْس the sukun of the article's
                            // lam goes and the first letter becomes شَّ, with the shadda put
                            // before its own marks.
                            if (proclitic.has_article && is_sun_letter(first) && !clusters.empty()) {
                                // The article's lam is silent before a sun letter, which doubles.
                                std::string c = replace_all(proclitic.vocalized, "\u0644\u0652", "\u0644");
                                text::append_char(c, clusters.front().base);
                                c += "\u0651" + clusters.front().marks;
                                for (std::size_t i = 1; i < clusters.size(); ++i) {
                                    text::append_char(c, clusters[i].base);
                                    c += clusters[i].marks;
                                }
                                candidates.push_back(c + p);
                            }
                            for (const auto& candidate : candidates) {
                                // The stem only selected the entries; an inflected form may have
                                // other letters, so the whole spelling is compared before the
                                // marks.
                                if (text::strip_diacritics(candidate) != bare || !text::vocalized_forms_agree(word, candidate))
                                    continue;
                                auto a = build_noun_analysis(data, reading,
                                                             {candidate, proclitic.text, suffix, number_form.number,
                                                              variant.case_, state});
                                // The analysis is built first because its lemma is part of the
                                // key. When two entries give the same lemma, spelling, clitics,
                                // number, case and state, the first one found is kept.
                                if (keys.emplace(a.lemma, candidate, proclitic.text, std::string(suffix), number_form.number,
                                                 variant.case_, state)
                                        .second)
                                    out.push_back(std::move(a));
                            }
                        }
                    }
                }
            }
        }
    }
    return out;
}

}

/*
 * Produces noun readings by building forms instead of taking a written word apart. The general
 * path fetches a word's entries, declines each one, drops the forms the request does not admit,
 * attaches the article and passes the surface to build_noun_analysis. The second path covers two
 * closed families: compounds read from the draft list, which are filled in by hand, and the oath,
 * which reuses the general path with a fixed request and then rewrites the result. Both give an
 * empty vector when nothing fits.
 */
#include "engines/dalilex-core/nouns/noun_forms.h"

#include "engines/dalilex-core/nouns/analysis_builder.h"
#include "engines/dalilex-core/nouns/declension.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"

namespace calvera::dalilex::nouns {

namespace {

// Before these letters the lam of the article is assimilated and the letter is doubled. ل is one
// of them, so a noun that begins with lam gets a shadda too.
bool is_sun_letter(char32_t c) { return std::u32string_view(U"تثدذرزسشصضطظلن").find(c) != std::u32string_view::npos; }

// Bare letters without marks, since it is compared with a stripped stem.
constexpr std::string_view kOathStem = "تالله";

}

// الـ and شَمْس give الشَّمْس: the first letter, the shadda, its own vowel, then the rest
// unchanged.
std::string join_with_shadda(std::string_view prefix, std::string_view form)
{
    const auto clusters = text::letter_clusters(form);
    std::string out(prefix);
    std::size_t first = 0;
    // Skips clusters that hold marks but no letter; if no letter follows at all, the prefix is
    // returned alone.
    while (first < clusters.size() && clusters[first].base == 0)
        ++first;
    if (first == clusters.size())
        return out;
    text::append_char(out, clusters[first].base);
    out += "\u0651";
    for (char32_t m : text::to_chars(clusters[first].marks)) {
        // A shadda already in the form would be doubled, and a sukun contradicts a doubled letter,
        // so neither is copied.
        if (m != text::kSukun && m != text::kShadda)
            text::append_char(out, m);
    }
    for (std::size_t i = first + 1; i < clusters.size(); ++i) {
        text::append_char(out, clusters[i].base);
        out += clusters[i].marks;
    }
    return out;
}

std::vector<WordAnalysis> noun_forms_for_state(const NounDataSet& data, std::string_view word, const NounFormRequest& request,
                                               const NounLookupEngine& engine)
{
    std::vector<WordAnalysis> out;
    // A suffix overrides the requested state, so with one the article is not added.
    const std::string state = request.suffix.empty() ? request.state : std::string("suffixed");
    for (const auto& entry : noun_entries_for_word(data, word, engine)) {
        for (const auto& c : noun_case_forms(data, entry, state, request.suffix)) {
            if (request.number && c.number != *request.number)
                continue;
            if (request.case_ && c.case_ != request.case_)
                continue;
            const bool definite = state == "def";
            const std::string prefix = definite ? "\u0627\u0644\u0652" : "";
            std::string surface = prefix + c.form;
            if (definite) {
                const std::u32string bare = text::to_chars(text::strip_diacritics(c.form));
                // Rebuilds the surface from the article without its sukun: الْ plus قَمَر stays
                // الْقَمَر, while شَمْس becomes الشَّمْس.
                if (!bare.empty() && is_sun_letter(bare.front()))
                    surface = join_with_shadda("\u0627\u0644", c.form);
            }
            const std::string bare_prefix = text::strip_diacritics(prefix);
            // A lemma that contains the article is labelled definite whatever state was asked for;
            // the oath below depends on this when it requests الله as "indef".
            const std::string label = lemma_has_article(entry) ? std::string("def") : state;
            auto r = build_noun_analysis(data, entry, {surface, bare_prefix, request.suffix, c.number, c.case_, label});
            r.extra["candidate"] = json::Value(c.candidate);
            // Forms of these two plural rules are flagged as diptotes; for other rules the key is
            // not touched here.
            if (c.rule_id == "PL-U06g" || c.rule_id == "PL-U06h")
                r.extra["diptote"] = json::Value(true);
            r.extra["plural_rule_id"] = json::Value(c.rule_id);
            out.push_back(std::move(r));
        }
    }
    return out;
}

std::vector<WordAnalysis> rule_draft_readings(const NounDataSet& data, std::string_view word, const NounLookupEngine& engine)
{
    struct Option {
        std::string_view bare;
        std::string_view vocalized;
    };
    static constexpr Option kOptions[] = {{"", ""}, {"\u0648", "\u0648\u064E"}, {"\u0641", "\u0641\u064E"}};
    std::vector<WordAnalysis> out;
    const std::string stripped = text::strip_diacritics(word);
    for (const auto& option : kOptions) {
        // The empty option keeps the whole word. For وحينئذ the و option leaves حينئذ, while the ف
        // option does not match and leaves an empty stem.
        const std::string stem = stripped.starts_with(option.bare) ? stripped.substr(option.bare.size()) : std::string();
        if (const auto found = data.idh_compounds.find(stem); !data.idh_compounds.empty() && found != data.idh_compounds.end()) {
            const Row& e = found->second;
            const std::string candidate = std::string(option.vocalized) + std::string(json_field_str(e, "vocalized"));
            // The word may carry few vowels or none; it only has to agree with the fully vowelled
            // candidate.
            if (text::vocalized_forms_agree(word, candidate)) {
                WordAnalysis a;
                a.pos = "noun";
                a.lemma = std::string(json_field_str(e, "lemma"));
                a.vocalized = candidate;
                a.bare = text::strip_diacritics(candidate);
                a.prefix = std::string(option.bare);
                a.source = "rule-draft";
                a.number = "singular";
                a.state = "idafa";
                a.extra["basis"] = json::Value(std::string(json_field_str(e, "basis")));
                a.extra["declension"] = json::Value("indeclinable");
                a.extra["diptote"] = json::Value(false);
                a.extra["tanween_kind"] = json::Value("compensation");
                out.push_back(std::move(a));
            }
        }
        if (stem != kOathStem)
            continue;
        // State, suffix, number and case in that order: the oath takes the name in the singular
        // genitive.
        const NounFormRequest oath{"indef", "", std::string("singular"), std::string("gen")};
        for (auto& r : noun_forms_for_state(data, "الله", oath, engine)) {
            // The lam of the name takes its shadda; a form that already writes it keeps the one.
            std::string v = text::normalize_arabic_marks(r.vocalized);
            constexpr std::string_view kLamFatha = "\u0627\u0644\u0644\u064E";
            // The two-byte comparison catches a shadda written after the fatha; one written before
            // it already makes the search fail. Either way no second shadda is added.
            if (const auto at = v.find(kLamFatha); at != std::string::npos && v.compare(at + kLamFatha.size(), 2, "\u0651") != 0)
                v.replace(at, kLamFatha.size(), "\u0627\u0644\u0644\u0651\u064E");
            // تَ and اللَّهِ give تَاللَّهِ, with وَ or فَ in front if the option has one.
            const std::string candidate = std::string(option.vocalized) + "\u062A\u064E" + v;
            if (!text::vocalized_forms_agree(word, candidate))
                continue;
            // The reading still describes the name alone, so its forms, prefix and source are
            // replaced by those of the whole oath.
            r.vocalized = candidate;
            r.bare = text::strip_diacritics(candidate);
            r.prefix = std::string(option.bare) + "\u062A";
            r.source = "rule-draft";
            r.extra["prefix_id"] = json::Value("afx_oath_ta");
            r.extra["basis"] = json::Value("rule-draft: oath ta governs Allah in genitive");
            out.push_back(std::move(r));
        }
    }
    return out;
}

}

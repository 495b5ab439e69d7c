/*
 * Merges spelling and grammar results for one paragraph into a single sorted list. Spelling runs
 * first; then each language found in the runs, or in text outside them, has its grammar checker
 * run over the whole paragraph, and a finding survives only if the text it is anchored in belongs
 * to that language. Language tags are reduced to primary subtags before they are compared. Either
 * stage can leave the result pending, and the first one to do so names the language.
 */
#include "proof/paragraph_proofing.h"

#include "base/utf8.h"
#include "proof/char_classes.h"
#include "proof/lang/italian_grammar.h"
#include "proof/lang/polish_grammar.h"
#include "proof/lang/style_checks.h"
#include "proof/lang/turkish_russian_grammar.h"
#include "proof/rules/english_grammar.h"

#include <algorithm>

namespace calvera::proof {

namespace {

// Holds a reference to the runs, so they must outlive it and stay unchanged while it is used.
struct LanguageAt {
    const std::vector<LanguageRun>& runs;  // non-empty, by start
    std::string default_lang;

    // The checked language at a byte; empty where the text is not to be proofed.
    std::string at(std::uint64_t position) const
    {
        // Finds the first run ending after the position. The search goes by end, so ends must
        // ascend too, as they do when sorted runs don't overlap. With runs 0-5 and 8-12, position
        // 5 lands on the second run, whose start lies beyond it, so the default language applies.
        auto it = std::upper_bound(runs.begin(), runs.end(), position,
                                   [](std::uint64_t p, const LanguageRun& r) { return p < r.end; });
        if (it == runs.end() || it->start > position)
            return default_lang;
        if (it->skip)
            return {};
        return it->lang.empty() ? default_lang : proof_language_of(it->lang);
    }
};

// Punctuation and spaces carry no language of their own, so a letter decides. In "Ciao , bella" a
// finding over bytes 4 to 6 holds no letter, and the walk back stops at the "o" at byte 3. With no
// letter on either path, the start itself is used.
std::uint64_t anchor_of(std::string_view text, const GrammarFinding& f)
{
    const std::uint64_t end = std::min<std::uint64_t>(f.end, text.size());
    for (std::uint64_t i = f.start; i < end;) {
        const auto d = base::utf8::decode(text, i);
        if (is_letter(d.scalar))
            return i;
        i += d.length;
    }
    for (std::uint64_t i = std::min<std::uint64_t>(f.start, text.size()); i > 0;) {
        i = base::utf8::prev_boundary(text, i);
        if (is_letter(base::utf8::decode(text, i).scalar))
            return i;
    }
    return f.start;
}

}

std::string proof_language_of(std::string_view tag)
{
    // Without a separator the search gives npos and the whole tag is kept; "pt_BR" becomes "pt".
    return base::to_ascii_lower(tag.substr(0, tag.find_first_of("-_")));
}

std::vector<GrammarFinding> grammar_findings_for_language(std::string_view text, std::string_view lang)
{
    bool waiting = false;
    return grammar_findings_for_language(text, lang, GrammarWait::Build, waiting);
}

std::vector<GrammarFinding> grammar_findings_for_language(std::string_view text, std::string_view lang,
                                                          GrammarWait wait, bool& waiting)
{
    // Cleared first because only the English branch passes the flag on; the other languages would
    // otherwise leave the caller's old value in place.
    waiting = false;
    const std::string code = proof_language_of(lang);
    if (code == "en")
        return english_grammar_findings(text, wait, waiting);
    if (code == "it")
        return check_italian_grammar(text);
    if (code == "pl")
        return check_polish_grammar(text);
    if (code == "tr")
        return check_turkish_grammar(text);
    if (code == "ru")
        return check_russian_grammar(text);
    if (code == "pt")
        return portuguese_style_checks(text);
    if (code == "cs")
        return czech_style_checks(text);
    if (code == "hr")
        return croatian_style_checks(text);
    return {};
}

ParagraphProofing proof_paragraph(std::string_view text, std::vector<LanguageRun> runs, std::string_view default_lang,
                                  const SpellingOptions& options, bool with_grammar, GrammarWait wait)
{
    ParagraphProofing out;
    if (text.size() > kMaxProofedParagraphBytes || base::trim_whitespace(text).empty())
        return out;
    // Empty runs cover no byte, yet would still add their language to the grammar pass below.
    std::erase_if(runs, [](const LanguageRun& r) { return r.start >= r.end; });
    std::stable_sort(
        runs.begin(), runs.end(), [](const LanguageRun& a, const LanguageRun& b) { return a.start < b.start; });

    // The runs are passed as a copy, since the grammar pass still needs them.
    ParagraphSpelling spelling = proof_paragraph_spelling(text, runs, default_lang, options);
    out.pending = spelling.pending;
    out.pending_lang = std::move(spelling.pending_lang);
    for (SpellingFinding& f : spelling.findings)
        out.findings.push_back({std::move(f.message), {}, f.start, f.end, std::move(f.lang), f.kind});

    if (with_grammar) {
        const LanguageAt language{runs, proof_language_of(default_lang)};
        std::vector<std::string> languages;
        std::uint64_t covered = 0;
        bool gap = false;
        for (const LanguageRun& r : runs) {
            // A run starting beyond everything covered so far leaves a gap, which belongs to the
            // default language. Runs 0-5 and 8-12 give a gap at 8 > 5. Skipped runs count as
            // covered but add no language.
            gap = gap || r.start > covered;
            covered = std::max(covered, r.end);
            if (!r.skip)
                languages.push_back(r.lang.empty() ? language.default_lang : proof_language_of(r.lang));
        }
        if (gap || covered < text.size())
            languages.push_back(language.default_lang);
        // Sorting brings equal codes together, as unique drops only neighbours; "en-GB" and "en"
        // are thus checked once, not twice.
        std::sort(languages.begin(), languages.end());
        languages.erase(std::unique(languages.begin(), languages.end()), languages.end());
        for (const std::string& lang : languages) {
            if (lang.empty())
                continue;
            bool waiting = false;
            for (GrammarFinding& f : grammar_findings_for_language(text, lang, wait, waiting)) {
                // Skipped text yields an empty language, which never equals lang here, so findings
                // anchored there are dropped.
                if (language.at(anchor_of(text, f)) == lang)
                    out.findings.push_back(std::move(f));
            }
            // A language already pending from spelling is kept; findings made while waiting are
            // still included.
            if (waiting && !out.pending) {
                out.pending = true;
                out.pending_lang = lang;
            }
        }
    }
    // Findings were appended by stage and language, so text order has to be restored.
    sort_findings(out.findings);
    return out;
}

}

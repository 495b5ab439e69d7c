#pragma once

// All proofing findings of one paragraph: the spelling of its words and the grammar of every
// language that occurs in it. Layout marks them under the text and the review commands offer them.

#include "proof/paragraph_spelling.h"
#include "proof/rules/english_grammar.h"
#include "proof/rules/grammar_finding.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof {

struct ParagraphProofing {
    std::vector<GrammarFinding> findings;  // by start, then end
    bool pending = false;                  // some spelling verdicts are still to come
    std::string pending_lang;
};

// The language a tag names for checking: its primary subtag in lower case ("en-GB" is "en").
[[nodiscard]] std::string proof_language_of(std::string_view tag);

// The grammar findings of one language for the whole text; `lang` is a tag or a primary subtag.
// With `Background`, English findings that need the grammar checker are left out, and `waiting`
// set, while the checker is still being built.
[[nodiscard]] std::vector<GrammarFinding> grammar_findings_for_language(std::string_view text, std::string_view lang);
[[nodiscard]] std::vector<GrammarFinding> grammar_findings_for_language(std::string_view text, std::string_view lang,
                                                                        GrammarWait wait, bool& waiting);

// Grammar findings are kept only where they are anchored in text of the language that found them:
// the first letter of the span, else the nearest letter before it. The background pass gives
// `GrammarWait::Background`: it never waits for the English grammar checker to be built, and the
// paragraph is pending until it is.
[[nodiscard]] ParagraphProofing proof_paragraph(std::string_view text, std::vector<LanguageRun> runs,
                                                std::string_view default_lang, const SpellingOptions& options,
                                                bool with_grammar, GrammarWait wait = GrammarWait::Build);

}

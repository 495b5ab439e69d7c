#include "engine/cmd/review/spelling_checker.h"

#include "layout/spelling_marks.h"
#include "proof/paragraph_proofing.h"

#include <mutex>

namespace calvera::engine {

namespace {

// The language of text whose runs name none.
constexpr std::string_view kDefaultProofLanguage = "en-US";

layout::SpellingCheck check_paragraph(const doc::Paragraph& paragraph, const std::vector<layout::ProofingSpan>& spans,
                                      const std::array<std::uint8_t, 4>& proof_kinds)
{
    layout::SpellingCheck out;
    std::vector<proof::LanguageRun> runs;
    runs.reserve(spans.size());
    for (const layout::ProofingSpan& span : spans)
        runs.push_back({span.start, span.end, span.language, span.skip});
    // The second kind byte switches the grammar marks.
    const bool with_grammar = proof_kinds[1] != 0;
    const proof::ParagraphProofing pass = proof::proof_paragraph(paragraph.text(), std::move(runs), kDefaultProofLanguage,
                                                                 proof::SpellingOptions{}, with_grammar,
                                                                 proof::GrammarWait::Background);
    for (const proof::GrammarFinding& f : pass.findings)
        out.results.push_back({f.start, f.end, static_cast<std::uint8_t>(f.kind)});
    out.complete = !pass.pending;
    return out;
}

}

void install_spelling_checker()
{
    static std::once_flag once;
    // The grammar checker's warm-up is left to the first background pass that needs it: a session
    // that is never laid out (a conversion to text, a report on the command line) would otherwise
    // build the English word layer on a second thread for nothing, beside the work it came for.
    std::call_once(once, [] { layout::set_paragraph_checker(check_paragraph); });
}

}

/*
 * Turns the text of one paragraph into proofing marks with the help of a process-wide checker
 * installed from outside. The paragraph's runs become spans with a language and a skip flag, the
 * checker receives them with the paragraph, and its results are sorted into two lists. The checker
 * sits behind a mutex, and its result counts as final only when nothing moved during the check.
 */
#include "layout/spelling_marks.h"

#include "base/utf8.h"
#include "doc/props/resolve.h"
#include "layout/layout_context.h"

#include <mutex>
#include <utility>

namespace calvera::layout {

namespace {

std::mutex g_checker_mutex;
ParagraphChecker g_checker;

// Hands out a copy, so the lock is not held while the checker itself runs.
ParagraphChecker installed_checker()
{
    std::lock_guard lock(g_checker_mutex);
    return g_checker;
}

}

void set_paragraph_checker(ParagraphChecker checker)
{
    std::lock_guard lock(g_checker_mutex);
    g_checker = std::move(checker);
}

std::vector<ProofingSpan> paragraph_proof_spans(const doc::Document& document, const doc::Paragraph& paragraph,
                                                const doc::CharProps* extra)
{
    std::vector<ProofingSpan> spans;
    spans.reserve(paragraph.runs().size());
    const auto style = doc::paragraph_style_id(paragraph.props());
    std::uint64_t start = 0;
    for (const auto& run : paragraph.runs()) {
        const auto format = doc::resolve_char_style(*document.styles, style, extra, *run.props);
        ProofingSpan span;
        span.start = start;
        // Spans join without gaps: runs of length 3 and 4 give 0 to 3 and 3 to 7.
        span.end = start + run.len;
        span.language = format.lang.str();
        span.skip = format.hidden || format.noProof || format.link.has_value();
        start = span.end;
        spans.push_back(std::move(span));
    }
    return spans;
}

ProofMarks split_spelling_results(std::vector<CheckResult> results)
{
    ProofMarks marks;
    for (const auto& result : results) {
        // Kind 2 goes to the spans; every other kind becomes a mark, flagged only for kind 1.
        if (result.kind == 2)
            marks.spans.push_back(ProofSpan{result.start, result.end});
        else
            marks.marks.push_back(ProofMark{result.start, result.end, result.kind == 1});
    }
    return marks;
}

ParagraphMarks paragraph_marks(const doc::Document& document, const doc::Paragraph& paragraph,
                               const doc::CharProps* cell_chr, const LayoutOptions& options)
{
    ParagraphMarks out;
    if (options.show_proofing == 0)
        return out;
    // Read before the check, so that a revision moving during it is noticed below and the marks
    // are not kept as final.
    const std::uint64_t revision = proofing_revision();
    const std::string_view text = paragraph.text();
    const auto checker = installed_checker();
    if (!checker || base::trim_whitespace(text).empty() || text.size() > kMaxCheckedParagraphBytes)
        return out;
    auto check = checker(paragraph, paragraph_proof_spans(document, paragraph, cell_chr), options.proof_kinds);
    out.marks = split_spelling_results(std::move(check.results));
    out.final = check.complete && proofing_revision() == revision;
    return out;
}

}

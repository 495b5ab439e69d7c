#pragma once

// The spelling marks of a paragraph: whether checking applies, and the checker's results split
// into the two mark lists of a laid-out paragraph. The checker belongs to the proofing services;
// the engine, which sits above both, installs it. Without one every paragraph checks clean.

#include "doc/document.h"
#include "doc/paragraph.h"
#include "doc/props/props.h"
#include "layout/layout_options.h"
#include "layout/para/para_layout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace calvera::layout {

// One run of the paragraph as the checker sees it.
struct ProofingSpan {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::string language;  // of the run's effective character properties
    bool skip = false;     // hidden, not to be proofed, or a link

    friend bool operator==(const ProofingSpan&, const ProofingSpan&) = default;
};

struct CheckResult {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint8_t kind = 0;  // 0 spelling, 1 a rule, 2 a range shown without a mark of its own
};

struct SpellingCheck {
    std::vector<CheckResult> results;
    // Every result the marks depend on was available (no word still waiting for a background check).
    bool complete = true;
};

using ParagraphChecker = std::function<SpellingCheck(const doc::Paragraph&, const std::vector<ProofingSpan>&,
                                                     const std::array<std::uint8_t, 4>& proof_kinds)>;

// Installed once at start-up, before any layout runs.
void set_paragraph_checker(ParagraphChecker checker);

struct ParagraphMarks {
    ProofMarks marks;
    bool final = true;  // may be kept until the proofing generation moves; else until the revision does
};

// Longer paragraphs are not checked.
inline constexpr std::size_t kMaxCheckedParagraphBytes = 100000;

[[nodiscard]] std::vector<ProofingSpan> paragraph_proof_spans(const doc::Document& document,
                                                              const doc::Paragraph& paragraph,
                                                              const doc::CharProps* extra);
[[nodiscard]] ProofMarks split_spelling_results(std::vector<CheckResult> results);
// Empty with show_proofing off; `final` is false when the proofing revision moved meanwhile.
[[nodiscard]] ParagraphMarks paragraph_marks(const doc::Document& document, const doc::Paragraph& paragraph,
                                             const doc::CharProps* cell_chr, const LayoutOptions& options);

}

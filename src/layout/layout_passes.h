#pragma once

// The repetitions of a document layout: runs of the page driver repeated while the page counts it
// assumed for NUMPAGES-style fields were wrong, and, when footnotes are numbered per page, until
// the footnotes stop moving between pages. Every repetition is bounded.

#include "doc/document.h"
#include "doc/story.h"
#include "layout/doc_layout.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <variant>
#include <vector>

namespace calvera::layout {

inline constexpr int kMaxPageCountRetries = 3;
inline constexpr int kMaxFootnotePasses = 3;

// The page counts the page driver assumes for page-count fields: pages per section and in all.
struct PageCounts {
    std::vector<std::uint32_t> sections;
    std::uint32_t total = 1;

    friend bool operator==(const PageCounts&, const PageCounts&) = default;
};

// A footnote's part id to the first page on which the previous run placed its text.
using NotePageMap = std::unordered_map<std::uint32_t, std::uint64_t>;

// Receives page `index` of a run once nothing later in the run can change it, its header and
// footer laid out. False: no later page is wanted and the run stops after this one.
using PageSink = std::function<bool(std::size_t index, const base::Cow<LayoutPage>& page)>;

struct PageRunInput {
    const doc::Document& document;
    const std::vector<doc::SectionEntry>& sections;  // of the document, as doc::section_list gives them
    LayoutContext& context;
    const LayoutOptions& options;
    const NotePageMap& note_pages;
    const PageCounts& counts;
    bool may_retry = false;
    // Hands finished pages out as the run goes, each left in the run's own list as a stand-in
    // without items, so that a long document never holds more than a few pages' items and
    // paragraph layouts; none: every page stays in the result.
    const PageSink* sink = nullptr;
};

// One run of the page driver: a complete layout (its time left to the caller), or the page counts
// it found when they differ from the ones assumed and it was allowed to ask again.
using PageRunResult = std::variant<DocLayout, PageCounts>;
using PageRun = std::function<PageRunResult(const PageRunInput&)>;

// Runs `run` as often as the results require, at most 3 + 3 times, and stamps the layout with the
// time all runs took.
void run_layout_passes(DocLayout& out, const doc::Document& document, LayoutContext& context,
                       const LayoutOptions& options, const PageRun& run);

// Print layout with a section (or the document) restarting footnote numbers on each page.
[[nodiscard]] bool footnote_pages_matter(const doc::Document& document, const std::vector<doc::SectionEntry>& sections,
                                         const LayoutOptions& options);
// The first page of each footnote whose text the layout shows, from its body lists.
[[nodiscard]] NotePageMap note_page_map(const DocLayout& layout, const doc::Document& document);
// Milliseconds since a process-wide start instant; 0 should the clock read earlier.
[[nodiscard]] double layout_clock_ms();
// Recomputes the context's cache key; a changed key marks every proofing state stale.
void check_layout_cache_key(LayoutContext& context, const LayoutOptions& options);

}

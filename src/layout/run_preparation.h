#pragma once

// What one run of the page driver settles before it lays out a block: the caches checked against
// the document's formatting, the effective note settings of each section, the numbers of every
// footnote and endnote, the paragraphs that take no height, the reference page and the run state
// every sub-step receives.

#include "doc/document.h"
#include "doc/story.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/layout_passes.h"
#include "layout/layout_state.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace calvera::layout {

inline constexpr std::uint32_t kMaxNoteStart = 32767;

enum class NoteKindIndex : std::uint8_t { Footnote, Endnote };

// The effective footnote or endnote settings of one section.
struct NoteSettings {
    std::uint32_t start = 1;  // 1 to 32767
    doc::NumFormat format = doc::NumFormat::Decimal;
    doc::NotePos position = doc::NotePos::PageBottom;  // footnotes: page bottom or beneath text; endnotes: section or document end
    doc::NoteRestart restart = doc::NoteRestart::Continuous;

    friend bool operator==(const NoteSettings&, const NoteSettings&) = default;
};

[[nodiscard]] NoteSettings note_settings_for_section(const doc::Document& document, const doc::SectionProps& section,
                                                     NoteKindIndex kind);

// When the formatting fingerprint moved, the paragraph and width caches and the proofing states
// are dropped (the extra cache and the counters stay); the used keys are emptied for every run.
void refresh_formatting_fingerprint(LayoutContext& context, const doc::Document& document,
                                    const LayoutOptions& options);

// The numbers of the note references of the body in document order, table cells included.
// Footnotes that restart on each page do so by the pages of `note_pages` (empty on a first run).
[[nodiscard]] NoteNumbers number_notes(const doc::Document& document, const std::vector<doc::SectionEntry>& sections,
                                       const NotePageMap& note_pages);

struct QueuedEndnote {
    std::uint32_t part = 0;
    std::uint64_t section = 0;

    friend bool operator==(const QueuedEndnote&, const QueuedEndnote&) = default;
};

// The endnotes by (sequence, part id), for placing at section or document ends.
[[nodiscard]] std::deque<QueuedEndnote> endnote_queue(const NoteNumbers& numbers, const doc::Document& document);

// Sorted, unique top-level block indices of body paragraphs that take no height: the empty
// paragraph closing a section before a continuous one, and, with marks off, paragraphs whose mark
// is hidden and whose visible text is empty.
[[nodiscard]] std::vector<std::uint64_t> zero_height_paragraphs(const doc::Document& document,
                                                                const std::vector<doc::SectionEntry>& sections,
                                                                const LayoutOptions& options);

// The page of read mode, outline view and plain view, made from the first section's page.
[[nodiscard]] doc::SectionProps screen_page(const doc::SectionProps& first, const LayoutOptions& options);
// Per section, the page its blocks pour onto: its own, or the screen page in the views that have one.
[[nodiscard]] std::vector<doc::SectionProps> section_pages(const std::vector<doc::SectionEntry>& sections,
                                                         const LayoutOptions& options);
// The first section's page, or the screen page in the views that have one.
[[nodiscard]] doc::SectionProps reference_section(const std::vector<doc::SectionEntry>& sections,
                                                  const LayoutOptions& options);
[[nodiscard]] bool uses_screen_page(ViewMode mode);

// Its moves and destructor are compiled once, in run_preparation.cpp: it holds the sections, the
// endnote queue and the run state.
struct RunPreparation {
    RunPreparation();
    RunPreparation(RunPreparation&&) noexcept;
    RunPreparation& operator=(RunPreparation&&) noexcept;
    ~RunPreparation();

    std::vector<doc::SectionEntry> sections;
    std::vector<NoteSettings> footnote_settings;  // per section
    std::vector<NoteSettings> endnote_settings;
    std::deque<QueuedEndnote> endnotes;
    doc::SectionProps reference;
    LayoutState state;
};

// Steps of the preparation in their order, ending with the run state.
// TODO: outline view's hidden blocks and the turned pages of vertical sections come with the
// section flow, which measures header bands.
// `sections` are the document's, as doc::section_list gives them.
[[nodiscard]] RunPreparation prepare_run(const doc::Document& document, const std::vector<doc::SectionEntry>& sections,
                                         LayoutContext& context, const LayoutOptions& options,
                                         const NotePageMap& note_pages, const PageCounts& counts);

}

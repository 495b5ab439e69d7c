#pragma once

// Tracked formatting changes: the property records that carry their previous formatting and the
// revision that changed it (PropChange in `fmtChange`). Recording compares a document before an
// edit with the one after it and gives every run, paragraph mark and paragraph whose formatting
// differs such a record; resolving keeps the current formatting (accept) or puts the previous one
// back (reject). Bookkeeping members (a run's link, insertion and deletion marks, a paragraph's
// numbering change, the change records themselves) are never formatting.

#include "doc/block.h"
#include "doc/props/props.h"
#include "doc/review.h"
#include "doc/section.h"
#include "doc/table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace calvera::doc {

// A copy without the header and footer stories and the change record: what two sections are
// compared by (char_props_formatting and para_props_formatting do the same for their records).
[[nodiscard]] SectionProps section_format_copy(const SectionProps& props);

// The state of one recording pass: every change it records shares one format revision.
struct FormatRevisionContext {
    std::string author;
    std::string date;
    std::optional<std::uint32_t> revision;
    // The revisions the old side's change records point into; none when they are not to be trusted.
    const std::vector<Revision>* prior_revisions = nullptr;
    std::vector<Revision>* revisions = nullptr;
};

// The pass's format revision: the one already chosen, else the newest format revision of the same
// author and date, else a new one appended.
[[nodiscard]] std::uint32_t format_revision_index(FormatRevisionContext& context);

// The change a record must carry after an edit that turned `before` into `after`.
struct FormatChangeDecision {
    bool update = false;  // false: leave `after` as it is
    std::optional<PropChange<CharProps>> record;
};
[[nodiscard]] FormatChangeDecision char_props_change_for(FormatRevisionContext& context, const CharProps& before,
                                                         const CharProps& after);

// Records on `now` every formatting difference from `old`; both texts must be equal, else nothing
// happens. Runs are split so that each carries one record, then equal neighbours merge again.
void record_paragraph_prop_changes(FormatRevisionContext& context, const Paragraph& old, Paragraph& now);
// The parallel walk of two block lists: only lists of equal length, paragraphs of equal text and
// tables of equal shape are compared; a block shared by both sides is skipped untouched.
void record_story_prop_changes(FormatRevisionContext& context, const BlockList& old, BlockList& now,
                               std::size_t depth);
// For document comparison: every difference is recorded against `old` for the given author.
void record_paragraph_format_changes(const Paragraph& old, Paragraph& now, std::vector<Revision>& revisions,
                                     const std::string& author, const std::string& date);

// Accept keeps the current properties; reject takes those of the change record back (keeping what
// is not formatting). Either way the record goes.
void resolve_char_props_change(CharProps& props, bool accept);
// Also drops the numbering change, with or without a formatting change.
void resolve_para_props_change(ParaProps& props, bool accept);
void resolve_section_props_change(SectionProps& props, bool accept);
void resolve_table_props_change(Table& table, bool accept);
void resolve_row_props_change(Row& row, bool accept);
void resolve_cell_props_change(Cell& cell, bool accept);
// The table, row, cell and section-break changes of a block list, into cells at most 16 tables
// deep. Paragraph and run changes are left to the paragraph-by-paragraph resolution.
void resolve_block_prop_changes(BlockList& blocks, bool accept, std::size_t depth);

// A row's tracked insertion or deletion: the row goes when accepting its deletion or rejecting its
// insertion (or either, when it carries both); otherwise both marks are cleared. True when the row
// went. Its text and formatting changes are left alone.
bool resolve_row_revision(Table& table, std::size_t row, bool accept);
// Every row revision of a block list, into cells at most 16 tables deep; a table left without rows
// goes too.
void resolve_row_revisions(BlockList& blocks, bool accept, std::size_t depth);

}

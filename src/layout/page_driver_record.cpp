#include "layout/page_driver_internal.h"

#include <utility>

namespace calvera::layout {

void keep_flow_record(const RunRecordParts& run)
{
    const PageRunInput& input = run.input;
    const doc::Document& document = input.document;
    LayoutContext& context = input.context;
    const LayoutState& state = run.prep.state;
    const std::size_t block_count = document.body.size();
    FlowRecord* old = run.old;
    auto record = std::make_shared<FlowRecord>();
    record->options = input.options;
    record->formatting_fingerprint = context.formatting_fingerprint;
    record->cache_key = run.cache_key;
    record->frame = document_frame(document);
    record->sections = run.prep.sections;
    record->endnotes = run.endnotes_at_start;
    record->counts = input.counts;
    record->note_pages = input.note_pages;
    record->note_digest = state.note_digest;
    record->note_numbers = state.note_numbers;
    record->bookmark_pages_digest = state.bookmark_pages_digest;
    record->invisible_paragraphs = state.invisible_paragraphs;
    if (old && run.old_alone && old->body.size() == block_count) {
        // The old record is this run's alone: its body is refilled where the document changed,
        // rather than every block's handle copied and the old ones released.
        record->body = std::move(old->body);
        for (std::size_t b = run.shared_head; b < block_count - run.shared_tail; ++b)
            record->body[b] = document.body[b];
    } else {
        record->body = document.body;
    }
    record->marks = std::move(run.marks);
    record->resumes = std::move(run.resumes);
    record->used_keys = context.used_keys.log();
    record->lookups_end = run.lookups_end;
    record->logged_keys_end = run.logged_keys_end;
    record->page_count_fields_after = run.page_count_fields_after;
    record->pages = run.pages;
    context.flow_record = std::move(record);
}

}

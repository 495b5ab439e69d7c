/*
 * Serves paragraph layouts from a cache in the layout context and keeps their proofing marks
 * current separately from the layout itself. Both public entry points lead to one routine that
 * builds the key, notes its use, and then either returns the stored layout, refreshes only its
 * marks, or lays the paragraph out anew. A second map under the same key records how current the
 * marks are, which decides between the first two.
 */
#include "layout/paragraph_cache.h"

#include "base/assert.h"
#include "layout/layout_context.h"
#include "layout/para/para_layout.h"
#include "layout/paragraph_layout_key.h"
#include "layout/spelling_marks.h"

#include <utility>

namespace calvera::layout {

namespace {

// Replaces the whole record for the key, which also clears its stale flag. The generation and
// revision must be those read before the marks were computed, not the current ones.
void store_proof_state(LayoutContext& context, const ParagraphLayoutKey& key, doc::SharedBlock block,
                       const CellText* cell_text, std::uint64_t generation, std::uint64_t revision, bool final)
{
    ProofState state;
    state.block = std::move(block);
    if (cell_text)
        state.cell_format = cell_text->chr;
    state.generation = generation;
    state.revision = revision;
    // Marks computed while the revision moved may miss a result that arrived meanwhile.
    state.marks_final = final && revision == proofing_revision();
    state.stale = false;
    context.proof_caches.proof_states.insert_or_assign(key, std::move(state));
}

// `block` holds the paragraph when the caller has one; otherwise a copy is shared on demand.
SharedParaLayout cached_layout(LayoutState& state, const doc::Paragraph& paragraph, const doc::SharedBlock* block,
                               const CellText* cell_text, std::span<const Exclusion> exclusions,
                               std::optional<doc::ListLabel> label, float width)
{
    LayoutContext& context = *state.context;
    const doc::Document& document = *state.document;
    const LayoutOptions& options = *state.options;
    // Called only when a proof state is stored, so a hit with current marks never pays for copying
    // a bare paragraph into a block.
    const auto holder = [&] { return block ? *block : doc::share_block(doc::Block(paragraph)); };
    const doc::CharProps* cell_chr = cell_text ? &cell_text->chr : nullptr;

    const KeyedParagraph keyed =
        paragraph_layout_key(state, paragraph, cell_text, exclusions, width, label ? &*label : nullptr);
    const std::uint64_t key_hash = UsedKeys::hash_of(keyed.key);
    // Noted before the lookup, so hits count as used just as misses do.
    context.used_keys.insert_hash(key_hash);
    context.table_rows.note_key(key_hash, keyed.key.page_fields.has_value());
    const std::uint64_t generation = proofing_generation();
    // Read before any marks are computed. If the revision is 7 here and moves to 8 during the
    // computation, the record keeps 7 and is not final, so the next hit sees the mismatch and
    // computes the marks again.
    const std::uint64_t revision = proofing_revision();

    if (!context.paragraph_cache.empty()) {
        if (const auto found = context.paragraph_cache.find(keyed.key); found != context.paragraph_cache.end()) {
            ++context.cache_hits;
            const auto& states = context.proof_caches.proof_states;
            const auto proof = states.find(keyed.key);
            // A stale record always forces new marks. Otherwise final marks hold across revisions,
            // while marks that are not final hold only as long as the revision is unchanged.
            if (proof != states.end() && !proof->second.stale &&
                (proof->second.marks_final || proof->second.revision == revision))
                return found->second;
            ParagraphMarks marks = paragraph_marks(document, paragraph, cell_chr, options);
            if (!(marks.marks == found->second->proof_marks)) {
                // Earlier callers may still hold this layout, so changed marks go into a copy that
                // replaces the cache entry, and those callers keep the marks they were given.
                // Equal marks keep the same object and avoid the copy.
                auto copy = std::make_shared<ParaLayout>(*found->second);
                copy->proof_marks = std::move(marks.marks);
                found->second = std::move(copy);
            }
            store_proof_state(context, keyed.key, holder(), cell_text, generation, revision, marks.final);
            return found->second;
        }
    }

    ++context.cache_misses;
    // The label is moved from only here, after the key has been built from it.
    const ParagraphLayoutRequest request = layout_request(state, cell_text, exclusions, std::move(label), width, keyed);
    std::shared_ptr<ParaLayout> laid_out = state.paragraph_layouter ? state.paragraph_layouter(paragraph, request)
                                                                    : lay_out_paragraph(paragraph, request);
    ParagraphMarks marks = paragraph_marks(document, paragraph, cell_chr, options);
    // The marks are set while the layout is still held through a pointer to mutable data, before
    // it is shared with the cache and the caller.
    laid_out->proof_marks = std::move(marks.marks);
    // Only misses add to this total; a copy made to change marks on a hit does not.
    context.fresh_layout_bytes += approximate_bytes(*laid_out);
    SharedParaLayout shared = std::move(laid_out);
    store_proof_state(context, keyed.key, holder(), cell_text, generation, revision, marks.final);
    context.paragraph_cache.insert_or_assign(keyed.key, shared);
    return shared;
}

}

// Estimates memory by summing vector capacities rather than sizes, because reserved space is held
// too: 10 reserved elements of 4 bytes count 40 even if 6 are in use. Heap storage behind the
// proofing marks is not added.
std::size_t approximate_bytes(const ParaLayout& para)
{
    const auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
    std::size_t total = sizeof(ParaLayout) + bytes(para.run_metrics) + bytes(para.glyphs) + bytes(para.clusters) +
                        bytes(para.lines) + bytes(para.hyphen_points) + bytes(para.levels) + bytes(para.text_units) +
                        bytes(para.swapped_digits) + bytes(para.keep_ranges) + bytes(para.hidden);
    // The line objects themselves are already in the total; this adds the buffers each one owns.
    for (const LayoutLine& line : para.lines)
        total += bytes(line.positions) + bytes(line.visual);
    return total;
}

// The block must hold a paragraph. A proof state stored for it shares this block instead of
// copying the paragraph.
SharedParaLayout layout_paragraph_cached(LayoutState& state, const doc::SharedBlock& block, const CellText* cell_text,
                                         std::span<const Exclusion> exclusions, std::optional<doc::ListLabel> label,
                                         float width)
{
    const doc::Paragraph* paragraph = block->paragraph();
    CALVERA_ASSERT(paragraph);
    return cached_layout(state, *paragraph, &block, cell_text, exclusions, std::move(label), width);
}

// For a caller without a shared block: the paragraph is copied into one only if a proof state has
// to be stored.
SharedParaLayout layout_paragraph_cached(LayoutState& state, const doc::Paragraph& paragraph,
                                         const CellText* cell_text, std::span<const Exclusion> exclusions,
                                         std::optional<doc::ListLabel> label, float width)
{
    return cached_layout(state, paragraph, nullptr, cell_text, exclusions, std::move(label), width);
}

}

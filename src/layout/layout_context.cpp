/*
 * Keeps the state that a context carries between layouts: it empties caches, marks proofing
 * results for recomputation and hashes the proofing settings into a key. UsedKeys is a hash table
 * with linear probing whose size is zero or a power of two and which is at most half full. The
 * masks depend on the first rule, and the end of each probe on the second.
 */
#include "layout/layout_context.h"

#include "layout/hash_stream.h"

#include <algorithm>

namespace calvera::layout {

namespace {

// Since 0 marks a free slot, a key that hashes to 0 is filed under 1.
std::uint64_t slot_hash(const ParagraphLayoutKey& key)
{
    const std::uint64_t h = ParagraphLayoutKeyHash{}(key);
    return h == 0 ? 1 : h;
}

}

void UsedKeys::insert(const ParagraphLayoutKey& key) { insert_hash(slot_hash(key)); }

std::uint64_t UsedKeys::hash_of(const ParagraphLayoutKey& key) { return slot_hash(key); }

// The hash must not be 0, which would match a free slot and be taken for one already present;
// hash_of never gives 0.
void UsedKeys::insert_hash(std::uint64_t h)
{
    // Checked before it is known whether the hash is new: with 64 slots and 32 hashes held, the
    // next call grows the table to 128. Rehashing leaves the log alone, as its order does not
    // depend on slots.
    if (2 * (m_count + 1) > m_slots.size()) {
        std::vector<std::uint64_t> old = std::move(m_slots);
        m_slots.assign(std::max<std::size_t>(64, 2 * old.size()), 0);
        m_count = 0;
        const std::size_t mask = m_slots.size() - 1;
        for (const std::uint64_t h : old) {
            if (h == 0)
                continue;
            std::size_t i = h & mask;
            while (m_slots[i] != 0)
                i = (i + 1) & mask;
            m_slots[i] = h;
            ++m_count;
        }
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        if (m_slots[i] == h)
            return;
        if (m_slots[i] == 0) {
            m_slots[i] = h;
            ++m_count;
            m_log.push_back(h);
            return;
        }
    }
}

bool UsedKeys::contains(const ParagraphLayoutKey& key) const
{
    // Without slots the mask would wrap round to the largest size_t and the probe would index an
    // empty vector.
    if (m_slots.empty())
        return false;
    const std::uint64_t h = slot_hash(key);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        if (m_slots[i] == h)
            return true;
        if (m_slots[i] == 0)
            return false;
    }
}

void UsedKeys::clear()
{
    std::fill(m_slots.begin(), m_slots.end(), 0);
    m_count = 0;
    m_log.clear();
}

ProofCaches new_layout_caches() { return ProofCaches{}; }

void reset_layout_caches(LayoutContext& context)
{
    context.proof_caches = new_layout_caches();
    context.paragraph_cache.clear();
    context.width_cache.clear();
    context.extra_cache.clear();
    context.table_rows.clear();
    context.flow_record.reset();
}

void invalidate_layout_caches(LayoutContext& context)
{
    auto& caches = context.proof_caches;
    // Emptied first, so that each key is queued once. The new order is that of the map's
    // iteration, which is unspecified.
    caches.refresh_queue.clear();
    for (auto& [key, state] : caches.proof_states) {
        state.marks_final = false;
        state.stale = true;
        caches.refresh_queue.push_back(key);
    }
    caches.queued = caches.refresh_queue.size();
}

std::uint64_t layout_cache_key_hash(std::uint8_t show_proofing, const std::array<std::uint8_t, 4>& proof_kinds,
                                    std::uint64_t proofing_generation)
{
    HashStream hasher;
    hasher.u8(show_proofing);
    for (const auto kind : proof_kinds)
        hasher.u8(kind);
    hasher.u64(proofing_generation);
    return hasher.finish();
}

}

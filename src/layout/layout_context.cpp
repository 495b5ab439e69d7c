#include "layout/layout_context.h"

#include "layout/hash_stream.h"

#include <atomic>

namespace calvera::layout {

namespace {

std::atomic<std::uint64_t> g_proofing_generation{0};

}

ProofCaches new_layout_caches() { return ProofCaches{}; }

void reset_layout_caches(LayoutContext& context)
{
    context.proof_caches = new_layout_caches();
    context.paragraph_cache.clear();
    context.width_cache.clear();
    context.extra_cache.clear();
}

void invalidate_layout_caches(LayoutContext& context)
{
    auto& caches = context.proof_caches;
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

std::uint64_t proofing_generation() { return g_proofing_generation.load(std::memory_order_acquire); }

void bump_proofing_generation() { g_proofing_generation.fetch_add(1, std::memory_order_acq_rel); }

}

#include "proof/proofing_generation.h"

#include <atomic>

namespace calvera::proof {

namespace {

std::atomic<std::uint64_t> g_generation{0};

}

std::uint64_t proofing_generation() { return g_generation.load(std::memory_order_acquire); }

void bump_proofing_generation() { g_generation.fetch_add(1, std::memory_order_acq_rel); }

}

#include "doc/change_stamp.h"

#include <atomic>

namespace calvera::doc {

namespace {

// Paragraphs are created on any thread (readers, workers), so the counter is atomic; sequential
// consistency keeps the order of stamps the order of their taking.
std::atomic<std::uint64_t> paragraph_stamp_counter{1};

}

std::uint64_t take_paragraph_stamp()
{
    return paragraph_stamp_counter.fetch_add(1, std::memory_order_seq_cst);
}

}

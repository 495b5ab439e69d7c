// The table, row and cell property records.

#include "random_records.h"

namespace calvera::jsonform::test {

// Explicitly instantiates, for each of three record types, the random check that takes a seed and
// a count and the filler that takes a depth.
template void check_random<TableProps>(std::uint32_t seed, int count);
template void Filler::fill<TableProps>(TableProps& out, int depth);
template void check_random<RowProps>(std::uint32_t seed, int count);
template void Filler::fill<RowProps>(RowProps& out, int depth);
template void check_random<CellProps>(std::uint32_t seed, int count);
template void Filler::fill<CellProps>(CellProps& out, int depth);

}

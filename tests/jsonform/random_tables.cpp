// The table, row and cell property records.

#include "random_records.h"

namespace calvera::jsonform::test {

template void check_random<TableProps>(std::uint32_t seed, int count);
template void check_random<RowProps>(std::uint32_t seed, int count);
template void check_random<CellProps>(std::uint32_t seed, int count);

}

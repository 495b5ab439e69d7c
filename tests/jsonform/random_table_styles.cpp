// The table style parts.

#include "random_records.h"

namespace calvera::jsonform::test {

// Explicitly instantiates the seeded random check and the filler for table style parts.
template void check_random<TableStyleParts>(std::uint32_t seed, int count);
template void Filler::fill<TableStyleParts>(TableStyleParts& out, int depth);

}

// The style records.

#include "random_records.h"

namespace calvera::jsonform::test {

// Explicitly instantiates the seeded random check and its filler for styles.
template void check_random<Style>(std::uint32_t seed, int count);
template void Filler::fill<Style>(Style& out, int depth);

}

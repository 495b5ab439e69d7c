// The settings.

#include "random_records.h"

namespace calvera::jsonform::test {

// Explicitly instantiates the seeded random check and its filler for settings.
template void check_random<Settings>(std::uint32_t seed, int count);
template void Filler::fill<Settings>(Settings& out, int depth);

}

// The section properties.

#include "random_records.h"

namespace calvera::jsonform::test {

// Explicitly instantiates the seeded random check and the filler for section properties.
template void check_random<SectionProps>(std::uint32_t seed, int count);
template void Filler::fill<SectionProps>(SectionProps& out, int depth);

}

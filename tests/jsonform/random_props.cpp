// The character property records.

#include "random_records.h"

namespace calvera::jsonform::test {

// Instantiates the check and the filling that records holding character properties link to.
template void check_random<CharProps>(std::uint32_t seed, int count);
template void Filler::fill<CharProps>(CharProps& out, int depth);

}

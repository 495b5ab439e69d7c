// The core document properties.

#include "random_records.h"

namespace calvera::jsonform::test {

// Instantiates the random check and the filling that the shared header declares extern.
template void check_random<CoreProps>(std::uint32_t seed, int count);
template void Filler::fill<CoreProps>(CoreProps& out, int depth);

}

// Sources and the custom document properties.

#include "random_records.h"

namespace calvera::jsonform::test {

// Instantiates the random check and the filling for two record types, so that their extern
// declarations find a definition.
template void check_random<Source>(std::uint32_t seed, int count);
template void Filler::fill<Source>(Source& out, int depth);
template void check_random<CustomProp>(std::uint32_t seed, int count);
template void Filler::fill<CustomProp>(CustomProp& out, int depth);

}

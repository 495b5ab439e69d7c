// Numbering.

#include "random_records.h"

namespace calvera::jsonform::test {

// Instantiates the check and the filling; the round trip is compiled separately.
template void check_random<Numbering>(std::uint32_t seed, int count);
template void Filler::fill<Numbering>(Numbering& out, int depth);

}

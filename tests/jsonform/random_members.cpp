// Comments and revisions.

#include "random_records.h"

namespace calvera::jsonform::test {

// Instantiates the random check and the filling for two record types, matching their extern
// declarations in the header.
template void check_random<Comment>(std::uint32_t seed, int count);
template void Filler::fill<Comment>(Comment& out, int depth);
template void check_random<Revision>(std::uint32_t seed, int count);
template void Filler::fill<Revision>(Revision& out, int depth);

}

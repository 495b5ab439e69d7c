// The paragraph property records.

#include "random_records.h"

namespace calvera::jsonform::test {

// Instantiates the check and the filling here, leaving the round trip to another file.
template void check_random<ParaProps>(std::uint32_t seed, int count);
template void Filler::fill<ParaProps>(ParaProps& out, int depth);

}

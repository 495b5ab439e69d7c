// The levels of numbering.

#include "random_records.h"

namespace calvera::jsonform::test {

template void check_random<Level>(std::uint32_t seed, int count);
template void Filler::fill<Level>(Level& out, int depth);

}

// Numbering and its levels.

#include "random_records.h"

namespace calvera::jsonform::test {

template void check_random<Numbering>(std::uint32_t seed, int count);
template void check_random<Level>(std::uint32_t seed, int count);

}

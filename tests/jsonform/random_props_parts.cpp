// Borders.

#include "random_records.h"

namespace calvera::jsonform::test {

// Instantiates the check and the filling that the header declares extern.
template void check_random<Borders>(std::uint32_t seed, int count);
template void Filler::fill<Borders>(Borders& out, int depth);

}

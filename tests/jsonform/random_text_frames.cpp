// Text frames.

#include "random_records.h"

namespace calvera::jsonform::test {

// Explicitly instantiates the seeded random check and its filler for text frames.
template void check_random<TextFrame>(std::uint32_t seed, int count);
template void Filler::fill<TextFrame>(TextFrame& out, int depth);

}

// The character property records, with their text effects.

#include "random_records.h"

namespace calvera::jsonform::test {

template void check_random<CharProps>(std::uint32_t seed, int count);
template void check_random<TextEffects>(std::uint32_t seed, int count);

}

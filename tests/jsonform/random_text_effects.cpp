// The text effects of the character properties.

#include "random_records.h"

namespace calvera::jsonform::test {

template void check_random<TextEffects>(std::uint32_t seed, int count);
template void Filler::fill<TextEffects>(TextEffects& out, int depth);

}

// Settings, comments, revisions, sources and the document properties.

#include "random_records.h"

namespace calvera::jsonform::test {

template void check_random<Settings>(std::uint32_t seed, int count);
template void Filler::fill<Settings>(Settings& out, int depth);
template void check_random<Comment>(std::uint32_t seed, int count);
template void Filler::fill<Comment>(Comment& out, int depth);
template void check_random<Revision>(std::uint32_t seed, int count);
template void Filler::fill<Revision>(Revision& out, int depth);
template void check_random<Source>(std::uint32_t seed, int count);
template void Filler::fill<Source>(Source& out, int depth);
template void check_random<CustomProp>(std::uint32_t seed, int count);
template void Filler::fill<CustomProp>(CustomProp& out, int depth);
template void check_random<CoreProps>(std::uint32_t seed, int count);
template void Filler::fill<CoreProps>(CoreProps& out, int depth);

}

// The style records; the whole sheet goes through the same round trip in its test.

#include "random_records.h"

namespace calvera::jsonform::test {

template void check_random<Style>(std::uint32_t seed, int count);
template void check_random<TableStyleParts>(std::uint32_t seed, int count);
template void Filler::fill<StyleSheet>(StyleSheet& out, int depth);
template std::string round_trip<StyleSheet>(const StyleSheet& record);

}

// The whole style sheet, filled and put through the round trip in its own test.

#include "random_records.h"

namespace calvera::jsonform::test {

template void Filler::fill<StyleSheet>(StyleSheet& out, int depth);
template std::string round_trip<StyleSheet>(const StyleSheet& record);

}

// The whole style sheet, filled in its own test.

#include "random_records.h"

namespace calvera::jsonform::test {

template void Filler::fill<StyleSheet>(StyleSheet& out, int depth);

}

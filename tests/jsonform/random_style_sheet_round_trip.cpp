// The round trip of the whole style sheet, apart from its filling.

#include "random_records.h"

namespace calvera::jsonform::test {

template std::string round_trip<StyleSheet>(const StyleSheet& record);

}

// The round trip of numbering, apart from its filling.

#include "random_records.h"

namespace calvera::jsonform::test {

template std::string round_trip<Numbering>(const Numbering& record);

}

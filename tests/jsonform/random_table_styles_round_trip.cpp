// The round trip of the table style parts, apart from their filling.

#include "random_records.h"

namespace calvera::jsonform::test {

template std::string round_trip<TableStyleParts>(const TableStyleParts& record);

}

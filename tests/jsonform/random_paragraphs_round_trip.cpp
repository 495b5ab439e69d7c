// The round trip of the paragraph property records, apart from their filling: the writers and
// readers of one record are the cost of its file.

#include "random_records.h"

namespace calvera::jsonform::test {

template std::string round_trip<ParaProps>(const ParaProps& record);

}

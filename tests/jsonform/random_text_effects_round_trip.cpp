// The round trip of the text effects, apart from their filling.

#include "random_records.h"

namespace calvera::jsonform::test {

template std::string round_trip<TextEffects>(const TextEffects& record);

}

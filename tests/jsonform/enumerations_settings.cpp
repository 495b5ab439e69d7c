// The enumerations of the settings and of parts.

#include "enumerations.h"

#include "doc/document.h"
#include "doc/model_fields.h"

namespace calvera::jsonform::test {

template void check_enumeration<ZoomFit>(std::initializer_list<std::string_view> expected);
template void check_enumeration<PartKind>(std::initializer_list<std::string_view> expected);

}

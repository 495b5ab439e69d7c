// The enumerations of page borders.

#include "enumerations.h"

#include "doc/section.h"
#include "doc/model_fields.h"

namespace calvera::jsonform::test {

// The only place where the check is compiled for these three; tests elsewhere link to it and do
// not build their own.
template void check_enumeration<PageBorderOffset>(std::initializer_list<std::string_view> expected);
template void check_enumeration<PageBorderDisplay>(std::initializer_list<std::string_view> expected);
template void check_enumeration<PageBorderZOrder>(std::initializer_list<std::string_view> expected);

}

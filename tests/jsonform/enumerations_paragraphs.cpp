// The enumerations of the paragraph properties and their tabs.

#include "enumerations.h"

#include "doc/props/props.h"
#include "doc/model_fields.h"

namespace calvera::jsonform::test {

// Dropping one of these lines leaves its extern declaration with nothing behind it, and a test
// that calls the check for that type no longer links.
template void check_enumeration<ParaAlign>(std::initializer_list<std::string_view> expected);
template void check_enumeration<LineRule>(std::initializer_list<std::string_view> expected);
template void check_enumeration<TabAlign>(std::initializer_list<std::string_view> expected);
template void check_enumeration<TabLeader>(std::initializer_list<std::string_view> expected);

}

// The enumerations of the text body properties.

#include "enumerations.h"

#include "doc/document.h"
#include "doc/props/prop_types.h"
#include "doc/props/table_props.h"
#include "doc/model_fields.h"

namespace calvera::jsonform::test {

// Compiles check_enumeration for the alignment, direction and anchor enumerations of text bodies,
// called from the routes test. As explicit instantiation definitions they must stay unique across
// the program.
template void check_enumeration<ContentVAlign>(std::initializer_list<std::string_view> expected);
template void check_enumeration<TextDirection>(std::initializer_list<std::string_view> expected);
template void check_enumeration<TextBodyVert>(std::initializer_list<std::string_view> expected);
template void check_enumeration<TextBodyAnchor>(std::initializer_list<std::string_view> expected);

}

// The enumerations of styles, numbering levels and tables.

#include "enumerations.h"

#include "doc/lists/numbering.h"
#include "doc/props/table_props.h"
#include "doc/styles/style.h"
#include "doc/styles/table_style.h"
#include "doc/model_fields.h"

namespace calvera::jsonform::test {

// Compiles check_enumeration for the enumerations of styles, levels and tables, whose names the
// routes test supplies. The includes bring in the enumerations themselves, and each type may be
// explicitly instantiated only once in the program.
template void check_enumeration<TableRegion>(std::initializer_list<std::string_view> expected);
template void check_enumeration<StyleKind>(std::initializer_list<std::string_view> expected);
template void check_enumeration<LevelSuffix>(std::initializer_list<std::string_view> expected);
template void check_enumeration<HeightRule>(std::initializer_list<std::string_view> expected);
template void check_enumeration<VMerge>(std::initializer_list<std::string_view> expected);

}

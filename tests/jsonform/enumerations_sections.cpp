// The enumerations of sections, their notes, line numbers and grids.

#include "enumerations.h"

#include "doc/section.h"
#include "doc/model_fields.h"

namespace calvera::jsonform::test {

// Compiles check_enumeration for the enumerations of sections, which the routes test calls with
// their names. These are explicit instantiation definitions, and a program may hold just one per
// type, so none may be repeated elsewhere.
template void check_enumeration<SectionStart>(std::initializer_list<std::string_view> expected);
template void check_enumeration<NotePos>(std::initializer_list<std::string_view> expected);
template void check_enumeration<NoteRestart>(std::initializer_list<std::string_view> expected);
template void check_enumeration<LineNumberRestart>(std::initializer_list<std::string_view> expected);
template void check_enumeration<DocGridType>(std::initializer_list<std::string_view> expected);

}

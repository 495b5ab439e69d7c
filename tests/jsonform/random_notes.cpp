// The note properties of sections.

#include "random_records.h"

namespace calvera::jsonform::test {

template void check_random<NoteProps>(std::uint32_t seed, int count);
template void Filler::fill<NoteProps>(NoteProps& out, int depth);

}

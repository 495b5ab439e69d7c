// The array form of a block list, apart from the rest of the story tests' shared code.

#include "story_array_form.h"

namespace calvera::jsonform::test {

using namespace doc;

json::Value blocks_array_form(const BlockList& blocks)
{
    return array_form(blocks);
}

}

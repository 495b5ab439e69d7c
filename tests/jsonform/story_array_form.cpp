// The array form of a block list, apart from the other helpers of the story tests.

#include "story_array_form.h"

namespace calvera::jsonform::test {

using namespace doc;

json::Value blocks_array_form(const BlockList& blocks)
{
    return array_form(blocks);
}

}

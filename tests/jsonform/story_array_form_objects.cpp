// The array form of the inline objects.

#include "story_array_form.h"

namespace calvera::jsonform::test {

template json::Value array_form<doc::InlineObject>(const doc::InlineObject& v);

}

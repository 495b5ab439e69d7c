// The array form of graphics and floating objects.

#include "story_array_form.h"

namespace calvera::jsonform::test {

template json::Value array_form<doc::Graphic>(const doc::Graphic& v);
template json::Value array_form<doc::Float>(const doc::Float& v);

}

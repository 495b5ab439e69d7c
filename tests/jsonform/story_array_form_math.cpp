// The array form of math and content controls.

#include "story_array_form.h"

namespace calvera::jsonform::test {

template json::Value array_form<doc::Math>(const doc::Math& v);
template json::Value array_form<doc::ContentControl>(const doc::ContentControl& v);

}

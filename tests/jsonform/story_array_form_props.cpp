// The array form of the character and paragraph properties.

#include "story_array_form.h"

namespace calvera::jsonform::test {

template json::Value array_form<doc::CharProps>(const doc::CharProps& v);
template json::Value array_form<doc::ParaProps>(const doc::ParaProps& v);

}

#pragma once

// What the core inline object tests share, for the files that hold them by subject.

#include "doc/inline_object.h"
#include "doc/model_fields.h"

#include "base/overloaded.h"

#include <gtest/gtest.h>

#include <string>

namespace core_inline_object_fixtures {

using namespace calvera::doc;
InlineObject shape_with_freeform(Freeform freeform);

}

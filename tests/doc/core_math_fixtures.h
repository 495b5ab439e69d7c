#pragma once

// What the math model tests share, for the files that hold them by subject.

#include "doc/math.h"
#include "doc/model_fields.h"

#include <string>

namespace calvera::doc::core_math_fixtures {

MNode run(std::string text);

MList list(std::string text);

}

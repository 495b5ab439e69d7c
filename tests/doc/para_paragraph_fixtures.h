#pragma once

// What the para paragraph tests share, for the files that hold them by subject.

#include "doc/paragraph.h"

#include "doc/change_stamp.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::doc {
namespace para_paragraph_fixtures {

inline constexpr std::string_view kObj = "\xEF\xBF\xBC";

// Builds a paragraph from (text, props) pieces and the objects of its U+FFFC characters.
Paragraph make(std::vector<std::pair<std::string, CharProps>> pieces, std::vector<InlineObject> objects = {});

}
}

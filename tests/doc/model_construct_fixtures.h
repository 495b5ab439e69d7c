#pragma once

// What the tests of building and querying documents share: paragraphs with objects at offsets, the
// shapes that show text boxes, and the text-box stories themselves.

#include "doc/construct.h"

#include "base/try.h"
#include "doc/story.h"
#include "doc/model_fields.h"

#include "fixtures.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace model_construct_fixtures {

using namespace calvera;
using namespace calvera::doc;
using namespace calvera::doc_test;

SharedBlock para(std::string_view text);
// The objects go in at their offsets of the finished text.
SharedBlock para_with(std::string_view text, std::vector<std::pair<std::uint64_t, InlineObject>> objects);
InlineObject shape_showing(std::optional<std::uint32_t> story, float w = 10, float h = 20, std::uint32_t id = 0);
void add_text_box(Document& doc, std::uint32_t id, std::optional<std::uint32_t> next);

}

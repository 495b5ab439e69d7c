#pragma once

// What the edits fragment tests share, for the files that hold them by subject.

#include "doc/edit/fragment.h"

#include "base/try.h"
#include "doc/block.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "doc/model_fields.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::doc {
namespace edits_fragment_fixtures {

using namespace calvera::doc_test;
Paragraph text_paragraph(std::string_view text);
Paragraph styled(std::string_view text, const char* style);
Table one_cell(std::string_view text);
Paragraph showing_text_box(std::uint32_t id);

}
}

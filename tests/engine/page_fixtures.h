#pragma once

// What the page tests share, for the files that hold them by subject.

#include "engine/cmd/page/page.h"

#include "command_cases.h"
#include "doc/block.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "doc/edit/edit.h"
#include "doc/edit/table_edit.h"
#include "engine/executor.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace calvera::engine {
namespace page_fixtures {

using testing::caret_at;
using testing::CommandCase;

// Paragraph 0 ends a first section of its own.
void two_sections(doc::Document& d);

inline const doc::SectionProps& first_section(const Session& s) { return *testing::body_paragraph(s, 0).section(); }

}
}

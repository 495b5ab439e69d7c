#pragma once

// A layout after an edit takes pages over from the layout before it; whatever it takes over, the
// result must be the layout the edited document gets from scratch.
//
// What those tests share, for the files that hold them by subject.

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "fonts/resolve.h"
#include "layout/page_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace calvera::layout {
namespace relayout_fixtures {

inline constexpr std::string_view kFace = "Liberation Serif";
doc::CharProps text_props();
doc::Paragraph lines_para(int lines, std::string_view word = "line", bool keep_next = false);
doc::SharedBlock block_of(doc::Paragraph paragraph);
doc::InlineObject page_field();

// Letter pages with 1" margins; paragraphs of one to six lines, every seventh keeping with the next.
doc::Document plain_document(int paragraphs);

DocLayout lay_out(const doc::Document& document, LayoutContext& context);

// Page by page and item by item, positions and line ranges; paragraph layouts by their lines, as
// layouts made in another context are other objects.
void expect_same_geometry(const DocLayout& got, const DocLayout& want);

}
}

/*
 * Declares builders for small paragraphs and inline objects, and a fixture whose helper turns a
 * paragraph into its layout key. Tests change the fixture's state or options between calls and
 * compare the keys.
 */
#pragma once

// What the paragraph layout key tests share, for the files that hold them by subject.

#include "layout/paragraph_layout_key.h"

#include "doc/construct.h"
#include "layout/layout_context.h"
#include "layout/layout_state.h"
#include "layout/para/contour.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace calvera::layout {
namespace paragraph_layout_key_fixtures {

using Object = doc::InlineObject;

doc::Paragraph paragraph_with(std::vector<Object> objects);

Object field(std::string instruction);

// With lit set, a # in the text is a plain character and does not number an equation row.
doc::MNode run(std::string text, bool lit = false);

Object equation_array(std::vector<doc::MList> rows, bool display);

struct Fixture : testing::Test {
    doc::Document document = doc::new_document();
    LayoutContext context;
    LayoutOptions options;
    // Points at the three members above, so it comes after them and is destroyed first.
    LayoutState state;

    Fixture();
    ~Fixture() override;

    ParagraphLayoutKey key(const doc::Paragraph& paragraph, float width = 400, const CellText* cell = nullptr,
                           std::span<const Exclusion> exclusions = {}, const doc::ListLabel* label = nullptr);
};

using ParagraphLayoutKeyTest = Fixture;

}
}

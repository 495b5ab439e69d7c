/*
 * Checks how exclusions, note numbers, list labels, view options and the document grid enter the
 * paragraph layout key. Each test changes one input at a time and looks at the key field that
 * should follow it. Inputs that do not apply leave their field zero or unset, so they cannot cause
 * needless misses.
 */
#include "layout/paragraph_layout_key.h"

#include "paragraph_layout_key_fixtures.h"

#include "doc/construct.h"
#include "layout/layout_context.h"
#include "layout/layout_fingerprint.h"
#include "layout/layout_state.h"
#include "layout/para/contour.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace calvera::layout {
namespace {

using namespace paragraph_layout_key_fixtures;

TEST_F(ParagraphLayoutKeyTest, ExclusionsNotesAndLabels)
{
    const doc::Paragraph paragraph = paragraph_with({});
    EXPECT_EQ(key(paragraph).exclusions_hash, 0u);
    std::vector<Exclusion> one(1);
    one[0].right = 50;
    std::vector<Exclusion> moved = one;
    // Even half a unit on one edge must change the hash, since text flows around the exact area.
    moved[0].bottom = 0.5F;
    const auto hash = key(paragraph, 400, nullptr, one).exclusions_hash;
    EXPECT_NE(hash, 0u);
    EXPECT_NE(key(paragraph, 400, nullptr, moved).exclusions_hash, hash);
    // The box is the same as before, so only the contour can account for the different hash.
    std::vector<Exclusion> shaped = one;
    shaped[0].contour = make_contour({{0, 0}, {10, 0}, {5, 10}}, 0, 0, 0, false);
    EXPECT_NE(key(paragraph, 400, nullptr, shaped).exclusions_hash, hash);

    Object::NoteRef note;
    note.id = 3;
    // With a note reference in the paragraph, the state's digest goes into the key unchanged.
    state.note_digest = 77;
    EXPECT_EQ(key(paragraph_with({note})).note_numbers_hash, 77u);

    doc::ListLabel label;
    label.text = "1.";
    const auto with_label = key(paragraph, 400, nullptr, {}, &label);
    ASSERT_TRUE(with_label.label_fingerprint);
    // The text is still "1.", so the fingerprint has to cover the label's level settings as well.
    doc::ListLabel indented = label;
    indented.level.indent = 40;
    EXPECT_NE(key(paragraph, 400, nullptr, {}, &indented).label_fingerprint, with_label.label_fingerprint);
    EXPECT_FALSE(key(paragraph).label_fingerprint);
}

TEST_F(ParagraphLayoutKeyTest, ViewOptionsAndGrid)
{
    const doc::Paragraph paragraph = paragraph_with({});
    // The spacing is set before the view mode to show that it is left out of the key until read
    // mode is on.
    options.read_line_spacing = 1.5F;
    EXPECT_FALSE(key(paragraph).read_line_spacing);
    options.view_mode = ViewMode::ReadMode;
    EXPECT_TRUE(key(paragraph).read_line_spacing);
    options.view_mode = ViewMode::PlainView;
    options.plain_view = 1;
    EXPECT_EQ(key(paragraph).fit_objects, 1);

    doc::SectionProps section;
    // A grid of lines only has a line pitch of 20 and no character pitch. The key stores the pitch
    // as the bits of the float, hence the cast below.
    section.docGrid = doc::DocGrid{doc::DocGridType::Lines, 20, 0};
    state.grid = doc_grid_metrics(document, section);
    const auto lines = key(paragraph);
    EXPECT_EQ(lines.grid_line_pitch, std::bit_cast<std::uint32_t>(20.0F));
    EXPECT_EQ(lines.grid_char_pitch, 0u);
    state.hide_deleted = true;
    EXPECT_EQ(key(paragraph).hide_deleted, 1);
}

}
}

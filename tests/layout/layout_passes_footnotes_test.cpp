/*
 * Checks how often run_layout_passes lays a document out again when footnote numbering restarts on
 * each page, by scripting where the notes land and counting the layouts.
 */
#include "layout/layout_passes.h"

#include "layout_passes_fixtures.h"

#include "doc/construct.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace calvera::layout {
namespace {

using namespace layout_passes_fixtures;

TEST_F(PassesTest, PerPageFootnotesStopOnceTheyStayPut)
{
    ScriptedRun script;
    // With one entry, run two places the notes where its input map has them, which ends the
    // passes.
    script.note_pages = {{{5, 0}, {6, 1}}};
    run(document_with_footnotes(true), script);
    EXPECT_EQ(script.layouts, 2);
    EXPECT_TRUE(script.maps[0].empty());
    EXPECT_EQ(script.maps[1], (NotePageMap{{5, 0}, {6, 1}}));
}

TEST_F(PassesTest, AtMostThreeFootnotePassesAndTheThirdIsKept)
{
    ScriptedRun script;
    // A fourth pass would leave note 5 on page 3.
    script.note_pages = {{{5, 0}}, {{5, 1}}, {{5, 2}}, {{5, 3}}};
    run(document_with_footnotes(true), script);
    EXPECT_EQ(script.layouts, 3);
    EXPECT_EQ(out.pages.size(), 3u);
    EXPECT_EQ(note_page_map(out, document_with_footnotes(true)), (NotePageMap{{5, 2}}));
}

TEST_F(PassesTest, OtherViewsNeverRepeatForFootnotes)
{
    options.view_mode = ViewMode::Draft;
    ScriptedRun script;
    script.note_pages = {{{5, 0}}, {{5, 1}}};
    run(document_with_footnotes(true), script);
    EXPECT_EQ(script.layouts, 1);
}

}
}

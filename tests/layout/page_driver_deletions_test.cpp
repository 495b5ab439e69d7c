// Text deleted with tracked changes takes no room when the final text is shown, and all of its room
// when markup shows it.

#include "page_driver_fixtures.h"

#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using namespace page_driver_fixtures;

std::vector<const LineRun*> runs_of(const LayoutPage& page, std::uint32_t block)
{
    std::vector<const LineRun*> out;
    for (const auto* run : runs(page.body)) {
        if (!run->path.empty() && run->path.back() == block)
            out.push_back(run);
    }
    return out;
}

doc::Paragraph with_deleted(const std::string& deleted, const std::string& kept, bool mark_deleted)
{
    doc::CharProps gone = text_props();
    gone.del = 1;
    doc::Paragraph paragraph = para({.text = deleted + kept});
    {
        auto e = paragraph.edit();
        auto& runs = e.runs();
        runs.clear();
        runs.push_back(doc::Run{deleted.size(), base::Cow<doc::CharProps>(gone)});
        if (!kept.empty())
            runs.push_back(doc::Run{kept.size(), base::Cow<doc::CharProps>(text_props())});
        if (mark_deleted)
            e.mark() = gone;
    }
    return paragraph;
}

TEST(PageDriverDeletions, DeletedTextTakesNoRoomWithoutMarkup)
{
    REQUIRE_FACE();
    std::string deleted;
    for (int i = 0; i < 30; ++i)
        deleted += "removed words ";
    doc::Document document = letter();
    add(document, with_deleted(deleted, "kept", false));
    add(document, with_deleted(deleted, "", true));
    add(document, para({.lines = 1}));

    LayoutContext context;
    DocLayout final_view;
    layout_document(final_view, document, context, print_layout_options(NumeralMode::Arabic));
    ASSERT_EQ(final_view.pages.size(), 1U);
    const auto& page = final_view.pages[0];
    const auto first = runs_of(page, 0);
    ASSERT_EQ(first.size(), 1U);
    ASSERT_EQ(first[0]->para->lines.size(), 1U);
    // The kept word starts the line: the deleted words before it leave no indent.
    const auto& line = first[0]->para->lines[0];
    ASSERT_FALSE(line.positions.empty());
    EXPECT_LT(line.positions.back(), 40.0F);
    // The paragraph deleted whole leaves no gap.
    const auto last = runs_of(page, 2);
    ASSERT_EQ(last.size(), 1U);
    EXPECT_NEAR(last[0]->origin.y, 72 + 12, 0.01);

    // With markup the deleted text is there to be seen and takes its room.
    LayoutOptions markup = print_layout_options(NumeralMode::Arabic);
    markup.final_view = 0;
    LayoutContext markup_context;
    DocLayout shown;
    layout_document(shown, document, markup_context, markup);
    const auto shown_first = runs_of(shown.pages[0], 0);
    ASSERT_EQ(shown_first.size(), 1U);
    EXPECT_GT(shown_first[0]->para->lines.size(), 3U);
    const auto shown_last = runs_of(shown.pages[0], 2);
    ASSERT_EQ(shown_last.size(), 1U);
    EXPECT_GT(shown_last[0]->origin.y, 72 + 12 * 6);
}

TEST(PageDriverDeletions, AParagraphWhoseMarkAloneIsDeletedRunsOnIntoTheNext)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    // "Kept words" with its mark deleted, then "next" and a plain paragraph: the final text shows
    // "Kept wordsnext" on one line, and the plain paragraph right below it.
    doc::Paragraph first = para({.text = "Kept words"});
    {
        doc::CharProps gone = text_props();
        gone.del = 1;
        first.edit().mark() = gone;
    }
    add(document, std::move(first));
    add(document, para({.text = "next"}));
    add(document, para({.lines = 1}));

    LayoutContext context;
    DocLayout final_view;
    layout_document(final_view, document, context, print_layout_options(NumeralMode::Arabic));
    ASSERT_EQ(final_view.pages.size(), 1U);
    const auto& page = final_view.pages[0];
    const auto joined = runs_of(page, 0);
    ASSERT_EQ(joined.size(), 1U);
    EXPECT_EQ(joined[0]->para->lines.size(), 1U);
    EXPECT_EQ(joined[0]->para->text_len, std::string("Kept wordsnext").size());
    EXPECT_TRUE(runs_of(page, 1).empty()) << "the second paragraph is shown inside the first";
    const auto third = runs_of(page, 2);
    ASSERT_EQ(third.size(), 1U);
    EXPECT_NEAR(third[0]->origin.y, 72 + 12, 0.01);

    // With markup the deleted mark is shown and the paragraphs stay apart.
    LayoutOptions markup = print_layout_options(NumeralMode::Arabic);
    markup.final_view = 0;
    LayoutContext markup_context;
    DocLayout shown;
    layout_document(shown, document, markup_context, markup);
    ASSERT_EQ(runs_of(shown.pages[0], 1).size(), 1U);
    EXPECT_NEAR(runs_of(shown.pages[0], 2)[0]->origin.y, 72 + 24, 0.01);
}

}
}

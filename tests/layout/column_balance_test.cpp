/*
 * Lays out small synthetic documents and checks that the columns of a section come out even on its
 * last page when a continuous section follows. Each paragraph is one line of exactly 12 pt, so the
 * expected positions follow from line counts alone. One test runs the whole layout and reads
 * positions off the last page. The other drives the page flow by hand: it begins a page, takes a
 * checkpoint, then runs two trials from that checkpoint.
 */
#include "layout/column_balance.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "fonts/resolve.h"
#include "layout/page_driver.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace calvera::layout {
namespace {

constexpr std::string_view kFace = "Liberation Serif";

doc::CharProps text_props()
{
    doc::CharProps props;
    props.font = doc::OptStr(kFace);
    props.size = 12;
    return props;
}

doc::Paragraph line(const std::string& text)
{
    doc::Paragraph paragraph = doc::paragraph_from_text(text, text_props());
    auto e = paragraph.edit();
    e.mark() = text_props();
    // An exact 12 pt makes the height independent of the font's metrics; without space before or
    // after, n paragraphs take n * 12 pt.
    e.props().lineSpacing = doc::LineSpacing{doc::LineRule::Exactly, 12};
    e.props().spaceBefore = 0;
    e.props().spaceAfter = 0;
    e.props().widowControl = false;
    return paragraph;
}

doc::SectionProps letter_section(std::uint32_t columns)
{
    doc::SectionProps section;
    // 792 less the two 72 pt margins leaves 648 pt of height, which is 54 lines of 12 pt.
    section.pageW = 612;
    section.pageH = 792;
    section.marginTop = section.marginBottom = section.marginLeft = section.marginRight = 72;
    section.gutter = 0;
    section.columns.count = columns;
    return section;
}

// `lines` one-line paragraphs in a two-column section, then a continuous section with one line;
// the paragraph at `note_at`, when given, references a one-line footnote.
doc::Document two_column_then_continuous(int lines, std::optional<int> note_at = std::nullopt)
{
    doc::Document document = doc::new_document();
    // The body starts empty so that block i is line i + 1 and the "after" line has index `lines`,
    // which the test below looks up.
    document.body.clear();
    constexpr std::uint32_t kNote = 1;
    if (note_at) {
        doc::Part part;
        part.kind = doc::PartKind::Footnote;
        part.blocks.push_back(doc::share_block(doc::Block(line("note"))));
        document.parts.make_mut().insert_or_assign(kNote, std::move(part));
    }
    for (int i = 0; i < lines; ++i) {
        doc::Paragraph paragraph = line("line " + std::to_string(i + 1));
        // An empty optional equals no int, so without `note_at` no paragraph gets a reference.
        if (note_at == i) {
            doc::InlineObject::NoteRef ref;
            ref.kind = doc::NoteKind::Footnote;
            ref.id = kNote;
            EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, paragraph.text().size(), doc::InlineObject{ref},
                                                        text_props()));
        }
        // A section's properties sit on its last paragraph; with `lines` at 0 nothing would carry
        // them and the two-column section would not exist.
        if (i + 1 == lines)
            paragraph.edit().section() = base::Box<doc::SectionProps>(letter_section(2));
        document.body.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    }
    document.body.push_back(doc::share_block(doc::Block(line("after"))));
    document.lastSection = letter_section(1);
    // Continuous keeps "after" on the same page, right under the columns.
    document.lastSection.start = doc::SectionStart::Continuous;
    return document;
}

TEST(ColumnBalance, LastPageColumnsComeOutEven)
{
    if (!fonts::family_installed(kFace))
        GTEST_SKIP() << "Liberation Serif is not installed";
    // 72 is the top margin and 60 is five lines. Nine lines split 5/4, so the left column is as
    // deep as with ten.
    struct Case {
        int lines;
        std::optional<int> note_at;
        std::size_t pages;
        float left_bottom;  // of the first column on the last page
        float after_y;      // where the next section's line starts
    };
    // 54 lines fill a column; 10 lines split 5/5, and 118 lines leave 10 for the second page. A
    // footnote met in the second column sits at the page foot, far below the trial's columns, so
    // it does not lengthen them.
    for (const Case c : {Case{10, {}, 1, 72 + 60, 72 + 60}, Case{118, {}, 2, 72 + 60, 72 + 60},
                         Case{9, {}, 1, 72 + 60, 72 + 60}, Case{10, 7, 1, 72 + 60, 72 + 60}}) {
        SCOPED_TRACE(c.lines);
        SCOPED_TRACE(c.note_at.value_or(-1));
        LayoutContext context;
        DocLayout layout;
        layout_document(layout, two_column_then_continuous(c.lines, c.note_at), context,
                        print_layout_options(NumeralMode::Arabic));
        ASSERT_EQ(layout.pages.size(), c.pages);
        const LayoutPage& last = layout.pages.back();
        float left_bottom = 0;
        // No case expects -1, so a missing "after" line fails the check.
        float after_y = -1;
        for (const auto& item : last.body) {
            const auto* run = item.get_if<LineRun>();
            if (!run || !run->story.is_body())
                continue;
            // The first path element is the body block's index. Footnote runs are skipped above
            // because their paths do not count body blocks.
            if (run->path[0] == static_cast<std::uint32_t>(c.lines))
                after_y = run->origin.y;
            else if (run->origin.x < 300)
                left_bottom = std::max(left_bottom, run->origin.y + 12);
        }
        EXPECT_NEAR(left_bottom, c.left_bottom, 0.01);
        EXPECT_NEAR(after_y, c.after_y, 0.01);
    }
}

TEST(ColumnBalance, RestoringACheckpointUndoesATrial)
{
    if (!fonts::family_installed(kFace))
        GTEST_SKIP() << "Liberation Serif is not installed";
    doc::Document document = two_column_then_continuous(30);
    const doc::SectionProps section = letter_section(2);
    LayoutContext context;
    LayoutOptions options = print_layout_options(NumeralMode::Arabic);
    LayoutState state;
    state.document = &document;
    state.context = &context;
    state.options = &options;
    PageFlow flow;
    flow.section = &section;
    // The page has to exist before the checkpoint is taken, which is why the checkpoint counts one
    // page.
    begin_page(flow, 0, section.marginTop);
    const LayoutCheckpoint checkpoint = take_layout_checkpoint(flow, state);
    EXPECT_EQ(checkpoint.page_count, 1U);
    const BalanceTrial trial{&checkpoint, 0, 30, 0, section.marginTop, section.marginTop};
    // 30 lines at 60 pt a column need three pages' worth of columns: the trial spills.
    const TrialResult tight = balance_trial_flow(trial, state, flow, 60);
    EXPECT_FALSE(tight.fits);
    EXPECT_EQ(flow.pages.size(), 2U);
    // Starts from the same checkpoint while the flow still holds the page the tight trial added.
    // 180 pt is 15 lines a column, so two columns hold exactly 30 and one page is left.
    const TrialResult roomy = balance_trial_flow(trial, state, flow, 180);
    EXPECT_TRUE(roomy.fits);
    EXPECT_EQ(flow.pages.size(), 1U);
    EXPECT_NEAR(flow.content_bottom, 72 + 180, 0.01);
    // The height limit lasts only as long as the trial.
    EXPECT_FALSE(flow.balance_limit.has_value());
}

}
}

/*
 * Checks how a formatting edit becomes a tracked change: whether a record is needed, which earlier
 * look it keeps and which revision it points to. The rule is tested first on single property sets,
 * then on the walk that compares an old block list with a new one. Records hold indices into the
 * revision list, so the tests also count its entries. A wrong extra entry would show there even
 * when the record looks right.
 */
#include "doc/format_revisions.h"
#include "doc/model_fields.h"

#include "format_revisions_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace format_revisions_fixtures;

CharProps bold_italic() { return CharProps{.bold = true, .italic = true}; }

TEST(FormatRevisions, OneRecordsRule)
{
    // Revision 0 is the current author's, 1 another's.
    const std::vector<Revision> prior = {{RevisionKind::Format, "me", "d0", {}}, {RevisionKind::Format, "you", "d0", {}}};
    struct Case {
        std::string name;
        CharProps before;
        CharProps after;
        bool update;
        std::optional<PropChange<CharProps>> record;
        std::size_t new_revisions;
    };
    // A record remembers the look before its author's first change. Later changes by that author
    // keep that baseline, and returning to it removes the record. When another author's record is
    // in place, the new baseline is the look that author left, here bold, under revision 2.
    // Restoring a lost record reuses revision 1 and adds nothing.
    const Case cases[] = {
        {"a first change gets a new revision", {}, bold(), true, PropChange<CharProps>{2, {}}, 1},
        {"the same change again in the pass changes nothing", {}, with_change(bold(), 2, {}), false, std::nullopt, 1},
        {"a second change by the same author keeps the first baseline", with_change(bold(), 0, {}),
         with_change(bold_italic(), 0, {}), false, std::nullopt, 0},
        {"back at the baseline the record goes", with_change(bold(), 0, {}), with_change({}, 0, {}), true,
         std::nullopt, 0},
        {"another author's record is the new baseline", with_change(bold(), 1, {}), with_change(bold_italic(), 1, {}),
         true, PropChange<CharProps>{2, bold()}, 1},
        {"a copy that lost its record gets it back", with_change(bold(), 1, {}), bold(), true,
         PropChange<CharProps>{1, {}}, 0},
        {"bookkeeping is not formatting", CharProps{}, CharProps{.ins = 4}, false, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list starts afresh for each case. The author's own entry is dated d0 and the context
        // d1, so a new change cannot reuse index 0 and is appended as 2.
        std::vector<Revision> revisions = prior;
        FormatRevisionContext context{"me", "d1", std::nullopt, &prior, &revisions};
        const auto decision = char_props_change_for(context, c.before, c.after);
        EXPECT_EQ(decision.update, c.update);
        EXPECT_EQ(decision.record, c.record);
        EXPECT_EQ(revisions.size(), prior.size() + c.new_revisions);
    }
}

TEST(FormatRevisions, OneRevisionPerAuthorAndSecond)
{
    std::vector<Revision> revisions = {{RevisionKind::Format, "me", "d1", {}}, {RevisionKind::Insert, "me", "d1", {}}};
    FormatRevisionContext first{"me", "d1", std::nullopt, nullptr, &revisions};
    // Kind, author and date all match entry 0, so nothing is added.
    EXPECT_EQ(format_revision_index(first), 0U);
    FormatRevisionContext later{"me", "d2", std::nullopt, nullptr, &revisions};
    // No entry has date d2, so the first call appends index 2 and the second must find it again.
    EXPECT_EQ(format_revision_index(later), 2U);
    EXPECT_EQ(format_revision_index(later), 2U);
    EXPECT_EQ(revisions.size(), 3U);
}

// Works on a copy, so the plain paragraph can still serve as the old side of a comparison.
Paragraph bold_from(const Paragraph& plain, std::uint64_t a, std::uint64_t b)
{
    Paragraph out = plain;
    EXPECT_TRUE(apply_char_props(out, a, b, [](CharProps& c) { c.bold = true; }).has_value());
    return out;
}

TEST(FormatRevisions, WalkComparesOnlyEqualShapes)
{
    const Paragraph plain = paragraph_from_text("alpha beta", {});
    BlockList old_list{share_block(Block(plain)), share_block(Block(plain))};
    // The first block is shared by both lists and the second has "beta", bytes 6 to 10, in bold.
    // The walk should record a change on that run alone.
    BlockList new_list{old_list[0], share_block(Block(bold_from(plain, 6, 10)))};
    std::vector<Revision> revisions;
    FormatRevisionContext context{"me", "d", std::nullopt, &revisions, &revisions};
    record_story_prop_changes(context, old_list, new_list, 0);
    // An unchanged block must not be copied, or it would stop being shared with the old list.
    EXPECT_TRUE(new_list[0].shares_with(old_list[0]));
    const auto& runs = new_list[1]->paragraph()->runs();
    ASSERT_EQ(runs.size(), 2U);
    EXPECT_FALSE(runs[0].props->fmtChange);
    ASSERT_TRUE(runs[1].props->fmtChange);
    EXPECT_EQ(runs[1].props->fmtChange->old, CharProps{});

    // A list whose length changed, or a paragraph whose text changed, is left alone.
    BlockList longer{share_block(Block(bold_from(plain, 0, 5))), old_list[1], old_list[1]};
    record_story_prop_changes(context, old_list, longer, 0);
    EXPECT_FALSE(longer[0]->paragraph()->runs()[0].props->fmtChange);
    // The added "!" changes the text, so runs no longer line up by offset and the bold stays
    // unrecorded.
    Paragraph edited = bold_from(paragraph_from_text("alpha beta!", {}), 0, 5);
    BlockList other{old_list[0], share_block(Block(edited))};
    record_story_prop_changes(context, old_list, other, 0);
    EXPECT_FALSE(other[1]->paragraph()->runs()[0].props->fmtChange);

    // Comparing documents records against the old side whatever it carries.
    Paragraph now = bold_from(plain, 0, 5);
    std::vector<Revision> result_revisions;
    // Writes the record into the new paragraph in place and appends its one revision to a list
    // that starts out empty.
    record_paragraph_format_changes(plain, now, result_revisions, "cmp", "d");
    ASSERT_EQ(result_revisions.size(), 1U);
    EXPECT_EQ(result_revisions[0].kind, RevisionKind::Format);
    EXPECT_TRUE(now.runs()[0].props->fmtChange);
}

}
}

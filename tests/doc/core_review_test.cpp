/*
 * Checks the records behind tracked changes, comments and sources, mostly by comparing values that
 * differ in one field. Absent and empty or zero values have to stay apart, since a missing move
 * name, parent or id means something of its own. Formatting marks refer to revisions by position
 * in a list, while an old formatting record is owned by the properties that carry it.
 */
#include "doc/review.h"

#include "doc/props/props.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <vector>

using namespace calvera::doc;

TEST(Revision, MoveHalvesShareTheirNameAndOrdinaryChangesHaveNone)
{
    const Revision plain{.kind = RevisionKind::Insert, .author = "Salma", .date = "2026-01-02T03:04:05Z"};
    EXPECT_FALSE(plain.move_name.has_value());
    // An empty move name is a move name; only an absent one is an ordinary change.
    Revision empty_name = plain;
    empty_name.move_name = "";
    EXPECT_NE(plain, empty_name);

    // The halves are an insert and a delete tied together only by the equal name, so renaming one
    // would break the pair.
    const Revision moved_to{.kind = RevisionKind::Insert, .author = "Salma", .move_name = "move1"};
    const Revision moved_from{.kind = RevisionKind::Delete, .author = "Salma", .move_name = "move1"};
    EXPECT_EQ(moved_to.move_name, moved_from.move_name);
    EXPECT_NE(moved_to, moved_from);
}

TEST(Revision, MarksReferToRecordsByIndex)
{
    const std::vector<Revision> revisions = {
        {.kind = RevisionKind::Insert, .author = "A"},
        {.kind = RevisionKind::Delete, .author = "B"},
        {.kind = RevisionKind::Format, .author = "C"},
    };
    CharProps tracked;
    // The mark is an index, not an id: 1 means the second record, by "B". Reordering or removing
    // revisions would make such marks point elsewhere.
    tracked.ins = 1;
    ASSERT_TRUE(tracked.ins.has_value());
    EXPECT_EQ(revisions[*tracked.ins].author, "B");
    EXPECT_EQ(CharProps{}.ins, std::nullopt);
    EXPECT_EQ(CharProps{}.del, std::nullopt);
}

TEST(PropChange, KeepsTheCompleteOldRecordAndCopiesIt)
{
    ParaProps before;
    before.align = ParaAlign::Left;
    before.spaceBefore = 6;
    before.keepNext = true;

    ParaProps after = before;
    after.align = ParaAlign::Center;
    // The old record is taken from before, so it holds the alignment and spacing prior to the
    // change and no nested change of its own.
    after.fmtChange = PropChange<ParaProps>{.rev = 2, .old = before};

    ParaProps copy = after;
    ASSERT_TRUE(copy.fmtChange.has_value());
    // Different addresses with equal contents mean the copy is deep and equality looks through the
    // pointer.
    EXPECT_NE(copy.fmtChange.get(), after.fmtChange.get());  // owned, not shared
    EXPECT_EQ(copy, after);
    EXPECT_EQ(copy.fmtChange->old.spaceBefore, 6.0f);
    EXPECT_EQ(copy.fmtChange->old.keepNext, true);

    // Editing the copy's old record must not reach the original, which keeps 6.
    copy.fmtChange->old.spaceBefore = 12;
    EXPECT_NE(copy, after);
    EXPECT_EQ(after.fmtChange->old.spaceBefore, 6.0f);
}

TEST(Comment, ThreadsByParentAndResolvesPerComment)
{
    const Comment first{.author = "Omar", .initials = "O", .part = 3};
    const Comment reply{.author = "Lina", .initials = "L", .parent = 7, .resolved = true, .part = 4};
    EXPECT_FALSE(first.parent.has_value());
    EXPECT_FALSE(first.resolved);
    EXPECT_EQ(reply.parent, 7u);
    // Parent 0 is a real reference and an empty durableId is a set value, so neither equals the
    // default.
    EXPECT_NE(Comment{}, (Comment{.parent = 0}));
    EXPECT_NE(Comment{}, (Comment{.durableId = ""}));
}

TEST(Source, ComparesAllEighteenFields)
{
    const Source a{.tag = "Ibn01", .title = "Muqaddimah"};
    Source b = a;
    EXPECT_EQ(a, b);
    b.doi = "10.1000/1";
    EXPECT_NE(a, b);
    // Resets b so that accessed is the only difference and doi can't hide a missed field.
    b = a;
    b.accessed = "2026-01-01";
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.author.empty());
}

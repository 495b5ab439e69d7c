/*
 * Checks when a formatting command leaves a tracked change behind and what that record holds. A
 * record pairs the properties from before the change with an index into the document's revision
 * list, which in turn names the author. Most tests start from tracking_session, select a range,
 * run a command by id and read the run or paragraph properties back. They also cover undo,
 * accepting and rejecting, and text in a header.
 */
#include "review_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace review_commands_fixtures;

TEST(ReviewFormat, RecordsFormattingWhileTracking)
{
    auto session = tracking_session("one two three");
    // Offsets 4 to 7 cover "two", so bold splits the paragraph into three runs: "one ", "two" and
    // " three". Only the middle one may carry a record.
    session.selection = testing::body_selection({0, 4, 0, 7});
    run(session, "format.bold");
    const auto& paragraph = testing::body_paragraph(session, 0);
    ASSERT_EQ(paragraph.runs().size(), 3U);
    const auto& bold = *paragraph.runs()[1].props;
    ASSERT_TRUE(bold.fmtChange);
    EXPECT_EQ(bold.fmtChange->old, doc::CharProps{});
    ASSERT_EQ(session.document.revisions->size(), 1U);
    // The record stores the position of its revision in the list, not the revision itself.
    const auto& revision = (*session.document.revisions)[bold.fmtChange->rev];
    EXPECT_EQ(revision.kind, doc::RevisionKind::Format);
    EXPECT_EQ(revision.author, session.author);
    EXPECT_FALSE(paragraph.runs()[0].props->fmtChange);

    // Italic by the same author keeps the first baseline and revision.
    run(session, "format.italic");
    const auto& both = props_at(session, 0, 5);
    ASSERT_TRUE(both.fmtChange);
    EXPECT_EQ(both.fmtChange->old, doc::CharProps{});
    EXPECT_EQ(session.document.revisions->size(), 1U);

    // Another author's change measures from what the first left.
    session.author = "Other";
    run(session, "format.underline");
    const auto& other = props_at(session, 0, 5);
    ASSERT_TRUE(other.fmtChange);
    EXPECT_EQ(other.fmtChange->old.bold, std::optional(true));
    EXPECT_EQ(other.fmtChange->old.italic, std::optional(true));
    EXPECT_EQ((*session.document.revisions)[other.fmtChange->rev].author, "Other");

    // Undo brings back exactly the state before, and records nothing itself.
    run(session, "edit.undo");
    // The author is still "Other" here, so a record made by undo would show up as a baseline that
    // is no longer empty.
    EXPECT_EQ(props_at(session, 0, 5).fmtChange->old, doc::CharProps{});
    EXPECT_FALSE(props_at(session, 0, 5).underline.has_value());
}

TEST(ReviewFormat, WhatIsNeverRecorded)
{
    // An empty author_of_insertion means that the text is not marked as inserted. Otherwise the
    // whole text becomes an insertion by that author, which has to match the author of a new
    // session for the case to hold.
    struct Case {
        std::string name;
        bool track;
        bool track_formatting;
        std::string author_of_insertion;
    };
    const Case cases[] = {
        {"tracking off", false, true, ""},
        {"formatting not tracked", true, false, ""},
        {"the author's own insertion", true, true, "Norvel User"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_new(doc::document_from_plain_text("one two"));
        session.document.settings.make_mut().trackChanges = c.track;
        session.options.markup.trackFormatting = c.track_formatting;
        if (!c.author_of_insertion.empty()) {
            session.document.revisions.make_mut().push_back(
                {doc::RevisionKind::Insert, c.author_of_insertion, "2026-01-01T00:00:00Z", {}});
            // Covers all seven characters of "one two" and points to the revision just added,
            // which is the first in the list.
            inserted(session.document, 0, 0, 7, 0);
        }
        session.selection = testing::body_selection({0, 0, 0, 3});
        run(session, "format.bold");
        // The two checks belong together: the bold must be applied even though nothing is
        // recorded.
        EXPECT_FALSE(props_at(session, 0, 1).fmtChange);
        EXPECT_EQ(props_at(session, 0, 1).bold, std::optional(true));
    }
    // Another author's insertion is formatted as a tracked change.
    auto session = tracking_session("one two");
    session.document.revisions.make_mut().push_back({doc::RevisionKind::Insert, "Else", "2026-01-01T00:00:00Z", {}});
    inserted(session.document, 0, 0, 7, 0);
    session.selection = testing::body_selection({0, 0, 0, 3});
    run(session, "format.bold");
    EXPECT_TRUE(props_at(session, 0, 1).fmtChange);
}

// Accepting keeps the formatting and rejecting puts the old back; neither is a formatting change of
// the reviewer's own, so neither leaves a new tracked change behind.
TEST(ReviewFormat, ResolvingRecordsNothingOfItsOwn)
{
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accept" : "reject");
        auto session = tracking_session("one two");
        session.selection = testing::body_selection({0, 0, 0, 3});
        run(session, "format.bold");
        ASSERT_TRUE(props_at(session, 0, 1).fmtChange);
        // Changing the author after the bold makes any record created by the resolving command
        // recognisable, because it would carry this name.
        session.author = "Reviewer";
        run(session, accept ? "review.acceptAll" : "review.rejectAll");
        const auto& props = props_at(session, 0, 1);
        EXPECT_FALSE(props.fmtChange);
        // Rejecting leaves bold unset, as it was at first, which is not the same as bold set to
        // false.
        EXPECT_EQ(props.bold, accept ? std::optional(true) : std::nullopt);
        for (const auto& revision : *session.document.revisions)
            EXPECT_NE(revision.author, "Reviewer");
    }
}

TEST(ReviewFormat, MarksParagraphsAndParts)
{
    auto session = tracking_session("one\ntwo");
    // The selection runs from the start of the first paragraph to the end of the second, so both
    // are aligned.
    session.selection = testing::body_selection({0, 0, 1, 3});
    run(session, "para.alignCenter");
    for (std::uint32_t block : {0U, 1U}) {
        const auto& props = testing::body_paragraph(session, block).props();
        ASSERT_TRUE(props.fmtChange);
        EXPECT_FALSE(props.fmtChange->old.align.has_value());
    }
    // Two paragraphs changed by one command share a single revision.
    EXPECT_EQ(session.document.revisions->size(), 1U);
    // Rejecting puts the alignment back and leaves no record.
    run(session, "review.rejectAll");
    EXPECT_FALSE(testing::body_paragraph(session, 0).props().align.has_value());
    EXPECT_FALSE(testing::body_paragraph(session, 0).props().fmtChange);

    // A new paragraph changes the block count: nothing recorded in the body.
    session.selection = selection_caret(doc::body_pos(0, 3));
    run(session, "text.newParagraph");
    EXPECT_FALSE(body_has_format_changes(session.document));

    // A header present before and after the command is compared like the body.
    auto header = doc::add_part(session.document, doc::PartKind::Header,
                                {doc::share_block(doc::Block(doc::paragraph_from_text("head", {})))});
    ASSERT_TRUE(header.has_value());
    // Positions name the story they belong to; this pair covers the four characters of "head" in
    // the header, not in the body.
    session.selection = Selection{doc::Pos{doc::StoryRef::part(*header), {0}, 0},
                                  doc::Pos{doc::StoryRef::part(*header), {0}, 4}};
    run(session, "format.bold");
    const auto* head = doc::paragraph_at(session.document, doc::StoryRef::part(*header), {0});
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->runs()[0].props->fmtChange);
}

}
}

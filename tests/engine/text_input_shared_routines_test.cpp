/*
 * Checks typing and Enter in lists, under change tracking and across paragraphs, along with the
 * routines beneath them: positions as JSON, shared revisions, leaving a list and the clock string.
 * The typing tests build a session, set its settings and selection directly, then run a command by
 * id or call the routine itself. Results are read back from the session's document, where a
 * position is a block index and an offset into that block's text.
 */
#include "engine/cmd/text/text_input.h"

#include "text_input_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace text_input_fixtures;

// With EndLists::Yes, Enter in an empty item adds no paragraph: level 2 of list 3 becomes level 1,
// and level 0 leaves the list with NumRef 0, 0, a stored value rather than an absent one.
// EndLists::No splits as usual and keeps the level.
TEST(TextInput, EnterInEmptyListItemStepsOut)
{
    struct Case {
        std::uint8_t level;
        EndLists end_lists;
        std::size_t paragraphs;
        std::optional<doc::NumRef> numbering;
    };
    const Case cases[] = {
        {2, EndLists::Yes, 1, doc::NumRef{3, 1}},
        {0, EndLists::Yes, 1, doc::NumRef{0, 0}},
        {2, EndLists::No, 2, doc::NumRef{3, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.level));
        auto document = doc::new_document();
        ASSERT_TRUE(doc::edit_para_props_in_range(document, doc::body_pos(0, 0), doc::body_pos(0, 0),
                                                  [&](doc::ParaProps& props) {
                                                      props.numbering = doc::NumRef{3, c.level};
                                                      props.indentLeft = 36;
                                                  })
                        .has_value());
        auto session = session_new(std::move(document));
        ASSERT_TRUE(new_paragraph_at(session, doc::body_pos(0, 0), c.end_lists).has_value());
        EXPECT_EQ(session.document.body.size(), c.paragraphs);
        EXPECT_EQ(paragraph(session, 0).props().numbering, c.numbering);
    }
}

// The typed c and the paragraph mark both refer to revision 0, so one table entry serves text and
// mark. The inserted mark is that of the first paragraph, which Enter ended; the second keeps the
// mark that was there before.
TEST(TextInput, TrackedTypingAndEnterCarryRevisions)
{
    // Revisions are shared within one second of the clock: two commands that straddle a second
    // boundary rightly make two, so the pair is run again until both fall in one second.
    auto session = session_new(doc::document_from_plain_text("ab"));
    for (int attempt = 0; attempt < 5; ++attempt) {
        session = session_new(doc::document_from_plain_text("ab"));
        session.document.settings.make_mut().trackChanges = true;
        session.selection = selection_caret(doc::body_pos(0, 2));
        const std::string before = utc_now_iso8601();
        ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "c"}})).has_value());
        ASSERT_TRUE(execute(session, "text.newParagraph", json::Value::object()).has_value());
        // Equal strings mean both commands ran within one second. If all five attempts straddle a
        // boundary, the checks below run on the last session.
        if (utc_now_iso8601() == before)
            break;
    }
    ASSERT_EQ(session.document.revisions->size(), 1U);
    EXPECT_EQ(doc::char_props_at(paragraph(session, 0), 3).ins, std::optional<std::uint32_t>(0));
    EXPECT_EQ(paragraph(session, 0).mark().ins, std::optional<std::uint32_t>(0));
    EXPECT_FALSE(paragraph(session, 1).mark().ins.has_value());
}

// The first insert makes abcdXY, and offsets 2 to 6 then select cdXY: two characters from before
// tracking and two the session's author inserted. Z goes in at the start of the selection, ahead
// of the kept cd.
TEST(TextInput, TrackedDeletionMarksOthersTextAndRemovesOwnInsertions)
{
    auto session = session_new(doc::document_from_plain_text("abcd"));
    session.document.settings.make_mut().trackChanges = true;
    session.selection = selection_caret(doc::body_pos(0, 4));
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "XY"}})).has_value());
    session.selection = Selection{doc::body_pos(0, 2), doc::body_pos(0, 6)};
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "Z"}})).has_value());
    // "cd" stays as a tracked deletion; the author's own "XY" is gone.
    EXPECT_EQ(paragraph(session, 0).text(), "abZcd");
    // char_props_at answers for the character before the offset: 3 is Z, 4 is c, 5 is d, and 2 is
    // the untouched b.
    EXPECT_TRUE(doc::char_props_at(paragraph(session, 0), 3).ins.has_value());
    EXPECT_TRUE(doc::char_props_at(paragraph(session, 0), 4).del.has_value());
    EXPECT_TRUE(doc::char_props_at(paragraph(session, 0), 5).del.has_value());
    EXPECT_FALSE(doc::char_props_at(paragraph(session, 0), 2).del.has_value());
}

// The range runs from after the o of one to before the ree of three, so the middle paragraph and
// both breaks go with it.
TEST(TextInput, RangeAcrossParagraphsJoinsThem)
{
    auto session = session_new(doc::document_from_plain_text("one\ntwo\nthree"));
    session.selection = Selection{doc::body_pos(0, 1), doc::body_pos(2, 2)};
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "-"}})).has_value());
    EXPECT_EQ(body_text(session), "o-ree");
}

// The short form needs a block that isn't negative, and off defaults to 0. The last case sends a
// nested path in another story through pos_value and back.
TEST(SharedRoutines, PosFromJson)
{
    struct Case {
        json::Value value;
        std::optional<doc::Pos> expected;
    };
    const Case cases[] = {
        {json::Value::object({{"block", 2}}), doc::body_pos(2, 0)},
        {json::Value::object({{"block", 2}, {"off", 3}}), doc::body_pos(2, 3)},
        {json::Value::object({{"block", -1}}), std::nullopt},
        {json::Value::object({{"off", 3}}), std::nullopt},
        {pos_value(doc::Pos{doc::StoryRef::part(4), {1, 0, 2, 0}, 5}), doc::Pos{doc::StoryRef::part(4), {1, 0, 2, 0}, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.to_compact());
        EXPECT_EQ(pos_from_json(c.value), c.expected);
    }
    EXPECT_EQ(pos_value(doc::body_pos(1, 2)).to_compact(), R"({"off":2,"path":[1],"story":"body"})");
}

TEST(SharedRoutines, RevisionsAreSharedPerAuthorAndKind)
{
    auto session = session_new(doc::new_document());
    const auto first = intern_revision(session, doc::RevisionKind::Insert);
    EXPECT_EQ(intern_revision(session, doc::RevisionKind::Insert), first);
    EXPECT_NE(intern_revision(session, doc::RevisionKind::Delete), first);
    session.author = "Other";
    EXPECT_NE(intern_revision(session, doc::RevisionKind::Insert), first);
    session.author = "Norvel User";
    session.pending_move = PendingMove{1};
    // The Delete above took index 1. While a move is pending, a Delete has to get another index
    // instead of sharing that one.
    EXPECT_NE(intern_revision(session, doc::RevisionKind::Delete), 1U);
}

TEST(SharedRoutines, LeaveList)
{
    doc::Paragraph list_paragraph = doc::new_paragraph();
    {
        // The braces end the edit's life before leave_list works on the paragraph.
        auto edit = list_paragraph.edit();
        edit.props().style = base::OptStr("ListParagraph");
        edit.props().numbering = doc::NumRef{2, 0};
        edit.props().indentLeft = 36;
    }
    leave_list(list_paragraph);
    EXPECT_FALSE(list_paragraph.props().style.has_value());
    EXPECT_FALSE(list_paragraph.props().numbering.has_value());
    EXPECT_FALSE(list_paragraph.props().indentLeft.has_value());

    // A heading has no numbering of its own to clear, so it gets NumRef 0, 0 and keeps its style.
    doc::Paragraph heading = doc::new_paragraph();
    heading.edit().props().style = base::OptStr("Heading1");
    leave_list(heading);
    EXPECT_EQ(heading.props().numbering, (doc::NumRef{0, 0}));
    EXPECT_TRUE(heading.props().style.has_value());
}

TEST(SharedRoutines, UtcTimeShape)
{
    const auto text = utc_now_iso8601();
    // The shape is YYYY-MM-DDTHH:MM:SSZ, whole seconds without a fraction, which lets the tracked
    // typing test compare two readings as strings. A wrong length stops the test before the
    // indexing below.
    ASSERT_EQ(text.size(), 20U);
    EXPECT_EQ(text[4], '-');
    EXPECT_EQ(text[10], 'T');
    EXPECT_EQ(text[19], 'Z');
}

}
}

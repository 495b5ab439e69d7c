/*
 * Checks protection from two sides: the comparison of a document before and after an edit, and
 * commands run through the executor on a protected session. The first test edits copies with the
 * document functions directly, so nothing refuses the edit and the comparison alone judges it. The
 * executor tests look at what a refused command leaves behind, and at an insertion that the
 * tracked changes mode lets through and records as a revision.
 */
#include "engine/protection.h"

#include "protection_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace protection_fixtures;

std::string body_text(const doc::Document& document)
{
    return doc::story_plain_text(document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
}

TEST(Protection, FormsModeLetsOnlyEditableControlsChange)
{
    struct Case {
        doc::ControlLock lock;
        bool within;
    };
    const Case cases[] = {
        {doc::ControlLock::Unlocked, true},
        {doc::ControlLock::SdtLocked, true},
        {doc::ControlLock::ContentLocked, false},
        {doc::ControlLock::SdtContentLocked, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.lock));
        auto before = doc::document_from_plain_text("abcdef");
        put_object(before, doc::body_pos(0, 4), Object{Object::ControlEnd{}});
        doc::ContentControl control;
        control.lock = c.lock;
        put_object(before, doc::body_pos(0, 2), Object{Object::ControlStart{control}});
        protect(before, "forms");

        // Two letters, three bytes of start marker and the "c" make 6, so the insertion point lies
        // between "c" and "d", inside the control. Whether the edit counts as allowed then depends
        // on the lock alone.
        auto inside = before;
        ASSERT_TRUE(doc::insert_text_at(inside, doc::body_pos(0, 6), "Z", {}).has_value());
        EXPECT_EQ(edits_within_editable_regions(before, inside, "someone"), c.within);
        // Offset 1 is ahead of the control, where the edit is outside whatever the lock says.
        auto outside = before;
        ASSERT_TRUE(doc::insert_text_at(outside, doc::body_pos(0, 1), "Z", {}).has_value());
        EXPECT_FALSE(edits_within_editable_regions(before, outside, "someone"));
    }
}

TEST(Protection, ExecutorUndoesEditsOutsideTheRegions)
{
    auto document = with_region("everyone", "");
    protect(document, "readOnly");
    auto session = protected_session(std::move(document));

    session.selection = selection_caret(doc::body_pos(0, 6));
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "Z"}})).has_value());
    EXPECT_EQ(session.undo_stack.size(), 1U);

    const auto kept = session.document;
    const auto undo_depth = session.undo_stack.size();
    const auto revision = session.revision;
    // Ends the open typing, so that the next insertion stands on its own and an unchanged undo
    // depth can't be put down to its joining the first one.
    session.typing_open = false;
    session.selection = selection_caret(doc::body_pos(1, 3));
    const auto selection = session.selection;
    // The document has a region open to everyone, so the command isn't turned away at the start.
    // The message is the one for an edit that touched something outside the regions, and the
    // session has to come back as it was.
    auto refused = execute(session, "text.insert", json::Value::object({{"text", "Z"}}));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(),
              "not available: text.insert: only the editable regions of this protected document can change");
    EXPECT_EQ(session.last_error, refused.error().message());
    EXPECT_EQ(session.document, kept);
    EXPECT_EQ(session.selection, selection);
    EXPECT_EQ(session.undo_stack.size(), undo_depth);
    EXPECT_EQ(session.revision, revision);
}

TEST(Protection, ExecutorRefusesBeforeTheHandlerRuns)
{
    auto document = doc::document_from_plain_text("abc");
    protect(document, "readOnly");
    auto session = protected_session(std::move(document));
    const auto kept = session.document;
    // With no region in the document there is no place where the edit could be allowed, so the
    // refusal gives the read only message and not the one about regions. The empty undo stack and
    // last_repeat show that the command left no trace.
    auto refused = execute(session, "text.insert", json::Value::object({{"text", "Z"}}));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "not available: text.insert: the document is protected (read only)");
    EXPECT_EQ(session.document, kept);
    EXPECT_TRUE(session.undo_stack.empty());
    EXPECT_FALSE(session.last_repeat.has_value());
}

TEST(Protection, TrackedChangesModeTracksTheChange)
{
    auto document = doc::document_from_plain_text("abc");
    protect(document, "trackedChanges");
    auto session = protected_session(std::move(document));
    session.selection = selection_caret(doc::body_pos(0, 1));
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "Z"}})).has_value());
    // The protect helper writes the mode and the formatting flag and nothing else, so this flag
    // isn't something the test set itself.
    EXPECT_TRUE(session.document.settings->trackChanges);
    EXPECT_FALSE(session.document.revisions->empty());
    EXPECT_EQ(body_text(session.document), "aZbc");
}

}
}

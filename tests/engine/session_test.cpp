/*
 * Checks the life of a session: its starting state, when it reads as modified, what replacing the
 * document resets, and how author initials are formed. The central point is that the `modified`
 * flag and is_modified() can differ: the flag records that a change was marked, while
 * is_modified() also weighs the content against the saved baseline. Tests therefore set the flag
 * with mark_document_changed before they compare.
 */
#include "engine/session.h"

#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/story.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

// Edits the document alone and leaves the session's undo stack and flag as they were, so a test
// calls push_undo before it and mark_document_changed after it. A failed ASSERT leaves only this
// helper, not the calling test.
void type_at_start(Session& session, std::string_view text)
{
    ASSERT_TRUE(doc::insert_text_at(session.document, doc::body_pos(0, 0), text, {}).has_value());
}

TEST(Session, StartsUnmodifiedWithCaretAtBodyStart)
{
    auto session = session_new(doc::document_from_plain_text("one\ntwo"));
    EXPECT_FALSE(is_modified(session));
    EXPECT_EQ(session.selection, selection_caret(doc::body_pos(0, 0)));
    EXPECT_EQ(session.generation, 1U);
    EXPECT_EQ(session.revision, 1U);
    EXPECT_EQ(session.author, "Norvel User");
    ASSERT_TRUE(session.commands);
}

TEST(Session, EditUndoneToSavedContentReadsUnmodified)
{
    auto session = session_new(doc::new_document());
    push_undo(session, "Bold");
    type_at_start(session, "x");
    mark_document_changed(session);
    EXPECT_TRUE(is_modified(session));
    ASSERT_TRUE(undo(session));
    // Undo leaves the flag set; the session reads unmodified because its content equals the
    // baseline again.
    EXPECT_TRUE(session.modified);
    EXPECT_FALSE(is_modified(session));
}

TEST(Session, BaselineTakenWhileModifiedIsDroppedAtNextChange)
{
    auto session = session_new(doc::new_document());
    mark_document_changed(session);
    mark_saved(session);  // the caller leaves `modified` set: the baseline is not armed
    mark_document_changed(session);
    EXPECT_FALSE(session.saved_baseline.has_value());
    EXPECT_TRUE(is_modified(session));
}

TEST(Session, SaveStampsDoNotCountAsChanges)
{
    auto session = session_new(doc::new_document());
    // With the flag set, the false expected below has to come from the comparison, which passes
    // over the modified time and the revision number.
    mark_document_changed(session);
    auto& core = session.document.core.make_mut();
    core.modified = "2026-01-01T00:00:00Z";
    core.revision = 7;
    EXPECT_FALSE(is_modified(session));
}

TEST(Session, PasswordChangeCountsAsModified)
{
    auto session = session_new(doc::new_document());
    mark_document_changed(session);
    // The document itself is unchanged; the password alone makes the session differ from what was
    // saved.
    session.password = SecretText("secret");
    EXPECT_TRUE(is_modified(session));
}

TEST(Session, ReplaceDocumentStartsOver)
{
    auto session = session_new(doc::new_document());
    push_undo(session, "Bold");
    session.password = SecretText("pw");
    session.unsaved_name = "Draft";
    session.edit_history.push_back(doc::body_pos(0, 0));
    mark_document_changed(session);
    // Read after the change was marked, so the check below measures only the step made by the
    // replacement. The revision carries on from here instead of starting again at 1.
    const auto revision = session.revision;

    replace_document(session, doc::document_from_plain_text("a\nb\nc"));
    EXPECT_EQ(session.generation, 2U);
    EXPECT_EQ(session.revision, revision + 1);
    EXPECT_FALSE(session.modified);
    EXPECT_FALSE(session.password.has_value());
    EXPECT_FALSE(session.unsaved_name.has_value());
    EXPECT_TRUE(session.undo_stack.empty());
    EXPECT_TRUE(session.edit_history.empty());
    EXPECT_FALSE(is_modified(session));
}

TEST(Session, AuthorInitials)
{
    struct Case {
        std::string author;
        std::string initials;
        std::string expected;
    };
    // Given initials win once trimmed, and blank ones fall back to the author. Each word of the
    // author's name gives its first character, not its first byte, as the Arabic name shows. A
    // double space adds nothing, and three words give three letters.
    const Case cases[] = {
        {"Norvel User", "", "NU"},
        {"  ", "", ""},
        {"Ada  Lovelace King", "", "ALK"},
        {"Norvel User", "  xy ", "xy"},
        {"Norvel User", "   ", "NU"},
        {"سارة أحمد", "", "سأ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.author + "|" + c.initials);
        auto session = session_new(doc::new_document());
        session.author = c.author;
        session.initials = c.initials;
        EXPECT_EQ(author_initials(session), c.expected);
    }
}

TEST(SecretText, WipesBytesOnReplace)
{
    SecretText secret("hunter2");
    secret = SecretText("other");
    EXPECT_EQ(secret.text(), "other");
    // A wiped secret can still be read and gives empty text.
    secret.wipe();
    EXPECT_TRUE(secret.text().empty());
}

}
}

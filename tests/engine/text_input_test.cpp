/*
 * Checks typing and Enter in and around content controls, and the paragraph direction that typed
 * text brings. session_with_control builds the same short paragraph around whichever control
 * control_of makes, so the tests can name places in it by fixed offsets. Some tests call
 * insert_text_at_caret and others run a command through execute; both act on session.selection,
 * and the outcome is read from the document or from the returned error.
 */
#include "engine/cmd/text/text_input.h"

#include "text_input_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace text_input_fixtures;

// "A", a control holding "xyz", "B": the start marker at 1, the contents at 4..7, the end marker
// at 7, "B" at 10.
Session session_with_control(doc::ContentControl control)
{
    auto session = session_new(doc::document_from_plain_text("A"));
    // Each insert returns the position after what it put in, and passing that on builds the
    // paragraph from left to right. A marker takes three bytes of text, hence 1 + 3 = 4, 4 + 3 = 7
    // and 7 + 3 = 10, with the paragraph ending at 11.
    auto at = MUST(doc::insert_object_at(session.document, doc::body_pos(0, 1),
                                         doc::InlineObject{doc::InlineObject::ControlStart{std::move(control)}}, {}));
    at = MUST(doc::insert_text_at(session.document, at, "xyz", {}));
    at = MUST(doc::insert_object_at(session.document, at, doc::InlineObject{doc::InlineObject::ControlEnd{}}, {}));
    MUST(doc::insert_text_at(session.document, at, "B", {}));
    return session;
}

// Fields other than kind and lock keep their defaults; a test that needs more, such as
// showingPlaceholder, sets it on the result.
doc::ContentControl control_of(doc::ControlKind kind, doc::ControlLock lock = doc::ControlLock::Unlocked)
{
    doc::ContentControl control;
    control.kind = std::move(kind);
    control.lock = lock;
    return control;
}

// The three bytes that stand in a paragraph's text for a control marker, the same for start and
// end.
const std::string kObject = "\xEF\xBF\xBC";

TEST(TextInput, ContentControlsRefuseTypingBeforeAnythingChanges)
{
    using doc::ControlLock;
    const std::string locked = "The contents of this content control can't be edited.";
    struct Case {
        std::string name;
        doc::ContentControl control;
        Selection selection;
        std::string message;
    };
    // Offset 5 lies within xyz. The range 5 to 11 starts inside the control and leaves it, 0 to 6
    // enters it from before, and 0 to 11 covers it whole, where the lock against deletion decides.
    // A check box and a drop-down list refuse typing without a lock, since their contents are
    // changed by other means.
    const Case cases[] = {
        {"a caret in locked contents", control_of(doc::ControlKind::RichText{}, ControlLock::ContentLocked),
         selection_caret(doc::body_pos(0, 5)), locked},
        {"a selection from locked contents", control_of(doc::ControlKind::RichText{}, ControlLock::SdtContentLocked),
         Selection{doc::body_pos(0, 5), doc::body_pos(0, 11)}, locked},
        {"a selection into locked contents", control_of(doc::ControlKind::RichText{}, ControlLock::ContentLocked),
         Selection{doc::body_pos(0, 0), doc::body_pos(0, 6)}, locked},
        {"a selection over a control locked against deletion",
         control_of(doc::ControlKind::RichText{}, ControlLock::SdtLocked),
         Selection{doc::body_pos(0, 0), doc::body_pos(0, 11)}, "This content control can't be deleted."},
        {"a check box", control_of(doc::ControlKind::CheckBox{}), selection_caret(doc::body_pos(0, 5)),
         "Click the check box (or use Toggle Check Box) to change it."},
        {"a drop-down list", control_of(doc::ControlKind::DropDown{}), selection_caret(doc::body_pos(0, 5)),
         "Choose an entry from the list."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_with_control(c.control);
        // Kept from before the call, so that a refusal which came after part of the edit, such as
        // removing the selected text, would show as a difference.
        const doc::Document before = session.document;
        session.selection = c.selection;
        const auto typed = insert_text_at_caret(session, "Q", EndLists::Yes);
        ASSERT_FALSE(typed.has_value());
        EXPECT_EQ(typed.error().message(), c.message);
        EXPECT_EQ(session.document, before);
    }
}

// Offset 4 is just after the start marker and 7 just before the end marker, so both touch the
// locked contents. Typing there isn't refused but moved across the marker: from 4, Q lands before
// the start marker, and from 7 after the end marker.
TEST(TextInput, TypingAtTheEdgeOfALockedControlGoesOutside)
{
    for (const std::uint64_t at : {4U, 7U}) {
        SCOPED_TRACE(at);
        auto session = session_with_control(control_of(doc::ControlKind::RichText{}, doc::ControlLock::ContentLocked));
        session.selection = selection_caret(doc::body_pos(0, at));
        ASSERT_TRUE(insert_text_at_caret(session, "Q", EndLists::Yes).has_value());
        const std::string expected =
            at == 4 ? "AQ" + kObject + "xyz" + kObject + "B" : "A" + kObject + "xyz" + kObject + "QB";
        EXPECT_EQ(paragraph(session, 0).text(), expected);
    }
}

// A placeholder is replaced as a whole. The caret stands between x and y, yet Q takes the place of
// all of xyz instead of splitting it.
TEST(TextInput, TypingReplacesAShownPlaceholder)
{
    doc::ContentControl control = control_of(doc::ControlKind::Text{});
    control.showingPlaceholder = true;
    auto session = session_with_control(control);
    session.selection = selection_caret(doc::body_pos(0, 5));
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "Q"}})).has_value());
    EXPECT_EQ(paragraph(session, 0).text(), "A" + kObject + "Q" + kObject + "B");
    // Offset 4 is still just inside the start marker, so the lookup finds the control only if it
    // outlived the replacement.
    const auto entry = doc::content_control_at(session.document, doc::body_pos(0, 4));
    ASSERT_TRUE(entry.has_value());
    EXPECT_FALSE(entry->control.showingPlaceholder);
}

// Enter where a control can't take a second paragraph succeeds and does nothing, though typing
// into the same check box is an error. The block count and the caret are what show it.
TEST(TextInput, EnterInASingleLineControlChangesNothing)
{
    struct Case {
        std::string name;
        doc::ControlKind kind;
        std::size_t paragraphs;
    };
    const Case cases[] = {
        {"plain text", doc::ControlKind::Text{.multiLine = false}, 1},
        {"a check box", doc::ControlKind::CheckBox{}, 1},
        {"multi-line plain text", doc::ControlKind::Text{.multiLine = true}, 2},
        {"rich text", doc::ControlKind::RichText{}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_with_control(control_of(c.kind));
        session.selection = selection_caret(doc::body_pos(0, 5));
        const auto result = execute(session, "text.newParagraph", json::Value::object());
        ASSERT_TRUE(result.has_value()) << result.error().message();
        EXPECT_EQ(session.document.body.size(), c.paragraphs);
        if (c.paragraphs == 1) {
            EXPECT_EQ(session.selection, selection_caret(doc::body_pos(0, 5)));
        }
    }
    // Locked contents differ from a single-line control: Enter here is an error, with the same
    // message as typing.
    auto locked = session_with_control(control_of(doc::ControlKind::RichText{}, doc::ControlLock::ContentLocked));
    locked.selection = selection_caret(doc::body_pos(0, 5));
    const auto refused = execute(locked, "text.newParagraph", json::Value::object());
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "The contents of this content control can't be edited.");
    EXPECT_EQ(locked.document.body.size(), 1U);
}

// Typing sets bidi while the paragraph has no letters to settle its direction. Digits and spaces
// don't settle it, so Arabic after 12 still sets bidi, while hi already has. Latin text leaves
// bidi unset instead of storing false.
TEST(TextInput, TypedTextGivesAnEmptyParagraphItsDirection)
{
    struct Case {
        std::string name;
        std::string before;
        std::string typed;
        std::optional<bool> bidi;
    };
    const Case cases[] = {
        {"Arabic into an empty paragraph", "", "\u0645\u0631\u062D\u0628\u0627", true},
        {"digits, then Arabic", "12 ", "\u0645\u0631\u062D\u0628\u0627", true},
        {"Latin into an empty paragraph", "", "hello", std::nullopt},
        {"Arabic after Latin text", "hi ", "\u0645\u0631\u062D\u0628\u0627", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_new(doc::document_from_plain_text(c.before));
        // Offsets count bytes, so size() is the end of the text.
        session.selection = selection_caret(doc::body_pos(0, c.before.size()));
        ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", c.typed}})).has_value());
        EXPECT_EQ(paragraph(session, 0).props().bidi, c.bidi);
    }

    // With detection per paragraph the direction follows the text, and goes when the text changes
    // script.
    auto session = session_new(doc::new_document());
    session.options.autoParagraphDirection = true;
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "\u0633\u0644\u0627\u0645"}})));
    EXPECT_EQ(paragraph(session, 0).props().bidi, true);
    EXPECT_EQ(paragraph(session, 0).auto_direction(), true);
    // Each of the four Arabic letters takes two bytes in UTF-8, so 0 to 8 selects the whole word.
    // Replacing it with Latin letters has to clear bidi and auto_direction together.
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 8)};
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "peace"}})));
    EXPECT_EQ(paragraph(session, 0).props().bidi, std::nullopt);
    EXPECT_EQ(paragraph(session, 0).auto_direction(), std::nullopt);
}

}
}

/*
 * Tests the `format.phonetic` command through its whole life on one session: asking for the
 * current state, making a guide over selected text, changing it from a caret, and taking it away
 * again. A guide is stored as a single inline object that replaces its base text, so the tests
 * look at both the object and the paragraph text around it. The refusals run separately, each on a
 * fresh session, and must leave the document body as it was.
 */
#include "engine/cmd/objects/phonetic_guide.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::engine {
namespace {

using Ruby = doc::InlineObject::Ruby;

// "漢字かな" with a 10.5 pt run, the first two characters (six bytes) selected.
Session kanji_session()
{
    doc::CharProps props;
    props.size = 10.5F;
    Session session = session_new(doc::document_from_plain_text(""));
    session.document.body[0] = doc::share_block(doc::Block(doc::paragraph_from_text("漢字かな", props)));
    // Offsets count UTF-8 bytes, and each of these characters takes three, so 0 to 6 covers
    // exactly the two kanji.
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 6)};
    return session;
}

// Gives the guide at the very start of the first body paragraph, or null when there is no object
// there or it is of another kind. The pointer borrows from the document, so fetch it again after a
// command that changes the guide.
const Ruby* ruby_in(const Session& session)
{
    const doc::InlineObject* object =
        doc::object_at(*doc::paragraph_at(session.document, doc::StoryRef::body(), {0}), 0);
    return object ? std::get_if<Ruby>(&object->value) : nullptr;
}

TEST(PhoneticGuide, MakesChangesAndRemovesAGuide)
{
    Session session = kanji_session();
    // Without a reading text: the dialog, and the state of the selection.
    const auto asked = execute(session, "format.phonetic", json::Value::object());
    ASSERT_TRUE(asked);
    EXPECT_EQ(*asked->get("base"), json::Value("漢字"));
    EXPECT_EQ(*asked->get("existing"), json::Value(false));
    EXPECT_EQ(*asked->get("size"), json::Value(5.0));
    // Asking without a reading queues one request to the interface and also returns the values a
    // dialog would start from.
    ASSERT_EQ(session.interface_requests.size(), 1U);

    const auto made = execute(session, "format.phonetic", json::Value::object({{"ruby", "  かんじ  "}}));
    ASSERT_TRUE(made) << made.error().message();
    EXPECT_EQ(session.undo_stack.back()->label, "Phonetic Guide");
    const Ruby* ruby = ruby_in(session);
    ASSERT_NE(ruby, nullptr);
    EXPECT_EQ(ruby->base, "漢字");
    // The spaces around the given reading are trimmed.
    EXPECT_EQ(ruby->ruby, "かんじ");
    EXPECT_FLOAT_EQ(ruby->size, 5);
    // With the 0.2 a point noted below, a 5 pt reading adds 1.0 to 8.4, which is 0.8 times the
    // 10.5 pt base size.
    EXPECT_NEAR(ruby->raise, 9.4, 1e-4);
    EXPECT_EQ(ruby->align, doc::RubyAlign::Center);
    EXPECT_EQ(*made->get("existing"), json::Value(true));
    EXPECT_EQ(*made->get("offset"), json::Value(0.0));
    // The object's three-byte placeholder stands in for the six bytes of base text, which is why
    // the caret just after the guide is at offset 3.
    EXPECT_EQ(doc::paragraph_at(session.document, doc::StoryRef::body(), {0})->text(), "\xEF\xBF\xBCかな");

    // The caret just after the guide changes it; only the size moves the raise, by 0.2 a point.
    session.selection = selection_caret(doc::body_pos(0, 3));
    ASSERT_TRUE(execute(session, "format.phonetic",
                        json::Value::object({{"ruby", "かんじ"}, {"size", 10}, {"align", "left"}})));
    ruby = ruby_in(session);
    EXPECT_FLOAT_EQ(ruby->size, 10);
    // Five more points of reading size give 9.4 + 5 × 0.2 = 10.4.
    EXPECT_NEAR(ruby->raise, 10.4, 1e-4);
    EXPECT_EQ(ruby->align, doc::RubyAlign::Left);
    ASSERT_TRUE(execute(session, "format.phonetic", json::Value::object({{"ruby", "x"}, {"offset", -9999}})));
    // A far too negative offset is not refused; the raise stops at 0.
    EXPECT_FLOAT_EQ(ruby_in(session)->raise, 0);

    // A null reading text puts the base text back and selects it.
    ASSERT_TRUE(execute(session, "format.phonetic", json::Value::object({{"ruby", json::Value()}})));
    EXPECT_EQ(doc::paragraph_at(session.document, doc::StoryRef::body(), {0})->text(), "漢字かな");
    EXPECT_EQ(session.selection, (Selection{doc::body_pos(0, 0), doc::body_pos(0, 6)}));
    // The restored text must keep its own formatting, so the run's 10.5 pt size has to survive
    // being turned into a guide and back.
    EXPECT_FLOAT_EQ(doc::paragraph_at(session.document, doc::StoryRef::body(), {0})->runs().front().props->size.value_or(0),
                    10.5F);
}

TEST(PhoneticGuide, Refusals)
{
    // `prepare` changes the fresh kanji session before the command, for cases that need another
    // selection or other text. `text` is the bare reason, without any prefix that `message()` may
    // add.
    struct Case {
        std::string name;
        std::function<void(Session&)> prepare;
        json::Value params;
        std::string text;
    };
    const Case cases[] = {
        {"not a string", [](Session&) {}, json::Value::object({{"ruby", 3}}), "`ruby` must be a string or null"},
        {"an alignment in another case", [](Session&) {}, json::Value::object({{"ruby", "a"}, {"align", "Center"}}),
         "unknown alignment `Center`"},
        {"nothing to remove", [](Session&) {}, json::Value::object({{"ruby", ""}}),
         "no phonetic guide at the selection"},
        {"a caret", [](Session& s) { s.selection = selection_caret(doc::body_pos(0, 6)); },
         json::Value::object({{"ruby", "a"}}), "select the text, within one paragraph, to set a phonetic guide over"},
        {"a tab", [](Session& s) {
             // The selection takes in the whole three-byte text, so the tab lies inside it.
             s.document.body[0] = doc::share_block(doc::Block(doc::paragraph_from_text("a\tb", {})));
             s.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)};
         },
         json::Value::object({{"ruby", "a"}}), "a phonetic guide goes over plain text (no objects, tabs or breaks)"},
        {"too long", [](Session& s) {
             // One character over the limit of 255. The letters are single bytes, so the offset
             // 256 selects them all.
             s.document.body[0] = doc::share_block(doc::Block(doc::paragraph_from_text(std::string(256, 'a'), {})));
             s.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 256)};
         },
         json::Value::object({{"ruby", "a"}}), "a phonetic guide covers at most 255 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = kanji_session();
        c.prepare(session);
        // Kept from before the command so that the comparison at the end can show that a refused
        // command changed no block.
        const auto before = session.document.body;
        const auto result = execute(session, "format.phonetic", c.params);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().text(), c.text);
        EXPECT_EQ(session.document.body, before);
    }
}

}
}

/*
 * Checks how JSON parameters become text effects on a run, and how WordArt is inserted and
 * restyled. A test builds a session from plain text, sets the selection, runs a command through
 * execute and reads the properties of the first run back from the document. WordArt text lives in
 * a story of its own, separate from the body. The insert command returns that story's number, and
 * the later checks need it to reach the text, while the shape itself is found as an object in the
 * body paragraph.
 */
#include "engine/cmd/objects/text_effects.h"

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

using doc::Rgb;

// Selects the whole text, so the first run shows what a format command did. The end is a byte
// offset in paragraph 0, so the text must be a single paragraph without line breaks.
Session selected_text(std::string_view text)
{
    Session session = session_new(doc::document_from_plain_text(text));
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, text.size())};
    return session;
}

// Needs a first paragraph with at least one run; neither is checked here. The reference points
// into the session's document, so the tests call this again after a command instead of keeping the
// result.
const doc::CharProps& first_run(const Session& session, doc::StoryRef story = doc::StoryRef::body())
{
    return *doc::paragraph_at(session.document, story, {0})->runs().front().props;
}

// With nothing to undo this gives an empty string, so a command that recorded no step fails the
// comparison instead of reading the back of an empty stack.
std::string last_undo_label(const Session& session)
{
    return session.undo_stack.empty() ? std::string() : session.undo_stack.back()->label;
}

TEST(TextEffects, ParametersBuildTheRecord)
{
    // An ASSERT inside `check` returns from that lambda alone, so the loop still goes on to the
    // next case.
    struct Case {
        std::string name;
        json::Value params;
        std::function<void(const doc::TextEffects&)> check;
    };
    const Case cases[] = {
        {"a style with a glow added", json::Value::object({{"style", "shadowed"}, {"glow", 8}}),
         [](const doc::TextEffects& e) {
             // The named style and the separate glow are merged: the style's shadow and fill must
             // still be there beside the added glow.
             ASSERT_TRUE(e.shadow && e.glow && e.fill);
             EXPECT_FLOAT_EQ(e.shadow->transparency, 55);
             EXPECT_FLOAT_EQ(e.glow->size, 8);
             // The parameter was the bare number 8, which sets the size; transparency and colour
             // are filled in by the command.
             EXPECT_FLOAT_EQ(e.glow->transparency, 60);
             EXPECT_EQ(e.glow->color, (Rgb{0x15, 0x60, 0x82}));
             EXPECT_FALSE(e.outline);
         }},
        {"a gradient skips what is no colour",
         json::Value::object({{"fill", json::Value::object({{"gradient", json::Value::array({json::Value("FF0000"), json::Value("bad"), json::Value(7), json::Value("00FF00"), json::Value("0000FF")})}})}}),
         [](const doc::TextEffects& e) {
             ASSERT_TRUE(e.fill);
             const auto& g = std::get<doc::GradientFill>(e.fill->value);
             // Five entries were given and two dropped, the string "bad" and the number 7.
             // Positions are worked out from the three that remain, so they are 0, 50 and 100;
             // counted over all five, 00FF00 would sit at 75.
             ASSERT_EQ(g.stops.size(), 3U);
             EXPECT_FLOAT_EQ(g.stops[1].pos, 50);
             EXPECT_FLOAT_EQ(g.stops[2].pos, 100);
             EXPECT_FLOAT_EQ(g.angle, 90);
         }},
        {"a colour with a number sign and spaces", json::Value::object({{"fill", " #ff8800 "}}),
         [](const doc::TextEffects& e) {
             ASSERT_TRUE(e.fill);
             // The spaces around the value and the number sign are removed, and lower-case hex
             // digits are accepted.
             EXPECT_EQ(std::get<doc::SolidFill>(e.fill->value).color, (Rgb{0xFF, 0x88, 0x00}));
         }},
        {"an outline too wide", json::Value::object({{"outline", json::Value::object({{"width", 50}})}}),
         [](const doc::TextEffects& e) {
             ASSERT_TRUE(e.outline);
             // A width out of range is brought to the limit, 50 to 20, and not refused. The colour
             // wasn't given and becomes black.
             EXPECT_FLOAT_EQ(e.outline->width, 20);
             EXPECT_EQ(e.outline->color, (Rgb{0, 0, 0}));
         }},
        {"shadow angles wrap", json::Value::object({{"shadow", json::Value::object({{"angle", -90}})}}),
         [](const doc::TextEffects& e) {
             ASSERT_TRUE(e.shadow);
             // The angle is brought into one full turn instead of being cut at zero: -90 + 360 =
             // 270.
             EXPECT_FLOAT_EQ(e.shadow->angle, 270);
         }},
        {"a glow too large", json::Value::object({{"glow", 200}}),
         [](const doc::TextEffects& e) {
             ASSERT_TRUE(e.glow);
             EXPECT_FLOAT_EQ(e.glow->size, 150);
         }},
        {"a reflection too large", json::Value::object({{"reflection", json::Value::object({{"size", 150}})}}),
         [](const doc::TextEffects& e) {
             ASSERT_TRUE(e.reflection);
             EXPECT_FLOAT_EQ(e.reflection->size, 100);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = selected_text("effects here");
        const auto result = execute(session, "format.textEffects", c.params);
        ASSERT_TRUE(result) << result.error().message();
        EXPECT_EQ(last_undo_label(session), "Text Effects");
        // Stops here when no record was written, since the next line dereferences it.
        ASSERT_TRUE(first_run(session).textEffects);
        c.check(*first_run(session).textEffects);
    }
    // Clearing, and a glow of 0, leave no record.
    Session session = selected_text("effects here");
    ASSERT_TRUE(execute(session, "format.textEffects", json::Value::object({{"glow", 5}})));
    // The glow was the only effect, so switching it off must remove the whole record and not leave
    // an empty one behind.
    ASSERT_TRUE(execute(session, "format.textEffects", json::Value::object({{"glow", 0}})));
    EXPECT_FALSE(first_run(session).textEffects);
    ASSERT_TRUE(execute(session, "format.textEffects", json::Value::object({{"style", "glowing"}})));
    ASSERT_TRUE(execute(session, "format.textEffects", json::Value::object({{"clear", true}})));
    EXPECT_FALSE(first_run(session).textEffects);
}

TEST(TextEffects, RefusalsChangeNothing)
{
    // For `outline`, a string that can't be read as a colour gets a shorter message than a value
    // of the wrong type, such as true. For `fill` both mistakes share one message. The preset
    // `offsetbottom`, all in lower case, is refused.
    const std::pair<json::Value, std::string> cases[] = {
        {json::Value::object({{"style", "Sunset"}}), "unknown WordArt style `Sunset`"},
        {json::Value::object({{"fill", "blue"}}), "`fill`: a colour, \"none\", an object or null"},
        {json::Value::object({{"fill", 3}}), "`fill`: a colour, \"none\", an object or null"},
        {json::Value::object({{"outline", "thick"}}), "`outline`: a colour"},
        {json::Value::object({{"outline", true}}), "`outline`: a colour, \"none\", an object or null"},
        {json::Value::object({{"shadow", "offsetbottom"}}), "unknown shadow preset `offsetbottom`"},
        {json::Value::object({{"shadow", 4}}), "`shadow`: a preset name, an object or null"},
        {json::Value::object({{"glow", "big"}}), "`glow`: a size in points, an object or null"},
        {json::Value::object({{"reflection", 2}}), "`reflection`: true, an object or null"},
    };
    for (const auto& [params, text] : cases) {
        SCOPED_TRACE(text);
        Session session = selected_text("effects here");
        const auto result = execute(session, "format.textEffects", params);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind(), CommandErrorKind::BadParams);
        EXPECT_EQ(result.error().text(), text);
        // The text starts without effects, so a missing record shows that nothing was written
        // before the refusal.
        EXPECT_FALSE(first_run(session).textEffects);
    }
}

TEST(WordArt, InsertStylesAndTransforms)
{
    Session session = session_new(doc::document_from_plain_text("anchor"));
    session.selection = selection_caret(doc::body_pos(0, 0));
    const auto inserted = execute(session, "insert.wordArt", json::Value::object({{"transform", "textCircle"}}));
    ASSERT_TRUE(inserted) << inserted.error().message();
    EXPECT_EQ(last_undo_label(session), "WordArt");
    // This number is the way to the new text: the body paragraph holds the shape, and the words
    // are in the story it names.
    const auto story = static_cast<std::uint32_t>(*inserted->get("story")->as_u64());
    const doc::StoryRef ref = doc::StoryRef::part(story);
    const doc::Paragraph* text = doc::paragraph_at(session.document, ref, {0});
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Your text here");
    EXPECT_EQ(text->props().align, doc::ParaAlign::Center);
    EXPECT_EQ(first_run(session, ref).bold, true);
    EXPECT_EQ(first_run(session, ref).size, 36);
    ASSERT_TRUE(first_run(session, ref).textEffects);
    // The command leaves the whole new text selected, inside its own story and no longer in the
    // body.
    EXPECT_EQ(session.selection,
              (Selection{doc::story_start_pos(session.document, ref), doc::story_end_pos(session.document, ref)}));
    // The shape was inserted with the caret at offset 0, so it is the first object of the first
    // body paragraph.
    const auto* object = doc::object_at(*doc::paragraph_at(session.document, doc::StoryRef::body(), {0}), 0);
    const auto& shape = std::get<doc::InlineObject::Shape>(object->value);
    EXPECT_FLOAT_EQ(shape.h, shape.w) << "a circle's box is square";
    EXPECT_GE(shape.w, 72);
    ASSERT_TRUE(shape.extra.warp);
    EXPECT_EQ(shape.extra.warp->preset, "textCircle");
    EXPECT_EQ(shape.placement.wrap, doc::WrapKind::InFrontOfText);

    // The caret in the box: the whole text takes the style; the warp changes.
    session.selection = selection_caret(doc::Pos{ref, {0}, 2});
    ASSERT_TRUE(execute(session, "wordArt.style", json::Value::object({{"style", "hollow"}})));
    // "No fill" is a value of its own here: the record still has a fill, and that fill holds
    // NoFill.
    EXPECT_TRUE(std::holds_alternative<doc::NoFill>(first_run(session, ref).textEffects->fill->value));
    ASSERT_TRUE(execute(session, "wordArt.textOutline", json::Value::object({{"outline", "none"}})));
    // An outline of "none" likewise keeps the outline record, but without a colour.
    EXPECT_FALSE(first_run(session, ref).textEffects->outline->color);
    ASSERT_TRUE(execute(session, "wordArt.textFill", json::Value::object()));
    // Without a `fill` parameter the entry is removed altogether, which differs from the NoFill
    // that the hollow style set.
    EXPECT_FALSE(first_run(session, ref).textEffects->fill);
    const auto warped = execute(session, "wordArt.transform",
                                json::Value::object({{"preset", "textWave1"}, {"adj", 5000000000.0}}));
    ASSERT_TRUE(warped) << warped.error().message();
    EXPECT_EQ(*warped->get("transform"), json::Value("textWave1"));
    // Fetched from the document again, since `shape` above was read before the transform.
    const auto& bent = std::get<doc::InlineObject::Shape>(
        doc::object_at(*doc::paragraph_at(session.document, doc::StoryRef::body(), {0}), 0)->value);
    ASSERT_TRUE(bent.extra.warp);
    ASSERT_EQ(bent.extra.warp->adj.size(), 1U);
    // The given 5000000000 is too large for a 32-bit integer; it is limited to 100000000 and not
    // refused.
    EXPECT_EQ(bent.extra.warp->adj[0].second, 100000000);
    const auto straight = execute(session, "wordArt.transform", json::Value::object({{"preset", "none"}}));
    ASSERT_TRUE(straight);
    EXPECT_TRUE(straight->get("transform")->is_null());

    // The caret is still in the WordArt box here, so the wordArt commands fail because of their
    // parameters and not for want of a shape.
    const std::pair<std::pair<std::string_view, json::Value>, std::string> refusals[] = {
        {{"insert.wordArt", json::Value::object({{"style", "neon"}})}, "unknown WordArt style `neon`"},
        {{"insert.wordArt", json::Value::object({{"transform", "textSpiral"}})}, "unknown text warp `textSpiral`"},
        {{"wordArt.style", json::Value::object()}, "`style` (string) is required"},
        {{"wordArt.transform", json::Value::object({{"preset", 3}})}, "`preset` (string) is required"},
    };
    for (const auto& [call, text] : refusals) {
        SCOPED_TRACE(text);
        const auto result = execute(session, call.first, call.second);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().text(), text);
    }
    session.selection = selection_caret(doc::body_pos(0, 4));
    // The preset is valid this time; what is missing is a shape, because the caret is now in the
    // body text.
    const auto none = execute(session, "wordArt.transform", json::Value::object({{"preset", "textWave1"}}));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().text(), "select a shape or WordArt first");
}

TEST(WordArt, TheTextIsCleanedAndBounded)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // Blank text and text made of control characters alone fall back to the placeholder. In the
    // third case the tab and the three bytes of U+FFFC, the object replacement character, are
    // dropped. The literal is split before "c" because c is a hex digit and would be read as part
    // of the escape \xBC.
    const Case cases[] = {
        {"   ", "Your text here"},
        {"\x01\x02", "Your text here"},
        {"a\tb\xEF\xBF\xBC" "c", "abc"},
        {std::string(1200, 'x'), std::string(1000, 'x')},
    };
    for (const auto& c : cases) {
        // Shortened because one expected text is 1000 characters long.
        SCOPED_TRACE(c.expected.substr(0, 20));
        Session session = session_new(doc::document_from_plain_text("anchor"));
        session.selection = selection_caret(doc::body_pos(0, 0));
        const auto inserted = execute(session, "insert.wordArt", json::Value::object({{"text", c.text}}));
        ASSERT_TRUE(inserted) << inserted.error().message();
        const auto story = static_cast<std::uint32_t>(*inserted->get("story")->as_u64());
        EXPECT_EQ(doc::paragraph_at(session.document, doc::StoryRef::part(story), {0})->text(), c.expected);
        const auto& shape = std::get<doc::InlineObject::Shape>(
            doc::object_at(*doc::paragraph_at(session.document, doc::StoryRef::body(), {0}), 0)->value);
        // The height is the same for a few letters as for 1000 characters, while the width grows
        // no further than 468.
        EXPECT_FLOAT_EQ(shape.h, 55.8F);
        EXPECT_LE(shape.w, 468);
    }
}

}
}

/*
 * Builds the documents, wheel turns and key states the canvas tests start from, and turns command
 * parameters into text they can compare. Documents are typed through engine commands, so a refused
 * command fails the calling test. A new paragraph follows each text, and the caret then goes back
 * to the start.
 */
#include "canvas_fixtures.h"

namespace calvera::ui {
namespace canvas_fixtures {

AppState state_with_paragraphs(int paragraphs, doc::Document document)
{
    AppState state{engine::session_new(std::move(document))};
    const std::string words = "Words that fill a line of the page and then some more words after them. ";
    for (int i = 0; i < paragraphs; ++i) {
        std::string text;
        for (int k = 0; k < 4; ++k)
            text += words;
        EXPECT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", text}})));
        EXPECT_TRUE(engine::execute(state.session, "text.newParagraph", json::Value::object()));
    }
    EXPECT_TRUE(engine::execute(state.session, "caret.docStart", json::Value::object()));
    return state;
}

WheelEvent wheel_lines(float lines, bool ctrl)
{
    WheelEvent wheel;
    wheel.unit = WheelUnit::Line;
    wheel.delta = Point2{0, lines};
    wheel.modifiers.ctrl = ctrl;
    return wheel;
}

std::string json_text(const json::Value& value)
{
    json::StringSink sink;
    json::CompactWriter writer(sink);
    (void)json::write_value(writer, value);
    return sink.take();
}

Modifiers with(bool shift, bool ctrl, bool alt)
{
    Modifiers keys;
    keys.shift = shift;
    // Ctrl and the command modifier go together, so a chord is recognised whichever of the two is
    // read.
    keys.ctrl = keys.command = ctrl;
    keys.alt = alt;
    return keys;
}

}
}

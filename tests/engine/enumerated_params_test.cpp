// Parameters that name one of a fixed list of values: a text outside the list is refused by the
// one shared reader, with one message shape, before anything changes.

#include "command_cases.h"
#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::engine {
namespace {

// The list is part of the message compared below, so the names and their order must agree exactly
// with what the command reports.
constexpr const char* kUnderlineNames =
    "none, single, words, double, thick, dotted, dash, dotDash, dotDotDash, wave, doubleWave";
// Paragraph and page borders share this list. It differs from the underline names, for example in
// having "triple" and lacking "words".
constexpr const char* kBorderStyleNames = "none, single, double, dotted, dashed, thick, triple, dotDash, wave";

TEST(EnumeratedParams, NamesOutsideTheListAreRefusedAndChangeNothing)
{
    struct Case {
        std::string id;
        json::Value params;
        std::string message;
    };
    // A style one level down, inside the `top` side. The message still speaks of plain `style`,
    // without the path that leads to it, and the width beside it is a valid number, so the name
    // alone causes the refusal.
    const json::Value zigzag_top =
        json::Value::object({{"top", json::Value::object({{"style", "zigzag"}, {"width", 1}})}});
    // The cases mix a bad name as the sole parameter with a bad name beside a valid one, such as
    // kind "bottom" with style "zigzag". The valid one must not take effect before the other is
    // refused, which the document comparison below would show.
    const Case cases[] = {
        {"format.underline", json::Value::object({{"style", "bogus"}}),
         std::string("bad parameters: `style` is one of ") + kUnderlineNames},
        // Names are matched exactly: another letter case is no name.
        {"format.underline", json::Value::object({{"style", "Double"}, {"value", true}}),
         std::string("bad parameters: `style` is one of ") + kUnderlineNames},
        {"format.changeCase", json::Value::object({{"mode", "Upper"}}),
         "bad parameters: `mode` is one of sentence, lower, upper, title, toggle"},
        {"para.borders", json::Value::object({{"kind", "bottom"}, {"style", "zigzag"}}),
         std::string("bad parameters: `style` is one of ") + kBorderStyleNames},
        {"para.borders", json::Value::object({{"kind", "diagonal"}}),
         "bad parameters: `kind` is one of bottom, top, left, right, none, all, outside, inside, horizontalLine"},
        {"para.borders", json::Value::object({{"sides", zigzag_top}}),
         std::string("bad parameters: `style` is one of ") + kBorderStyleNames},
        // Alignment names keep the message of their own command.
        {"para.align", json::Value::object({{"value", "middle"}}), "bad parameters: unknown alignment `middle`"},
        {"design.pageBorders", json::Value::object({{"style", "zigzag"}}),
         std::string("bad parameters: `style` is one of ") + kBorderStyleNames},
        {"design.pageBorders", json::Value::object({{"sides", zigzag_top}}),
         std::string("bad parameters: `style` is one of ") + kBorderStyleNames},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " " + c.params.to_compact());
        // A new session for each case keeps one command's outcome from hiding or causing
        // another's.
        auto session = session_new(doc::document_from_plain_text("hello"));
        // Offsets 0 to 5 cover the five letters of "hello", so the formatting commands have text
        // to change and an accepted name would leave a trace in the document.
        session.selection = testing::body_selection({0, 0, 0, 5});
        // A copy taken before the command and compared as a whole afterwards, so a change to any
        // part of the document fails the case, not just one to the formatting named.
        const auto document = session.document;
        const auto result = execute(session, c.id, c.params);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), c.message);
        EXPECT_EQ(session.document, document);
    }
}

// The other side of the refusals above: these calls need to succeed, and the resulting formatting
// isn't checked. A number or a boolean where a name is expected isn't read as a wrong name; the
// command runs as if the parameter weren't there.
TEST(EnumeratedParams, ListedNamesAndFileWordsAreTakenAndOtherTypesCountAsAbsent)
{
    struct Case {
        std::string id;
        json::Value params;
    };
    // "dashLongHeavy" and "dashSmallGap" are accepted although neither stands in the lists printed
    // by the error messages, so those lists are not all that the reader takes. The 7 and the false
    // are the values of another type.
    const Case cases[] = {
        {"format.underline", json::Value::object({{"style", "doubleWave"}})},
        // The word-processing files' words for a value are names too.
        {"format.underline", json::Value::object({{"style", "dashLongHeavy"}})},
        {"para.borders", json::Value::object({{"kind", "outside"}, {"style", "dashSmallGap"}})},
        {"format.underline", json::Value::object({{"style", 7}})},
        {"format.changeCase", json::Value::object({{"mode", "toggle"}})},
        {"para.borders", json::Value::object({{"kind", "horizontalLine"}, {"style", "triple"}})},
        {"para.borders", json::Value::object({{"kind", false}})},
        {"design.pageBorders", json::Value::object({{"style", "dashed"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " " + c.params.to_compact());
        auto session = session_new(doc::document_from_plain_text("hello"));
        session.selection = testing::body_selection({0, 0, 0, 5});
        const auto result = execute(session, c.id, c.params);
        EXPECT_TRUE(result.has_value()) << (result ? std::string() : result.error().message());
    }
}

}
}

/*
 * Applies character formatting commands to small documents and reads back the properties they
 * leave. The selection is set first, because it decides where a command writes: to the selected
 * text, to the word around a caret, or to the typing properties when the caret is in no word. Then
 * the command goes through the executor, and the result is read from a character, the paragraph
 * mark or the session.
 */
#include "engine/cmd/text/format_char.h"

#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

// Points into the session's document, so the tests read it after the last command has run.
const doc::Paragraph& first(const Session& session)
{
    return *doc::paragraph_at(session.document, doc::StoryRef::body(), {0});
}

// A failed ASSERT_TRUE here leaves this helper, not the test that called it, so the test goes on
// and its own checks run as well.
void run(Session& session, std::string_view id, json::Value params = json::Value::object())
{
    auto result = execute(session, id, params);
    ASSERT_TRUE(result.has_value()) << id << ": " << result.error().message();
}

// Offset 2 is inside "hello". Its first and last letters, 0 and 4, turn bold, the "w" at 6 stays
// without a value, and the caret doesn't move.
TEST(FormatChar, CaretInsideWordFormatsTheWord)
{
    auto session = session_new(doc::document_from_plain_text("hello world"));
    session.selection = selection_caret(doc::body_pos(0, 2));
    run(session, "format.bold");
    EXPECT_EQ(doc::char_props_at(first(session), 0).bold, std::optional(true));
    EXPECT_EQ(doc::char_props_at(first(session), 4).bold, std::optional(true));
    EXPECT_FALSE(doc::char_props_at(first(session), 6).bold.has_value());
    EXPECT_EQ(session.selection, selection_caret(doc::body_pos(0, 2)));
}

// Offset 5 is the end of "hello", which doesn't count as inside the word. The text stays as it is,
// and bold waits in the typing properties for what is typed next.
TEST(FormatChar, CaretBetweenWordsSetsTypingProps)
{
    auto session = session_new(doc::document_from_plain_text("hello world"));
    session.selection = selection_caret(doc::body_pos(0, 5));
    run(session, "format.bold");
    ASSERT_TRUE(session.typing_props.has_value());
    EXPECT_EQ(session.typing_props->bold, std::optional(true));
    EXPECT_FALSE(doc::char_props_at(first(session), 0).bold.has_value());
}

// A word is found only when the caret has word characters on both sides.
TEST(FormatChar, WordRangeAtCaret)
{
    struct Case {
        std::string text;
        std::uint64_t off;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> word;
    };
    // The apostrophe and the underscore belong to a word, so "don't" is 0 to 5 and "a_b" is 0 to
    // 3. The hyphen doesn't, so offset 4 in "well-known" is the end of "well" and gives nothing,
    // like both ends of "hello".
    const Case cases[] = {
        {"don't go", 3, std::pair<std::uint64_t, std::uint64_t>{0, 5}},
        {"a_b c", 1, std::pair<std::uint64_t, std::uint64_t>{0, 3}},
        {"well-known", 4, std::nullopt},
        {"hello", 5, std::nullopt},
        {"hello", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto session = session_new(doc::document_from_plain_text(c.text));
        session.selection = selection_caret(doc::body_pos(0, c.off));
        const auto range = selection_or_word_range(session);
        // Has to be fatal: past it, a range that was found means c.word holds a value too, and the
        // lines below read it.
        ASSERT_EQ(range.has_value(), c.word.has_value());
        if (range) {
            EXPECT_EQ(range->first.off, c.word->first);
            EXPECT_EQ(range->second.off, c.word->second);
        }
    }
}

// An empty paragraph has no characters to format, so the edit goes to its mark and to the typing
// properties as well.
TEST(FormatChar, EmptyParagraphMarkTakesTheEdit)
{
    auto session = session_new(doc::new_document());
    run(session, "format.italic");
    EXPECT_EQ(first(session).mark().italic, std::optional(true));
    EXPECT_EQ(session.typing_props->italic, std::optional(true));
}

// Each case runs its steps on the whole of "hello" and reads one character afterwards.
TEST(FormatChar, TogglesFollowTheCollectedFormats)
{
    struct Case {
        std::vector<std::pair<std::string, json::Value>> steps;
        std::optional<bool> bold;
        std::optional<doc::VertAlign> vert;
    };
    // Bold switched off is stored as false, not as no value, so two toggles end in false.
    // Subscript and superscript share one property: the later replaces the earlier, and
    // superscript given twice ends at Baseline.
    const Case cases[] = {
        {{{"format.bold", json::Value::object()}}, true, std::nullopt},
        {{{"format.bold", json::Value::object()}, {"format.bold", json::Value::object()}}, false, std::nullopt},
        {{{"format.bold", json::Value::object({{"value", "yes"}})}}, true, std::nullopt},
        {{{"format.bold", json::Value::object({{"value", false}})}}, false, std::nullopt},
        {{{"format.subscript", json::Value::object()}, {"format.superscript", json::Value::object()}}, std::nullopt,
         doc::VertAlign::Superscript},
        {{{"format.superscript", json::Value::object()}, {"format.superscript", json::Value::object()}},
         std::nullopt, doc::VertAlign::Baseline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps.front().first + " x" + std::to_string(c.steps.size()));
        auto session = session_new(doc::document_from_plain_text("hello"));
        session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 5)};
        for (const auto& [id, params] : c.steps)
            run(session, id, params);
        const auto& props = doc::char_props_at(first(session), 1);
        EXPECT_EQ(props.bold, c.bold);
        EXPECT_EQ(props.vertAlign, c.vert);
    }
}

TEST(FormatChar, Underlines)
{
    struct Case {
        std::string id;
        json::Value params;
        int repeat;
        doc::UnderlineKind kind;
    };
    // A value of false wins over a style, so wave with false gives None. A plain underline given
    // twice is off again, while a double underline given twice stays.
    const Case cases[] = {
        {"format.underline", json::Value::object({{"style", "wave"}, {"value", false}}), 1, doc::UnderlineKind::None},
        {"format.underline", json::Value::object({{"style", "dotDotDash"}}), 1, doc::UnderlineKind::DotDotDash},
        {"format.underline", json::Value::object(), 2, doc::UnderlineKind::None},
        {"format.doubleUnderline", json::Value::object(), 2, doc::UnderlineKind::Double},
        {"format.wordUnderline", json::Value::object(), 1, doc::UnderlineKind::Words},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " " + c.params.to_compact());
        auto session = session_new(doc::document_from_plain_text("hello"));
        session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 5)};
        for (int i = 0; i < c.repeat; ++i)
            run(session, c.id, c.params);
        EXPECT_EQ(doc::char_props_at(first(session), 1).underline, std::optional(c.kind));
    }
}

TEST(FormatChar, SizesRoundAndStep)
{
    struct Case {
        std::string id;
        json::Value params;
        float start;
        float expected;
    };
    // Sizes go to the nearest half point, halves upwards: 11.3 becomes 11.5, 10.25 becomes 10.5
    // and 10.75 becomes 11. Growing past 72 goes by tens, 72 to 80 and 100 to 110, and shrinking
    // from 100 comes back to 72. The two commands ending in 1 step by one point, with 1638 as the
    // top.
    const Case cases[] = {
        {"format.size", json::Value::object({{"size", 11.3}}), 12, 11.5F},
        {"format.size", json::Value::object({{"size", 10.25}}), 12, 10.5F},
        {"format.size", json::Value::object({{"size", 10.75}}), 12, 11},
        {"format.growFont", json::Value::object(), 11, 12},
        {"format.growFont", json::Value::object(), 72, 80},
        {"format.growFont", json::Value::object(), 100, 110},
        {"format.shrinkFont", json::Value::object(), 12, 11},
        {"format.shrinkFont", json::Value::object(), 10.5F, 10},
        {"format.shrinkFont", json::Value::object(), 8, 1},
        {"format.shrinkFont", json::Value::object(), 100, 72},
        {"format.growFont1", json::Value::object(), 1638, 1638},
        {"format.shrinkFont1", json::Value::object(), 10.5F, 9.5F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " from " + std::to_string(c.start));
        auto session = session_new(doc::document_from_plain_text("hello"));
        session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 5)};
        // The starting size is set by a command too, so each start must be a half-point value that
        // rounding leaves alone.
        run(session, "format.size", json::Value::object({{"size", c.start}}));
        run(session, c.id, c.params);
        const auto& props = doc::char_props_at(first(session), 1);
        EXPECT_EQ(props.size, std::optional(c.expected));
        // The complex-script size has to follow the ordinary one at each step.
        EXPECT_EQ(props.sizeCs, std::optional(c.expected));
    }
}

TEST(FormatChar, FontNamesAreTrimmed)
{
    auto session = session_new(doc::document_from_plain_text("hello"));
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 5)};
    // The name sets both the ordinary and the complex-script font, while eastAsia sets its own
    // property beside them.
    run(session, "format.font", json::Value::object({{"name", "  Arial "}, {"eastAsia", "Microsoft YaHei"}}));
    const auto& props = doc::char_props_at(first(session), 1);
    EXPECT_EQ(props.font, base::OptStr("Arial"));
    EXPECT_EQ(props.fontCs, base::OptStr("Arial"));
    EXPECT_EQ(props.fontEa, base::OptStr("Microsoft YaHei"));
}

// The selection runs over three empty paragraphs and holds no characters, yet one set of formats
// still comes back.
TEST(FormatChar, CollectedFormatsNeverEmpty)
{
    auto session = session_new(doc::document_from_plain_text("\n\n"));
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(2, 0)};
    EXPECT_EQ(collect_selection_formats(session).size(), 1U);
}

}
}

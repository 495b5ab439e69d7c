/*
 * Types text into a session one character at a time and checks what automatic correction makes of
 * it. The small helpers feed single characters and paragraph breaks through the same executor
 * commands, so a correction happens as soon as its separator or Enter arrives, and the tests then
 * read the body paragraphs, character properties, caret and undo stack. Other tests call the word
 * lookup, the ordinal check and the preference clean-up directly, without a session. Preferences
 * are changed before typing starts, because corrections take place during the typing itself.
 */
#include "engine/cmd/tools/autoformat.h"

#include "command_cases.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/tools/autocorrect.h"
#include "engine/executor.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

void type(Session& session, std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = base::utf8::decode(text, i).length;
        auto result = execute(session, "text.insert", json::Value::object({{"text", std::string(text.substr(i, length))}}));
        ASSERT_TRUE(result.has_value()) << result.error().message();
        i += length;
    }
}

void enter(Session& session)
{
    auto result = execute(session, "text.newParagraph", json::Value::object());
    ASSERT_TRUE(result.has_value()) << result.error().message();
}

// The caret goes to the end of the body before typing, so with the start text "text\n" the typed
// characters land in the empty second paragraph.
Session typed_session(std::string_view start, std::string_view typed)
{
    auto session = session_new(doc::document_from_plain_text(start));
    session.selection = selection_caret(doc::story_end_pos(session.document, doc::StoryRef::body()));
    type(session, typed);
    return session;
}

TEST(AutoFormat, TypingCorrectsTheWordBeforeTheSeparator)
{
    struct Case {
        std::string typed;
        std::string expected;
    };
    // Most cases begin with "X " so that the word under test is not the first of its sentence and
    // gains no capital from that. Cases without it test sentence capitals too: "see approx. next "
    // gains one at the start but none after the abbreviation, while "end. next " gains both.
    const Case cases[] = {
        {"X teh ", "X the "},
        {"X teh.", "X the."},
        {"Teh ", "The "},
        {"X tEH ", "X The "},
        {"X THis ", "X This "},
        {"X CDs ", "X CDs "},
        {"X THE ", "X THE "},
        {"X (THis) ", "X (This) "},
        {"X cAPS ", "X Caps "},
        {"X iOS ", "X iOS "},
        {"X wait... ", "X wait\u2026 "},
        {"X ... ", "X \u2026 "},
        {"X hi:-) ", "X hi\u263A "},
        {"end. next ", "End. Next "},
        {"see approx. next ", "See approx. next "},
        {"J. next ", "J. next "},
        {"wait.. next ", "Wait.. next "},
        {"X on monday ", "X on Monday "},
        {"X 1/2 ", "X \u00BD "},
        // Arabic text takes the symbol corrections but not the English word list.
        {"\u0633\u0644\u0627\u0645 (c) ", "\u0633\u0644\u0627\u0645 \u00A9 "},
        {"X well -- known ", "X well \u2013 known "},
        {"X well - known ", "X well \u2013 known "},
        {"X well--known ", "X well\u2014known "},
        {"-- x ", "-- x "},
        {"\"", "\u201C"},
        {"a\"", "a\u201D"},
        {"(\"", "(\u201C"},
        {"\u2014'", "\u2014\u2018"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto session = typed_session("", c.typed);
        EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{c.expected});
        EXPECT_EQ(session.selection.focus.off, c.expected.size());
    }
}

TEST(AutoFormat, DashesLookAtTheTextBeforeTheSpace)
{
    // The text after the last " -- " holds a space: no dash.
    auto session = session_new(doc::document_from_plain_text("A -- b c"));
    // Offset 8 is the end of "A -- b c", so the one typed space closes the word "c" and not "b".
    session.selection = selection_caret(doc::body_pos(0, 8));
    type(session, " ");
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"A -- b c "});
}

TEST(AutoFormat, ArabicLanguageSkipsTheWordList)
{
    auto session = session_new(doc::document_from_plain_text(""));
    // The typed letters are Latin, so detection is off to let the language set on the styles
    // decide.
    session.options.detectLanguage = false;
    for (auto& style : session.document.styles.make_mut().styles)
        style.chr.lang = base::OptStr("ar-SA");
    // The default character properties get the language as well as every style, so no level of the
    // formatting leaves the text English.
    session.document.styles.make_mut().defaultChr.lang = base::OptStr("ar-SA");
    type(session, "X teh ");
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"X teh "});
}

// The correction is an undo step of its own on top of the typing. The first undo brings back "X
// teh " with its final space, and the second removes all six characters at once, because the
// single inserts share one step.
TEST(AutoFormat, OneUndoRestoresTheTextAsTyped)
{
    auto session = typed_session("", "X teh ");
    ASSERT_EQ(session.undo_stack.back()->label, kAutoFormatLabel);
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"X teh "});
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{""});
}

// The space is sent raw as well, because it is the separator that would otherwise correct the word
// before it. The quote stays straight for the same reason.
TEST(AutoFormat, RawTextIsTypedAsGiven)
{
    auto session = session_new(doc::document_from_plain_text(""));
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "\""}, {"raw", true}})));
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "teh"}, {"raw", true}})));
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", " "}, {"raw", true}})));
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"\"teh "});
}

// One line mixes a quote, a listed word and a spaced double hyphen, so the single switch has to
// hold back several kinds of correction at once.
TEST(AutoFormat, SwitchedOffChangesNothing)
{
    auto session = session_new(doc::document_from_plain_text(""));
    session.options.autocorrect.enabled = false;
    type(session, "\"teh -- x\" 1. ");
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"\"teh -- x\" 1. "});
}

TEST(AutoFormat, OrdinalsAndLinks)
{
    auto session = typed_session("", "the 21st ");
    const auto& paragraph = testing::body_paragraph(session, 0);
    // The properties at an offset are those of the character that ends there. In "the 21st "
    // offset 7 reads the "s" and offset 6 reads the "1", so only the suffix is raised.
    EXPECT_EQ(doc::char_props_at(paragraph, 7).vertAlign, std::optional(doc::VertAlign::Superscript));
    EXPECT_NE(doc::char_props_at(paragraph, 6).vertAlign, std::optional(doc::VertAlign::Superscript));

    // 11 takes "th" in spite of its last digit, 21 takes "st", and a capital suffix is refused.
    // The last number has the right suffix but ten digits, which is too long to count as an
    // ordinal.
    for (const auto* text : {"11st", "21th", "1ST", "1234567890th"})
        EXPECT_FALSE(is_english_ordinal(text)) << text;
    // The exception for the teens looks at the last two digits, so 112 takes "th" as 12 does.
    for (const auto* text : {"0th", "11th", "21st", "112th", "3rd"})
        EXPECT_TRUE(is_english_ordinal(text)) << text;

    auto linked = typed_session("", "see www.example.com). next");
    const auto& with_link = testing::body_paragraph(linked, 0);
    // The address fills bytes 4 to 19, so offsets 5 and 19 read its first and last letters. The
    // closing bracket and full stop after it stay outside the link, and the target gains the
    // scheme that was not typed.
    EXPECT_EQ(doc::char_props_at(with_link, 5).link, base::OptStr("http://www.example.com"));
    EXPECT_EQ(doc::char_props_at(with_link, 19).link, base::OptStr("http://www.example.com"));
    EXPECT_FALSE(doc::char_props_at(with_link, 21).link.has_value());
    EXPECT_FALSE(doc::char_props_at(with_link, 25).link.has_value());
}

// The last argument lets the English word list take part: with false "teh" finds nothing, while
// the symbol for "(c)" is still found. Capitals carry over for "TEH", but the mixed "tEH" has no
// match here, although typing it ends in "The".
TEST(AutoFormat, Lookup)
{
    AutoCorrectPrefs prefs;
    EXPECT_EQ(autocorrect_lookup(prefs, "teh", true), std::optional<std::string>("the"));
    EXPECT_EQ(autocorrect_lookup(prefs, "TEH", true), std::optional<std::string>("The"));
    EXPECT_EQ(autocorrect_lookup(prefs, "tEH", true), std::nullopt);
    EXPECT_EQ(autocorrect_lookup(prefs, "i", true), std::optional<std::string>("I"));
    EXPECT_EQ(autocorrect_lookup(prefs, "teh", false), std::nullopt);
    EXPECT_EQ(autocorrect_lookup(prefs, "(c)", false), std::optional<std::string>("\u00A9"));
    prefs.fractions = false;
    EXPECT_EQ(autocorrect_lookup(prefs, "1/2", true), std::nullopt);
    // An entry of the user's own wins over the built-in one for the same word.
    prefs.entries = {{"teh", "tea"}};
    EXPECT_EQ(autocorrect_lookup(prefs, "teh", true), std::optional<std::string>("tea"));
    prefs.entries.clear();
    // With the user's entry gone the built-in correction would apply again, so the removed list is
    // what silences it.
    prefs.removed = {"teh"};
    EXPECT_EQ(autocorrect_lookup(prefs, "teh", true), std::nullopt);

    AutoCorrectPrefs many;
    // The remainder makes 12000 entries out of 11000 names, with w0 to w999 coming twice. In the
    // order pushed w9999 is the ten-thousandth, so the surplus is cut from the end.
    for (int i = 0; i < 12000; ++i)
        many.entries.emplace_back("w" + std::to_string(i % 11000), "x");
    const auto clean = sanitize_autocorrect_prefs(many);
    ASSERT_EQ(clean.entries.size(), kMaxAutoCorrectEntries);
    EXPECT_EQ(clean.entries.back().first, "w9999");

    AutoCorrectPrefs exceptions;
    // Exceptions are matched without regard to case: "E.G." takes out the built-in "e.g.", and
    // "Abc." is added in small letters. The result comes back sorted.
    exceptions.exceptionsRemoved = {"E.G."};
    exceptions.exceptions = {"Abc."};
    const auto effective = effective_autocorrect_exceptions(exceptions);
    EXPECT_EQ(std::count(effective.begin(), effective.end(), "e.g."), 0);
    EXPECT_EQ(std::count(effective.begin(), effective.end(), "abc."), 1);
    EXPECT_TRUE(std::is_sorted(effective.begin(), effective.end()));
}

// The typed marker is consumed: "1. " at the start of a paragraph leaves it empty, with a
// numbering and the list style. After an "X" the same characters are plain text.
TEST(AutoFormat, AutomaticLists)
{
    auto session = typed_session("", "1. ");
    auto paragraph = testing::body_paragraph(session, 0);
    EXPECT_EQ(paragraph.text(), "");
    ASSERT_TRUE(paragraph.props().numbering.has_value());
    EXPECT_NE(paragraph.props().numbering->num, 0U);
    EXPECT_EQ(paragraph.props().style, base::OptStr("ListParagraph"));

    auto later = typed_session("", "X1. ");
    EXPECT_FALSE(testing::body_paragraph(later, 0).props().numbering.has_value());

    auto off = session_new(doc::document_from_plain_text(""));
    off.options.autocorrect.numbering = false;
    type(off, "1. ");
    EXPECT_EQ(testing::body_paragraphs(off), std::vector<std::string>{"1. "});

    // Two bullets in successive paragraphs share one list.
    auto bullets = session_new(doc::document_from_plain_text("\n"));
    // The start text holds two empty paragraphs, so the caret is set by hand to the first, as a
    // new document would otherwise be typed into at its end.
    bullets.selection = selection_caret(doc::body_pos(0, 0));
    type(bullets, "* ");
    bullets.selection = selection_caret(doc::body_pos(1, 0));
    type(bullets, "* ");
    const auto first = testing::body_paragraph(bullets, 0).props().numbering;
    const auto second = testing::body_paragraph(bullets, 1).props().numbering;
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->num, second->num);
}

TEST(AutoFormat, EnterConversions)
{
    {
        SCOPED_TRACE("three hyphens under a paragraph");
        // The hyphens stand in a paragraph below "text". Enter removes that paragraph and gives
        // the one above a bottom border.
        auto session = typed_session("text\n", "---");
        enter(session);
        EXPECT_EQ(testing::body_paragraphs(session), (std::vector<std::string>{"text", ""}));
        const auto& borders = testing::body_paragraph(session, 0).props().borders;
        ASSERT_TRUE(borders && borders->bottom);
        EXPECT_EQ(borders->bottom->style, doc::BorderStyle::Single);
        EXPECT_FLOAT_EQ(borders->bottom->width, 0.75F);
        EXPECT_EQ(session.undo_stack.back()->label, kAutoFormatLabel);
        // Undo takes back only the conversion, so the hyphens return and the paragraph made by
        // Enter stays.
        ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
        EXPECT_EQ(testing::body_paragraphs(session), (std::vector<std::string>{"text", "---", ""}));
    }
    {
        SCOPED_TRACE("a border line as the first paragraph");
        // With no paragraph above to take the border, the line's own paragraph is emptied and
        // keeps it. The new paragraph must not inherit the border, and the caret moves there.
        auto session = typed_session("", "===");
        enter(session);
        EXPECT_EQ(testing::body_paragraphs(session), (std::vector<std::string>{"", ""}));
        const auto& borders = testing::body_paragraph(session, 0).props().borders;
        ASSERT_TRUE(borders && borders->bottom);
        EXPECT_EQ(borders->bottom->style, doc::BorderStyle::Double);
        EXPECT_FALSE(testing::body_paragraph(session, 1).props().borders);
        EXPECT_EQ(session.selection, selection_caret(doc::body_pos(1, 0)));
    }
    // Two characters are too few for a border line, and three of mixed kinds are not one either,
    // so both stay as text.
    for (const auto* text : {"--", "-=-"}) {
        SCOPED_TRACE(text);
        auto session = typed_session("", text);
        enter(session);
        EXPECT_EQ(testing::body_paragraphs(session), (std::vector<std::string>{text, ""}));
    }
    {
        SCOPED_TRACE("a plus-and-hyphen line");
        // The runs of hyphens set the column proportions: four and two share the width of 468 as
        // about 312 and 156. A paragraph still follows the table, and the caret goes into the
        // first cell.
        auto session = typed_session("", "+----+--+");
        enter(session);
        ASSERT_EQ(session.document.body.size(), 2U);
        const auto* table = session.document.body[0]->table();
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->grid.size(), 2U);
        EXPECT_NEAR(table->grid[0], 2 * table->grid[1], 0.01);
        EXPECT_NEAR(table->grid[0] + table->grid[1], 468, 0.01);
        EXPECT_EQ(session.selection, selection_caret(doc::Pos{doc::StoryRef::body(), {0, 0, 0, 0}, 0}));
    }
    {
        SCOPED_TRACE("sample text");
        // The arguments are paragraphs, then sentences in each. The empty last paragraph comes
        // from Enter.
        const std::pair<std::string, std::vector<std::string>> requests[] = {
            {"=rand(2,1)", {"A blank page leaves room for a new idea.", "A blank page leaves room for a new idea.", ""}},
        };
        for (const auto& [request, expected] : requests) {
            auto session = typed_session("", request);
            enter(session);
            EXPECT_EQ(testing::body_paragraphs(session), expected);
        }
        // A missing, zero, too large or unreadable argument gives the default of five paragraphs
        // with three sentences each. "=rand(2,x)" does not even keep its valid 2. The sixth block
        // is the empty paragraph after them.
        for (const auto* request : {"=rand()", "=rand(0)", "=rand(201)", "=rand(2,x)"}) {
            SCOPED_TRACE(request);
            auto session = typed_session("", request);
            enter(session);
            ASSERT_EQ(session.document.body.size(), 6U);
            EXPECT_EQ(testing::body_paragraph(session, 4).text(),
                      "A blank page leaves room for a new idea. The morning light falls across a notebook on the "
                      "desk. Small changes in spacing can give a story a different rhythm.");
        }
        // The space after the comma is accepted. Three paragraphs and the empty one make four
        // blocks, and the fifth sentence is the passage's second again, as a cycle of three gives.
        auto five = typed_session("", "=lorem(3, 5)");
        enter(five);
        ASSERT_EQ(five.document.body.size(), 4U);
        EXPECT_TRUE(testing::body_paragraph(five, 2).text().ends_with(
            "elit. Sed do eiusmod tempor incididunt ut labore et dolore magna aliqua."));
    }
    {
        SCOPED_TRACE("Enter corrects the last word");
        // No separator is typed, so Enter itself has to end the word and correct it before the
        // paragraph breaks.
        auto session = typed_session("", "X teh");
        enter(session);
        EXPECT_EQ(testing::body_paragraphs(session), (std::vector<std::string>{"X the", ""}));
    }
}

}
}

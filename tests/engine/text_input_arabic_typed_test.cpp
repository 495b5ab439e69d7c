/*
 * Tests what happens as text is typed: the page direction and language tags that follow from its
 * script, the splitting into paragraphs, the replacing of selected or following text, and the
 * style of a new paragraph. Options and pending properties are set on the session before the
 * command runs, because the command acts on them while it inserts. Most tests go through execute,
 * while the separator test calls insert_text_at_caret directly. Positions are byte offsets, two
 * for an Arabic letter.
 */
#include "engine/cmd/text/text_input.h"

#include "text_input_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace text_input_fixtures;

TEST(TextInput, ArabicTypedFirstTurnsAnUntouchedDocument)
{
    const std::string arabic = "\u0645\u0631\u062D\u0628\u0627";
    struct Case {
        std::string name;
        std::string before;
        bool from_file;
        bool fixed;
        bool on;
        bool rtl;
    };
    // The page turns only if the document is new, holds no Latin letters yet, has no fixed
    // direction and the option is on. The four cases that expect no turn each break one of these
    // conditions. Digits and spaces don't count as text with a direction, so "12 " still allows
    // the turn.
    const Case cases[] = {
        {"a new document", "", false, false, true, true},
        {"digits only so far", "12 ", false, false, true, true},
        {"after Latin text", "hi ", false, false, true, false},
        {"a document from a file", "", true, false, true, false},
        {"a document whose direction is fixed", "", false, true, true, false},
        {"the option off", "", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_new(doc::document_from_plain_text(c.before));
        if (c.from_file)
            session.file_path = "/some/where.docx";
        session.direction_fixed = c.fixed;
        session.options.autoPageDirection = c.on;
        session.selection = selection_caret(doc::body_pos(0, c.before.size()));
        ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", arabic}})));
        EXPECT_EQ(session.document.lastSection.rtl, c.rtl);
        // Turning the page changes the section; the default paragraph properties of the styles
        // must stay without a direction in all the cases.
        EXPECT_EQ(session.document.styles->defaultPara.bidi, std::nullopt);
    }
}

// The language tag in force at each byte offset of the first paragraph.
std::vector<std::string> tags_at(const Session& session, std::initializer_list<std::uint64_t> offsets)
{
    std::vector<std::string> tags;
    for (const std::uint64_t offset : offsets) {
        // The added 1 asks for the character that begins at the offset, not the one that ends
        // there. At a run boundary such as 9, the position itself would still belong to the space
        // before "hi".
        const auto& props = doc::char_props_at(paragraph(session, 0), offset + 1);
        // A run without a tag is shown as "-", so a missing language can be compared like any
        // other entry.
        tags.push_back(props.lang ? props.lang.str() : "-");
    }
    return tags;
}

TEST(TextInput, TypedRunsTakeTheLanguageOfTheirScript)
{
    // "سلام hi 12": the Arabic word (8 bytes) and its space, then "hi 12".
    const std::string mixed = "\u0633\u0644\u0627\u0645 hi 12";
    struct Case {
        std::string name;
        std::string style_lang;
        bool no_proof;
        bool detect;
        std::vector<std::string> tags;  // at the Arabic word, its space, "hi", the digits
    };
    // The style's own language already covers one script, so just the words of the other script
    // get a tag. The space goes with the Arabic word before it, and the digits go with "hi".
    const Case cases[] = {
        {"an Arabic style tags the Latin word", "ar-SA", false, true, {"-", "-", "en-US", "en-US"}},
        {"an English style tags the Arabic word", "en-US", false, true, {"ar-SA", "ar-SA", "-", "-"}},
        {"a style without proofing tags nothing", "ar-SA", true, true, {"-", "-", "-", "-"}},
        {"detection off tags nothing", "ar-SA", false, false, {"-", "-", "-", "-"}},
        {"another language tags nothing", "fr-FR", false, true, {"-", "-", "-", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document document = doc::new_document();
        auto& styles = document.styles.make_mut();
        for (auto& style : styles.styles) {
            // The language is set on Normal, the style that the typed text is measured against.
            if (style.id == "Normal") {
                style.chr.lang = base::OptStr(c.style_lang);
                if (c.no_proof)
                    style.chr.noProof = true;
            }
        }
        auto session = session_new(std::move(document));
        session.options.detectLanguage = c.detect;
        ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", mixed}})));
        // The Arabic word takes bytes 0 to 7 and its space byte 8; "hi" starts at 9 and the digits
        // at 12.
        EXPECT_EQ(tags_at(session, {0, 8, 9, 12}), c.tags);
    }

    // Pending typing properties keep their language for the runs of the style's script and take
    // the last language set.
    doc::Document document = doc::new_document();
    for (auto& style : document.styles.make_mut().styles) {
        if (style.id == "Normal")
            style.chr.lang = base::OptStr("ar-EG");
    }
    auto session = session_new(std::move(document));
    doc::CharProps pending;
    pending.lang = base::OptStr("ar-EG");
    // These properties wait for the next typed text, so they must be set before the insert.
    session.typing_props = pending;
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", mixed}})));
    // The Arabic run now has an explicit ar-EG, although the style has the same language, because
    // the pending properties carried it. The Latin run still gets its own tag.
    EXPECT_EQ(tags_at(session, {0, 8, 9, 12}), (std::vector<std::string>{"ar-EG", "ar-EG", "en-US", "en-US"}));
    ASSERT_TRUE(session.typing_props.has_value());
    // The pending properties outlive the insert and end with the language of the last run.
    EXPECT_EQ(session.typing_props->lang, base::OptStr("en-US"));
}

TEST(TextInput, SeparatorsSplitParagraphs)
{
    struct Case {
        std::string typed;
        std::string expected;
        doc::Pos caret;
    };
    // body_text joins paragraphs with a line feed, so the text alone can't tell a split from a
    // line feed inside a paragraph. U+2029 and the vertical tab both give "a\nb"; the caret shows
    // the difference, at (1, 1) after a split and at (0, 3) without one.
    const Case cases[] = {
        {"ab", "ab", doc::body_pos(0, 2)},
        {"a\r\nb", "a\n\nb", doc::body_pos(1, 2)},  // the line feed stays in the second paragraph
        {"a\xE2\x80\xA9" "b", "a\nb", doc::body_pos(1, 1)},
        {"a\vb", "a\nb", doc::body_pos(0, 3)},  // a vertical tab becomes a line feed inside the paragraph
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto session = session_new(doc::new_document());
        ASSERT_TRUE(insert_text_at_caret(session, c.typed, EndLists::Yes).has_value());
        EXPECT_EQ(body_text(session), c.expected);
        EXPECT_EQ(session.selection, selection_caret(c.caret));
    }
}

TEST(TextInput, TypingReplacesTheSelection)
{
    auto session = session_new(doc::document_from_plain_text("hello\nworld"));
    // The selection runs backwards, from the second paragraph up into the first, so the command
    // has to put its ends in order. Removing "ello", the paragraph end and "wo" leaves "hrld", and
    // the X goes in at byte 1.
    session.selection = Selection{doc::body_pos(1, 2), doc::body_pos(0, 1)};
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "X"}})).has_value());
    EXPECT_EQ(body_text(session), "hXrld");
    EXPECT_EQ(session.selection, selection_caret(doc::body_pos(0, 2)));
}

TEST(TextInput, SelectionStaysWhenTypingDoesNotReplaceIt)
{
    auto session = session_new(doc::document_from_plain_text("hello"));
    session.options.typingReplacesSelection = false;
    // Also backwards: the second end, byte 1, is where the X must appear, and the selected letters
    // stay.
    session.selection = Selection{doc::body_pos(0, 4), doc::body_pos(0, 1)};
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "X"}})).has_value());
    EXPECT_EQ(body_text(session), "hXello");
}

TEST(TextInput, OvertypeReplacesCharacters)
{
    auto session = session_new(doc::document_from_plain_text("abcd"));
    session.options.overtype = true;
    session.selection = selection_caret(doc::body_pos(0, 1));
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "سل"}})).has_value());
    // Overtyping counts characters, not bytes: two Arabic letters, four bytes, replace "b" and "c"
    // and leave "d".
    EXPECT_EQ(body_text(session), "aسلd");
}

TEST(TextInput, EnterAfterHeadingTakesTheNextStyle)
{
    struct Case {
        std::uint64_t at;
        std::string second_style;
    };
    // Offset 5 is the end of "Title", where Enter moves on to the heading's following style.
    // Offset 2 splits the heading, and both halves stay headings.
    for (const Case& c : {Case{5, "Normal"}, Case{2, "Heading1"}}) {
        SCOPED_TRACE(c.at);
        auto document = doc::document_from_plain_text("Title");
        // Both ends are the same position, yet the paragraph that holds it still gets the style.
        ASSERT_TRUE(doc::edit_para_props_in_range(document, doc::body_pos(0, 0), doc::body_pos(0, 0),
                                                  [](doc::ParaProps& props) { props.style = base::OptStr("Heading1"); })
                        .has_value());
        auto session = session_new(std::move(document));
        const auto* heading = doc::style_by_exact_id(*session.document.styles, "Heading1");
        ASSERT_NE(heading, nullptr);
        ASSERT_TRUE(heading->next.has_value());
        session.selection = selection_caret(doc::body_pos(0, c.at));
        ASSERT_TRUE(execute(session, "text.newParagraph", json::Value::object()).has_value());
        const auto& second = paragraph(session, 1);
        // At the end of the heading the expected style is read from the heading's own `next`,
        // which the assertion above has shown to be set.
        const std::string expected = c.at == 5 ? std::string(*heading->next) : c.second_style;
        EXPECT_EQ(second.props().style ? std::string(*second.props().style) : std::string(), expected);
        EXPECT_EQ(session.selection, selection_caret(doc::body_pos(1, 0)));
    }
}

}
}

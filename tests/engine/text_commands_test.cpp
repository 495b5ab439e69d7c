#include "engine/cmd/text_commands.h"
#include "engine/cmd/code_pages.h"

#include "command_cases.h"
#include "doc/block.h"
#include "doc/edit/builders.h"
#include "doc/construct.h"
#include "doc/lists/list_label.h"
#include "doc/story.h"
#include "doc/edit/table_edit.h"
#include "engine/executor.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/utypes.h>

namespace calvera::engine {
namespace {

using testing::caret_at;
using testing::CommandCase;

void number_block(doc::Document& document, std::uint32_t block, doc::NumRef ref, std::string_view style = {})
{
    auto& paragraph = *doc::make_block_mut(document.body[block]).paragraph();
    auto edit = paragraph.edit();
    edit.props().numbering = ref;
    if (!style.empty())
        edit.props().style = base::OptStr(std::string(style));
}

// A numbered list of the default kind under list id 1.
void add_list(doc::Document& document)
{
    auto& numbering = document.numbering.make_mut();
    doc::AbstractNum abstract;
    abstract.id = 7;
    abstract.levels = doc::default_list_levels(doc::ListKind{doc::ListKind::Tag::Number}, 0, 9);
    numbering.abstracts.push_back(abstract);
    numbering.nums.push_back(doc::Num{1, 7, {}, {}});
}

// Body: "before", a 2 x 2 table with texts a b / c d, "after".
void put_table(doc::Document& document)
{
    doc::Table table = doc::new_table(2, 2, 200);
    const char* texts[2][2] = {{"a", "b"}, {"c", "d"}};
    for (std::size_t r = 0; r < 2; ++r) {
        for (std::size_t c = 0; c < 2; ++c) {
            auto& paragraph = *doc::make_block_mut(table.rows[r].cells[c].blocks[0]).paragraph();
            (void)doc::insert_text_in_paragraph(paragraph, 0, texts[r][c], doc::CharProps{});
        }
    }
    document.body.insert(document.body.begin() + 1, doc::share_block(doc::Block(std::move(table))));
}

doc::Pos cell_pos(std::uint32_t row, std::uint32_t cell, std::uint64_t off)
{
    return doc::Pos{doc::StoryRef::body(), {1, row, cell, 0}, off};
}

const doc::Table& body_table(const Session& session)
{
    return *session.document.body[1]->table();
}

TEST(TextCommands, BreaksAndFixedCharacters)
{
    struct Fixed {
        std::string id;
        std::string inserted;
    };
    const Fixed fixed[] = {
        {"text.lineBreak", "\n"},          {"text.pageBreak", "\f"},        {"text.columnBreak", "\x0E"},
        {"text.nbsp", "\u00A0"},           {"text.nbHyphen", "\u2011"},     {"text.optionalHyphen", "\u00AD"},
        {"text.emDash", "\u2014"},         {"text.copyright", "\u00A9"},    {"text.registered", "\u00AE"},
        {"text.trademark", "\u2122"},      {"text.ellipsis", "\u2026"},
    };
    for (const auto& f : fixed) {
        const std::uint64_t after = 1 + f.inserted.size();
        testing::run_command_case({.name = f.id + " between two letters",
                                   .text = "ab",
                                   .selection = caret_at(0, 1),
                                   .id = f.id,
                                   .params = json::Value::object({{"text", "ignored"}}),
                                   .paragraphs = {"a" + f.inserted + "b"},
                                   .after = caret_at(0, after)});
        // Arabic: the selected word goes, the character takes its place.
        testing::run_command_case({.name = f.id + " over an Arabic word",
                                   .text = "سلام عليكم",
                                   .selection = {0, 0, 0, 8},
                                   .id = f.id,
                                   .paragraphs = {f.inserted + " عليكم"},
                                   .after = caret_at(0, f.inserted.size())});
    }
}

TEST(TextCommands, TabAndShiftTab)
{
    const CommandCase cases[] = {
        {.name = "tab inside a paragraph inserts a tab",
         .text = "ab",
         .selection = caret_at(0, 1),
         .id = "text.tab",
         .paragraphs = {"a\tb"},
         .after = caret_at(0, 2)},
        {.name = "tab replaces a selection within one paragraph",
         .text = "مرحبا",
         .selection = {0, 2, 0, 6},
         .id = "text.tab",
         .paragraphs = {"م\tبا"},
         .after = caret_at(0, 3)},
        {.name = "tab at the start of a list item demotes it",
         .text = "item",
         .prepare = [](doc::Document& d) { add_list(d), number_block(d, 0, {1, 0}); },
         .id = "text.tab",
         .paragraphs = {"item"},
         .after = caret_at(0, 0),
         .check = [](const Session& s) {
             EXPECT_EQ(testing::body_paragraph(s, 0).props().numbering, (doc::NumRef{1, 1}));
         }},
        {.name = "tab in the middle of a list item inserts a tab",
         .text = "item",
         .prepare = [](doc::Document& d) { add_list(d), number_block(d, 0, {1, 0}); },
         .selection = caret_at(0, 2),
         .id = "text.tab",
         .paragraphs = {"it\tem"},
         .check = [](const Session& s) {
             EXPECT_EQ(testing::body_paragraph(s, 0).props().numbering, (doc::NumRef{1, 0}));
         }},
        {.name = "tab at level 8 stays at level 8",
         .text = "item",
         .prepare = [](doc::Document& d) { add_list(d), number_block(d, 0, {1, 8}); },
         .id = "text.tab",
         .paragraphs = {"item"},
         .check = [](const Session& s) {
             EXPECT_EQ(testing::body_paragraph(s, 0).props().numbering, (doc::NumRef{1, 8}));
         },
         .label = ""},
        {.name = "tab over paragraphs indents each to the next stop",
         .text = "one\nاثنان",
         .prepare = [](doc::Document& d) {
             doc::make_block_mut(d.body[1]).paragraph()->edit().props().indentLeft = 40.0F;
         },
         .selection = {0, 1, 1, 2},
         .id = "text.tab",
         .paragraphs = {"one", "اثنان"},
         .after = testing::BodyRange{0, 1, 1, 2},
         .check = [](const Session& s) {
             EXPECT_EQ(testing::body_paragraph(s, 0).props().indentLeft, std::optional(36.0F));
             EXPECT_EQ(testing::body_paragraph(s, 1).props().indentLeft, std::optional(72.0F));
             EXPECT_EQ(testing::body_paragraph(s, 1).props().indentLeftChars, std::optional(0.0F));
         }},
        {.name = "shift tab anywhere in a list item promotes it",
         .text = "item",
         .prepare = [](doc::Document& d) { add_list(d), number_block(d, 0, {1, 2}); },
         .selection = caret_at(0, 3),
         .id = "text.backTab",
         .paragraphs = {"item"},
         .check = [](const Session& s) {
             EXPECT_EQ(testing::body_paragraph(s, 0).props().numbering, (doc::NumRef{1, 1}));
         }},
        {.name = "shift tab at level 0 stays at level 0",
         .text = "item",
         .prepare = [](doc::Document& d) { add_list(d), number_block(d, 0, {1, 0}); },
         .id = "text.backTab",
         .paragraphs = {"item"},
         .label = ""},
        {.name = "shift tab outdents to the previous stop, not below 0",
         .text = "one\ntwo",
         .prepare = [](doc::Document& d) {
             doc::make_block_mut(d.body[0]).paragraph()->edit().props().indentLeft = 80.0F;
             doc::make_block_mut(d.body[1]).paragraph()->edit().props().indentLeft = 10.0F;
         },
         .selection = {0, 0, 1, 1},
         .id = "text.backTab",
         .paragraphs = {"one", "two"},
         .check = [](const Session& s) {
             EXPECT_EQ(testing::body_paragraph(s, 0).props().indentLeft, std::optional(72.0F));
             EXPECT_EQ(testing::body_paragraph(s, 1).props().indentLeft, std::optional(0.0F));
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(TextCommands, TabMovesThroughTableCells)
{
    struct Case {
        std::string id;
        doc::Pos caret;
        Selection expected;
        std::size_t rows;
    };
    const Case cases[] = {
        {"text.tab", cell_pos(0, 0, 1), Selection{cell_pos(0, 1, 0), cell_pos(0, 1, 1)}, 2},
        {"text.tab", cell_pos(0, 1, 0), Selection{cell_pos(1, 0, 0), cell_pos(1, 0, 1)}, 2},
        // The last cell: a row copied from the last one, its first cell selected (empty).
        {"text.tab", cell_pos(1, 1, 1), Selection{cell_pos(2, 0, 0), cell_pos(2, 0, 0)}, 3},
        {"text.backTab", cell_pos(1, 0, 1), selection_caret(cell_pos(0, 1, 0)), 2},
        {"text.backTab", cell_pos(0, 1, 1), selection_caret(cell_pos(0, 0, 0)), 2},
        {"text.backTab", cell_pos(0, 0, 1), selection_caret(cell_pos(0, 0, 1)), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " from " + std::to_string(c.caret.path[1]) + "," + std::to_string(c.caret.path[2]));
        auto document = doc::document_from_plain_text("before\nafter");
        put_table(document);
        auto session = session_new(std::move(document));
        session.selection = selection_caret(c.caret);
        ASSERT_TRUE(execute(session, c.id, json::Value::object()).has_value());
        EXPECT_EQ(session.selection, c.expected);
        EXPECT_EQ(body_table(session).rows.size(), c.rows);
        if (c.rows == 3) {
            EXPECT_EQ(body_table(session).rows[2].cells.size(), 2U);
            ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()).has_value());
            EXPECT_EQ(body_table(session).rows.size(), 2U);
        }
    }
}

TEST(TextCommands, BackspaceAndDelete)
{
    const CommandCase cases[] = {
        {.name = "backspace deletes one character",
         .text = "abc",
         .selection = caret_at(0, 2),
         .id = "text.backspace",
         .paragraphs = {"ac"},
         .after = caret_at(0, 1)},
        {.name = "backspace takes an Arabic letter with its vowel mark",
         .text = "بَت",
         .selection = caret_at(0, 4),
         .id = "text.backspace",
         .paragraphs = {"ت"},
         .after = caret_at(0, 0)},
        {.name = "backspace after a Devanagari vowel sign takes the sign alone",
         .text = "कि",
         .selection = caret_at(0, 6),
         .id = "text.backspace",
         .paragraphs = {"क"},
         .after = caret_at(0, 3)},
        {.name = "backspace deletes a selection across paragraphs",
         .text = "one\ntwo",
         .selection = {1, 1, 0, 2},
         .id = "text.backspace",
         .paragraphs = {"onwo"},
         .after = caret_at(0, 2)},
        {.name = "backspace at a paragraph start joins it to the one before",
         .text = "سلام\nعليكم",
         .selection = caret_at(1, 0),
         .id = "text.backspace",
         .paragraphs = {"سلامعليكم"},
         .after = caret_at(0, 8)},
        {.name = "backspace at the start of the first paragraph changes nothing",
         .text = "abc",
         .id = "text.backspace",
         .paragraphs = {"abc"},
         .label = ""},
        {.name = "backspace at a list item's start leaves the list, the text keeps its place",
         .text = "item",
         .prepare = [](doc::Document& d) { add_list(d), number_block(d, 0, {1, 1}, "ListParagraph"); },
         .id = "text.backspace",
         .paragraphs = {"item"},
         .check = [](const Session& s) {
             const auto& props = testing::body_paragraph(s, 0).props();
             EXPECT_EQ(props.numbering, (doc::NumRef{0, 0}));
             EXPECT_EQ(props.style, base::OptStr("ListParagraph"));
             EXPECT_EQ(props.indentLeft, std::optional(72.0F));
             EXPECT_EQ(props.indentFirst, std::optional(0.0F));
         }},
        {.name = "backspace at the start of an unnumbered list paragraph drops the style",
         .text = "item",
         .prepare = [](doc::Document& d) {
             number_block(d, 0, {0, 0}, "ListParagraph");
             doc::make_block_mut(d.body[0]).paragraph()->edit().props().indentLeft = 36.0F;
         },
         .id = "text.backspace",
         .paragraphs = {"item"},
         .check = [](const Session& s) {
             const auto& props = testing::body_paragraph(s, 0).props();
             EXPECT_FALSE(props.style.has_value());
             EXPECT_FALSE(props.numbering.has_value());
             EXPECT_FALSE(props.indentLeft.has_value());
         }},
        {.name = "backspace at the start removes a first-line indent first",
         .text = "one\ntwo",
         .prepare = [](doc::Document& d) {
             doc::make_block_mut(d.body[1]).paragraph()->edit().props().indentFirst = 18.0F;
         },
         .selection = caret_at(1, 0),
         .id = "text.backspace",
         .paragraphs = {"one", "two"},
         .after = caret_at(1, 0),
         .check = [](const Session& s) {
             EXPECT_EQ(testing::body_paragraph(s, 1).props().indentFirst, std::optional(0.0F));
         }},
        {.name = "backspace after a table moves into its last cell",
         .text = "before\nafter",
         .prepare = put_table,
         .selection = caret_at(2, 0),
         .id = "text.backspace",
         .paragraphs = {"before", "", "after"},
         .check = [](const Session& s) { EXPECT_EQ(s.selection, selection_caret(cell_pos(1, 1, 1))); },
         .label = ""},
        {.name = "delete takes the next cluster",
         .text = "بَت",
         .id = "text.delete",
         .paragraphs = {"ت"},
         .after = caret_at(0, 0)},
        {.name = "delete at a paragraph end joins the next",
         .text = "one\ntwo",
         .selection = caret_at(0, 3),
         .id = "text.delete",
         .paragraphs = {"onetwo"},
         .after = caret_at(0, 3)},
        {.name = "delete at the end of the story changes nothing",
         .text = "one\ntwo",
         .selection = caret_at(1, 3),
         .id = "text.delete",
         .paragraphs = {"one", "two"},
         .label = ""},
        {.name = "delete in an empty paragraph before a table removes it",
         .text = "x\n\nafter",
         .prepare = [](doc::Document& d) {
             doc::Table table = doc::new_table(1, 1, 100);
             d.body.insert(d.body.begin() + 2, doc::share_block(doc::Block(std::move(table))));
         },
         .selection = caret_at(1, 0),
         .id = "text.delete",
         .paragraphs = {"x", "", "after"},
         .after = caret_at(0, 1)},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(TextCommands, DeleteByWord)
{
    const CommandCase cases[] = {
        {.name = "word back takes the word and the spaces before the caret",
         .text = "hello big world",
         .selection = caret_at(0, 10),
         .id = "text.deleteWordBack",
         .paragraphs = {"hello world"},
         .after = caret_at(0, 6)},
        {.name = "word back inside an Arabic word takes its start",
         .text = "سلام عليكم",
         .selection = caret_at(0, 15),
         .id = "text.deleteWordBack",
         .paragraphs = {"سلام كم"},
         .after = caret_at(0, 9)},
        {.name = "word back at a paragraph start joins as backspace does",
         .text = "one\ntwo",
         .selection = caret_at(1, 0),
         .id = "text.deleteWordBack",
         .paragraphs = {"onetwo"},
         .after = caret_at(0, 3)},
        {.name = "word forward takes the word and the spaces after it",
         .text = "hello big world",
         .selection = caret_at(0, 6),
         .id = "text.deleteWordForward",
         .paragraphs = {"hello world"},
         .after = caret_at(0, 6)},
        {.name = "word forward on punctuation takes it and the spaces",
         .text = "a,  b",
         .selection = caret_at(0, 1),
         .id = "text.deleteWordForward",
         .paragraphs = {"ab"}},
        {.name = "word forward on spaces takes the spaces only",
         .text = "سلام  عليكم",
         .selection = caret_at(0, 8),
         .id = "text.deleteWordForward",
         .paragraphs = {"سلامعليكم"}},
        {.name = "word forward at a paragraph end joins as delete does",
         .text = "one\ntwo",
         .selection = caret_at(0, 3),
         .id = "text.deleteWordForward",
         .paragraphs = {"onetwo"}},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(TextCommands, ToggleUnicode)
{
    const CommandCase cases[] = {
        {.name = "hex before the caret", .text = "xe9", .selection = caret_at(0, 3), .id = "text.toggleUnicode",
         .paragraphs = {"x\u00E9"}, .after = caret_at(0, 3)},
        {.name = "U+ prefix goes too", .text = "U+00e9", .selection = caret_at(0, 6), .id = "text.toggleUnicode",
         .paragraphs = {"\u00E9"}},
        {.name = "character to its code", .text = "\u00E9", .selection = caret_at(0, 2), .id = "text.toggleUnicode",
         .paragraphs = {"00E9"}},
        {.name = "Arabic letter to its code", .text = "\u0628", .selection = caret_at(0, 2),
         .id = "text.toggleUnicode", .paragraphs = {"0628"}},
        {.name = "six digits too large, five taken", .text = "abc12345", .selection = caret_at(0, 8),
         .id = "text.toggleUnicode", .paragraphs = {"abc\U00012345"}},
        {.name = "emoji", .text = "1F600", .selection = caret_at(0, 5), .id = "text.toggleUnicode",
         .paragraphs = {"\U0001F600"}},
        {.name = "selected code", .text = "0041", .selection = {0, 0, 0, 4}, .id = "text.toggleUnicode",
         .paragraphs = {"A"}},
        {.name = "selected two letters are a code", .text = "AB", .selection = {0, 0, 0, 2},
         .id = "text.toggleUnicode", .paragraphs = {"\u00AB"}},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);

    struct Failure {
        std::string text;
        testing::BodyRange selection;
        std::string message;
    };
    const Failure failures[] = {
        {"a\t", caret_at(0, 2), "no character or code before the caret"},
        {"", caret_at(0, 0), "no character or code before the caret"},
        {"hello", {0, 0, 0, 5}, "select a character code (like 00E9) or one character"},
        {"\u00E9", caret_at(0, 1), "the caret isn't on a character boundary"},
        {"one\ntwo", {0, 1, 1, 1}, "select a character code in one paragraph"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.message);
        auto session = session_new(doc::document_from_plain_text(f.text));
        session.selection = testing::body_selection(f.selection);
        const auto document = session.document;
        auto result = execute(session, "text.toggleUnicode", json::Value::object());
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), f.message);
        EXPECT_EQ(session.document, document);
    }
}

TEST(TextCommands, ToggleTwiceRestoresTheCharacter)
{
    auto session = session_new(doc::document_from_plain_text("\u00E9"));
    session.selection = selection_caret(doc::body_pos(0, 2));
    ASSERT_TRUE(execute(session, "text.toggleUnicode", json::Value::object()).has_value());
    ASSERT_TRUE(execute(session, "text.toggleUnicode", json::Value::object()).has_value());
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"\u00E9"});
}

TEST(TextCommands, HexCodes)
{
    const std::pair<std::string_view, std::optional<char32_t>> cases[] = {
        {"41", U'A'},   {"10FFFF", 0x10FFFF}, {"110000", std::nullopt}, {"1F", std::nullopt},
        {"7F", std::nullopt}, {"9F", std::nullopt}, {"A0", 0xA0}, {"D800", std::nullopt},
        {"FFFC", std::nullopt}, {"", std::nullopt}, {"0000041", std::nullopt}, {"4g", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(parse_hex_code(text), expected);
    }
}

}
}

namespace calvera::engine {
namespace {

TEST(TextCommands, KeypadCodes)
{
    struct Case {
        std::string code;
        std::uint32_t ansi;
        std::uint32_t oem;
        std::optional<char32_t> expected;
    };
    const Case cases[] = {
        {"0233", 1252, 437, 0xE9},    {"233", 1252, 437, 0x398},   {"233", 1252, 850, 0xDA},
        {"130", 1252, 437, 0xE9},     {"130", 1252, 850, 0xE9},    {"0128", 1252, 437, 0x20AC},
        {"8364", 1252, 437, 0x20AC},  {"1", 1252, 437, 0x263A},    {"01", 1252, 437, std::nullopt},
        {"0", 1252, 437, std::nullopt}, {"000", 1252, 437, std::nullopt}, {"12345678", 1252, 437, std::nullopt},
        {"00000065", 1252, 437, U'A'}, {"0129", 1252, 437, std::nullopt}, {"0199", 1256, 437, 0x0627},
        {"128", 1252, 866, 0x0410},   {"128", 1252, 737, 0x0391},  {"127", 1252, 437, 0x2302},
        {"55296", 1252, 437, std::nullopt}, {"12a", 1252, 437, std::nullopt}, {"", 1252, 437, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code + " in " + std::to_string(c.ansi) + "/" + std::to_string(c.oem));
        EXPECT_EQ(char_from_keypad_code(c.code, c.ansi, c.oem), c.expected);
    }
}

TEST(TextCommands, DefaultOemPageFollowsTheLocale)
{
    const std::pair<std::optional<std::string_view>, std::uint32_t> cases[] = {
        {std::nullopt, 437}, {"pt_BR.UTF-8", 850}, {"en_US.UTF-8", 437}, {"en", 437},
        {"en_GB", 850},      {"ru_RU", 437},       {"fil_PH", 437},      {"DE-at", 850},
    };
    for (const auto& [name, page] : cases) {
        SCOPED_TRACE(std::string(name.value_or("none")));
        EXPECT_EQ(default_oem_code_page(name), page);
    }
}

// Our tables against ICU's converters for the upper half of every page.
TEST(TextCommands, CodePagesMatchIcu)
{
    const std::pair<std::uint32_t, const char*> pages[] = {
        {874, "windows-874"},   {1250, "windows-1250"}, {1251, "windows-1251"}, {1252, "windows-1252"},
        {1253, "windows-1253"}, {1254, "windows-1254"}, {1255, "windows-1255"}, {1256, "windows-1256"},
        {1257, "windows-1257"}, {1258, "windows-1258"}, {437, "ibm-437"},       {850, "ibm-850"},
    };
    for (const auto& [page, name] : pages) {
        SCOPED_TRACE(name);
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(name, &status);
        ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        const bool oem = page < 874;
        for (int byte = 128; byte < 256; ++byte) {
            const char in = static_cast<char>(byte);
            UChar out[4] = {};
            status = U_ZERO_ERROR;
            ucnv_reset(converter);
            const int32_t length = ucnv_toUChars(converter, out, 4, &in, 1, &status);
            const char32_t ours = oem ? oem_byte_to_char(page, static_cast<std::uint8_t>(byte))
                                      : ansi_byte_to_char(page, static_cast<std::uint8_t>(byte)).value_or(0);
            // ICU gives an unassigned byte as the substitution character, a private-use character
            // or the C1 control of the same value; the tables give U+FFFD (1252's five unassigned
            // bytes aside, which keep their value).
            char32_t theirs = U_SUCCESS(status) && length == 1 ? out[0] : 0xFFFD;
            if (theirs == 0x1A || theirs == 0xFFFD || (theirs >= 0xE000 && theirs <= 0xF8FF) ||
                (theirs == static_cast<char32_t>(byte) && byte < 0xA0))
                theirs = page == 1252 ? static_cast<char32_t>(byte) : 0xFFFD;
            // ICU's 1253 is IBM's, which fills the one byte that Windows leaves unassigned.
            if (page == 1253 && byte == 0xAA)
                theirs = 0xFFFD;
            EXPECT_EQ(static_cast<std::uint32_t>(ours), static_cast<std::uint32_t>(theirs)) << "byte " << byte;
        }
        ucnv_close(converter);
    }
}

TEST(TextCommands, TypeCodeTypesTheCharacter)
{
    auto session = session_new(doc::document_from_plain_text("x"));
    session.selection = selection_caret(doc::body_pos(0, 1));
    auto result = execute(session, "text.typeCode", json::Value::object({{"code", "0233"}, {"ansi", 1252.9}}));
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"x\u00E9"});
    ASSERT_NE(result->get("char"), nullptr);
    EXPECT_EQ(result->get("char")->as_string(), std::optional<std::string_view>("\u00E9"));
    EXPECT_EQ(session.undo_stack.back()->label, "Type Character Code");

    struct Failure {
        json::Value params;
        std::string message;
    };
    const Failure failures[] = {
        {json::Value::object(), "bad parameters: `code` (string) is required"},
        {json::Value::object({{"code", "0233"}, {"ansi", 1259}}),
         "bad parameters: ansi must be one of [874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258]"},
        {json::Value::object({{"code", "0233"}, {"oem", 860}}),
         "bad parameters: oem must be one of [437, 737, 850, 852, 857, 866]"},
        {json::Value::object({{"code", "12a"}}), "\"12a\" isn't a character code"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.message);
        const auto document = session.document;
        auto failed = execute(session, "text.typeCode", f.params);
        ASSERT_FALSE(failed.has_value());
        EXPECT_EQ(failed.error().message(), f.message);
        EXPECT_EQ(session.document, document);
    }
    // A page given as something other than a usable number is the default.
    ASSERT_TRUE(execute(session, "text.typeCode", json::Value::object({{"code", "0128"}, {"ansi", "x"}})));
    ASSERT_TRUE(execute(session, "text.typeCode", json::Value::object({{"code", "0128"}, {"ansi", -1}})));
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"x\u00E9\u20AC\u20AC"});
}

}
}

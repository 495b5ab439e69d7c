/*
 * Runs the link and bookmark commands on small documents and checks the text, marks and character
 * properties they leave. Successful edits are rows of a table handed to `run_command_case`;
 * refused ones go through `execute` directly, so that the error text and the untouched document
 * can be compared. Bookmark marks are inline objects that take up text offsets, which is why many
 * expected carets differ from plain character counts. The last test reads the list of link targets
 * and then checks that a link command without parameters asks the interface to open something
 * instead.
 */
#include "field_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace field_commands_fixtures;

doc::InlineObject start_mark(std::string name) { return doc::InlineObject(doc::InlineObject::BookmarkStart{std::move(name)}); }

TEST(LinkCommands, LinkBookmarkAndUnlink)
{
    // Reads the properties at one byte offset of a body paragraph, so a check can look inside the
    // link and beyond its end separately.
    const auto link_of = [](const Session& s, std::uint32_t block, std::uint64_t off) {
        return doc::char_props_at(testing::body_paragraph(s, block), off);
    };
    // A mark takes three bytes, as `O` does in the expected text. In the case of the moving
    // bookmark the start mark fills 0 to 3 and "abc" ends at 6, where the caret is; the old mark
    // goes and a new pair lands after "abc". The heading case passes no link text, so the
    // heading's own "Title" is inserted at the caret, and two marks appear around the heading.
    const CommandCase cases[] = {
        {.name = "a link to the top at a caret, typing after it is plain", .text = "ab", .selection = caret_at(0, 1),
         .id = "insert.link", .params = json::Value::object({{"top", true}}),
         .paragraphs = {"aTop of the Documentb"}, .after = caret_at(0, 20),
         .check = [=](const Session& s) {
             EXPECT_EQ(link_of(s, 0, 5).link, base::OptStr("#_top"));
             EXPECT_EQ(link_of(s, 0, 5).style, base::OptStr("Hyperlink"));
             // The caret ends at 20, one character plus the 19 of the inserted text, right behind
             // the link. Typing properties must be set but empty: left unset, they would not state
             // that the next character is plain.
             EXPECT_EQ(s.typing_props, std::optional(doc::CharProps{}));
         }},
        {.name = "the url wins over a bookmark, on the selected text", .text = "abc", .selection = {0, 0, 0, 2},
         .id = "insert.link",
         .params = json::Value::object({{"url", "https://x.example"}, {"bookmark", "none"}, {"text", "ignored"}}),
         .paragraphs = {"abc"},
         .check = [=](const Session& s) {
             // The bookmark `none` does not exist in this document, yet nothing is refused,
             // because the url is taken first. The `text` parameter has no effect either, since
             // the selected "ab" becomes the link.
             EXPECT_EQ(link_of(s, 0, 1).link, base::OptStr("https://x.example"));
             EXPECT_FALSE(link_of(s, 0, 3).link);
         }},
        {.name = "a link to a heading makes its bookmark", .text = "Title\nx",
         .prepare = [](doc::Document& d) { testing::set_style(d, 0, "Heading1"); }, .selection = caret_at(1, 1),
         .id = "insert.link", .params = json::Value::object({{"heading", 0}}),
         .paragraphs = {O + "Title" + O, "xTitle"},
         .check = [=](const Session& s) { EXPECT_EQ(link_of(s, 1, 3).link, base::OptStr("#_Toc000000001")); }},
        {.name = "remove link keeps another character style", .text = "abc",
         .prepare = [](doc::Document& d) {
             // A failed ASSERT here leaves only this lambda, not the test. The style is one other
             // than `Hyperlink`, so the check can tell removing the link from clearing all
             // character properties.
             ASSERT_TRUE(doc::edit_char_props_in_range(d, doc::body_pos(0, 0), doc::body_pos(0, 3), [](doc::CharProps& p) {
                             p.link = "#x";
                             p.style = "Strong";
                         }).has_value());
         },
         .selection = {0, 0, 0, 3}, .id = "insert.removeLink", .paragraphs = {"abc"},
         .check = [=](const Session& s) {
             EXPECT_FALSE(link_of(s, 0, 1).link);
             EXPECT_EQ(link_of(s, 0, 1).style, base::OptStr("Strong"));
         }},
        {.name = "a bookmark around the selection", .text = "abc", .selection = {0, 1, 0, 2}, .id = "insert.bookmark",
         .params = json::Value::object({{"name", "  mark_1 "}}), .paragraphs = {"a" + O + "b" + O + "c"},
         .check = [](const Session& s) {
             // The name was passed with spaces around it and must be stored trimmed.
             const auto bookmarks = doc::bookmark_list(s.document);
             ASSERT_EQ(bookmarks.size(), 1U);
             EXPECT_EQ(bookmarks[0].name, "mark_1");
         }},
        {.name = "an existing bookmark moves", .text = "abc",
         .prepare = [](doc::Document& d) { testing::put_object(d, doc::body_pos(0, 0), start_mark("m")); },
         .selection = caret_at(0, 6), .id = "insert.bookmark", .params = json::Value::object({{"name", "m"}}),
         .paragraphs = {"abc" + O + O},
         .check = [](const Session& s) { EXPECT_EQ(doc::bookmark_list(s.document).size(), 1U); }},
        {.name = "deleting a bookmark before the caret keeps the caret at its character", .text = "abc",
         .prepare = [](doc::Document& d) {
             // The end mark goes in first, so both offsets can be given for the plain text. The
             // paragraph is then start mark, "a", end mark, "bc", 9 bytes long; deleting both
             // marks takes 6 bytes before the caret and moves it from 9 to 3.
             testing::put_object(d, doc::body_pos(0, 1), doc::InlineObject(doc::InlineObject::BookmarkEnd{"m"}));
             testing::put_object(d, doc::body_pos(0, 0), start_mark("m"));
         },
         .selection = caret_at(0, 9), .id = "insert.deleteBookmark", .params = json::Value::object({{"name", "m"}}),
         .paragraphs = {"abc"}, .after = caret_at(0, 3)},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);

    struct Refusal {
        json::Value params;
        std::string_view id;
        std::string message;
    };
    // Each row breaks one rule. `M` fails although the document holds `m`, so names are matched by
    // case, and block 1 is an ordinary paragraph. The name ` gone ` appears trimmed in the
    // message, which shows that trimming comes before the lookup.
    const Refusal refusals[] = {
        {json::Value::object({{"url", ""}}), "insert.link", "bad parameters: bad url"},
        {json::Value::object({{"url", std::string(4097, 'u')}}), "insert.link", "bad parameters: bad url"},
        {json::Value::object({{"bookmark", "M"}}), "insert.link", "bad parameters: no bookmark `M`"},
        {json::Value::object({{"heading", 1}}), "insert.link", "bad parameters: block 1 is not a heading"},
        {json::Value::object({{"name", "9lives"}}), "insert.bookmark",
         "bad parameters: bookmark names start with a letter, have no spaces and at most 40 characters"},
        {json::Value::object({{"name", "a b"}}), "insert.bookmark",
         "bad parameters: bookmark names start with a letter, have no spaces and at most 40 characters"},
        {json::Value::object({{"name", " gone "}}), "insert.deleteBookmark", "bad parameters: no bookmark `gone`"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.params.to_compact());
        doc::Document document = doc::document_from_plain_text("abc\ndef");
        testing::put_object(document, doc::body_pos(0, 0), start_mark("m"));
        // The session is made from a document that stays in scope, so the last check can compare
        // the two and prove that a refusal changed nothing.
        auto session = session_new(document);
        auto result = execute(session, r.id, r.params);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), r.message);
        EXPECT_EQ(session.document, document);
    }

    // The limit counts characters, not bytes: each of these letters takes two bytes in UTF-8, so
    // 40 of them make 80 bytes and still pass, while a 41st is refused.
    std::string arabic;
    for (int i = 0; i < 40; ++i)
        arabic += "\u0628";
    EXPECT_TRUE(is_valid_bookmark_name(arabic));
    EXPECT_FALSE(is_valid_bookmark_name(arabic + "\u0628"));
    EXPECT_FALSE(is_valid_bookmark_name(std::string(41, 'a')));
    EXPECT_TRUE(is_valid_bookmark_name("_hidden-2"));
}

TEST(LinkCommands, ListTheTargets)
{
    doc::Document document = doc::document_from_plain_text("Head\nbody");
    testing::set_style(document, 0, "Heading2");
    // Two marks of the same name must be listed once, and the `_Toc1` mark must not be listed at
    // all.
    testing::put_object(document, doc::body_pos(1, 0), start_mark("_Toc1"));
    testing::put_object(document, doc::body_pos(1, 0), start_mark("mark"));
    testing::put_object(document, doc::body_pos(1, 0), start_mark("mark"));
    auto session = session_new(document);
    const auto targets = execute(session, "link.targets", json::Value::object());
    ASSERT_TRUE(targets.has_value());
    // Levels count from zero, so `Heading2` is reported as level 1.
    EXPECT_EQ(*targets, json::Value::object({{"top", true},
                                             {"bookmarks", json::Value::array({"mark"})},
                                             {"headings", json::Value::array({json::Value::object(
                                                              {{"block", 0}, {"level", 1}, {"text", "Head"}})})}}));
    // With no target given the command succeeds and queues a request for the interface, where a
    // wrong target is an error.
    const auto queued = execute(session, "insert.link", json::Value::object());
    ASSERT_TRUE(queued.has_value());
    EXPECT_EQ(session.interface_requests.back(), json::Value::object({{"open", "link"}}));
}

}
}

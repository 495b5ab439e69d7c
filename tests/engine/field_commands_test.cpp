// The field commands, the insertion of fields, dates and document properties, links and bookmarks.

#include "engine/cmd/fields.h"

#include "command_cases.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "field_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using testing::caret_at;
using testing::CommandCase;
using testing::field_at;
using testing::kObj;
using testing::put_field;

const std::string O(kObj);

struct ClockGuard {
    ClockGuard() { set_field_clock(testing::fixed_clock); }
    ~ClockGuard() { set_field_clock(nullptr); }
};

// "ab" + field + "cd" in block 0; the field's character at offset 2.
void one_field(doc::Document& d) { put_field(d, doc::body_pos(0, 2), "REF x", "Shown"); }

TEST(FieldCommands, ChangeTheFieldsTheyFind)
{
    ClockGuard clock;
    const CommandCase cases[] = {
        {.name = "toggle code with the caret before the field", .text = "abcd", .prepare = one_field,
         .selection = caret_at(0, 2), .id = "fields.toggleCode", .paragraphs = {"ab" + O + "cd"},
         .check = [](const Session& s) { EXPECT_TRUE(field_at(s, doc::body_pos(0, 2))->code); }},
        {.name = "toggle code with the caret just after the field", .text = "abcd", .prepare = one_field,
         .selection = caret_at(0, 5), .id = "fields.toggleCode", .paragraphs = {"ab" + O + "cd"},
         .check = [](const Session& s) { EXPECT_TRUE(field_at(s, doc::body_pos(0, 2))->code); }},
        {.name = "set code trims and updates", .text = "abcd",
         .prepare = [](doc::Document& d) {
             one_field(d);
             d.core.make_mut().title = "Report";
         },
         .selection = caret_at(0, 2), .id = "fields.setCode", .params = json::Value::object({{"code", "  TITLE  "}}),
         .paragraphs = {"ab" + O + "cd"},
         .check = [](const Session& s) {
             EXPECT_EQ(field_at(s, doc::body_pos(0, 2))->instr, "TITLE");
             EXPECT_EQ(field_at(s, doc::body_pos(0, 2))->result, "Report");
         }},
        {.name = "set code of exactly 4096 bytes", .text = "abcd", .prepare = one_field, .selection = caret_at(0, 2),
         .id = "fields.setCode", .params = json::Value::object({{"code", "X" + std::string(4095, 'y')}}),
         .paragraphs = {"ab" + O + "cd"}},
        {.name = "lock every field of a selection", .text = "abcd",
         .prepare = [](doc::Document& d) {
             put_field(d, doc::body_pos(0, 1), "PAGE");
             put_field(d, doc::body_pos(0, 6), "DATE");
         },
         .selection = {0, 0, 0, 10}, .id = "fields.lock", .paragraphs = {"a" + O + "bc" + O + "d"},
         .check = [](const Session& s) {
             EXPECT_TRUE(field_at(s, doc::body_pos(0, 1))->locked);
             EXPECT_TRUE(field_at(s, doc::body_pos(0, 6))->locked);
         }},
        {.name = "unlink leaves the shown text in the field's place", .text = "abcd", .prepare = one_field,
         .selection = caret_at(0, 2), .id = "fields.unlink", .paragraphs = {"abShowncd"}},
        {.name = "unlink of a complex field keeps its result", .text = "ab",
         .prepare = [](doc::Document& d) {
             testing::put_object(d, doc::body_pos(0, 2), doc::InlineObject(doc::InlineObject::FieldEnd{}));
             testing::put_object(d, doc::body_pos(0, 1), doc::InlineObject(doc::InlineObject::FieldStart{"REF y"}));
         },
         .selection = caret_at(0, 4), .id = "fields.unlink", .paragraphs = {"ab"}},
        {.name = "insert a field with spaces around its instruction", .text = "ab", .selection = caret_at(0, 1),
         .id = "insert.field", .params = json::Value::object({{"instr", " PAGE "}, {"result", "7"}}),
         .paragraphs = {"a" + O + "b"}, .after = caret_at(0, 4),
         .check = [](const Session& s) { EXPECT_EQ(field_at(s, doc::body_pos(0, 1))->instr, "PAGE"); }},
        {.name = "a date field replaces the selection and shows today", .text = "abc", .selection = {0, 1, 0, 2},
         .id = "insert.dateField", .paragraphs = {"a" + O + "c"},
         .check = [](const Session& s) { EXPECT_EQ(field_at(s, doc::body_pos(0, 1))->result, "12/16/2026"); }},
        {.name = "time field", .text = "", .id = "insert.timeField", .paragraphs = {O},
         .check = [](const Session& s) { EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->result, "11:05 PM"); }},
        {.name = "date as text", .text = "", .id = "insert.dateTime",
         .params = json::Value::object({{"format", "dddd, MMMM d"}, {"update", "true"}}),
         .paragraphs = {"Wednesday, December 16"}},
        {.name = "date as a field", .text = "", .id = "insert.dateTime",
         .params = json::Value::object({{"format", ""}, {"update", true}}), .paragraphs = {O},
         .check = [](const Session& s) {
             EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->instr, "DATE \\@ \"\"");
             EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->result, "");
         }},
        {.name = "document property: the title by default", .text = "",
         .prepare = [](doc::Document& d) { d.core.make_mut().title = "Plan"; }, .id = "insert.docProperty",
         .paragraphs = {O},
         .check = [](const Session& s) {
             EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->instr, "TITLE");
             EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->result, "Plan");
         }},
        {.name = "document property: creator is the author", .text = "",
         .prepare = [](doc::Document& d) { d.core.make_mut().creator = "Hind"; }, .id = "insert.docProperty",
         .params = json::Value::object({{"name", "creator"}}), .paragraphs = {O},
         .check = [](const Session& s) { EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->instr, "AUTHOR"); }},
        {.name = "document property: comments show the description", .text = "",
         .prepare = [](doc::Document& d) { d.core.make_mut().description = "About"; }, .id = "insert.docProperty",
         .params = json::Value::object({{"name", "Comments"}}), .paragraphs = {O},
         .check = [](const Session& s) {
             EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->instr, "DOCPROPERTY comments");
             EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->result, "About");
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(FieldCommands, RefuseWhatTheyCannotDo)
{
    struct Case {
        std::string_view id;
        json::Value params;
        std::uint64_t caret;
        std::string message;
    };
    const Case cases[] = {
        {"fields.toggleCode", json::Value::object(), 0, "there is no field in the selection"},
        {"fields.lock", json::Value::object(), 1, "there is no field in the selection"},
        {"fields.unlink", json::Value::object(), 0, "there is no field in the selection"},
        {"fields.setCode", json::Value::object(), 2, "bad parameters: `code` (string) is required"},
        {"fields.setCode", json::Value::object({{"code", "  "}}), 2, "bad parameters: bad field code"},
        {"fields.setCode", json::Value::object({{"code", std::string(4097, 'x')}}), 2, "bad parameters: bad field code"},
        {"fields.setCode", json::Value::object({{"code", "A " + O}}), 2, "bad parameters: bad field code"},
        {"insert.field", json::Value::object({{"instr", 3}}), 0, "bad parameters: `instr` (string) is required"},
        {"insert.field", json::Value::object({{"instr", " \t"}}), 0, "bad parameters: bad field code"},
        {"insert.docProperty", json::Value::object({{"name", "pages"}}), 0, "bad parameters: unknown property"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.params.to_compact());
        doc::Document document = doc::document_from_plain_text("abcd");
        one_field(document);
        auto session = session_new(document);
        session.selection = testing::body_selection(caret_at(0, c.caret == 2 ? 2 : 0));
        if (c.caret == 1)
            session.selection = testing::body_selection({0, 0, 0, 1});
        auto result = execute(session, c.id, c.params);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), c.message);
        EXPECT_EQ(session.document, document);
    }
    auto plain = session_new(doc::document_from_plain_text("no fields"));
    auto next = execute(plain, "fields.next", json::Value::object());
    ASSERT_FALSE(next.has_value());
    EXPECT_EQ(next.error().message(), "the document has no fields");
}

TEST(FieldCommands, FindFieldsAroundTheCaretAndMoveBetweenThem)
{
    // "a" FieldStart "b" FieldStart "c" FieldEnd "d" FieldEnd "e" Field "f": an outer complex field
    // holding an inner one, then a simple field.
    doc::Document document = doc::document_from_plain_text("abcdef");
    testing::put_object(document, doc::body_pos(0, 5), doc::InlineObject(doc::InlineObject::Field{"PAGE"}));
    testing::put_object(document, doc::body_pos(0, 4), doc::InlineObject(doc::InlineObject::FieldEnd{}));
    testing::put_object(document, doc::body_pos(0, 3), doc::InlineObject(doc::InlineObject::FieldEnd{}));
    testing::put_object(document, doc::body_pos(0, 2), doc::InlineObject(doc::InlineObject::FieldStart{"INNER"}));
    testing::put_object(document, doc::body_pos(0, 1), doc::InlineObject(doc::InlineObject::FieldStart{"OUTER"}));
    // Offsets: a0 S1 b4 S5 c8 E9 d12 E13 e16 F17 f20.
    auto session = session_new(document);
    const auto instrs_at = [&](std::uint64_t a, std::uint64_t b) {
        session.selection = testing::body_selection({0, a, 0, b});
        std::vector<std::string> out;
        for (const auto& field : fields_in_selection(session))
            out.push_back(field.instr);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(instrs_at(8, 8), V{"INNER"});
    EXPECT_EQ(instrs_at(12, 12), V{"OUTER"});
    EXPECT_EQ(instrs_at(17, 17), V{"PAGE"});
    EXPECT_EQ(instrs_at(20, 20), V{"PAGE"});
    EXPECT_EQ(instrs_at(0, 0), V{});
    EXPECT_EQ(instrs_at(0, 21), (V{"OUTER", "INNER", "PAGE"}));
    // Starting inside the inner field's result: its start lies before the selection.
    EXPECT_EQ(instrs_at(8, 16), V{"INNER"});

    const auto selected = execute(session, "fields.selected", json::Value::object());
    ASSERT_TRUE(selected.has_value());
    ASSERT_EQ(selected->as_array()->size(), 1U);
    EXPECT_EQ(*selected->at(0)->get("range"), json::Value(true));

    session.selection = testing::body_selection(caret_at(0, 1));
    std::vector<std::pair<std::uint64_t, std::uint64_t>> visited;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(execute(session, "fields.next", json::Value::object()).has_value());
        visited.emplace_back(session.selection.anchor.off, session.selection.focus.off);
        session.selection.anchor = session.selection.focus = doc::body_pos(0, visited.back().first + 1);
    }
    EXPECT_EQ(visited, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 16}, {5, 12}, {17, 20}, {1, 16}}));
    session.selection = testing::body_selection(caret_at(0, 0));
    ASSERT_TRUE(execute(session, "fields.previous", json::Value::object()).has_value());
    EXPECT_EQ(session.selection.anchor.off, 17U);
}

TEST(FieldCommands, ShowsCodesInTheView)
{
    auto session = session_new(doc::new_document());
    EXPECT_EQ(*execute(session, "view.fieldCodes", json::Value::object()), json::Value::object({{"value", true}}));
    EXPECT_EQ(*execute(session, "view.fieldCodes", json::Value::object({{"value", true}})),
              json::Value::object({{"value", true}}));
    EXPECT_EQ(*execute(session, "view.fieldCodes", json::Value::object()), json::Value::object({{"value", false}}));
}

doc::InlineObject start_mark(std::string name) { return doc::InlineObject(doc::InlineObject::BookmarkStart{std::move(name)}); }

TEST(LinkCommands, LinkBookmarkAndUnlink)
{
    const auto link_of = [](const Session& s, std::uint32_t block, std::uint64_t off) {
        return doc::char_props_at(testing::body_paragraph(s, block), off);
    };
    const CommandCase cases[] = {
        {.name = "a link to the top at a caret, typing after it is plain", .text = "ab", .selection = caret_at(0, 1),
         .id = "insert.link", .params = json::Value::object({{"top", true}}),
         .paragraphs = {"aTop of the Documentb"}, .after = caret_at(0, 20),
         .check = [=](const Session& s) {
             EXPECT_EQ(link_of(s, 0, 5).link, base::OptStr("#_top"));
             EXPECT_EQ(link_of(s, 0, 5).style, base::OptStr("Hyperlink"));
             EXPECT_EQ(s.typing_props, std::optional(doc::CharProps{}));
         }},
        {.name = "the url wins over a bookmark, on the selected text", .text = "abc", .selection = {0, 0, 0, 2},
         .id = "insert.link",
         .params = json::Value::object({{"url", "https://x.example"}, {"bookmark", "none"}, {"text", "ignored"}}),
         .paragraphs = {"abc"},
         .check = [=](const Session& s) {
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
        auto session = session_new(document);
        auto result = execute(session, r.id, r.params);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), r.message);
        EXPECT_EQ(session.document, document);
    }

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
    testing::put_object(document, doc::body_pos(1, 0), start_mark("_Toc1"));
    testing::put_object(document, doc::body_pos(1, 0), start_mark("mark"));
    testing::put_object(document, doc::body_pos(1, 0), start_mark("mark"));
    auto session = session_new(document);
    const auto targets = execute(session, "link.targets", json::Value::object());
    ASSERT_TRUE(targets.has_value());
    EXPECT_EQ(*targets, json::Value::object({{"top", true},
                                             {"bookmarks", json::Value::array({"mark"})},
                                             {"headings", json::Value::array({json::Value::object(
                                                              {{"block", 0}, {"level", 1}, {"text", "Head"}})})}}));
    const auto queued = execute(session, "insert.link", json::Value::object());
    ASSERT_TRUE(queued.has_value());
    EXPECT_EQ(session.interface_requests.back(), json::Value::object({{"open", "link"}}));
}

}
}

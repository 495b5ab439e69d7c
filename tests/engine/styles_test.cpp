#include "engine/cmd/styles.h"

#include "styles_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace styles_fixtures;

// A direct font and colour on the whole paragraph and its mark.
void direct_font(doc::Document& d, std::uint32_t block)
{
    doc::CharProps props;
    props.font = "Amiri";
    props.color = doc::Color::rgb({200, 0, 0});
    props.bold = true;
    auto* paragraph = doc::make_block_mut(d.body[block]).paragraph();
    ASSERT_TRUE(doc::apply_char_props(*paragraph, 0, paragraph->text().size(),
                                      [&props](doc::CharProps& p) { doc::CharProps copy = props; p = copy; }));
    edit_paragraph(d, block, [&props](doc::ParagraphEdit& e) { e.set_mark(props); });
}

void add_custom_pair(doc::Document& d)
{
    auto& sheet = d.styles.make_mut();
    doc::Style para_style;
    para_style.id = "Note";
    para_style.name = "Note";
    para_style.basedOn = "Quote";
    para_style.linked = "NoteChar";
    doc::Style char_style;
    char_style.id = "NoteChar";
    char_style.name = "Note Char";
    char_style.kind = doc::StyleKind::Character;
    char_style.linked = "Note";
    doc::upsert_style(sheet, para_style);
    doc::upsert_style(sheet, char_style);
}

TEST(Styles, Commands)
{
    const CommandCase cases[] = {
        {.name = "a style found by its display name in other case", .text = "عنوان", .id = "para.style",
         .params = json::Value::object({{"style", "heading 1"}}), .paragraphs = {"عنوان"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).style.view(), "Heading1"); }},
        {.name = "a heading takes a paragraph out of its list", .text = "item",
         .prepare = [](doc::Document& d) {
             edit_paragraph(d, 0, [](doc::ParagraphEdit& e) { e.props().numbering = doc::NumRef{3, 0}; });
         },
         .id = "para.heading1", .paragraphs = {"item"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).style.view(), "Heading1");
             EXPECT_FALSE(para(s, 0).numbering);
         }},
        {.name = "a quote keeps the list", .text = "item",
         .prepare = [](doc::Document& d) {
             edit_paragraph(d, 0, [](doc::ParagraphEdit& e) { e.props().numbering = doc::NumRef{3, 0}; });
         },
         .id = "para.style", .params = json::Value::object({{"style", "Quote"}}), .paragraphs = {"item"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).numbering, std::optional(doc::NumRef{3, 0})); }},
        {.name = "with a caret the style's fonts and colour show", .text = "hello",
         .prepare = [](doc::Document& d) { direct_font(d, 0); }, .selection = caret_at(0, 2), .id = "para.normal",
         .paragraphs = {"hello"},
         .check = [](const Session& s) {
             const auto& p = testing::body_paragraph(s, 0);
             EXPECT_FALSE(doc::char_props_at(p, 3).font);
             EXPECT_FALSE(doc::char_props_at(p, 3).color);
             EXPECT_EQ(doc::char_props_at(p, 3).bold, std::optional(true));
             EXPECT_FALSE(p.mark().font);
         }},
        {.name = "over two paragraphs the direct formatting stays", .text = "one\ntwo",
         .prepare = [](doc::Document& d) { direct_font(d, 0); }, .selection = {0, 0, 1, 2}, .id = "para.heading2",
         .paragraphs = {"one", "two"},
         .check = [](const Session& s) {
             EXPECT_EQ(doc::char_props_at(testing::body_paragraph(s, 0), 1).font.view(), "Amiri");
             EXPECT_EQ(para(s, 1).style.view(), "Heading2");
         }},
        {.name = "a character style on a selection", .text = "hello world", .selection = {0, 0, 0, 5},
         .id = "para.style", .params = json::Value::object({{"style", "Strong"}}), .paragraphs = {"hello world"},
         .check = [](const Session& s) {
             const auto& p = testing::body_paragraph(s, 0);
             EXPECT_EQ(doc::char_props_at(p, 2).style.view(), "Strong");
             EXPECT_FALSE(doc::char_props_at(p, 8).style);
             EXPECT_FALSE(para(s, 0).style);
         }},
        {.name = "a new style from the selection", .text = "hello", .prepare = [](doc::Document& d) { direct_font(d, 0); },
         .selection = caret_at(0, 1), .id = "styles.create",
         .params = json::Value::object({{"name", "  My Style 2 "}}), .paragraphs = {"hello"},
         .check = [](const Session& s) {
             const auto* created = style(s, "MyStyle2");
             ASSERT_NE(created, nullptr);
             EXPECT_EQ(created->name, "My Style 2");
             EXPECT_EQ(created->basedOn.view(), "Normal");
             EXPECT_EQ(created->next.view(), "MyStyle2");
             EXPECT_EQ(created->priority, std::optional(50U));
             EXPECT_TRUE(created->quick);
             EXPECT_EQ(created->chr.font.view(), "Amiri");
             EXPECT_EQ(para(s, 0).style.view(), "MyStyle2");
         }},
        {.name = "a new style without the selection's formatting", .text = "hello",
         .prepare = [](doc::Document& d) { direct_font(d, 0); }, .id = "styles.create",
         .params = json::Value::object({{"name", "Plain"}, {"fromSelection", false}, {"basedOn", "heading 2"}}),
         .paragraphs = {"hello"},
         .check = [](const Session& s) {
             EXPECT_EQ(style(s, "Plain")->chr, doc::CharProps{});
             EXPECT_EQ(style(s, "Plain")->basedOn.view(), "Heading2");
         }},
        {.name = "modify overlays character properties", .text = "x", .id = "styles.modify",
         .params = json::Value::object({{"style", "Normal"}, {"chr", json::Value::object({{"bold", true}})},
                                        {"name", "  "}}),
         .paragraphs = {"x"},
         .check = [](const Session& s) {
             EXPECT_EQ(style(s, "Normal")->chr.bold, std::optional(true));
             EXPECT_EQ(style(s, "Normal")->name, "Normal");
         }},
        {.name = "delete a linked pair", .text = "x",
         .prepare = [](doc::Document& d) {
             add_custom_pair(d);
             edit_paragraph(d, 0, [](doc::ParagraphEdit& e) { e.props().style = "Note"; });
         },
         .id = "styles.delete", .params = json::Value::object({{"style", "Note"}}), .paragraphs = {"x"},
         .check = [](const Session& s) {
             EXPECT_EQ(style(s, "Note"), nullptr);
             EXPECT_EQ(style(s, "NoteChar"), nullptr);
             EXPECT_EQ(para(s, 0).style.view(), "Quote");
         }},
        {.name = "a style takes the selection's direct bold and the paragraphs lose it", .text = "أهلا\nبكم",
         .prepare = [](doc::Document& d) {
             for (std::uint32_t block : {0U, 1U}) {
                 auto* paragraph = doc::make_block_mut(d.body[block]).paragraph();
                 ASSERT_TRUE(doc::apply_char_props(*paragraph, 0, paragraph->text().size(),
                                                   [block](doc::CharProps& p) { p.bold = true; p.italic = block == 1 ? std::optional(true) : std::nullopt; }));
                 edit_paragraph(d, block, [](doc::ParagraphEdit& e) { e.props().outlineLevel = 2; });
             }
         },
         .selection = {0, 0, 1, 2}, .id = "styles.updateToMatch", .paragraphs = {"أهلا", "بكم"},
         .check = [](const Session& s) {
             EXPECT_EQ(style(s, "Normal")->chr.bold, std::optional(true));
             EXPECT_FALSE(style(s, "Normal")->chr.italic);
             for (std::uint32_t block : {0U, 1U}) {
                 const auto& paragraph = testing::body_paragraph(s, block);
                 EXPECT_EQ(paragraph.props().style.view(), "Normal");
                 // What the style now carries goes; what differs from the selection stays.
                 EXPECT_FALSE(paragraph.runs().front().props->bold) << block;
                 EXPECT_EQ(paragraph.runs().front().props->italic, block == 1 ? std::optional(true) : std::nullopt);
                 EXPECT_EQ(paragraph.props().outlineLevel, std::optional<std::uint8_t>(2));
             }
         }},
        {.name = "a character style takes only the character look", .text = "x",
         .prepare = [](doc::Document& d) {
             add_custom_pair(d);
             auto* paragraph = doc::make_block_mut(d.body[0]).paragraph();
             ASSERT_TRUE(doc::apply_char_props(*paragraph, 0, 1, [](doc::CharProps& p) { p.underline = doc::UnderlineKind::Double; }));
             edit_paragraph(d, 0, [](doc::ParagraphEdit& e) { e.props().spaceAfter = 30; });
         },
         .selection = {0, 0, 0, 1}, .id = "styles.updateToMatch", .params = json::Value::object({{"style", "Note Char"}}),
         .paragraphs = {"x"},
         .check = [](const Session& s) {
             EXPECT_EQ(style(s, "NoteChar")->chr.underline, std::optional(doc::UnderlineKind::Double));
             EXPECT_FALSE(style(s, "NoteChar")->para.spaceAfter);
             EXPECT_EQ(testing::body_paragraph(s, 0).runs().front().props->underline,
                       std::optional(doc::UnderlineKind::Double));
             EXPECT_EQ(para(s, 0).spaceAfter, std::optional(30.0F));
         }},
        {.name = "hide a style", .text = "x", .id = "styles.setVisibility",
         .params = json::Value::object({{"style", "Quote"}, {"hidden", true}}), .paragraphs = {"x"},
         .check = [](const Session& s) { EXPECT_TRUE(style(s, "Quote")->hidden); }},
        {.name = "out of the gallery", .text = "x", .id = "styles.addToGallery",
         .params = json::Value::object({{"style", "Quote"}, {"value", false}}), .paragraphs = {"x"},
         .check = [](const Session& s) { EXPECT_FALSE(style(s, "Quote")->quick); }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(Styles, Answers)
{
    auto session = session_new(doc::document_from_plain_text("x"));
    add_custom_pair(session.document);
    auto& sheet = session.document.styles.make_mut();
    for (auto& s : sheet.styles) {
        if (s.id == "Note")
            s.priority.reset();
    }

    const auto visibility = execute(session, "styles.setVisibility",
                                    json::Value::object({{"style", "Quote"}, {"gallery", true}, {"hidden", true}}));
    ASSERT_TRUE(visibility.has_value());
    EXPECT_EQ(*visibility, json::Value::object({{"hidden", false}, {"inGallery", true}, {"style", "Quote"}}));

    const auto deleted = execute(session, "styles.delete", json::Value::object({{"style", "Note"}}));
    ASSERT_TRUE(deleted.has_value());
    EXPECT_EQ(*deleted->get("deleted"), json::Value::array({json::Value("Note"), json::Value("NoteChar")}));
    add_custom_pair(session.document);

    const auto managed = execute(session, "styles.manage", json::Value::object());
    ASSERT_TRUE(managed.has_value());
    const auto& entries = *managed->as_array();
    std::vector<std::string> ids;
    std::optional<std::uint64_t> last_priority;
    for (const auto& entry : entries) {
        ids.emplace_back(*entry.get("id")->as_string());
        const auto priority = entry.get("priority")->is_null() ? 99 : *entry.get("priority")->as_u64();
        if (last_priority) {
            EXPECT_LE(*last_priority, priority) << ids.back();
        }
        last_priority = priority;
    }
    EXPECT_NE(std::find(ids.begin(), ids.end(), "Note"), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), "NoteChar"), ids.end());
    for (const auto& entry : entries) {
        if (*entry.get("id") == json::Value("Note")) {
            EXPECT_EQ(*entry.get("type"), json::Value("linked"));
            EXPECT_EQ(*entry.get("basedOn"), json::Value("Quote"));
        }
    }
    ASSERT_FALSE(session.interface_requests.empty());
    EXPECT_EQ(session.interface_requests.back(), json::Value::object({{"open", "manageStyles"}}));

    const auto listed = execute(session, "styles.list", json::Value::object());
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->as_array()->size(), session.document.styles->styles.size());

    const auto pane = execute(session, "styles.apply", json::Value::object());
    ASSERT_TRUE(pane.has_value());
    EXPECT_TRUE(session.view.stylesPane);
    ASSERT_TRUE(execute(session, "styles.pane", json::Value::object()).has_value());
    EXPECT_FALSE(session.view.stylesPane);

    // Applying through the pane is its own undo step, the paragraph command's.
    const auto steps = session.undo_stack.size();
    ASSERT_TRUE(execute(session, "styles.apply", json::Value::object({{"style", "Title"}})).has_value());
    EXPECT_EQ(session.undo_stack.size(), steps + 1);
    EXPECT_EQ(session.undo_stack.back()->label, "Apply Style");
}

TEST(Styles, Refusals)
{
    struct Case {
        std::string id;
        json::Value params;
        std::string message;
    };
    const Case cases[] = {
        {"para.style", json::Value::object(), "bad parameters: `style` (string) is required"},
        {"para.style", json::Value::object({{"style", "Nowhere"}}), "bad parameters: no style `Nowhere`"},
        {"styles.create", json::Value::object({{"name", " "}}), "bad parameters: name is empty"},
        {"styles.create", json::Value::object({{"name", "quote"}}), "a style named `quote` already exists"},
        {"styles.modify", json::Value::object({{"style", "Normal"}, {"chr", 5}}), ""},
        {"styles.setVisibility", json::Value::object({{"style", "Quote"}}),
         "bad parameters: give `gallery` and/or `hidden`"},
        {"styles.delete", json::Value::object({{"style", "Heading1"}}),
         "`Heading1` is a built-in style and can't be deleted"},
        {"styles.manage", json::Value::object({{"sort", "size"}}),
         "bad parameters: unknown sort `size` (recommended|alphabetical)"},
        {"styles.apply", json::Value::object({{"style", 3}}), "bad parameters: `style` must be a string (name or id)"},
        {"styles.apply", json::Value::object({{"style", " "}}), "bad parameters: `style` must not be empty"},
        {"styles.updateToMatch", json::Value::object({{"style", "Nowhere"}}), "bad parameters: no style `Nowhere`"},
        {"styles.updateToMatch", json::Value::object({{"style", "TableNormal"}}),
         "`TableNormal` can't be updated to match the selection"},
    };
    for (const auto& c : cases) {
        auto session = session_new(doc::document_from_plain_text("x"));
        testing::expect_refused(session, c.id, c.params, c.message);
    }

    // Two names without letters or digits give the plain id and then a numbered one.
    auto session = session_new(doc::document_from_plain_text("x"));
    const auto first = execute(session, "styles.create", json::Value::object({{"name", "***"}}));
    const auto second = execute(session, "styles.create", json::Value::object({{"name", "+++"}}));
    ASSERT_TRUE(first.has_value() && second.has_value());
    EXPECT_EQ(*first->get("id"), json::Value("Style"));
    EXPECT_EQ(*second->get("id"), json::Value("Style1"));
}

}
}

/*
 * Checks which direct properties the style inspector reports, and the commands that open its pane
 * and clear one level of formatting. The first test builds a session by hand and reads the JSON
 * object that inspect_styles returns, once for a selection and once for a caret. The second goes
 * through the command ids, so parameters, refusals and the pane flag in the session's view are
 * covered as well. What the report leaves out, such as numbering and language, is also what the
 * clearing commands keep.
 */
#include "engine/cmd/styles/style_inspector.h"

#include "doc/props/resolve.h"
#include "engine/cmd/styles/styles.h"
#include "engine/executor.h"
#include "styles_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace styles_fixtures;

// The member must hold a "direct" array whose items each carry a string "property", because
// nothing is checked before it is dereferenced. The keys keep the report's order, so the expected
// lists below depend on that order too.
std::vector<std::string> direct_keys(const json::Value& member)
{
    std::vector<std::string> keys;
    for (const auto& item : *member.get("direct")->as_array())
        keys.emplace_back(*item.get("property")->as_string());
    return keys;
}

TEST(StyleInspector, ReportsWhatChangesTheStyles)
{
    doc::Document document = doc::document_from_plain_text("مرحبا world");
    // Resolving empty properties gives the spacing Normal yields, so the test needs no number
    // copied from the style sheet.
    const float normal_after = doc::resolve_para_style(*document.styles, doc::ParaProps{}).spaceAfter;
    edit_paragraph(document, 0, [normal_after](doc::ParagraphEdit& e) {
        e.props().align = doc::ParaAlign::Center;
        e.props().spaceAfter = normal_after;  // what Normal gives already
        // Numbering is set here but missing from the expected keys: list membership does not count
        // as direct formatting.
        e.props().numbering = doc::NumRef{4, 0};
        e.props().bidi = true;
    });
    auto* paragraph = doc::make_block_mut(document.body[0]).paragraph();
    // Counted in UTF-8 bytes, 0 to 10 is the Arabic word alone, five letters of two bytes each.
    // The selection's end at 6 falls after the third letter, inside this range.
    ASSERT_TRUE(doc::apply_char_props(*paragraph, 0, 10, [](doc::CharProps& p) {
        p.style = "Strong";
        p.bold = true;  // Strong is bold already
        p.italic = true;
        p.lang = "ar-SA";
    }));
    auto session = session_new(std::move(document));
    session.selection = testing::body_selection({0, 0, 0, 6});
    const auto report = inspect_styles(session);
    const auto& para_member = *report.get("paragraph");
    EXPECT_EQ(*para_member.get("style"), json::Value("Normal"));
    // Of the four properties set above, spaceAfter equals what Normal gives and numbering is left
    // out, so two remain.
    EXPECT_EQ(direct_keys(para_member), (std::vector<std::string>{"align", "bidi"}));
    const auto& char_member = *report.get("character");
    EXPECT_EQ(*char_member.get("style"), json::Value("Strong"));
    // Bold drops out because Strong supplies it, the language is not listed, and the style has its
    // own member.
    EXPECT_EQ(direct_keys(char_member), std::vector<std::string>{"italic"});

    // A caret reports the typing properties; an unknown paragraph style reports its id as its name.
    edit_paragraph(session.document, 0, [](doc::ParagraphEdit& e) { e.props().style = "Gone"; });
    session.selection = testing::body_selection(caret_at(0, 2));
    // The caret stands in italic text, yet only the size is expected below: typing properties
    // replace those of the text around it.
    doc::CharProps typing;
    typing.size = 30;
    session.typing_props = typing;
    const auto at_caret = inspect_styles(session);
    EXPECT_EQ(*at_caret.get("paragraph")->get("styleName"), json::Value("Gone"));
    EXPECT_EQ(direct_keys(*at_caret.get("character")), std::vector<std::string>{"size"});
}

TEST(StyleInspector, PaneAndClearing)
{
    auto session = session_new(doc::document_from_plain_text("one"));
    // The four calls share one session, so their order matters. The number 1 opens the pane, false
    // closes it, a second false leaves it closed and so is no toggle, and missing parameters open
    // it from the closed state.
    for (const auto& [params, open] : std::vector<std::pair<json::Value, bool>>{
             {json::Value::object({{"value", 1}}), true},
             {json::Value::object({{"value", false}}), false},
             {json::Value::object({{"value", false}}), false},
             {json::Value(), true},
         }) {
        const auto answer = execute(session, "styles.inspector", params);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer->get("pane"), json::Value(open));
        EXPECT_EQ(session.view.styleInspector, open);
    }

    const CommandCase cases[] = {
        {.name = "paragraph formatting goes, the list stays", .text = "item",
         .prepare = [](doc::Document& d) {
             edit_paragraph(d, 0, [](doc::ParagraphEdit& e) {
                 e.props().numbering = doc::NumRef{2, 1};
                 e.props().style = "Quote";
                 e.props().bidi = true;
                 e.props().indentLeft = 20.0F;
             });
         },
         .id = "styles.inspectorClear", .params = json::Value::object({{"level", "paragraphFormatting"}}),
         .paragraphs = {"item"},
         .check = [](const Session& s) {
             // Comparing the whole property set, not single fields, also catches a leftover bidi
             // or indentLeft.
             doc::ParaProps expected;
             expected.numbering = doc::NumRef{2, 1};
             expected.style = "Quote";
             EXPECT_EQ(para(s, 0), expected);
         }},
        {.name = "the paragraph style goes", .text = "item",
         .prepare = [](doc::Document& d) { edit_paragraph(d, 0, [](doc::ParagraphEdit& e) { e.props().style = "Quote"; }); },
         .id = "styles.inspectorClear", .params = json::Value::object({{"level", "paragraphStyle"}}),
         .paragraphs = {"item"}, .check = [](const Session& s) { EXPECT_FALSE(para(s, 0).style); }},
        {.name = "character formatting goes, the language stays", .text = "word",
         .prepare = [](doc::Document& d) {
             auto* p = doc::make_block_mut(d.body[0]).paragraph();
             ASSERT_TRUE(doc::apply_char_props(*p, 0, 4, [](doc::CharProps& c) {
                 c.bold = true;
                 c.lang = "fr-FR";
             }));
         },
         .selection = {0, 0, 0, 4}, .id = "styles.inspectorClear",
         .params = json::Value::object({{"level", "characterFormatting"}}), .paragraphs = {"word"},
         .check = [](const Session& s) {
             // Offset 2 lies in the middle of the formatted word, away from both ends of the run.
             const auto& props = doc::char_props_at(testing::body_paragraph(s, 0), 2);
             EXPECT_FALSE(props.bold);
             EXPECT_EQ(props.lang.view(), "fr-FR");
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);

    // Level names are matched by exact case: `ParagraphStyle` is refused although `paragraphStyle`
    // is valid. The message lists the accepted names in a fixed order.
    for (const auto& [params, message] : std::vector<std::pair<json::Value, std::string>>{
             {json::Value::object(), "bad parameters: `level` (string) is required"},
             {json::Value::object({{"level", "ParagraphStyle"}}),
              "bad parameters: unknown level `ParagraphStyle`; expected one of paragraphStyle, paragraphFormatting, "
              "characterStyle, characterFormatting"},
         }) {
        testing::expect_refused(session, "styles.inspectorClear", params, message);
    }
}

}
}

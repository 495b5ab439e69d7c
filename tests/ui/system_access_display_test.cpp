// The window as a screen reader reads it: a session bus of the test's own with the desktop's
// accessibility bus launcher (and the registry it starts), the real program on a virtual display,
// and a client on the AT-SPI client library that reads the tree, follows the focus and the caret,
// and presses a button: the document, the focus and the Home tab's buttons.

#include "system_access_fixtures.h"

#include "json/value.h"
#include "system_fixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

using system_access_fixtures::collect;
using system_access_fixtures::name_of;
using system_access_fixtures::paragraph_text;
using system_access_fixtures::role_of;
using system_access_fixtures::text_of;
using system_fixtures::Instance;
using system_fixtures::ok;
using system_fixtures::poll_until;

TEST_F(SystemAccess, ReadsTheDocumentTheFocusAndTheHomeTabsButtons)
{
    Instance program(xvfb.display(), scratch / "home", {{"DBUS_SESSION_BUS_ADDRESS", address}});
    ASSERT_EQ(program.start(), "");
    // The Home tab's buttons are the ribbon's, which the classic layout has.
    ASSERT_TRUE(ok(program.call("ui.layout", json::Value::object({{"value", "classic"}}))));
    ASSERT_TRUE(ok(program.command("text.insert", json::Value::object({{"text", "Reading aloud"}}))));
    ASSERT_TRUE(ok(program.command("styles.apply", json::Value::object({{"style", "Heading 1"}}))));
    ASSERT_TRUE(ok(program.command("text.newParagraph")));
    ASSERT_TRUE(ok(program.command("styles.apply", json::Value::object({{"style", "Normal"}}))));
    ASSERT_TRUE(ok(program.command("text.insert", json::Value::object({{"text", "Screen readers read this."}}))));
    ASSERT_TRUE(ok(program.command("text.newParagraph")));
    ASSERT_TRUE(ok(program.command("para.rtl")));
    ASSERT_TRUE(ok(program.command("text.insert", json::Value::object({{"text", "النص العربي"}}))));
    ASSERT_TRUE(ok(program.call("ui.focus")));

    const auto two_paragraphs = [](const json::Value& t) {
        return of_role(t, "paragraph").size() == 2 && of_role(t, "heading").size() == 1;
    };
    const json::Value t = tree_until(two_paragraphs);
    ASSERT_FALSE(t.is_null()) << "the reader never found the program";
    EXPECT_EQ(role_of(t), "application");
    EXPECT_EQ(name_of(t), "Calvera");
    const std::vector<const json::Value*> frames = of_role(t, "frame");
    ASSERT_EQ(frames.size(), 1u);

    // The document: one document frame named as its tab, with a heading and the paragraphs' text,
    // each ending at its paragraph mark; the Arabic one in logical order.
    const std::vector<const json::Value*> documents = of_role(t, "document frame");
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(name_of(*documents[0]), "Document1");
    const std::vector<const json::Value*> headings = of_role(*documents[0], "heading");
    ASSERT_EQ(headings.size(), 1u);
    EXPECT_EQ(paragraph_text(*headings[0]), "Reading aloud\n");
    const std::vector<const json::Value*> paragraphs = of_role(*documents[0], "paragraph");
    ASSERT_EQ(paragraphs.size(), 2u);
    EXPECT_EQ(paragraph_text(*paragraphs[0]), "Screen readers read this.\n");
    EXPECT_EQ(paragraph_text(*paragraphs[1]), "النص العربي\n");
    // In the left-to-right line each character stands in its own place, left to right.
    std::vector<const json::Value*> latin;
    collect(*paragraphs[0], [](const json::Value& n) { return n.get("lefts") != nullptr; }, latin);
    ASSERT_FALSE(latin.empty());
    const json::Array& lefts = *latin[0]->get("lefts")->as_array();
    ASSERT_EQ(lefts.size(), 3u);
    EXPECT_LT(*lefts[0].as_i64(), *lefts[1].as_i64());
    EXPECT_LT(*lefts[1].as_i64(), *lefts[2].as_i64());

    // The focus is on the document, and the caret at the end of the Arabic paragraph's last run:
    // after its 11 characters, before the mark.
    EXPECT_EQ(documents[0]->get("focused")->as_bool(), true);
    std::vector<const json::Value*> carets;
    collect(t, [](const json::Value& n) { return n.get("caret") && *n.get("caret")->as_i64() >= 0; }, carets);
    ASSERT_EQ(carets.size(), 1u);
    EXPECT_EQ(text_of(*carets[0]), "النص العربي\n");
    EXPECT_EQ(*carets[0]->get("caret")->as_i64(), 11);

    // The Home tab's buttons, each with its name; no button goes unnamed.
    std::set<std::string> names;
    for (const json::Value* button : of_role(t, "push button")) {
        EXPECT_FALSE(name_of(*button).empty());
        names.insert(name_of(*button));
    }
    for (const char* wanted : {"Paste", "Cut", "Copy", "Bold", "Italic", "Underline", "Strikethrough", "Subscript",
                               "Superscript", "Font Color", "Text Highlight Color", "Bullets", "Numbering",
                               "Multilevel List", "Decrease Indent", "Increase Indent", "Align Left", "Center",
                               "Align Right", "Justify", "Line and Paragraph Spacing", "Shading", "Borders",
                               "Find", "Replace", "Select", "Clear All Formatting", "Change Case",
                               "Increase Font Size", "Decrease Font Size"}) {
        EXPECT_TRUE(names.contains(wanted)) << wanted;
    }
    std::set<std::string> entries;
    for (const json::Value* entry : of_role(t, "entry"))
        entries.insert(name_of(*entry));
    EXPECT_EQ(entries, (std::set<std::string>{"Font", "Font Size"}));
    // The tabs are toggles, the Home tab the one chosen.
    std::vector<std::string> chosen;
    for (const json::Value* tab : of_role(t, "toggle button")) {
        if (tab->get("checked")->as_bool() == true)
            chosen.push_back(name_of(*tab));
    }
    EXPECT_EQ(chosen, std::vector<std::string>{"Home"});
    keep_screenshot(program, "access-home-tab.png");

    // A button pressed through the reader acts as a click: "Center" centres the caret's paragraph.
    const testing::ProcessResult pressed = reader({"press", "Center"});
    EXPECT_NE(pressed.out.find("\"pressed\": true"), std::string::npos) << pressed.out << pressed.err;
    const json::Value centred = poll_until(
        [&] { return json::Value(program.paragraph(2)); },
        [](const json::Value& p) { return p.str().find("center") != std::string_view::npos; });
    EXPECT_NE(centred.str().find("center"), std::string_view::npos) << centred.str();
}

}
}

/*
 * Runs the style commands through execute() and checks the JSON they answer with, their effect on
 * the session, and the messages they refuse with. The first test uses a single session from top to
 * bottom, so its steps depend on their order: the custom pair is deleted, added again and then
 * listed, and the pane is opened before it is toggled. The second gives each refusal a session of
 * its own.
 */
#include "engine/cmd/styles/styles.h"

#include "engine/executor.h"
#include "styles_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace styles_fixtures;

TEST(Styles, Answers)
{
    auto session = session_new(doc::document_from_plain_text("x"));
    add_custom_pair(session.document);
    auto& sheet = session.document.styles.make_mut();
    for (auto& s : sheet.styles) {
        if (s.id == "Note")
            s.priority.reset();
    }

    // Asking for both at once shows which wins: a style put in the gallery is not hidden, so
    // `hidden` comes back false.
    const auto visibility = execute(session, "styles.setVisibility",
                                    json::Value::object({{"style", "Quote"}, {"gallery", true}, {"hidden", true}}));
    ASSERT_TRUE(visibility.has_value());
    EXPECT_EQ(*visibility, json::Value::object({{"hidden", false}, {"inGallery", true}, {"style", "Quote"}}));

    // Deleting the paragraph style takes its linked character style with it, and the answer names
    // both.
    const auto deleted = execute(session, "styles.delete", json::Value::object({{"style", "Note"}}));
    ASSERT_TRUE(deleted.has_value());
    EXPECT_EQ(*deleted->get("deleted"), json::Value::array({json::Value("Note"), json::Value("NoteChar")}));
    // Puts the pair back, because the listing below needs a linked pair to show.
    add_custom_pair(session.document);

    // Without a `sort` parameter the entries come in order of rising priority, which the loop
    // below checks.
    const auto managed = execute(session, "styles.manage", json::Value::object());
    ASSERT_TRUE(managed.has_value());
    const auto& entries = *managed->as_array();
    std::vector<std::string> ids;
    std::optional<std::uint64_t> last_priority;
    for (const auto& entry : entries) {
        ids.emplace_back(*entry.get("id")->as_string());
        // An entry without a priority is ranked as 99, so it may follow a 10 but not come before
        // it.
        const auto priority = entry.get("priority")->is_null() ? 99 : *entry.get("priority")->as_u64();
        if (last_priority) {
            // Equal neighbours are allowed; only a drop in priority fails.
            EXPECT_LE(*last_priority, priority) << ids.back();
        }
        last_priority = priority;
    }
    // A linked pair is managed as one entry, under the paragraph style's id and with type
    // "linked"; the character half does not appear by itself.
    EXPECT_NE(std::find(ids.begin(), ids.end(), "Note"), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), "NoteChar"), ids.end());
    for (const auto& entry : entries) {
        if (*entry.get("id") == json::Value("Note")) {
            EXPECT_EQ(*entry.get("type"), json::Value("linked"));
            EXPECT_EQ(*entry.get("basedOn"), json::Value("Quote"));
        }
    }
    // Besides answering, the command leaves a request for the interface to open its dialog, and
    // that request must be the newest.
    ASSERT_FALSE(session.interface_requests.empty());
    EXPECT_EQ(session.interface_requests.back(), json::Value::object({{"open", "manageStyles"}}));

    const auto listed = execute(session, "styles.list", json::Value::object());
    ASSERT_TRUE(listed.has_value());
    // Unlike the managed view, this list has one entry for each style in the sheet, so both halves
    // of the pair count.
    EXPECT_EQ(listed->as_array()->size(), session.document.styles->styles.size());

    // Without a `style` the command applies nothing and opens the styles pane instead. The pane
    // command then switches it off, as it toggles when given no parameters.
    const auto pane = execute(session, "styles.apply", json::Value::object());
    ASSERT_TRUE(pane.has_value());
    EXPECT_TRUE(session.view.stylesPane);
    ASSERT_TRUE(execute(session, "styles.pane", json::Value::object()).has_value());
    EXPECT_FALSE(session.view.stylesPane);

    // Applying through the pane is its own undo step, the paragraph command's.
    const auto steps = session.undo_stack.size();
    ASSERT_TRUE(execute(session, "styles.apply", json::Value::object({{"style", "Title"}})).has_value());
    // Compared with the size taken just before, since earlier commands in this session may have
    // left steps of their own.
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
    // Names are trimmed and compared without regard to case, so " " is empty and "quote" clashes
    // with Quote. styles.apply may go without `style`, as the test above shows, but a number or a
    // blank string is refused, whereas para.style requires it. "TableNormal" is refused for what
    // it is, with a different message from the unknown "Nowhere".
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
        // A new session for each case keeps one command's effects from deciding the next refusal.
        auto session = session_new(doc::document_from_plain_text("x"));
        testing::expect_refused(session, c.id, c.params, c.message);
    }

    // Two names without letters or digits give the plain id and then a numbered one.
    auto session = session_new(doc::document_from_plain_text("x"));
    const auto first = execute(session, "styles.create", json::Value::object({{"name", "***"}}));
    const auto second = execute(session, "styles.create", json::Value::object({{"name", "+++"}}));
    // Both answers are dereferenced below, so the test has to stop here if either command failed.
    ASSERT_TRUE(first.has_value() && second.has_value());
    EXPECT_EQ(*first->get("id"), json::Value("Style"));
    EXPECT_EQ(*second->get("id"), json::Value("Style1"));
}

}
}

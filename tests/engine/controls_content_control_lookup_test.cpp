/*
 * Runs the developer commands by id on small documents and checks how a control is described, the
 * design-mode switch, removal, the check box and the choice of list entries. Sessions come from
 * the shared fixtures, often with the caret already inside a new control, because these commands
 * act on the control around the selection. What they did is read from the returned JSON, from the
 * body text with its markers, and from the control's own record. Offsets count bytes and a marker
 * takes three, so a control inserted at 4 has its content at 7.
 */
#include "engine/cmd/fields/controls.h"

#include "controls_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace controls_fixtures;

TEST(ContentControlLookup, Descriptions)
{
    auto plain = with_control("developer.plainText");
    auto described = run(plain, "developer.control");
    EXPECT_EQ(str_of(described, "type"), "plainText");
    EXPECT_EQ(str_of(described, "text"), "");
    EXPECT_EQ(str_of(described, "placeholder"), "Type here.");
    EXPECT_TRUE(bool_of(described, "showingPlaceholder"));
    EXPECT_FALSE(bool_of(described, "multiLine"));
    EXPECT_EQ(described.get("id")->as_i64(), std::optional<std::int64_t>(1'000'000));
    // The reported start is the opening marker at byte 4, not the content start at 7 where the
    // caret stands.
    EXPECT_EQ(*described.get("start"), pos_value(doc::body_pos(0, 4)));

    auto date = with_control("developer.datePicker", json::Value::object({{"date", "2024-05-06"}}));
    described = run(date, "developer.control");
    EXPECT_EQ(str_of(described, "type"), "date");
    EXPECT_EQ(str_of(described, "date"), "2024-05-06");
    // The date keeps its year-first form, while the text follows the control's picture: M/d/yyyy
    // writes month and day without leading zeros.
    EXPECT_EQ(str_of(described, "text"), "5/6/2024");
    EXPECT_EQ(str_of(described, "format"), "M/d/yyyy");
    auto empty_date = with_control("developer.datePicker");
    // str_of gives "<missing>" for an absent member, so comparing with "" also proves that an
    // unset date is still reported as a string.
    EXPECT_EQ(str_of(run(empty_date, "developer.control"), "date"), "");
    EXPECT_EQ(str_of(run(empty_date, "developer.control"), "placeholder"), "Pick a date.");

    auto box = with_control("developer.checkBox");
    described = run(box, "developer.control");
    EXPECT_EQ(str_of(described, "type"), "checkBox");
    EXPECT_EQ(str_of(described, "checkedSymbol"), kBoxX);
    EXPECT_EQ(str_of(described, "uncheckedSymbol"), kBox);
    EXPECT_EQ(str_of(described, "text"), kBox);

    auto combo = with_control("developer.comboBox",
                              json::Value::object({{"items", json::Value::array({json::Value("a")})}}));
    described = run(combo, "developer.control");
    // An entry given as a bare text serves as its own value, so "a" comes back as an object with
    // both members set to "a".
    EXPECT_EQ(*described.get("items"), json::Value::array({json::Value::object({{"display", "a"}, {"value", "a"}})}));
    EXPECT_EQ(str_of(described, "value"), "");
}

TEST(ContentControlDesignMode, TogglesOrTakesTheValue)
{
    auto session = session_with("");
    const auto before = session.document;
    const bool first = bool_of(run(session, "developer.designMode"), "designMode");
    const bool second = bool_of(run(session, "developer.designMode"), "designMode");
    // Comparing the two answers with each other keeps the test independent of the state a new
    // session starts in.
    EXPECT_NE(first, second);
    EXPECT_TRUE(bool_of(run(session, "developer.designMode", json::Value::object({{"value", true}})), "designMode"));
    // With an explicit value the command sets instead of toggling, so a second true must stay
    // true.
    EXPECT_TRUE(bool_of(run(session, "developer.designMode", json::Value::object({{"value", true}})), "designMode"));
    // Switching the mode is no edit: after four runs the document equals the copy taken at the
    // start and there is nothing to undo.
    EXPECT_EQ(session.document, before);
    EXPECT_TRUE(session.undo_stack.empty());
}

TEST(ContentControlRemove, KeepsUserTextAndDropsThePlaceholder)
{
    const std::function<void(Session&)> placeholder_control = [](Session& session) {
        session.selection = selection_caret(doc::body_pos(0, 4));
        run(session, "developer.plainText");
    };
    const std::function<void(Session&)> word_control = [](Session& session) {
        session.selection = Selection{doc::body_pos(0, 4), doc::body_pos(0, 7)};
        run(session, "developer.plainText");
    };
    // The carets count the markers that the preparation inserts. The placeholder "Type here."
    // fills bytes 7 to 17, so 9 is inside it; the wrapped "two" fills 7 to 10, so 8 is inside
    // that. Removing either control puts the caret at 4, where the opening marker stood.
    const CommandCase cases[] = {
        {.name = "a placeholder goes with the markers",
         .text = "one two three",
         .selection = caret_at(0, 9),
         .id = "developer.removeControl",
         .paragraphs = {"one two three"},
         .after = caret_at(0, 4),
         .prepare_session = placeholder_control},
        {.name = "user text stays",
         .text = "one two three",
         .selection = caret_at(0, 8),
         .id = "developer.removeControl",
         .paragraphs = {"one two three"},
         .after = caret_at(0, 4),
         .prepare_session = word_control},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(ContentControlRemove, TheDeleteLockRefuses)
{
    struct Case {
        json::Value locks;
        bool removed;
    };
    // The delete lock alone decides: it refuses with or without the edit lock, and a control with
    // just the edit lock can still be removed.
    const Case cases[] = {
        {json::Value::object({{"lockEdit", true}, {"lockDelete", true}}), false},
        {json::Value::object({{"lockDelete", true}}), false},
        {json::Value::object({{"lockEdit", true}}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locks.to_compact());
        auto session = with_control("developer.richText");
        run(session, "developer.properties", c.locks);
        if (c.removed) {
            run(session, "developer.removeControl");
            EXPECT_TRUE(body_controls(session).empty());
        } else {
            testing::expect_refused(session, "developer.removeControl", json::Value::object(),
                                    "This content control can't be deleted.");
            EXPECT_EQ(session.status_message, "This content control can't be deleted.");
        }
    }
}

TEST(ContentControlValues, CheckBoxToggles)
{
    auto session = with_control("developer.checkBox");
    EXPECT_TRUE(bool_of(run(session, "developer.toggleCheckBox"), "checked"));
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"one " + kObj + kBoxX + kObj + "two three"});
    EXPECT_TRUE(kind_of<doc::ControlKind::CheckBox>(only_control(session)).checked);
    EXPECT_FALSE(bool_of(run(session, "developer.toggleCheckBox"), "checked"));
    // Asking for the state the box already has succeeds and reports that state.
    EXPECT_FALSE(bool_of(run(session, "developer.toggleCheckBox", json::Value::object({{"value", false}})), "checked"));
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"one " + kObj + kBox + kObj + "two three"});
    // The first undo takes back the repeated false and the second the untick, which leaves the box
    // ticked. This holds because setting an unchanged value also takes an undo step.
    run(session, "edit.undo");
    run(session, "edit.undo");
    EXPECT_TRUE(kind_of<doc::ControlKind::CheckBox>(only_control(session)).checked);

    auto text = with_control("developer.plainText");
    EXPECT_EQ(failure(text, "developer.toggleCheckBox"), "not available: the selection isn't in a check box");
    run(session, "developer.properties", json::Value::object({{"lockEdit", true}}));
    testing::expect_refused(session, "developer.toggleCheckBox", json::Value::object(),
                            "The contents of this content control can't be edited.");
}

TEST(ContentControlValues, ListEntries)
{
    // Green is the one entry whose display and value differ, which lets the cases tell a lookup by
    // value from one by text.
    const json::Value items = json::Value::array(
        {json::Value("Red"), json::Value::object({{"display", "Green"}, {"value", "g"}}), json::Value("Blue")});
    struct Case {
        std::string name;
        json::Value params;
        std::string display;  // "" when refused
        std::string error;
    };
    // The three entries have indices 0 to 2. A fractional index is cut, so 2.7 picks Blue;
    // rounding would give 3, which is past the end. A negative index counts as not given, and the
    // value is used instead. "Green" is found as a text but not as a value, since that entry's
    // value is "g".
    const Case cases[] = {
        {"by index", json::Value::object({{"index", 1}}), "Green", ""},
        {"by a float index", json::Value::object({{"index", 2.7}}), "Blue", ""},
        {"a negative index falls through to the value", json::Value::object({{"index", -1}, {"value", "Red"}}),
         "Red", ""},
        {"by value", json::Value::object({{"value", "g"}}), "Green", ""},
        {"by display text", json::Value::object({{"text", "Green"}}), "Green", ""},
        {"an index past the end", json::Value::object({{"index", 3}}), "", "bad parameters: no such entry"},
        {"an unknown value", json::Value::object({{"value", "Green"}}), "", "bad parameters: no such entry"},
        {"nothing to choose by", json::Value::object(), "", "bad parameters: give index, value or text"},
        {"parameters that are no object", json::Value("Red"), "", "bad parameters: give index, value or text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = with_control("developer.dropDown", json::Value::object({{"items", items}}));
        if (c.display.empty()) {
            testing::expect_refused(session, "developer.chooseItem", c.params, c.error);
            continue;
        }
        const auto result = run(session, "developer.chooseItem", c.params);
        EXPECT_EQ(str_of(result, "display"), c.display);
        const auto control = only_control(session);
        EXPECT_FALSE(control.showingPlaceholder);
        // The record keeps the entry's value, not its display: choosing Green shows "Green" and
        // stores "g".
        EXPECT_EQ(kind_of<doc::ControlKind::DropDown>(control).lastValue, str_of(result, "value"));
        const std::string paragraph = "one " + kObj + c.display + kObj + "two three";
        EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{paragraph});
        // The caret ends up behind the closing marker: 4 bytes of "one ", 6 for the two markers
        // and the length of the display. For Green that is 15.
        EXPECT_EQ(session.selection, selection_caret(doc::body_pos(0, 4 + 6 + c.display.size())));
    }
    auto box = with_control("developer.checkBox");
    EXPECT_EQ(failure(box, "developer.chooseItem", json::Value::object({{"index", 0}})),
              "not available: the selection isn't in a combo box or drop-down list");
}

}
}

/*
 * Checks insertion of each kind of content control: the text and markers it puts in the body,
 * where the caret or selection goes, and what its record holds. A table of cases goes through the
 * shared case runner, each with a starting text, a selection, a command and a check on the
 * finished session. Two further tests cover the cleaning of titles and tags and the numbering of
 * controls. Inline and block controls can give the same paragraph text, so the checks read the
 * block flag to tell them apart.
 */
#include "engine/cmd/fields/controls.h"

#include "controls_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace controls_fixtures;

TEST(ContentControlInsert, EachKindAtTheSelection)
{
    const auto placeholder_styled = [](const Session& session) {
        const auto& paragraph = testing::body_paragraph(session, 0);
        // The opening marker takes bytes 0 to 2 of the paragraph, so offset 4 lies inside the
        // placeholder text.
        const auto& props = doc::char_props_at(paragraph, 4);
        ASSERT_TRUE(props.style.has_value());
        EXPECT_EQ(std::string(*props.style), "PlaceholderText");
        const auto& styles = session.document.styles->styles;
        // Naming the style on the text isn't enough: the document must also define it, or the
        // reference would point to nothing.
        EXPECT_TRUE(std::any_of(styles.begin(), styles.end(),
                                [](const doc::Style& style) { return style.id == "PlaceholderText"; }));
    };
    // Selections before and after are byte offsets. Plain text keeps the selected "two" and its
    // selection moves from 4-7 to 7-10 behind the three-byte marker, whereas a combo box drops the
    // word for its placeholder. Rich text that touches two paragraphs encloses both completely,
    // even when the selection starts and ends in mid-paragraph. A picture control has nothing
    // between its markers but still counts as showing a placeholder.
    const CommandCase cases[] = {
        {.name = "rich text in an empty paragraph goes inline with its placeholder",
         .text = "",
         .id = "developer.richText",
         .paragraphs = {kObj + "Type here." + kObj},
         .after = caret_at(0, 3),
         .check =
             [&](const Session& session) {
                 const auto control = only_control(session);
                 EXPECT_TRUE(control.showingPlaceholder);
                 EXPECT_FALSE(control.block);
                 EXPECT_EQ(control.id, std::optional<std::int64_t>(1'000'000));
                 placeholder_styled(session);
             }},
        {.name = "a building block gallery wraps the paragraph",
         .text = "",
         .id = "developer.buildingBlock",
         .paragraphs = {kObj + "Type here." + kObj},
         .after = caret_at(0, 3),
         .check =
             [](const Session& session) {
                 const auto control = only_control(session);
                 // The paragraph text is the same as for inline rich text; this flag is what shows
                 // that the control wraps the whole paragraph.
                 EXPECT_TRUE(control.block);
                 EXPECT_TRUE(control.showingPlaceholder);
                 const auto gallery = kind_of<doc::ControlKind::Gallery>(control);
                 EXPECT_EQ(gallery.gallery, "Quick Parts");
                 EXPECT_EQ(gallery.category, "General");
                 EXPECT_TRUE(gallery.list);
             }},
        {.name = "a repeating section makes its first item inside it",
         .text = "",
         .id = "developer.repeatingSection",
         .paragraphs = {kObj + kObj + kObj + kObj},
         .after = caret_at(0, 6),
         .check =
             [](const Session& session) {
                 const auto controls = body_controls(session);
                 // The four markers are two openings followed by two closings, one pair for the
                 // section and one for its item. The caret at 6 is behind both openings, inside
                 // the item.
                 ASSERT_EQ(controls.size(), 2U);
                 // In the order of their ends: the item closes first.
                 EXPECT_TRUE(std::holds_alternative<doc::ControlKind::RepeatingSectionItem>(controls[0].control.kind.value));
                 EXPECT_TRUE(std::holds_alternative<doc::ControlKind::RepeatingSection>(controls[1].control.kind.value));
                 // The section takes its id first and the item the next one, although the item
                 // comes first in this list.
                 EXPECT_EQ(controls[0].control.id, std::optional<std::int64_t>(*controls[1].control.id + 1));
                 EXPECT_TRUE(controls[0].control.block);
                 EXPECT_FALSE(controls[1].control.showingPlaceholder);
             }},
        {.name = "plain text wraps a selected word",
         .text = "one two three",
         .selection = {0, 4, 0, 7},
         .id = "developer.plainText",
         .params = json::Value::object({{"title", "Name"}, {"tag", "name"}}),
         .paragraphs = {"one " + kObj + "two" + kObj + " three"},
         .after = {{0, 7, 0, 10}},
         .check =
             [](const Session& session) {
                 const auto control = only_control(session);
                 // Wrapped text is the user's own, so it must not be marked as a placeholder that
                 // could be dropped later.
                 EXPECT_FALSE(control.showingPlaceholder);
                 EXPECT_EQ(control.title, "Name");
                 EXPECT_EQ(control.tag, "name");
             }},
        {.name = "a combo box replaces the selected word with its placeholder",
         .text = "one two three",
         .selection = {0, 4, 0, 7},
         .id = "developer.comboBox",
         .paragraphs = {"one " + kObj + "Pick an option." + kObj + " three"},
         .after = caret_at(0, 7),
         .check = [](const Session& session) { EXPECT_TRUE(only_control(session).showingPlaceholder); }},
        {.name = "rich text over two paragraphs encloses both",
         .text = "ab\ncd",
         .selection = {0, 1, 1, 1},
         .id = "developer.richText",
         .paragraphs = {kObj + "ab", "cd" + kObj},
         .after = caret_at(0, 3),
         .check = [](const Session& session) { EXPECT_TRUE(only_control(session).block); }},
        {.name = "rich text over one whole paragraph goes around it",
         .text = "ab\ncd",
         .selection = {0, 0, 0, 2},
         .id = "developer.richText",
         .paragraphs = {kObj + "ab" + kObj, "cd"},
         .after = caret_at(0, 3),
         .check = [](const Session& session) { EXPECT_TRUE(only_control(session).block); }},
        {.name = "a ticked check box",
         .text = "x",
         .selection = caret_at(0, 1),
         .id = "developer.checkBox",
         .params = json::Value::object({{"checked", true}}),
         .paragraphs = {"x" + kObj + kBoxX + kObj},
         .after = caret_at(0, 4),
         .check = [](const Session& session) {
             const auto control = only_control(session);
             EXPECT_TRUE(kind_of<doc::ControlKind::CheckBox>(control).checked);
             // The box symbol is real content, not a prompt.
             EXPECT_FALSE(control.showingPlaceholder);
         }},
        {.name = "a clear check box",
         .text = "x",
         .selection = caret_at(0, 1),
         .id = "developer.checkBox",
         .paragraphs = {"x" + kObj + kBox + kObj}},
        {.name = "a date picker with its date",
         .text = "",
         .id = "developer.datePicker",
         .params = json::Value::object({{"date", "2024-02-29"}}),
         .paragraphs = {kObj + "2/29/2024" + kObj},
         .after = caret_at(0, 3),
         .check = [](const Session& session) {
             const auto control = only_control(session);
             const auto date = kind_of<doc::ControlKind::Date>(control);
             // The record holds the full timestamp at midnight, while the body shows the same day
             // through the default picture as 2/29/2024.
             EXPECT_EQ(date.fullDate, "2024-02-29T00:00:00Z");
             EXPECT_EQ(date.format, "M/d/yyyy");
             EXPECT_EQ(date.lid, "en-US");
             EXPECT_FALSE(control.showingPlaceholder);
         }},
        {.name = "a date picker with its own picture and no date shows its placeholder",
         .text = "",
         .id = "developer.datePicker",
         .params = json::Value::object({{"format", "d MMMM yyyy"}}),
         .paragraphs = {kObj + "Pick a date." + kObj},
         .check = [](const Session& session) {
             // The picture is stored even though no date is there to format yet.
             EXPECT_EQ(kind_of<doc::ControlKind::Date>(only_control(session)).format, "d MMMM yyyy");
         }},
        {.name = "a picture control at a caret shows an empty placeholder",
         .text = "ab",
         .selection = caret_at(0, 1),
         .id = "developer.picture",
         .paragraphs = {"a" + kObj + kObj + "b"},
         .after = caret_at(0, 4),
         .check = [](const Session& session) { EXPECT_TRUE(only_control(session).showingPlaceholder); }},
        {.name = "list entries: texts and objects with a display, the rest skipped",
         .text = "",
         .id = "developer.dropDown",
         .params = json::Value::object(
             {{"items", json::Value::array({json::Value("a"),
                                            json::Value::object({{"display", "B"}, {"value", "b"}}),
                                            json::Value::object({{"value", "only"}}), json::Value(3),
                                            json::Value("")})}}),
         .paragraphs = {kObj + "Pick an option." + kObj},
         .check = [](const Session& session) {
             const auto items = kind_of<doc::ControlKind::DropDown>(only_control(session)).items;
             // Two of the five entries survive. The text "a" becomes its own value and the object
             // keeps its separate "b"; the object without a display, the number and the empty text
             // are left out.
             const std::vector<doc::ListItem> expected = {{"a", "a"}, {"B", "b"}};
             EXPECT_EQ(items, expected);
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(ContentControlInsert, TitlesAreCleanedAndCut)
{
    // Longer than the limit, so the title must come back cut to exactly kMaxControlTextChars.
    const std::string long_title(2000, 'x');
    auto session = session_with("");
    run(session, "developer.richText",
        json::Value::object({{"title", long_title}, {"tag", std::string("a\tb\x7F") + kObj + "c\xC2\x85"}}));
    const auto control = only_control(session);
    EXPECT_EQ(control.title, std::string(kMaxControlTextChars, 'x'));
    // The tab, the delete character, the object character and the two-byte control character
    // U+0085 are all removed. The object character also serves as the control marker in the body
    // text.
    EXPECT_EQ(control.tag, "abc");
}

TEST(ContentControlInsert, IdsStepOverThoseInUse)
{
    auto session = session_with("");
    run(session, "developer.richText");
    // The second insertion runs where the first left the selection, and both controls must be in
    // the body afterwards.
    run(session, "developer.richText");
    std::set<std::int64_t> ids;
    for (const auto& entry : body_controls(session))
        ids.insert(*entry.control.id);
    // A set merges equal ids, so finding two members proves that the controls didn't get the same
    // one.
    EXPECT_EQ(ids, (std::set<std::int64_t>{1'000'000, 1'000'001}));
    run(session, "developer.richText");
    ids.clear();
    for (const auto& entry : body_controls(session))
        ids.insert(*entry.control.id);
    // With the first two numbers taken, the third control gets the next free one.
    EXPECT_TRUE(ids.contains(1'000'002));
}

}
}

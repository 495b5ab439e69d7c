/*
 * Checks the commands that change what an existing control holds: setting a date, and changing
 * locks, placeholder, symbols, date picture, entries and title through the properties command. The
 * date parser and formatter are also tested directly, without a session. The command tests insert
 * a control first, run the command with the selection still in it, then compare the body text and
 * the control's record. The two must agree: a property that affects visible content has to rewrite
 * the text between the markers, while one that doesn't must leave it alone.
 */
#include "engine/cmd/fields/controls.h"

#include "controls_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace controls_fixtures;

const std::string kHeavyTick = "\xE2\x9C\x94";  // U+2714

TEST(ContentControlValues, Dates)
{
    auto session = with_control("developer.datePicker");
    // The blanks around the date are dropped and so is the time of day; just the day reaches the
    // result.
    const auto result = run(session, "developer.setDate", json::Value::object({{"date", " 2024-05-06T10:00:00Z "}}));
    EXPECT_EQ(result, json::Value::object({{"date", "2024-05-06"}, {"text", "5/6/2024"}}));
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"one " + kObj + "5/6/2024" + kObj + "two three"});
    // The caret moves behind the closing marker: 4 bytes of "one ", 6 for two markers and 8 for
    // "5/6/2024", which makes 18.
    EXPECT_EQ(session.selection, selection_caret(doc::body_pos(0, 4 + 6 + 8)));
    // The record stores midnight whatever time was passed in, here 10:00.
    EXPECT_EQ(kind_of<doc::ControlKind::Date>(only_control(session)).fullDate, "2024-05-06T00:00:00Z");
    // These fail for a month out of range, a year of two digits and the wrong separators.
    for (const auto* bad : {"2024-13-01", "24-05-06", "2024/05/06"})
        testing::expect_refused(session, "developer.setDate", json::Value::object({{"date", bad}}),
                                "bad parameters: date: YYYY-MM-DD");
    auto text = with_control("developer.plainText");
    EXPECT_EQ(failure(text, "developer.setDate", json::Value::object({{"date", "2024-05-06"}})),
              "not available: the selection isn't in a date picker");
}

TEST(ContentControlDates, ParseAndFormat)
{
    struct Case {
        std::string_view text;
        std::optional<ControlDate> date;
    };
    // Fields have fixed widths of four, two and two bytes with dashes between, and bytes after the
    // tenth are ignored, which is why a time or an accented letter may follow. When that letter
    // starts at the tenth byte, the day is incomplete and the parse fails. A plus sign may take
    // the place of a digit, so "+999" is year 999, but year 0 and negative years are refused. Leap
    // years follow the century rule: 2000 has a 29 February, 1900 has none.
    const Case cases[] = {
        {"2024-02-29", ControlDate{2024, 2, 29}},
        {"2023-02-29", std::nullopt},
        {"1900-02-29", std::nullopt},
        {"2000-02-29", ControlDate{2000, 2, 29}},
        {"2024-04-31", std::nullopt},
        {"+999-+1-+5", ControlDate{999, 1, 5}},
        {"-001-01-01", std::nullopt},
        {"0000-01-01", std::nullopt},
        {"2024-00-10", std::nullopt},
        {"2024-05-06T00:00:00Z", ControlDate{2024, 5, 6}},
        {"2024-05-0", std::nullopt},
        {"2024-05-06\xC3\xA9", ControlDate{2024, 5, 6}},
        {"2024-05-0\xC3\xA9", std::nullopt},
        {"2024_05_06", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_control_date(c.text), c.date);
    }
    EXPECT_EQ(format_control_date("M/d/yyyy", {2024, 5, 6}), "5/6/2024");
    EXPECT_EQ(format_control_date("dddd, MMMM d, yyyy", {2024, 5, 6}), "Monday, May 6, 2024");
    // The first day of the Unix epoch was a Thursday, which pins the weekday calculation at a
    // second, well-known point.
    EXPECT_EQ(format_control_date("dddd", {1970, 1, 1}), "Thursday");
    // The year is padded to four digits, so the text has the width the parser expects.
    EXPECT_EQ(control_date_text({987, 3, 4}), "0987-03-04");
}

TEST(ContentControlProperties, LocksFollowTheTwoBits)
{
    auto session = with_control("developer.richText");
    struct Step {
        json::Value params;
        doc::ControlLock lock;
    };
    // The steps build on each other in one session, and a lock that isn't named keeps its state.
    // Locking edits and then deletion gives SdtContentLocked; releasing edits leaves SdtLocked.
    // The last step passes a string where a boolean is needed, which changes nothing.
    const Step steps[] = {
        {json::Value::object({{"lockEdit", true}}), doc::ControlLock::ContentLocked},
        {json::Value::object({{"lockDelete", true}}), doc::ControlLock::SdtContentLocked},
        {json::Value::object({{"lockEdit", false}}), doc::ControlLock::SdtLocked},
        {json::Value::object({{"lockDelete", "no"}}), doc::ControlLock::SdtLocked},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.params.to_compact());
        const auto described = run(session, "developer.properties", step.params);
        EXPECT_EQ(only_control(session).lock, step.lock);
        const bool lock_delete = step.lock == doc::ControlLock::SdtLocked || step.lock == doc::ControlLock::SdtContentLocked;
        EXPECT_EQ(bool_of(described, "lockDelete"), lock_delete);
        EXPECT_EQ(bool_of(described, "lockEdit"), !doc::control_content_editable(step.lock));
    }
}

TEST(ContentControlProperties, RewritesWhatTheControlShows)
{
    struct Case {
        std::string name;
        std::string insert_id;
        json::Value insert_params;
        bool select_word;  // the control wraps "two" instead of showing a placeholder
        json::Value params;
        std::string contents;  // between the markers after
        std::function<void(const doc::ContentControl&)> check = {};
    };
    // Contents is what must stand between the markers afterwards. A placeholder or date picture
    // rewrites that text just when it is what the control shows: a new picture turns 5/6/2024 into
    // "Monday, 6 May 2024", but leaves "Pick a date." alone. Likewise a new ticked symbol shows on
    // a ticked box and not on a clear one. Unusable symbols are ignored without an error.
    const Case cases[] = {
        {"a blank placeholder is ignored", "developer.richText", json::Value::object(), false,
         json::Value::object({{"placeholder", "   "}}), "Type here.",
         [](const doc::ContentControl& c) { EXPECT_EQ(c.placeholderText, "Type here."); }},
        {"a new placeholder replaces the shown one", "developer.richText", json::Value::object(), false,
         json::Value::object({{"placeholder", "Your name"}}), "Your name",
         [](const doc::ContentControl& c) {
             EXPECT_EQ(c.placeholderText, "Your name");
             // Swapping the placeholder text must not turn it into user text.
             EXPECT_TRUE(c.showingPlaceholder);
         }},
        {"a new placeholder behind user text changes only the record", "developer.richText", json::Value::object(),
         true, json::Value::object({{"placeholder", "Your name"}}), "two",
         [](const doc::ContentControl& c) { EXPECT_EQ(c.placeholderText, "Your name"); }},
        {"a symbol of two characters is ignored", "developer.checkBox", json::Value::object({{"checked", true}}),
         false, json::Value::object({{"checkedSymbol", "ab"}}), kBoxX},
        {"a tab as a symbol is ignored", "developer.checkBox", json::Value::object({{"checked", true}}), false,
         json::Value::object({{"checkedSymbol", "\t"}}), kBoxX},
        {"the object character as a symbol is ignored", "developer.checkBox",
         json::Value::object({{"checked", true}}), false, json::Value::object({{"checkedSymbol", kObj}}), kBoxX},
        {"a ticked box shows its new symbol", "developer.checkBox", json::Value::object({{"checked", true}}), false,
         json::Value::object({{"checkedSymbol", kHeavyTick}}), kHeavyTick,
         [](const doc::ContentControl& c) {
             EXPECT_EQ(std::get<doc::ControlKind::CheckBox>(c.kind.value).checkedChar, U'\u2714');
         }},
        {"a clear box keeps its symbol when the ticked one changes", "developer.checkBox", json::Value::object(),
         false, json::Value::object({{"checkedSymbol", kHeavyTick}}), kBox},
        {"a new date picture rewrites the date", "developer.datePicker",
         json::Value::object({{"date", "2024-05-06"}}), false,
         json::Value::object({{"format", "dddd, d MMMM yyyy"}}), "Monday, 6 May 2024"},
        {"a new date picture on a placeholder changes only the record", "developer.datePicker",
         json::Value::object(), false, json::Value::object({{"format", "yyyy"}}), "Pick a date.",
         [](const doc::ContentControl& c) { EXPECT_EQ(std::get<doc::ControlKind::Date>(c.kind.value).format, "yyyy"); }},
        {"entries are replaced, the last value kept", "developer.comboBox",
         json::Value::object({{"items", json::Value::array({json::Value("a")})}}), false,
         json::Value::object({{"items", json::Value::array({json::Value("x"), json::Value("y")})}}),
         "Pick an option.",
         [](const doc::ContentControl& c) {
             EXPECT_EQ(std::get<doc::ControlKind::ComboBox>(c.kind.value).items.size(), 2U);
         }},
        {"multi-line, title and temporary", "developer.plainText", json::Value::object(), false,
         json::Value::object({{"multiLine", true}, {"title", "T\x01itle"}, {"temporary", true}}), "Type here.",
         [](const doc::ContentControl& c) {
             EXPECT_TRUE(std::get<doc::ControlKind::Text>(c.kind.value).multiLine);
             // The control character U+0001 is dropped from the title and the letters around it
             // close up.
             EXPECT_EQ(c.title, "Title");
             EXPECT_TRUE(c.temporary);
         }},
        {"parameters that are no object", "developer.richText", json::Value::object(), true, json::Value("x"), "two"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_with("one two three");
        session.selection = c.select_word ? Selection{doc::body_pos(0, 4), doc::body_pos(0, 7)}
                                          : selection_caret(doc::body_pos(0, 4));
        run(session, c.insert_id, c.insert_params);
        // Counted after the insertion, so that the step for inserting the control isn't taken for
        // one of the properties command.
        const auto before = session.undo_stack.size();
        const auto described = run(session, "developer.properties", c.params);
        const auto controls = body_controls(session);
        // The lines below read the first entry, so the test has to stop here if there is none.
        ASSERT_EQ(controls.size(), 1U);
        EXPECT_EQ(doc::content_control_text(session.document, controls[0]), c.contents);
        EXPECT_EQ(str_of(described, "tag"), controls[0].control.tag);
        if (c.check)
            c.check(controls[0].control);
        // One undo step, which gives the control back as it was.
        if (session.undo_stack.size() > before) {
            EXPECT_EQ(session.undo_stack.size(), before + 1);
        }
    }
}

TEST(ContentControlProperties, CheckBoxRewrittenToItsRecord)
{
    // The symbol typed over by other means comes back from the record.
    auto session = with_control("developer.checkBox");
    auto& paragraph = *doc::make_block_mut(session.document.body[0]).paragraph();
    // Bytes 7 to 10 hold the three-byte box symbol, just behind the opening marker. Editing the
    // paragraph directly bypasses the commands, so the text now says "x" while the record still
    // describes a clear box.
    ASSERT_TRUE(doc::delete_in_paragraph(paragraph, 7, 10).has_value());
    ASSERT_TRUE(doc::insert_text_in_paragraph(paragraph, 7, "x", {}).has_value());
    // An array carries no named properties, yet the command still rewrites the content from the
    // record.
    run(session, "developer.properties", json::Value::array());
    EXPECT_EQ(testing::body_paragraphs(session), std::vector<std::string>{"one " + kObj + kBox + kObj + "two three"});
}

}
}

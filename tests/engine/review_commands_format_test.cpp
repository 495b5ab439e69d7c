/*
 * Checks how revision marks in a document turn into the list shown in the reviewing pane and into
 * readable descriptions. Marks are written by hand, gathered by revision_items and then read again
 * as JSON through the command. The second test feeds the wording functions directly, from a single
 * property entry up to the full sentence for a run's formatting change.
 */
#include "review_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace review_commands_fixtures;

TEST(ReviewChanges, PaneItemsAndDescriptions)
{
    auto document = doc::document_from_plain_text("abcdef\nghi");
    add_revisions(document);
    inserted(document, 0, 0, 1);
    // "a" and "b" share revision 0, but the italic makes their properties differ, so they are
    // listed as two insertions.
    mark_run(document, 0, 1, 2, [](doc::CharProps& c) {
        c.ins = 0;
        c.italic = true;
    });
    // The marks are not set in text order. In the end "c" and "d" are bold, "e" and "f" are bold
    // and italic, and all four refer to revision 2.
    made_bold(document, 0, 3, 4);
    made_bold(document, 0, 4, 6);
    mark_run(document, 0, 4, 6, [](doc::CharProps& c) { c.italic = true; });
    made_bold(document, 0, 2, 3);
    // Revision 4 is an insertion with a move name, so its item becomes "moveTo" and not "insert".
    mark_of(document, 0, [](doc::CharProps& m) { m.ins = 4; });
    auto session = session_new(document);
    const auto items = revision_items(session);
    std::vector<std::string> kinds;
    for (const auto& item : items)
        kinds.push_back(item.kind);
    // Two insert runs stay apart; bold over 2..4 merges, bold with italic at 4..6 does not.
    EXPECT_EQ(kinds, (std::vector<std::string>{"insert", "insert", "format", "format", "moveTo"}));
    EXPECT_EQ(items[2].start, doc::body_pos(0, 2));
    EXPECT_EQ(items[2].end, doc::body_pos(0, 4));
    // An item for a paragraph mark reaches across the break, so it ends at the start of the next
    // paragraph.
    EXPECT_EQ(items[4].end, doc::body_pos(1, 0));

    const auto json_items = run(session, "review.changes");
    EXPECT_EQ(*json_items.at(0)->get("text"), json::Value("a"));
    EXPECT_EQ(*json_items.at(0)->get("author"), json::Value("A"));
    EXPECT_EQ(*json_items.at(2)->get("description"), json::Value("Formatted: Bold"));
    EXPECT_EQ(*json_items.at(3)->get("description"), json::Value("Formatted: Bold, Italic"));
    EXPECT_EQ(*json_items.at(4)->get("description"), json::Value("Moved to"));
    EXPECT_EQ(*json_items.at(4)->get("move"), json::Value("move1"));

    EXPECT_TRUE(body_has_plain_insertions(session.document));
    EXPECT_TRUE(body_has_format_changes(session.document));
    // Unlike the pane items, segments ignore the difference in formatting: "a" and "b" come out as
    // one piece, "ab".
    const auto segments = insertion_segments(session);
    ASSERT_EQ(segments.size(), 1U);
    EXPECT_EQ(segments[0].preview, "ab");
    const auto ends = move_endpoints(session);
    // Only the inserted half of the move is marked in this document, so there is one endpoint and
    // it is not the source side.
    ASSERT_EQ(ends.size(), 1U);
    EXPECT_EQ(ends[0].name, "move1");
    EXPECT_FALSE(ends[0].from_side);

    // An item whose revision is past the list still has its text.
    RevisionItem stray{doc::body_pos(0, 0), doc::body_pos(0, 2), {}, 99, "moveTo"};
    const auto stray_json = tracked_change_to_json(session.document, stray);
    EXPECT_TRUE(stray_json.get("author")->is_null());
    EXPECT_EQ(*stray_json.get("text"), json::Value("ab"));
    EXPECT_EQ(stray_json.get("description"), nullptr);

    auto empty = session_new(doc::document_from_plain_text("plain"));
    EXPECT_EQ(run(empty, "review.changes"), json::Value::array());
}

TEST(ReviewFormat, DescriptionsAndLabels)
{
    // True gives the bare label and false puts "Not" before it in lower case. Numbers drop
    // needless decimals, null reads as "(default)", and an entry without a property name has an
    // empty label.
    struct Case {
        json::Value entry;
        std::string text;
    };
    const Case cases[] = {
        {json::Value::object({{"prop", "bold"}, {"value", true}}), "Bold"},
        {json::Value::object({{"prop", "italic"}, {"value", false}}), "Not italic"},
        {json::Value::object({{"prop", "size"}, {"value", 11.0}}), "Size: 11"},
        {json::Value::object({{"prop", "size"}, {"value", 2.25}}), "Size: 2.25"},
        {json::Value::object({{"prop", "spaceBefore"}, {"value", 0.5}}), "Space before: 0.5"},
        {json::Value::object({{"prop", "underlineColor"}, {"value", json::Value()}}), "Underline color: (default)"},
        {json::Value::object({{"prop", "font"}, {"value", "Amiri"}}), "Font: Amiri"},
        {json::Value::object({{"value", json::Value()}}), ": (default)"},
        {json::Value::object({{"prop", "tabs"}, {"value", json::Value::array({1})}}), "Tabs: [1]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe_prop_change(c.entry), c.text) << c.entry.to_compact();
    EXPECT_EQ(prop_label("pageW"), "Page w");
    EXPECT_EQ(prop_label("fontCs"), "Font cs");
    // Labels are cut at 64 characters: of the 71 given, the capital "A" and 63 more remain, and
    // the final "B" is lost.
    EXPECT_EQ(prop_label(std::string(70, 'a') + "B"), "A" + std::string(63, 'a'));
    EXPECT_EQ(format_change_description({}), "Formatted");

    // The size differs, so its new value 14 is listed. Bold is set only in the old properties, so
    // it is listed as false. The insertion mark and the link differ as well but are left out,
    // because they are not formatting.
    doc::CharProps now;
    now.size = 14;
    now.ins = 3;
    doc::CharProps old;
    old.size = 11;
    old.bold = true;
    old.link = base::OptStr("x");
    now.fmtChange = doc::PropChange<doc::CharProps>{0, old};
    const auto list = char_props_change_list(now);
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[0], json::Value::object({{"prop", "size"}, {"value", 14.0}}));
    EXPECT_EQ(list[1], json::Value::object({{"prop", "bold"}, {"value", false}}));
    EXPECT_EQ(format_change_description(list), "Formatted: Size: 14, Not bold");
    EXPECT_TRUE(char_props_change_list(doc::CharProps{}).empty());
}

}
}

/*
 * Tests the documents bar without drawing it: actions go in through perform_documents_action and
 * the result is read back from documents_rows, shortened by names(). The actions work on the same
 * workspace as the tab functions, so init_document_tabs must run before the first of them. A
 * refused action leaves an entry in state.notices, and closing a changed document leaves a
 * question in state.close. Widths, label cuts, relative times and drop positions are plain
 * functions and are checked by value. The interface language is shared by the process, so the test
 * that changes it sets English again at its end.
 */
#include "ui/chrome/documents_bar.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "ui/frame/document_tabs.h"
#include "ui/i18n/i18n.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

// Only init_document_tabs receives this time. The actions take none, so these tests compare names
// and marks, not stamps.
constexpr std::int64_t kNow = 1'700'000'000'000;

// One string for each row in bar order: "*" marks the active document and "+" a changed one, so an
// active changed document reads "Document1*+".
std::vector<std::string> names(const AppState& state)
{
    std::vector<std::string> out;
    for (const DocumentsRow& row : documents_rows(state))
        out.push_back(row.name + (row.active ? "*" : "") + (row.modified ? "+" : ""));
    return out;
}

TEST(DocumentsBar, RowsFollowTheTabsAndActionsGoThroughTheTabsAndTheCloseFlow)
{
    AppState state(engine::session_new(doc::new_document()));
    state.workspace.start_placeholder = state.session.generation;
    EXPECT_TRUE(documents_rows(state).empty()) << "nothing before the tabs are set up";
    init_document_tabs(state, kNow);
    EXPECT_TRUE(documents_rows(state).empty()) << "the start document has no tab";

    perform_documents_action(state, NewTab{});
    // The second new document becomes the active one and the first goes to the background.
    perform_documents_action(state, NewTab{});
    EXPECT_EQ(names(state), (std::vector<std::string>{"Document1", "Document2*"}));
    ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "x"}})));

    // The changed mark of Document2 must outlast its move to the background.
    perform_documents_action(state, SelectTab{1});
    EXPECT_EQ(names(state), (std::vector<std::string>{"Document1*", "Document2+"}));
    // Choosing a tab also asks for the keyboard focus to go to the canvas.
    EXPECT_TRUE(state.canvas_focus_request);

    // An unchanged document closes at once; a changed one waits for the close review's answer.
    perform_documents_action(state, CloseTab{1});
    // The closed tab was the active one, so the remaining document takes its place.
    EXPECT_EQ(names(state), (std::vector<std::string>{"Document2*+"}));
    perform_documents_action(state, CloseTab{2});
    // The question may be put as a review or as a prompt; the test accepts either, but the bar's
    // waiting is checked just for the review.
    EXPECT_TRUE(state.close.review || state.close.prompt);
    if (state.close.review) {
        EXPECT_FALSE(documents_bar_enabled(state)) << "the bar waits while the review is open";
    }

    // A tab that is not open is reported, not acted on.
    AppState other(engine::session_new(doc::new_document()));
    init_document_tabs(other, kNow);
    perform_documents_action(other, SelectTab{42});
    EXPECT_FALSE(other.notices.empty());
}

// The context menu's entries run the close flow over their group; a changed document in the group
// still waits for its answer, and a disabled entry does nothing.
TEST(DocumentsBar, TabMenuEntriesCloseTheirGroup)
{
    AppState state(engine::session_new(doc::new_document()));
    state.workspace.start_placeholder = state.session.generation;
    init_document_tabs(state, kNow);
    for (int i = 0; i < 4; ++i)
        perform_documents_action(state, NewTab{});
    ASSERT_EQ(names(state), (std::vector<std::string>{"Document1", "Document2", "Document3", "Document4*"}));

    // Picks the entry of one kind from the menu of the given tab, built from the tab order at the
    // time of the call. It must be called again after each change, as an entry fetched earlier
    // would describe the old list.
    const auto only_entry = [&](std::uint64_t tab, TabCloseKind kind) {
        for (const TabCloseAction& entry : tab_close_actions(state.workspace.tab_order, tab, false, false))
            if (entry.kind == kind)
                return entry;
        return TabCloseAction{};
    };
    // Document4 is the only one after tab 3. It was active, so closing it makes Document3 active.
    perform_documents_action(state, TabMenuChoice{only_entry(3, TabCloseKind::CloseFollowing)});
    EXPECT_EQ(names(state), (std::vector<std::string>{"Document1", "Document2", "Document3*"}));
    // Tab 3 is now the last, so its group is empty and the choice changes nothing.
    perform_documents_action(state, TabMenuChoice{only_entry(3, TabCloseKind::CloseFollowing)});
    EXPECT_EQ(names(state).size(), 3u) << "nothing follows the last tab";

    perform_documents_action(state, SelectTab{1});
    ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "kept"}})));
    perform_documents_action(state, TabMenuChoice{only_entry(2, TabCloseKind::CloseOthers)});
    EXPECT_TRUE(state.close.review || state.close.prompt) << "the changed document is asked about";
    // The group was 1 and 3. The unchanged Document3 went at once, while the changed Document1
    // stays until it is answered for.
    EXPECT_EQ(names(state), (std::vector<std::string>{"Document1*+", "Document2"}));
}

TEST(DocumentsBar, TabWidthAndElidedLabelKeepToTheirBounds)
{
    // The label's width plus 48, held between 104 and 220: 0 is raised to 104, 70 gives 118 and
    // 500 is cut to 220.
    EXPECT_EQ(document_tab_width(0), 104);
    EXPECT_EQ(document_tab_width(70), 118);
    EXPECT_EQ(document_tab_width(500), 220);

    // Seven units a character, whatever its byte length.
    const auto measure = [](std::string_view text) {
        float w = 0;
        // In UTF-8 each byte after the first of a character has the form 10xxxxxx. Skipping those
        // counts a two-byte Arabic letter once.
        for (unsigned char c : text)
            if ((c & 0xC0) != 0x80)
                w += 7;
        return w;
    };
    // Six letters of 7 make exactly 42, so a label as wide as its room counts as fitting.
    EXPECT_EQ(elide_tab_label("Report", 42, measure), "Report") << "a name that fits is not cut";
    // Room for six characters: five letters and the ellipsis.
    EXPECT_EQ(elide_tab_label("Quarterly report", 42, measure), "Quart\u2026");
    EXPECT_LE(measure(elide_tab_label("Quarterly report", 42, measure)), 42);
    // Arabic is cut at whole characters, never inside one.
    const std::string cut = elide_tab_label("\u062A\u0642\u0631\u064A\u0631 \u0633\u0646\u0648\u064A", 35, measure);
    // 35 holds five characters, so four letters stay before the ellipsis.
    EXPECT_EQ(cut, "\u062A\u0642\u0631\u064A\u2026");
    // The ellipsis is 7 wide and is given even in a room of 3, the one case here where the result
    // passes its bound.
    EXPECT_EQ(elide_tab_label("Report", 3, measure), "\u2026") << "no room: the ellipsis alone";
}

TEST(DocumentsBar, RelativeTimesChooseTheirCountForm)
{
    constexpr std::int64_t now = 1'700'000'000'000;
    constexpr std::int64_t minute = 60'000, hour = 3'600'000, day = 86'400'000;
    set_ui_language(language_or_default("en"));
    // Ages are in milliseconds and are rounded down to whole units, so 59 minutes and 59.999
    // seconds still reads as 59 minutes. A negative age, a time ahead of now, reads as "just now".
    const struct {
        std::int64_t age;
        const char* english;
    } english[] = {
        {59'999, "just now"},      {-5 * minute, "just now"},   {minute, "1 minute ago"},
        {2 * minute, "2 minutes ago"}, {59 * minute + 59'999, "59 minutes ago"}, {hour, "1 hour ago"},
        {23 * hour, "23 hours ago"}, {day, "1 day ago"},         {2 * day, "2 days ago"},
    };
    for (const auto& c : english)
        EXPECT_EQ(relative_time_text(now, now - c.age, false), c.english) << c.age;

    set_ui_language(language_or_default("ar"));
    const std::string singular = "\u0645\u0646\u0630 {count} \u062F\u0642\u064A\u0642\u0629";
    const std::string plural = "\u0645\u0646\u0630 {count} \u062F\u0642\u0627\u0626\u0642";
    // The expected text is filled by the program's own tr_fill, which keeps the test on the choice
    // of form and not on how the number is put in.
    const auto fill = [](const std::string& text, int count) {
        const std::string digits = std::to_string(count);
        const FillArgument args[] = {{"count", digits}};
        return tr_fill(text, args);
    };
    EXPECT_EQ(relative_time_text(now, now - 2 * minute, true), "\u0645\u0646\u0630 \u062F\u0642\u064A\u0642\u062A\u064A\u0646")
        << "two takes the dual";
    // 3 and 10 are the two ends of the range that takes the plural.
    for (int count : {3, 10})
        EXPECT_EQ(relative_time_text(now, now - count * minute, true), fill(plural, count)) << count;
    for (int count : {1, 11, 12})
        EXPECT_EQ(relative_time_text(now, now - count * minute, true), fill(singular, count)) << count;
    const std::string days = "\u0645\u0646\u0630 {count} \u0623\u064A\u0627\u0645";
    const std::string day_one = "\u0645\u0646\u0630 {count} \u064A\u0648\u0645";
    // Above one hundred the last two digits decide: 103 counts as 3 and 110 as 10.
    for (int count : {103, 110})
        EXPECT_EQ(relative_time_text(now, now - count * day, true), fill(days, count)) << count;
    // The dual belongs to 2 alone; 102 takes the singular form with its number.
    EXPECT_EQ(relative_time_text(now, now - 102 * day, true), fill(day_one, 102));
    // Later tests in the same process expect English.
    set_ui_language(language_or_default("en"));
}

// A drop next to the tab's own place changes nothing; elsewhere the index counts without it.
TEST(DocumentsBar, DroppedTabsMoveToTheIndexWithoutThemselves)
{
    // The arguments are the dragged tab, the tab under the pointer and whether the drop is on its
    // second half. After tab 2 is slot 3, and taking the dragged tab out from before it leaves 2.
    EXPECT_EQ(tab_drop_index(0, 2, true), 2u) << "the first of three after the third";
    EXPECT_EQ(tab_drop_index(2, 0, false), 0u);
    EXPECT_EQ(tab_drop_index(1, 0, true), std::nullopt) << "onto the second half of its left neighbour";
    EXPECT_EQ(tab_drop_index(1, 1, false), std::nullopt);
    EXPECT_EQ(tab_drop_index(1, 1, true), std::nullopt);
    // Before tab 1 is slot 1, less one for the dragged tab itself: 0, where it already is.
    EXPECT_EQ(tab_drop_index(0, 1, false), std::nullopt);

    AppState state(engine::session_new(doc::new_document()));
    state.workspace.start_placeholder = state.session.generation;
    init_document_tabs(state, kNow);
    for (int i = 0; i < 3; ++i)
        perform_documents_action(state, NewTab{});
    // MoveTab names the tab by id but the place by index: id 1 goes to index 2. The active
    // document stays active through the move.
    perform_documents_action(state, MoveTab{1, *tab_drop_index(0, 2, true)});
    EXPECT_EQ(names(state), (std::vector<std::string>{"Document2", "Document3*", "Document1"}));
    perform_documents_action(state, MoveTab{1, 7});
    EXPECT_FALSE(state.notices.empty()) << "an index past the list is reported";
}

TEST(DocumentsBar, StripFitsWhileItsTabsAndButtonsDo)
{
    // With no tabs the strip needs just the 64 and the 2.
    EXPECT_TRUE(documents_strip_fits({}, 66));
    // 64 for the buttons, 2 between and around the tabs.
    EXPECT_TRUE(documents_strip_fits({104, 104}, 64 + 2 + 106 + 106));
    // The two tabs need 278 in all, and this room is 277.
    EXPECT_FALSE(documents_strip_fits({104, 104}, 64 + 2 + 106 + 105));
}

// The tab choices are interface settings: they go into the settings record, which the next
// start reads, and a hand-edited value the build does not know reads as the default.
TEST(DocumentsBar, TabChoicesAreKeptInTheInterfaceSettings)
{
    AppState state(engine::session_new(doc::new_document()));
    EXPECT_EQ(document_tab_layout(state), DocumentTabLayout::Automatic);
    EXPECT_FALSE(document_tabs_auto_hide(state));
    set_document_tab_layout(state, DocumentTabLayout::Vertical);
    set_document_tabs_auto_hide(state, true);

    AppState next(engine::session_new(doc::new_document()));
    // Only the interface settings pass to the second state, as they would at a new start.
    next.ui = state.ui;
    EXPECT_EQ(document_tab_layout(next), DocumentTabLayout::Vertical);
    EXPECT_TRUE(document_tabs_auto_hide(next));
    // These replace the values set above, so reading the defaults shows that an unknown value does
    // not fall back to the earlier choice.
    next.ui.kept.set("documentTabLayout", json::Value(std::string("diagonal")));
    next.ui.kept.set("documentTabsAutoHide", json::Value(std::string("yes")));
    EXPECT_EQ(document_tab_layout(next), DocumentTabLayout::Automatic);
    EXPECT_FALSE(document_tabs_auto_hide(next));
}

}
}

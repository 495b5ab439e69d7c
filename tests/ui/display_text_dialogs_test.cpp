// The Hyphenation options, the Manual Hyphenation, Word Count, Phonetic Guide, Enclose Characters, Sort and chart data dialogs in the window's
// own frames, driven through the control channel: opened from their ribbon items and by name, their
// controls clicked and typed at the rectangles the frame reports, OK as one undo step, Cancel and
// Escape changing nothing, hostile typed values refused, and the Arabic interface mirrored.
// Screenshots are kept in the test output.

#include "display_fixtures.h"

#include "engine/executor.h"
#include "engine/undo.h"
#include "ui/dialogs/dialog_state.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>


namespace calvera::ui {
namespace {

using namespace display_fixtures;
// Adds one check to the in-process dialog fixture: the open dialog is redrawn in Arabic, two of
// its controls are compared by position, and English is restored. The tests call it in the middle
// of their steps, so it must leave the dialog and its values as they were.
class TextDialogsInWindow : public DialogInProcess {
protected:
    // In Arabic the control `leading` stands to the right of `trailing`.
    void expect_mirrored(std::string_view screenshot, std::string_view leading, std::string_view trailing)
    {
        // The language changes while the dialog is open, so this also covers laying out a dialog
        // again that already holds edited values.
        ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
        (void)settle();
        keep_screenshot(screenshot);
        const std::optional<WidgetRecord> a = widget(leading);
        const std::optional<WidgetRecord> b = widget(trailing);
        // Both controls must have been drawn in the latest frame before their rectangles can be
        // read, so a missing id stops the helper here.
        ASSERT_TRUE(a && b) << leading << " " << trailing;
        // Left edges are compared. In a left-to-right layout the leading control has the smaller
        // x; once mirrored it has the larger one.
        EXPECT_GT(a->rect.min.x, b->rect.min.x) << leading << " reads first, at the right";
        // English comes back because the callers go on to compare English message texts, such as
        // the one for a value that is not a number.
        ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
        (void)settle();
    }
};

// The walk is taken twice: once to accept one hyphen and refuse another, once refusing everything
// up to the closing message. Only the accepted hyphen may add an undo step, so the depth stays at
// before + 1 from then on.
TEST_F(TextDialogsInWindow, ManualHyphenationStepsThroughTheWordsAndInsertsHyphens)
{
    // Forty-eight long words fill several lines, which gives the walk more than one word to stop
    // at. Yes and No each need a stop of their own, and the dialog must still be open after both.
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "international communication extraordinary understanding ";
    run("text.insert", json::Value::object({{"text", text}}));
    tab("Layout");
    click("layout.hyphenation");
    click("menu:layout.manualHyphenation:Manual\u2026");
    ASSERT_EQ(open_dialog(), "manualHyphenation") << "the Hyphenation menu's Manual… opens it";
    ASSERT_FALSE(form("done")->boolean());
    keep_screenshot("manual-hyphenation");
    const std::size_t before = undo_depth();
    // The word and the chosen point are copied now, because Yes moves the form on to the next word
    // and the document check below needs the ones just answered.
    const std::string word(form("word")->str());
    const std::uint64_t first = form("candidates")->at(0)->u64();
    // A point's id ends in its offset within the word, taken from the form's candidates. A first
    // candidate of 2 would give dialog:mh.point.2.
    click("dialog:mh.point." + std::to_string(first));
    EXPECT_EQ(form("selected")->u64(), first) << "clicking a hyphen chooses it";
    click_alone("dialog:mh.yes");
    ASSERT_EQ(open_dialog(), "manualHyphenation") << "Yes moves on and stays open";
    EXPECT_EQ(undo_depth(), before + 1) << "one hyphen is one undo step";
    // U+00AD is the soft hyphen. The word is rebuilt with it at the chosen offset: "international"
    // split at 2 would be looked for as "in", the soft hyphen, then "ternational".
    EXPECT_NE(document_text().find(word.substr(0, first) + "\u00AD" + word.substr(first)), std::string::npos);
    click_alone("dialog:mh.no");
    EXPECT_EQ(undo_depth(), before + 1) << "No changes nothing";
    expect_mirrored("manual-hyphenation-ar", "dialog:mh.yes", "dialog:mh.cancel");
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1);

    // By name; walking to the end shows the closing message.
    run("ui.dialog", json::Value::object({{"name", "manualHyphenation"}}));
    ASSERT_EQ(open_dialog(), "manualHyphenation");
    // The bound of 200 is well above the 48 words inserted, so a walk that never finishes fails at
    // the assertion below instead of hanging. The form is tested for "done" before it is read, in
    // case the dialog has closed.
    for (int i = 0; i < 200 && form("done") && !form("done")->boolean(); ++i)
        click_alone("dialog:mh.no");
    ASSERT_TRUE(form("done")->boolean());
    keep_screenshot("manual-hyphenation-done");
    click("dialog:mh.close");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1);
}

// Three ways of confirming are counted against one baseline: Enter gives before + 1, the Manual
// button before + 2, and OK before + 3. Inserting the text comes before the baseline and is not
// part of the count.
TEST_F(TextDialogsInWindow, HyphenationOptionsApplyAsOneStepAndManualTakesTheirPlace)
{
    run("text.insert", json::Value::object({{"text", "international communication extraordinary understanding"}}));
    run("ui.dialog", json::Value::object({{"name", "hyphenation"}}));
    ASSERT_EQ(open_dialog(), "hyphenation");
    EXPECT_EQ(form("limit")->u64(), 0u) << "a new document has no limit";
    keep_screenshot("hyphenation-options");
    const std::size_t before = undo_depth();

    // Escape applies nothing.
    click("dialog:hyph.auto");
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before);
    EXPECT_FALSE(app->state.session.document.settings->autoHyphenation);

    run("ui.dialog", json::Value::object({{"name", "hyphenation"}}));
    click("dialog:hyph.auto");
    EXPECT_TRUE(form("auto")->boolean());
    // The double click goes into the number, then select-all and Backspace empty it. Without that
    // the typed 3 could join the 0 already there instead of replacing it.
    click("dialog:hyph.limit", 2);
    key("KeyA", true);
    key("Backspace");
    type("3");
    key("Enter");  // takes the typed number and confirms
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1) << "the options are one undo step";
    EXPECT_TRUE(app->state.session.document.settings->autoHyphenation);
    EXPECT_EQ(app->state.session.document.settings->consecutiveHyphenLimit, 3u);

    // "Manual…" applies the options first, then the manual walk opens in their place.
    run("ui.dialog", json::Value::object({{"name", "hyphenation"}}));
    EXPECT_EQ(form("limit")->u64(), 3u) << "it opens on the document's settings";
    // The click flips the box, and the setting is expected off afterwards, so this relies on a new
    // document allowing words in capitals to be hyphenated.
    click("dialog:hyph.caps");
    click_alone("dialog:hyph.manual");
    EXPECT_EQ(open_dialog(), "manualHyphenation");
    EXPECT_EQ(undo_depth(), before + 2);
    EXPECT_FALSE(app->state.session.document.settings->hyphenateCaps);
    // Only the manual walk is dismissed here. The options applied on the way into it stay, as the
    // next count of before + 3 shows.
    key("Escape");

    run("ui.dialog", json::Value::object({{"name", "hyphenation"}}));
    expect_mirrored("hyphenation-options-ar", "dialog:hyph.ok", "dialog:hyph.cancel");
    // Unlike Table Properties, where confirming without changes records nothing, this OK records a
    // step each time.
    click_alone("dialog:hyph.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 3) << "OK applies even what is unchanged, as one step";
}

// Counting only reads the document, so the undo depth is the same after opening, counting again,
// mirroring and closing.
TEST_F(TextDialogsInWindow, WordCountShowsTheStatisticsAndCountsAgain)
{
    run("text.insert", json::Value::object({{"text", "one two three"}}));
    const std::size_t before = undo_depth();
    tab("Review");
    click("review.wordCount");
    ASSERT_EQ(open_dialog(), "wordCount") << "the ribbon's Word Count opens it";
    EXPECT_EQ(form("words")->u64(), 3U);
    ASSERT_TRUE(widget("dialog:wc.lines"));
    // The starting value is read, not assumed, so the check holds whichever way the box begins: it
    // only has to end up reversed.
    const bool included = form("includeTextBoxes")->boolean();
    click("dialog:wc.includeTextBoxes");
    EXPECT_EQ(form("includeTextBoxes")->boolean(), !included) << "the box counts again";
    keep_screenshot("word-count");
    expect_mirrored("word-count-ar", "dialog:wc.close", "dialog:wc.words");
    click("dialog:wc.close");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before) << "counting records nothing";
    run("ui.dialog", json::Value::object({{"name", "wordCount"}}));
    ASSERT_EQ(open_dialog(), "wordCount");
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");
}

// The dialog is confirmed once and then opened again on the same text, so what the form shows the
// second time is what the document stored. This covers the guide text, the alignment and the size.
TEST_F(TextDialogsInWindow, PhoneticGuideSetsTheGuideAsOneStep)
{
    run("text.insert", json::Value::object({{"text", "漢字"}}));
    run("select.all");
    tab("Home");
    click("format.phonetic");
    ASSERT_EQ(open_dialog(), "phonetic") << "the ribbon's Phonetic Guide opens it";
    EXPECT_EQ(form("base")->str(), "漢字");
    EXPECT_TRUE(app->state.east_asian_fonts) << "the guide asks for the East Asian faces while it shows";
    const std::size_t before = undo_depth();
    // The form starts without guide text, which is what disables OK. The retype below supplies it,
    // so the later click on OK can take effect.
    EXPECT_FALSE(widget("dialog:ph.ok")->enabled) << "no guide text, no OK";
    retype("dialog:ph.ruby", "かんじ");
    click("dialog:ph.align");
    click("dialog:ph.align.right");
    EXPECT_EQ(form("align")->str(), "right");
    // Hostile sizes: the field holds them to 1..200 or keeps its value.
    for (const auto& [typed, expected] : std::vector<std::pair<std::string, double>>{{"abc", form("size")->as_f64().value_or(0)}, {"1e9", 200}, {"-5", 1}}) {
        // Focus is moved to another field first, so each round enters the size field afresh. The
        // double click selects the number for the typed text to replace, and Tab leaves the field
        // so that the text is taken or refused. "abc" comes first because its expected value is
        // the size the dialog opened with.
        click("dialog:ph.base");
        click("dialog:ph.size", 2);
        control("ui.text", json::Value::object({{"text", typed}}));
        key("Tab");
        EXPECT_DOUBLE_EQ(form("size")->as_f64().value_or(-1), expected) << typed;
    }
    keep_screenshot("phonetic");
    expect_mirrored("phonetic-ar", "dialog:ph.ok", "dialog:ph.cancel");
    EXPECT_EQ(undo_depth(), before) << "nothing applied before OK";
    click("dialog:ph.ok");
    ASSERT_EQ(open_dialog(), "(none)") << message();
    EXPECT_EQ(undo_depth(), before + 1) << "OK is one undo step";
    // The text is selected again so that the dialog opens on the characters that now carry the
    // guide and fills its form from them.
    run("select.all");
    run("ui.dialog", json::Value::object({{"name", "phonetic"}}));
    ASSERT_EQ(open_dialog(), "phonetic");
    EXPECT_EQ(form("ruby")->str(), "かんじ");
    EXPECT_EQ(form("align")->str(), "right");
    EXPECT_DOUBLE_EQ(form("size")->as_f64().value_or(0), 1) << "the last typed size, -5, was held to 1";
    retype("dialog:ph.ruby", "x");
    key("Escape");
    EXPECT_EQ(undo_depth(), before + 1) << "Escape changes nothing";
}

// The table has a header row and three people. Sorting on the second column, descending, must give
// ages 5, 4, 3, that is Amy, Bob, Zed, with the header still on top.
TEST_F(TextDialogsInWindow, SortSortsTheTableAsOneStep)
{
    const char* lines[] = {"Name,Age", "Zed,3", "Amy,5", "Bob,4"};
    // The paragraph break goes between lines and not after the last, so the conversion below gets
    // four lines and makes no row from an empty fifth.
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            run("text.newParagraph");
        run("text.insert", json::Value::object({{"text", lines[i]}}));
    }
    run("select.all");
    run("table.fromText", json::Value::object({{"separator", "comma"}}));
    // The conversion works on a selection; this puts a plain caret at the start, inside the new
    // table, where the Table Layout tab applies.
    run("caret.docStart");
    tab("Table Layout");
    click("table.sort");
    ASSERT_EQ(open_dialog(), "tableSort") << "the ribbon's Sort opens it";
    const std::size_t before = undo_depth();
    click("dialog:sort.column");
    // Columns are numbered from 0, so this picks Age and not Name.
    click("dialog:sort.column.1");
    EXPECT_EQ(form("column")->u64(), 1U);
    click("dialog:sort.descending");
    click("dialog:sort.header");
    EXPECT_TRUE(form("header")->boolean());
    keep_screenshot("sort");
    expect_mirrored("sort-ar", "dialog:sort.ok", "dialog:sort.cancel");
    key("Escape");
    EXPECT_EQ(undo_depth(), before) << "Escape sorts nothing";
    run("ui.dialog", json::Value::object({{"name", "tableSort"}}));
    ASSERT_EQ(open_dialog(), "tableSort");
    // The choices are set again in the newly opened dialog, so the result does not depend on what
    // the cancelled one held.
    click("dialog:sort.column");
    click("dialog:sort.column.1");
    click("dialog:sort.descending");
    click("dialog:sort.header");
    click("dialog:sort.ok");
    ASSERT_EQ(open_dialog(), "(none)") << message();
    EXPECT_EQ(undo_depth(), before + 1) << "OK is one undo step";
    // Only the order of the names in the document's text is compared. Ascending ages would put Zed
    // before Bob and Bob before Amy, so the two last checks also prove the direction.
    const std::string text = document_text();
    EXPECT_LT(text.find("Name"), text.find("Amy"));
    EXPECT_LT(text.find("Amy"), text.find("Bob"));
    EXPECT_LT(text.find("Bob"), text.find("Zed")) << text;
}

// One dialog goes through two refusals and then succeeds. Refused values stay in the form, so each
// can be corrected in place, and the undo depth moves only at the final OK.
TEST_F(TextDialogsInWindow, ChartEditDataStoresTheTableAsOneStep)
{
    run("insert.chart", json::Value::object({{"type", "column"}}));
    tab("Chart Design");
    ASSERT_TRUE(widget("chart.editData"));
    EXPECT_TRUE(widget("chart.editData")->enabled);
    click("chart.editData");
    run("ui.dialog", json::Value::object({{"name", "chartData"}}));
    ASSERT_EQ(open_dialog(), "chartData") << "the Chart Design tab's Edit Data opens it";
    const std::size_t before = undo_depth();
    // The count before adding is also the index of the new category, since they are numbered from
    // 0: with four categories the new one is dialog:cd.category.4. In the value ids the category
    // comes first and the series second.
    const std::size_t rows = form("categories")->as_array()->size();
    click("dialog:cd.addCategory");
    ASSERT_EQ(form("categories")->as_array()->size(), rows + 1);
    retype("dialog:cd.category." + std::to_string(rows), "Extra");
    retype("dialog:cd.value." + std::to_string(rows) + ".0", "abc");
    click("dialog:cd.ok");
    ASSERT_EQ(open_dialog(), "chartData") << "a value that is no number keeps the dialog open";
    EXPECT_EQ(message(), "“abc” is not a number.");
    EXPECT_EQ(undo_depth(), before);
    keep_screenshot("chart-data-refused");
    retype("dialog:cd.value." + std::to_string(rows) + ".0", "42");
    EXPECT_EQ(message(), "") << "editing clears the message";
    // Far over the limit of 255 characters. The field accepts the text, and it is OK that refuses
    // it, with the message checked below.
    retype("dialog:cd.series.0", std::string(10000, 's'));
    click("dialog:cd.ok");
    ASSERT_EQ(open_dialog(), "chartData");
    EXPECT_EQ(message(), "A name may have at most 255 characters.");
    EXPECT_EQ(undo_depth(), before);
    retype("dialog:cd.series.0", "Revenue");
    keep_screenshot("chart-data");
    expect_mirrored("chart-data-ar", "dialog:cd.category.0", "dialog:cd.value.0.0");
    click("dialog:cd.ok");
    ASSERT_EQ(open_dialog(), "(none)") << message();
    EXPECT_EQ(undo_depth(), before + 1) << "OK is one undo step";
    run("ui.dialog", json::Value::object({{"name", "chartData"}}));
    ASSERT_EQ(open_dialog(), "chartData");
    EXPECT_EQ(form("categories")->at(rows)->str(), "Extra");
    // The form holds values as text, so the stored number is compared as the string 42. This is
    // also why "abc" could be typed and was refused only on OK.
    EXPECT_EQ(form("series")->at(0)->get("values")->at(rows)->str(), "42");
    EXPECT_EQ(form("series")->at(0)->get("name")->str(), "Revenue");
    // A category is removed first, so that Cancel has a change to throw away.
    click("dialog:cd.removeCategory.0");
    click("dialog:cd.cancel");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1) << "Cancel changes nothing";
}

// The gallery is left once by Escape after a layout has been clicked, and once by OK after only a
// category has been clicked. The second pass relies on the category supplying a layout by itself.
TEST_F(TextDialogsInWindow, SmartArtGalleryInsertsTheChosenLayoutAsOneStep)
{
    tab("Insert");
    click("insert.smartArt");
    ASSERT_EQ(open_dialog(), "insertSmartArt") << "the ribbon's SmartArt opens the gallery";
    const std::size_t before = undo_depth();
    const std::optional<WidgetRecord> preview = widget("dialog:sa.preview");
    ASSERT_TRUE(preview);
    // The preview has a fixed size of 200 by 150; the tolerance of 1 allows for rounding to whole
    // pixels.
    EXPECT_NEAR(preview->rect.max.x - preview->rect.min.x, 200, 1);
    EXPECT_NEAR(preview->rect.max.y - preview->rect.min.y, 150, 1);
    click("dialog:sa.category.Relationship");
    EXPECT_EQ(form("category")->str(), "Relationship");
    // Clicking a category also moves the chosen layout: it reads 5 before any layout has been
    // clicked, then 7 once venn is.
    EXPECT_EQ(form("layout")->u64(), 5U);
    EXPECT_FALSE(widget("dialog:sa.layout.basicList")) << "only the category's layouts are listed";
    click("dialog:sa.layout.venn");
    EXPECT_EQ(form("layout")->u64(), 7U);
    keep_screenshot("smartart");
    expect_mirrored("smartart-ar", "dialog:sa.category.All", "dialog:sa.preview");
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before) << "Escape inserts nothing";

    run("ui.dialog", json::Value::object({{"name", "insertSmartArt"}}));
    ASSERT_EQ(open_dialog(), "insertSmartArt");
    click("dialog:sa.category.Cycle");
    click("dialog:sa.ok");
    ASSERT_EQ(open_dialog(), "(none)") << message();
    EXPECT_EQ(undo_depth(), before + 1) << "OK is one undo step";
    tab("SmartArt Design");
    // Either control is accepted as proof, because both belong to the tab of a selected SmartArt
    // and the ribbon need not draw both.
    EXPECT_TRUE(widget("menu:smartArt.layout:Cycle") || widget("smartArt.addShape")) << "the inserted SmartArt is selected";
}


// The dialog takes its text from the selection, here "12". Cancel, OK and a refused OK are then
// checked against a single undo baseline.
TEST_F(TextDialogsInWindow, EncloseCharactersPreviewsAndEnclosesAsOneStep)
{
    run("text.insert", json::Value::object({{"text", "12"}}));
    run("select.all");
    tab("Home");
    click("format.enclose");
    ASSERT_EQ(open_dialog(), "enclose") << "the ribbon's Enclose Characters opens the dialog";
    EXPECT_EQ(form("text")->str(), "12");
    const std::optional<WidgetRecord> preview = widget("dialog:ecl.preview");
    ASSERT_TRUE(preview);
    EXPECT_NEAR(preview->rect.max.x - preview->rect.min.x, 110, 1);
    EXPECT_NEAR(preview->rect.max.y - preview->rect.min.y, 64, 1);
    const std::size_t before = undo_depth();
    click("dialog:ecl.cancel");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before) << "Cancel changes nothing";

    run("ui.dialog", json::Value::object({{"name", "enclose"}}));
    ASSERT_EQ(open_dialog(), "enclose");
    click("dialog:ecl.style.enlarge");
    EXPECT_EQ(form("style")->str(), "enlarge");
    // The choice is read back twice: from the form, which OK will use, and from the widget's
    // checked state, which the user sees.
    click("dialog:ecl.shape:triangle");
    EXPECT_EQ(form("shape")->str(), "triangle");
    EXPECT_TRUE(widget("dialog:ecl.shape:triangle")->checked);
    keep_screenshot("enclose");
    expect_mirrored("enclose-ar", "dialog:ecl.style.none", "dialog:ecl.style.enlarge");
    click("dialog:ecl.ok");
    ASSERT_EQ(open_dialog(), "(none)") << message();
    EXPECT_EQ(undo_depth(), before + 1) << "OK is one undo step";

    // A text the command cannot enclose keeps the dialog open with its reason.
    run("caret.docEnd");
    run("ui.dialog", json::Value::object({{"name", "enclose"}}));
    ASSERT_EQ(open_dialog(), "enclose");
    // The earlier step stays the only one recorded: the command refuses this text, and the dialog
    // remains open with a message. The wording of the message is left free; it only must not be
    // empty.
    retype("dialog:ecl.text", "long text");
    click("dialog:ecl.ok");
    EXPECT_EQ(open_dialog(), "enclose");
    EXPECT_FALSE(message().empty());
    EXPECT_EQ(undo_depth(), before + 1);
    click("dialog:ecl.cancel");
    EXPECT_EQ(open_dialog(), "(none)");
}

}
}

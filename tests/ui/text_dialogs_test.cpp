// The Hyphenation options, the Manual Hyphenation, Word Count, Phonetic Guide, Enclose Characters, Sort and chart data forms
// apart from the window: what each opens with, how its steps and controls change it, and what its command gets.

#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/dialog_state.h"
#include "ui/dialogs/objects/chart_data_dialog.h"
#include "ui/dialogs/objects/smartart_dialog.h"
#include "ui/dialogs/table/sort_dialog.h"
#include "ui/dialogs/text/enclose_dialog.h"
#include "ui/dialogs/text/hyphenation_dialog.h"
#include "ui/dialogs/text/phonetic_dialog.h"
#include "ui/dialogs/text/wordcount_dialog.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/options.h"
#include "ui/frame/app_state.h"
#include "ui/frame/interface_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace calvera::ui {
namespace {

// ASSERT_TRUE needs a function returning void, and it leaves only this helper: after a refused
// command the test itself goes on, with the failure recorded and the state as the command left it.
void run(AppState& state, std::string_view id, json::Value params = json::Value::object())
{
    auto result = engine::execute(state.session, id, params);
    ASSERT_TRUE(result) << id << ": " << result.error().message();
}

// A failed command and a missing or non-string "text" all give an empty string, so a test that
// expects something to be absent from the text should not rely on this alone.
std::string document_text(AppState& state)
{
    auto text = engine::execute(state.session, "document.text", json::Value::object());
    const json::Value* t = text ? text->get("text") : nullptr;
    return t && t->is_string() ? std::string(t->str()) : std::string();
}

// Long words in a narrow column, so that many lines begin with a word the layout could break.
AppState state_for_hyphenation()
{
    // The phrase is 56 bytes long with its spaces, so twelve of them make 672 bytes and 48 words
    // of 13 letters each, all in one paragraph. The insertion leaves the caret at the end, which
    // the tests of the search start from.
    AppState state{engine::session_new(doc::new_document())};
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "international communication extraordinary understanding ";
    run(state, "text.insert", json::Value::object({{"text", text}}));
    return state;
}

// Neither lookup is checked, so the form must hold a found word: callers first make sure that
// "done" is false.
std::uint64_t off_of(const json::Value& form)
{
    return form.get("word_pos")->get("off")->u64();
}

TEST(HyphenationForm, TheLimitFieldShowsNoLimitBelowOneHalfAndWholeNumbersOtherwise)
{
    // The edge lies between 0.49 and 0.5, and from there on values round to the nearest whole
    // number, 2.6 to 3. NaN has its own case because it compares false with every number, so a
    // plain "less than one half" test would let it through.
    const std::pair<double, std::string> cases[] = {
        {0, "No limit"}, {0.49, "No limit"}, {-2, "No limit"}, {std::nan(""), "No limit"},
        {0.5, "1"},      {3, "3"},           {2.6, "3"},       {99, "99"},
    };
    for (const auto& [value, shown] : cases)
        EXPECT_EQ(hyphen_limit_text(value, "No limit"), shown) << value;
    EXPECT_EQ(hyphen_limit_text(0, "\u0628\u0644\u0627 \u062D\u062F"), "\u0628\u0644\u0627 \u062D\u062F")
        << "the text it was given, already translated";
}

TEST(HyphenationForm, OpensOnTheDocumentsSettingsAndSendsPoints)
{
    AppState state{engine::session_new(doc::new_document())};
    // The form shows the zone in the user's unit, so the unit is fixed before the form opens; the
    // 0.5 expected below depends on it.
    state.session.options.measurementUnits = engine::Units::Inches;
    run(state, "layout.hyphenation",
        json::Value::object({{"value", true}, {"caps", false}, {"zone", 36.0}, {"limit", std::uint64_t{4}}}));
    const Dialog opened = hyphenation_dialog_open(state);
    EXPECT_EQ(opened.kind, "hyphenation");
    EXPECT_TRUE(opened.form.get("auto")->boolean());
    EXPECT_FALSE(opened.form.get("caps")->boolean());
    EXPECT_NEAR(*opened.form.get("zone")->as_f64(), 0.5, 1e-6) << "36 pt is half an inch";
    EXPECT_EQ(opened.form.get("limit")->u64(), 4u);

    // One row holds what is typed into the form, the size of the unit in points, and what the
    // command should then be sent.
    struct Case {
        double zone;
        std::uint64_t limit;
        float points_per_unit;
        std::optional<double> zone_sent;  // none: null
        std::uint64_t limit_sent;
    };
    // The zone sent is the typed zone times the points per unit: 0.5 × 28.346457 gives 14.173, and
    // 0.25 × 72 gives 18. A limit of 150 comes down to 99. 1e39 is beyond the largest float, about
    // 3.4e38, and has to arrive as null rather than as a number.
    const Case cases[] = {
        {0.5, 0, 28.346457f, 14.1732, 0},  // half a centimetre; no limit is sent as 0
        {0.25, 3, 72, 18, 3},
        {-1, 150, 72, 0, 99},  // a negative zone is none; the limit stays within the field's range
        {1e39, 2, 72, std::nullopt, 2},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that no value set by one row reaches the next; "auto" and
        // "caps" keep what the document gave them.
        json::Value form = opened.form;
        form.set("zone", c.zone);
        form.set("limit", c.limit);
        const json::Value params = hyphenation_params(form, c.points_per_unit);
        if (c.zone_sent)
            EXPECT_NEAR(*params.get("zone")->as_f64(), *c.zone_sent, 1e-3) << c.zone;
        else
            EXPECT_TRUE(params.get("zone")->is_null()) << c.zone;
        EXPECT_EQ(params.get("limit")->u64(), c.limit_sent) << c.limit;
        EXPECT_TRUE(params.get("value")->boolean());
        EXPECT_FALSE(params.get("caps")->boolean());
    }

    // What the form sends is what the document then holds.
    json::Value form = opened.form;
    form.set("auto", false);
    form.set("limit", std::uint64_t{0});
    // Only "auto" and the limit were changed. The zone still holds the 0.5 inches the form opened
    // with, which 72 points per inch turn back into the 36 points checked below.
    run(state, "layout.hyphenation", hyphenation_params(form, 72));
    EXPECT_FALSE(state.session.document.settings->autoHyphenation);
    EXPECT_EQ(state.session.document.settings->consecutiveHyphenLimit, 0u);
    EXPECT_NEAR(state.session.document.settings->hyphenationZone, 36, 1e-3);
}

TEST(ManualHyphenationForm, PositionWithOffsetCopiesTheObject)
{
    // An existing offset is replaced and the other keys stay, so "block" is still 2 in the first
    // result. A value that is no object, null or a string, gives a new object with just the
    // offset.
    const json::Value pos = json::Value::object({{"block", std::uint64_t{2}}, {"off", std::uint64_t{4}}});
    EXPECT_EQ(position_with_offset(pos, 9).to_compact(), R"({"block":2,"off":9})");
    EXPECT_EQ(position_with_offset(json::Value(), 3).to_compact(), R"({"off":3})");
    EXPECT_EQ(position_with_offset(json::Value("x"), 0).to_compact(), R"({"off":0})");
}

TEST(ManualHyphenationForm, StartsAtTheDocumentStartAndSelectsTheWord)
{
    AppState state = state_for_hyphenation();
    // Taken after the text went in, so that the comparison below counts only what the search
    // itself adds.
    const std::size_t depth = state.session.undo_stack.size();
    // A bare caret at the end still starts from the first block.
    Dialog form = manual_hyphenation_start(state);
    ASSERT_EQ(form.kind, "manualHyphenation");
    ASSERT_FALSE(form.form.get("done")->boolean()) << form.form.to_compact();
    const std::string word(form.form.get("word")->str());
    ASSERT_FALSE(word.empty());
    const json::Value* candidates = form.form.get("candidates");
    ASSERT_TRUE(candidates->is_array());
    ASSERT_FALSE(candidates->as_array()->empty());
    // The comparison is strict, so a break point listed twice fails as well as one out of order.
    for (std::size_t i = 1; i < candidates->as_array()->size(); ++i)
        EXPECT_LT(candidates->at(i - 1)->u64(), candidates->at(i)->u64()) << "ascending";
    EXPECT_FALSE(state.session.selection.collapsed()) << "the offered word is selected";
    EXPECT_EQ(state.session.undo_stack.size(), depth) << "searching records nothing";

    // "No" searches on after the word; the next word starts further on.
    Dialog skipped = form;
    manual_hyphenation_skip(skipped, state);
    // The search may also end here, and a finished form has no word whose offset could be
    // compared.
    if (!skipped.form.get("done")->boolean()) {
        EXPECT_GT(off_of(skipped.form), off_of(form.form));
    }
    // U+00AD, the soft hyphen, is how an optional hyphen appears in the document's text, and the
    // inserted words contain none of their own.
    EXPECT_EQ(document_text(state).find("\u00AD"), std::string::npos) << "No inserts nothing";
}

TEST(ManualHyphenationForm, YesInsertsAnOptionalHyphenAtTheChosenPointAsOneStep)
{
    AppState state = state_for_hyphenation();
    Dialog form = manual_hyphenation_start(state);
    ASSERT_FALSE(form.form.get("done")->boolean());
    const std::string word(form.form.get("word")->str());
    // A candidate counts from the start of the word, not of the paragraph: it is used below to cut
    // the word in two. The words are plain ASCII, so bytes and letters agree.
    const std::uint64_t first = form.form.get("candidates")->at(0)->u64();
    form.form.set("selected", first);
    // Read before accepting, because accepting moves the form on to the next word and overwrites
    // the position.
    const std::uint64_t at = off_of(form.form);
    const std::size_t depth = state.session.undo_stack.size();
    manual_hyphenation_accept(form, state);
    // The message after << is evaluated only when the expectation fails, so front() is reached
    // only when there is a notice to show.
    EXPECT_TRUE(state.notices.empty()) << state.notices.front();
    EXPECT_EQ(state.session.undo_stack.size(), depth + 1) << "one hyphen, one undo step";
    const std::string text = document_text(state);
    // With a break after five letters, "international" would become "inter", the soft hyphen, then
    // "national".
    const std::string hyphenated = word.substr(0, first) + "\u00AD" + word.substr(first);
    EXPECT_NE(text.find(hyphenated), std::string::npos) << text.substr(0, 200);
    if (!form.form.get("done")->boolean()) {
        // The soft hyphen takes two bytes in UTF-8, hence the 2. For a 13-letter word at offset 0
        // the next word must begin at 15 or later; an offset below that would mean the search had
        // stopped inside the word just handled.
        EXPECT_GE(off_of(form.form), at + word.size() + 2) << "the search goes on past the word and its hyphen";
    }
}

TEST(ManualHyphenationForm, AWalkEndsDone)
{
    // One short word fits on its line, so there is nothing to break: the form is done at once,
    // with an empty word and a selection of 0 instead of missing keys.
    AppState state{engine::session_new(doc::new_document())};
    run(state, "text.insert", json::Value::object({{"text", "short"}}));
    Dialog form = manual_hyphenation_start(state);
    EXPECT_TRUE(form.form.get("done")->boolean());
    EXPECT_EQ(form.form.get("word")->str(), "");
    EXPECT_EQ(form.form.get("selected")->u64(), 0U);

    AppState walked = state_for_hyphenation();
    Dialog step = manual_hyphenation_start(walked);
    int steps = 0;
    // The bound keeps a search that never finishes from hanging the test. The text has 48 words,
    // so 200 steps are ample when each "No" moves on by at least one word.
    while (!step.form.get("done")->boolean() && steps < 200) {
        manual_hyphenation_skip(step, walked);
        ++steps;
    }
    EXPECT_TRUE(step.form.get("done")->boolean()) << "No on every word reaches the end";
}

TEST(WordCountForm, RowsAndValues)
{
    // The size is asserted first, since the next lines index into the rows and would read out of
    // bounds in a shorter list.
    ASSERT_EQ(word_count_rows().size(), 6U);
    EXPECT_EQ(word_count_rows()[2].key, "characters");
    EXPECT_EQ(word_count_rows()[3].label, "Characters (with spaces)");
    // The value comes back as text for display, and a key the counts do not have gives an empty
    // string rather than "0", which would look like a real count.
    const json::Value stats = json::Value::object({{"words", std::uint64_t{12}}});
    EXPECT_EQ(word_count_value(stats, "words"), "12");
    EXPECT_EQ(word_count_value(stats, "lines"), "") << "a missing key shows empty";

    AppState state{engine::session_new(doc::new_document())};
    // The double space is deliberate. The letters are 3 + 3 + 5 = 11 and the spaces 3, so 14 with
    // spaces, while the number of words stays 3: two spaces in a row do not make an empty word
    // between them.
    run(state, "text.insert", json::Value::object({{"text", "one two  three"}}));
    const std::optional<Dialog> dialog = dialog_for_name(state, "wordCount");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->kind, "wordCount");
    EXPECT_EQ(word_count_value(dialog->form, "words"), "3");
    EXPECT_EQ(word_count_value(dialog->form, "characters"), "11");
    EXPECT_EQ(word_count_value(dialog->form, "charactersWithSpaces"), "14");
    EXPECT_EQ(word_count_value(dialog->form, "paragraphs"), "1");
    // Measured after the dialog was opened once, so the check covers a further opening on its own.
    const std::size_t depth = state.session.undo_stack.size();
    EXPECT_TRUE(word_count_dialog_open(state, true));
    EXPECT_EQ(state.session.undo_stack.size(), depth) << "counting records nothing";
}

TEST(PhoneticForm, OpensOnTheSelectionAndHoldsItsValuesToTheirRanges)
{
    AppState state{engine::session_new(doc::new_document())};
    run(state, "text.insert", json::Value::object({{"text", "漢字"}}));
    // The form takes its base text from the selection, so the two characters have to be selected
    // before it opens.
    run(state, "select.all");
    const std::optional<Dialog> dialog = dialog_for_name(state, "phonetic");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->kind, "phonetic");
    EXPECT_EQ(json_string_or_empty(dialog->form, "base"), "漢字");
    EXPECT_EQ(json_string_or_empty(dialog->form, "align"), "center");

    EXPECT_EQ(ruby_alignments().size(), 6U);
    EXPECT_EQ(ruby_alignments()[5].value, "rightVertical");
    // The limits are 1 to 200 for the size, and offsets below -100 are raised to it. NaN lies on
    // neither side of a limit, so clamping needs a rule of its own for it; the offset falls back
    // to 0.
    EXPECT_EQ(ruby_size_clamped(0), 1);
    EXPECT_EQ(ruby_size_clamped(1e9f), 200);
    EXPECT_EQ(ruby_offset_clamped(-500), -100);
    EXPECT_EQ(ruby_offset_clamped(std::numeric_limits<float>::quiet_NaN()), 0);
    // Three things are corrected or kept at once: the unknown alignment becomes "center", the size
    // 900 comes down to 200, and the offset -5 is within its range and passes unchanged.
    json::Value form = json::Value::object({{"ruby", "かんじ"}, {"align", "sideways"}, {"size", 900.0}, {"offset", -5.0}});
    EXPECT_EQ(phonetic_params(form).to_compact(), R"({"align":"center","offset":-5.0,"ruby":"かんじ","size":200.0})");

    const std::size_t depth = state.session.undo_stack.size();
    ASSERT_TRUE(engine::execute(state.session, "format.phonetic", phonetic_params(form)));
    EXPECT_EQ(state.session.undo_stack.size(), depth + 1);
    // Selected anew so that the form opens on the annotated text. It must now find the reading
    // stored by the command and report it as existing.
    run(state, "select.all");
    const std::optional<Dialog> again = dialog_for_name(state, "phonetic");
    ASSERT_TRUE(again);
    EXPECT_EQ(json_string_or_empty(again->form, "ruby"), "かんじ");
    EXPECT_TRUE(again->form.get("existing")->boolean());
}

TEST(EncloseForm, PreviewSizesFollowTheStyleAndShape)
{
    struct Case {
        const char* style;
        const char* shape;
        EncloseLook look;
    };
    // In the triangle rows the last number is 0.3 times the second one: about 5.1 for 17 and 7.2
    // for 24. With "shrink" the third number falls from 20 to 15 for the diamond and the triangle;
    // with "enlarge" it is 26 for both of them. The last two rows pin the fallbacks, each with the
    // other value valid, so that style and shape are seen to fall back independently.
    const Case cases[] = {
        {"none", "circle", {false, 0, 26, 0}},  // only the text, whatever the shape
        {"none", "triangle", {false, 0, 26, 0}},
        {"shrink", "circle", {true, 17, 20, 0}},
        {"shrink", "square", {true, 17, 20, 0}},
        {"shrink", "diamond", {true, 17, 15, 0}},
        {"shrink", "triangle", {true, 17, 15, 0.3f * 17}},
        {"enlarge", "diamond", {true, 24, 26, 0}},
        {"enlarge", "triangle", {true, 24, 26, 0.3f * 24}},
        {"sideways", "triangle", {true, 17, 20, 0.3f * 17}},  // an unknown style draws as the default one
        {"shrink", "hexagon", {true, 17, 20, 0}},             // and an unknown shape as a circle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + c.shape);
        EXPECT_EQ(enclose_look(c.style, c.shape), c.look);
    }
}

TEST(EncloseForm, OpensOnTheSelectionAndEnclosesAndRemovesAsOneStepEach)
{
    AppState state{engine::session_new(doc::new_document())};
    // The ribbon's Enclose Characters asks for the dialog; the request opens it.
    EXPECT_EQ(dialog_for_command("format.enclose", json::Value::object()), std::optional<std::string_view>("enclose"));
    // Commands reach the interface through this queue. The request is put in by hand here, so the
    // step from queue to open dialog is tested without running the ribbon's command.
    state.session.interface_requests.push_back(json::Value::object({{"open", "enclose"}}));
    open_requested_dialogs(state);
    ASSERT_TRUE(state.dialog);
    EXPECT_EQ(dialog_to_json(*state.dialog).to_compact(), R"({"dialog":"enclose","shape":"circle","style":"shrink","text":""})")
        << "nothing selected: an empty text, shrunk in a circle";
    // The empty text is left out of the parameters altogether instead of being sent as an empty
    // string.
    EXPECT_EQ(enclose_params(state.dialog->form).to_compact(), R"({"shape":"circle","style":"shrink"})")
        << "an empty text is left to the command, which refuses it with its own reason";
    EXPECT_FALSE(engine::execute(state.session, "format.enclose", enclose_params(state.dialog->form)));

    run(state, "text.insert", json::Value::object({{"text", "12"}}));
    run(state, "select.all");
    std::optional<Dialog> dialog = dialog_for_name(state, "enclose");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(json_string_or_empty(dialog->form, "text"), "12") << "the selected characters";
    dialog->form.set("shape", "square");
    dialog->form.set("style", "enlarge");
    EXPECT_EQ(enclose_params(dialog->form).to_compact(), R"({"shape":"square","style":"enlarge","text":"12"})");
    // The base for both counts below: enclosing makes it one more, removing two more.
    const std::size_t depth = state.session.undo_stack.size();
    run(state, "format.enclose", enclose_params(dialog->form));
    EXPECT_EQ(state.session.undo_stack.size(), depth + 1);

    // Opened again on the enclosure, it shows what the document holds; "None" takes it away.
    dialog = dialog_for_name(state, "enclose");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog_to_json(*dialog).to_compact(), R"({"dialog":"enclose","shape":"square","style":"enlarge","text":"12"})");
    dialog->form.set("style", "none");
    // Removal is asked for with a null shape alone. The square and the text are still in the form
    // but are not sent.
    EXPECT_EQ(enclose_params(dialog->form).to_compact(), R"({"shape":null})");
    run(state, "format.enclose", enclose_params(dialog->form));
    EXPECT_EQ(state.session.undo_stack.size(), depth + 2);
    // Removing takes away the enclosure and keeps the characters it held.
    EXPECT_EQ(document_text(state), "12");

    // Values of another kind than the dialog offers fall back to its defaults.
    const json::Value odd = json::Value::object({{"style", "sideways"}, {"shape", "hexagon"}, {"text", "A"}});
    // Style and shape are replaced by the defaults on their own, while the valid text is passed
    // on.
    EXPECT_EQ(enclose_params(odd).to_compact(), R"({"shape":"circle","style":"shrink","text":"A"})");
}

// A table made from three lines of comma-separated text, the caret in its first cell.
AppState state_with_table(bool header)
{
    // The lines become one paragraph each, and the conversion splits them at the comma, which
    // gives three rows of two cells.
    AppState state{engine::session_new(doc::new_document())};
    const char* lines[] = {"Name,Age", "Zed,3", "Amy,5"};
    for (int i = 0; i < 3; ++i) {
        // No break before the first line, since an empty leading paragraph would otherwise stand
        // before the table's first row.
        if (i > 0)
            run(state, "text.newParagraph");
        run(state, "text.insert", json::Value::object({{"text", lines[i]}}));
    }
    run(state, "select.all");
    run(state, "table.fromText", json::Value::object({{"separator", "comma"}}));
    // Sorting looks at the table around the caret, so the caret goes to the start of the document,
    // which is now the first cell. The header mark below is also applied from there.
    run(state, "caret.docStart");
    if (header)
        run(state, "table.properties", json::Value::object({{"headerRow", true}}));
    return state;
}

TEST(SortForm, OpensInATableWithTheFirstRowsTextsAndSorts)
{
    AppState outside{engine::session_new(doc::new_document())};
    EXPECT_FALSE(dialog_for_name(outside, "tableSort")) << "outside a table it does not open";

    AppState state = state_with_table(true);
    const std::optional<Dialog> dialog = dialog_for_name(state, "tableSort");
    ASSERT_TRUE(dialog);
    // The names are the texts of the table's first row, in column order.
    EXPECT_EQ(dialog->form.get("column_names")->to_compact(), R"(["Name","Age"])");
    EXPECT_EQ(sort_column_name(dialog->form, 1), "Age");
    // Columns count from 0 in the form but from 1 on screen, so index 5 is shown as 6.
    EXPECT_EQ(sort_column_name(dialog->form, 5), "Column 6") << "a column without a name is numbered";
    EXPECT_TRUE(dialog->form.get("header")->boolean()) << "the first row is marked a header row";
    json::Value form = dialog->form;
    form.set("column", std::uint64_t{1});
    form.set("descending", true);
    // The column names serve the display and are not sent; the command gets the index 1 for "Age".
    EXPECT_EQ(sort_params(form).to_compact(), R"({"column":1,"descending":true,"header":true})");
    const std::size_t depth = state.session.undo_stack.size();
    ASSERT_TRUE(engine::execute(state.session, "table.sort", sort_params(form)));
    EXPECT_EQ(state.session.undo_stack.size(), depth + 1);
    const std::string text = document_text(state);
    // Before sorting, Zed stood above Amy, so a sort that did nothing would fail here. The header
    // row has to stay on top although its "Age" is no number.
    EXPECT_LT(text.find("Name"), text.find("Amy"));
    EXPECT_LT(text.find("Amy"), text.find("Zed")) << "5 before 3, descending: " << text;
}

TEST(ChartDataForm, ReadsTheChartGrowsShrinksAndRefusesValuesThatAreNoNumbers)
{
    AppState none{engine::session_new(doc::new_document())};
    EXPECT_FALSE(dialog_for_name(none, "chartData")) << "no chart selected";

    AppState state{engine::session_new(doc::new_document())};
    // The second value is null, a gap in the data, which the form must show as an empty text and
    // not as 0.
    run(state, "insert.chart",
        json::Value::object({{"type", "column"},
                             {"data", json::Value::object({{"categories", json::Value::array({"Q1", "Q2"})},
                                                           {"series", json::Value::array({json::Value::object(
                                                                          {{"name", "Sales"},
                                                                           {"values", json::Value::array({1.5, json::Value()})}})})}})}}));
    std::optional<Dialog> dialog = dialog_for_name(state, "chartData");
    ASSERT_TRUE(dialog);
    // A reference into the dialog, so the steps below change the dialog's own form; the dialog
    // must not be replaced while it is in use.
    json::Value& form = dialog->form;
    // Values are held as text, so what a user types stays as typed until the parameters are built.
    EXPECT_EQ(form.to_compact(), R"({"categories":["Q1","Q2"],"series":[{"name":"Sales","values":["1.5",""]}]})");

    // Both steps keep the data rectangular: the new category adds an empty value to the existing
    // series, and the new series then starts with three, one for each category. New names take
    // their number from the position, here 3 and 2.
    chart_data_add_category(form);
    chart_data_add_series(form);
    EXPECT_EQ(form.to_compact(),
              R"({"categories":["Q1","Q2","Category 3"],"series":[{"name":"Sales","values":["1.5","",""]},{"name":"Series 2","values":["","",""]}]})");
    // Removing a category takes the value at the same index out of the series, so "1.5" goes with
    // "Q1". "Category 3" keeps its name although it is now the second.
    chart_data_remove_category(form, 0);
    chart_data_remove_series(form, 1);
    EXPECT_EQ(form.to_compact(), R"({"categories":["Q2","Category 3"],"series":[{"name":"Sales","values":["",""]}]})");
    chart_data_remove_series(form, 0);
    EXPECT_EQ(form.get("series")->as_array()->size(), 1U) << "the last series stays";

    // Hostile values: refused with the message, never sent.
    for (const char* typed : {"abc", "1e999", "1,5", "--5"}) {
        json::Value bad = form;
        (*bad.get("series")->as_array())[0].get("values")->as_array()->at(0) = json::Value(typed);
        // A refusal gives no parameters and a message that quotes the typed text, so the caller
        // has nothing it could send.
        const ChartDataParams params = chart_data_params(bad);
        EXPECT_FALSE(params.params) << typed;
        EXPECT_EQ(params.message, "“" + std::string(typed) + "” is not a number.");
    }
    // The limit is tested on both sides, 256 refused and 255 taken. The second check also shows
    // that empty values are accepted, as both values of the series are still blank.
    json::Value long_name = form;
    (*long_name.get("series")->as_array())[0].set("name", std::string(256, 'n'));
    EXPECT_EQ(chart_data_params(long_name).message, "A name may have at most 255 characters.");
    (*long_name.get("series")->as_array())[0].set("name", std::string(255, 'n'));
    EXPECT_TRUE(chart_data_params(long_name).params);
    (*form.get("series")->as_array())[0].get("values")->as_array()->at(0) = json::Value(" -5 ");
    (*form.get("series")->as_array())[0].get("values")->as_array()->at(1) = json::Value("1e3");
    // Spaces around a number are ignored and an exponent is read, so " -5 " is sent as -5.0 and
    // "1e3" as 1000.0.
    const ChartDataParams params = chart_data_params(form);
    ASSERT_TRUE(params.params) << params.message;
    EXPECT_EQ(params.params->to_compact(),
              R"({"data":{"categories":["Q2","Category 3"],"series":[{"name":"Sales","values":[-5.0,1000.0]}]}})");
    const std::size_t depth = state.session.undo_stack.size();
    ASSERT_TRUE(engine::execute(state.session, "chart.editData", *params.params));
    EXPECT_EQ(state.session.undo_stack.size(), depth + 1);
    // Opened afresh from the document, which shows that the edit was stored and that the chart is
    // still selected after it.
    const std::optional<Dialog> again = dialog_for_name(state, "chartData");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->form.get("categories")->to_compact(), R"(["Q2","Category 3"])");
}

TEST(SmartArtForm, CategoriesKeepOrMoveTheChosenLayout)
{
    // The indexes below are positions in this list, so adding or reordering layouts means revising
    // them.
    ASSERT_EQ(smartart_layouts().size(), 8U);
    EXPECT_EQ(smartart_categories()[5], "Relationship");
    // A category is answered with indexes into the full list, not with the layouts themselves.
    EXPECT_EQ(smartart_layouts_of("Relationship"), (std::vector<std::size_t>{5, 7}));
    EXPECT_EQ(smartart_layouts_of("All").size(), 8U);
    EXPECT_TRUE(smartart_layouts_of("Nothing").empty());

    AppState state{engine::session_new(doc::new_document())};
    std::optional<Dialog> dialog = dialog_for_name(state, "insertSmartArt");
    ASSERT_TRUE(dialog);
    json::Value& form = dialog->form;
    EXPECT_EQ(form.to_compact(), R"({"category":"All","layout":0})");
    // The form's layout is an index into the full list as well: from 0 the choice moves to 5, the
    // first of 5 and 7, and not to position 0 within the category.
    smartart_choose_category(form, "Relationship");
    EXPECT_EQ(form.get("layout")->u64(), 5U) << "Basic List is not a relationship: the first one is chosen";
    // 7 is in the category but not its first entry, so keeping the choice can be told apart from
    // falling back to the first one.
    form.set("layout", std::uint64_t{7});
    smartart_choose_category(form, "Relationship");
    EXPECT_EQ(form.get("layout")->u64(), 7U) << "Basic Venn is one, so it stays";
    smartart_choose_category(form, "All");
    EXPECT_EQ(form.get("layout")->u64(), 7U) << "All never changes the layout";
    smartart_choose_category(form, "Nothing");
    EXPECT_EQ(form.get("layout")->u64(), 7U) << "an empty list leaves it";
}

}
}

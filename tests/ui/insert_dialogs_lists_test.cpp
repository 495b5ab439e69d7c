// The multilevel list and Insert Icons forms apart from the window, and the wrapping of rows of slots:
// what each opens with, how its controls change it, and the parameters its command gets.

#include "insert_dialogs_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace insert_dialogs_fixtures;

// ---- Lists --------------------------------------------------------------------------------------

constexpr float kInch = 72;
// Points in a centimetre, 72 / 2.54. The form functions take the interface unit as such a factor:
// they divide by it when reading the JSON and multiply by it when writing parameters.
constexpr float kCm = 28.346457f;

TEST(ListLevelForm, ReadsTheLevelJsonInTheInterfaceUnit)
{
    // The level argument counts from 0, while restartAfter holds a level number counted from 1. A
    // start above 32767 is clamped to it.
    ListLevelForm form = list_level_form_from_json(json::Value::object({{"start", 70000}}), 0, kInch);
    EXPECT_EQ(form.start, 32767U);
    EXPECT_EQ(list_level_form_from_json(json::Value::object(), 0, kInch).start, 1U);
    // The JSON holds points: 28.346457 / 28.346457 = 1 cm.
    form = list_level_form_from_json(json::Value::object({{"indentAt", 28.346457}}), 2, kCm);
    EXPECT_NEAR(form.indentAt, 1, 1e-6);
    // tabOn follows from whether the JSON has "tabAt". The field still gets a value, so switching
    // the tab on begins from the indent.
    EXPECT_FALSE(form.tabOn);
    EXPECT_NEAR(form.tabAt, 1, 1e-6) << "the indent stands in for a missing tab";
    form = list_level_form_from_json(json::Value::object(), 0, kInch);
    EXPECT_TRUE(form.restart);
    EXPECT_EQ(form.restartAfter, 1U) << "level 1 restarts after level 1, never 0";
    // A 0 in the JSON means numbering does not restart. The form turns that into restart = false
    // and fills restartAfter with the level just above, index 4 being level 5, ready for the box
    // to be ticked again.
    form = list_level_form_from_json(json::Value::object({{"restartAfter", 0}}), 4, kInch);
    EXPECT_FALSE(form.restart);
    EXPECT_EQ(form.restartAfter, 4U);
    form = list_level_form_from_json(json::Value::object({{"restartAfter", 200}, {"tabAt", 36}}), 4, kInch);
    // 200 is clamped to 8, the last level that has another below it in a nine-level list.
    EXPECT_EQ(form.restartAfter, 8U);
    EXPECT_TRUE(form.tabOn);
    EXPECT_FLOAT_EQ(form.tabAt, 0.5f);
    form = list_level_form_from_json(json::Value("not an object"), 3, kInch);
    // JSON that is no object reads as an empty one: the form's defaults, with restartAfter taken
    // from the level index.
    EXPECT_EQ(form, ListLevelForm{.restartAfter = 3});
}

TEST(ListLevelForm, ParametersOfEachLevel)
{
    ListLevelForm form;
    form.restart = true;
    form.restartAfter = 5;
    // Null stands for the default restart. The first level has none above it to restart after, so
    // the 5 in the form is dropped.
    EXPECT_TRUE(list_level_params(form, 0, kInch).get("restartAfter")->is_null()) << "level 1";
    form.restartAfter = 3;
    // Index 3 is level 4, so restarting after level 3 is already the default and is sent as null;
    // 2 differs from it and is sent as a number.
    EXPECT_TRUE(list_level_params(form, 3, kInch).get("restartAfter")->is_null()) << "the level just above";
    form.restartAfter = 2;
    EXPECT_EQ(list_level_params(form, 3, kInch).get("restartAfter")->u64(), 2U);
    form.restart = false;
    // Off is sent as 0 although restartAfter still holds 2. This is the value that
    // list_level_form_from_json reads back as restart = false.
    EXPECT_EQ(list_level_params(form, 3, kInch).get("restartAfter")->u64(), 0U);

    form.indentAt = 1;
    // The expected value is multiplied as float and then widened. A product computed in double
    // would differ from it beyond what EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(list_level_params(form, 0, kCm).get("indentAt")->f64(), static_cast<double>(1 * kCm));
    form.indentAt = 0.5f;
    EXPECT_DOUBLE_EQ(list_level_params(form, 0, kInch).get("indentAt")->f64(), 36);
    form.alignedAt = std::numeric_limits<float>::infinity();
    // JSON has no number for infinity, so a position that is not finite is sent as null.
    EXPECT_TRUE(list_level_params(form, 0, kInch).get("alignedAt")->is_null());

    form.follow = "space";
    form.tabOn = true;
    form.tabAt = 1;
    // The tab position counts only when a tab follows the number; with "space" it is null even
    // though tabOn is set.
    EXPECT_TRUE(list_level_params(form, 0, kInch).get("tabAt")->is_null());
    form.follow = "tab";
    EXPECT_DOUBLE_EQ(list_level_params(form, 0, kInch).get("tabAt")->f64(), 72);
    form.font = "   ";
    form.style = "";
    // Blank names are sent as null, not as empty strings, and other names are trimmed.
    EXPECT_TRUE(list_level_params(form, 0, kInch).get("font")->is_null());
    EXPECT_TRUE(list_level_params(form, 0, kInch).get("style")->is_null());
    form.font = " Amiri ";
    EXPECT_EQ(list_level_params(form, 0, kInch).get("font")->str(), "Amiri");
}

TEST(ListLevelForm, NumberStylesRewriteTheTextAsTheChooserSays)
{
    ListLevelForm form{.text = "\u2022", .format = "bullet"};
    choose_number_format(form, "upperRoman", 3);
    // A bullet has no placeholder, so a numbered format needs fresh text. Level index 3 gives
    // "%4", since placeholders count from 1.
    EXPECT_EQ(form.text, "%4.");
    EXPECT_EQ(form.format, "upperRoman");
    form.text = "(%2)";
    choose_number_format(form, "lowerLetter", 1);
    EXPECT_EQ(form.text, "(%2)") << "a placeholder stays";
    choose_number_format(form, "bullet", 1);
    // A bullet replaces even text with a placeholder, as the old text would make no sense beside
    // it.
    EXPECT_EQ(form.text, "\u2022");
    form = ListLevelForm{.text = "%1.", .format = "decimal"};
    // This argument is the placeholder's own number, counted from 1, unlike the level index
    // choose_number_format takes: 2 appends "%2".
    include_level_number(form, 2);
    EXPECT_EQ(form.text, "%1.%2");
    EXPECT_EQ(number_format_label("\u2022"), "\u2022 Bullet");
    EXPECT_EQ(number_format_label(""), "None");
    EXPECT_EQ(list_number_styles().size(), 10U);
}

TEST(ListLevelForm, PositionsRangeOverTheUnit)
{
    // The limits are fixed in points, -720 to 1584, and divided by the unit: -720 / 28.346457 =
    // -25.4 and 1584 / 28.346457 = 55.88.
    const auto [lo_cm, hi_cm] = list_position_range(kCm);
    EXPECT_NEAR(lo_cm, -25.4, 1e-3);
    EXPECT_NEAR(hi_cm, 55.88, 1e-3);
    const auto [lo_pt, hi_pt] = list_position_range(1);
    EXPECT_EQ(lo_pt, -720);
    EXPECT_EQ(hi_pt, 1584);
    ListLevelForm form{.alignedAt = 1.27f};
    EXPECT_NEAR(list_level_params(form, 0, kCm).get("alignedAt")->f64(), 36, 1e-3) << "1.27 cm is about 36 pt";
}

TEST(ListLevelForm, TypedStartValues)
{
    struct Case {
        std::string_view typed;
        std::optional<std::uint32_t> start;
    };
    // Whole numbers outside the range are clamped, to 0 below and 32767 above, while text that is
    // no whole number gives nothing. Length matters too: twelve nines are clamped but thirteen are
    // refused.
    const Case cases[] = {{"7", 7},       {" 12 ", 12},          {"0", 0},           {"-5", 0},
                          {"99999", 32767}, {"999999999999", 32767}, {"1e9", std::nullopt}, {"abc", std::nullopt},
                          {"", std::nullopt}, {"-", std::nullopt},  {"1.5", std::nullopt}, {"9999999999999", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(parse_list_start(c.typed), c.start);
    }
    EXPECT_FALSE(parse_list_start(std::string(10000, '9')));
}

TEST(ListLevelForm, PreviewNumbers)
{
    ListLevelsDialog record;
    // Each level previews with its own start value, and a placeholder for a level above shows that
    // level's number in that level's format.
    record.levels = {{.text = "%1.", .format = "upperRoman", .start = 0},
                     {.text = "%1.%2", .format = "lowerLetter", .start = 2},
                     {.text = "%1.%2.%3", .format = "lowerRoman", .start = 3, .legal = true},
                     {.text = "%5)", .format = "decimal"}};
    EXPECT_EQ(level_number_text(record, 0), "I.") << "a start of 0 shows as the first number";
    // "%1" takes the first level's upper Roman "I", and "%2" the second letter, b, for a start of
    // 2.
    EXPECT_EQ(level_number_text(record, 1), "I.b");
    EXPECT_EQ(level_number_text(record, 2), "1.2.iii") << "legal numbering writes the levels above in decimal";
    // "%5" points at index 4 of a record with four levels, and the preview shows 1 in its place
    // instead of reading past the end.
    EXPECT_EQ(level_number_text(record, 3), "1)") << "a level the record lacks";
    record.levels[3].format = "none";
    // With the format "none" the whole text goes, the literal bracket included.
    EXPECT_EQ(level_number_text(record, 3), "");
}

TEST(ListLevelForm, OpensFromTheCaretListAndRefusesTextsTheListWouldCut)
{
    AppState state = state_with_text("item");
    ASSERT_TRUE(engine::execute(state.session, "para.numbering", json::Value::object()));
    // Taken after the numbering command, which has its own undo step, so the comparison below
    // covers the opening of the dialog alone.
    const std::size_t depth = state.session.undo_stack.size();
    std::optional<Dialog> dialog = dialog_for_name(state, "defineList");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(state.session.undo_stack.size(), depth) << "reading the list records nothing";
    EXPECT_EQ(dialog_name(*dialog), "defineList");
    ListLevelsDialog record = list_levels_from_dialog(*dialog);
    ASSERT_EQ(record.levels.size(), 9U);
    EXPECT_EQ(record.levels[0].format, "decimal");
    EXPECT_NE(record.levels[0].text.find("%1"), std::string::npos);
    EXPECT_FALSE(record.styles.empty());
    EXPECT_EQ(list_levels_problem(record), "");
    const json::Value params = list_levels_params(record, kInch);
    ASSERT_EQ(params.get("levels")->as_array()->size(), 9U);

    // One fault at a time: the font is put right before the number text is spoiled, so each
    // message has a single cause.
    record.levels[4].font = std::string(10000, 'f');
    EXPECT_EQ(list_levels_problem(record), "The font name is too long.");
    record.levels[4].font = "Amiri";
    // One character over the limit of 64. The form reports it instead of letting the list shorten
    // the text.
    record.levels[2].text = std::string(65, '%');
    EXPECT_EQ(list_levels_problem(record), "The number text can hold at most 64 characters.");

    // The record and its JSON form round-trip through the dialog.
    record.level = 6;
    // The record still holds the 65-character text. Storing does not validate or cut, so what the
    // user typed survives until it is corrected.
    Dialog stored{"defineList"};
    store_list_levels(stored, record);
    const ListLevelsDialog back = list_levels_from_dialog(stored);
    EXPECT_EQ(back.levels, record.levels);
    EXPECT_EQ(back.level, 6U);
    EXPECT_EQ(back.styles, record.styles);
}


// ---- Insert Icons -------------------------------------------------------------------------------

std::vector<std::string_view> listed_ids(std::string_view query, std::string_view category)
{
    // The views refer to names in the icon records, so no strings are copied, and the order of the
    // results is kept for the comparison.
    std::vector<std::string_view> ids;
    for (const render::IconRecord* icon :
         icons_dialog_results(json::Value::object({{"query", query}, {"category", category}})))
        ids.push_back(icon->name);
    return ids;
}

TEST(IconsForm, QueryWordsAndTheCategoryTextFilterTheLibrary)
{
    using Ids = std::vector<std::string_view>;
    // Matches are compared in the order the dialog lists them, so moving an icon within the
    // library can fail this test even when the filter is right.
    const Ids weather = {"sun", "cloud", "rain", "lightning", "moon", "snowflake", "droplet"};
    struct Case {
        const char* query;
        const char* category;
        Ids ids;  // empty with `count` set: only the number is checked
        std::size_t count;
    };
    const Case cases[] = {
        // Upper case is folded, and the category's own name matches: the four arrows, Refresh, Swap.
        {"ARROW", "", {"arrow-right", "arrow-left", "arrow-up", "arrow-down", "refresh", "swap"}, 6},
        {"arrow up", "", {"arrow-up"}, 1},     // every word must match
        {"  up   arrow ", "", {"arrow-up"}, 1},  // in any order, white space anywhere
        {"", "weather", weather, 7},           // the category text ignores case
        {"", " Weather ", weather, 7},
        {"", "Nonsense", {}, 61},              // a name of no category lists everything
        {"", "", {}, 61},
        {"envelope", "", {"mail"}, 1},         // keywords count
        {"heart", "Weather", {}, 0},           // the category filters the words' matches
        {"zzz", "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.query) + "|" + c.category);
        const Ids got = listed_ids(c.query, c.category);
        EXPECT_EQ(got.size(), c.count);
        // The size was checked above, which is all there is to check for the rows of 61 and for
        // those that match nothing.
        if (!c.ids.empty()) {
            EXPECT_EQ(got, c.ids);
        }
    }
}

TEST(IconsForm, SelectedNameComesFromTheLibrary)
{
    EXPECT_EQ(icons_dialog_selected_name(json::Value::object({{"selected", "arrow-up"}})), "Arrow Up");
    // The shown name is looked up in the library; capitalising the id would give "Check". An id
    // the library lacks, an empty one and a missing one all give empty text.
    EXPECT_EQ(icons_dialog_selected_name(json::Value::object({{"selected", "check"}})), "Check Mark");
    EXPECT_EQ(icons_dialog_selected_name(json::Value::object({{"selected", "no-such-icon"}})), "");
    EXPECT_EQ(icons_dialog_selected_name(json::Value::object({{"selected", ""}})), "");
    EXPECT_EQ(icons_dialog_selected_name(json::Value::object()), "");
}

TEST(IconsForm, OpensFromTheCommandAndInsertsOnlyWithASelection)
{
    AppState state = state_with_text("ab");
    // The ribbon's Icons runs the command without an id: it lists the library and asks for the dialog.
    ASSERT_TRUE(engine::execute(state.session, "insert.icon", json::Value::object()));
    // Moves the request the command left in the session into state.dialog. Until this runs, the
    // command has only asked for a dialog.
    open_requested_dialogs(state);
    ASSERT_TRUE(state.dialog);
    EXPECT_EQ(dialog_name(*state.dialog), "icons");
    EXPECT_EQ(dialog_to_json(*state.dialog).to_compact(), R"({"category":"","dialog":"icons","query":"","selected":""})");
    EXPECT_TRUE(state.session.interface_requests.empty()) << "the request is taken";
    ASSERT_TRUE(dialog_for_name(state, "icons")) << "and it opens by name";

    const std::size_t before = state.session.undo_stack.size();
    // A copy, so the changes to the form below leave the open dialog in the state as it was.
    Dialog dialog = *state.dialog;
    // The result says whether the dialog is done, not whether a picture went in: false keeps it
    // open, and a refused insertion further down gives true.
    EXPECT_FALSE(icons_dialog_insert(state, dialog)) << "nothing selected, nothing runs";
    EXPECT_EQ(state.session.undo_stack.size(), before);

    // A selection the filter no longer lists is still the one inserted.
    dialog.form.set("selected", "heart");
    dialog.form.set("query", "zzz");
    EXPECT_TRUE(icons_dialog_insert(state, dialog));
    EXPECT_EQ(state.session.undo_stack.size(), before + 1) << "one picture, one undo step";
    EXPECT_TRUE(state.session.interface_requests.empty()) << "inserting asks for no dialog again";

    // A refused insertion still closes the dialog; the document stays as it was.
    dialog.form.set("selected", "no-such-icon");
    EXPECT_TRUE(icons_dialog_insert(state, dialog));
    // Still one step above the start, the one for the heart: the refused command added nothing to
    // the undo stack.
    EXPECT_EQ(state.session.undo_stack.size(), before + 1);
}

TEST(WrapSlots, RowsWrapAndRightToLeftLinesStartAtTheRight)
{
    struct Case {
        std::vector<float> widths;
        float available;
        bool rtl;
        std::vector<WrapSlot> slots;
    };
    // With a gap of 4, two slots of 100 end at 204 and a third would end at 308, past 250, so it
    // wraps. From the right the same slots start at 250 - 100 = 150 and 150 - 4 - 100 = 46. In the
    // long row nine slots of 56 end at 536, and a tenth would end at 596, past 560. No gap is
    // counted after the last slot, which is why 100 + 4 + 142 fits in 246.
    const Case cases[] = {
        {{100, 100, 100}, 250, false, {{0, 0}, {104, 0}, {0, 1}}},
        {{100, 100, 100}, 250, true, {{150, 0}, {46, 0}, {150, 1}}},
        {{100, 142}, 246, false, {{0, 0}, {104, 0}}},  // exactly full still fits
        {{300, 20}, 250, false, {{0, 0}, {0, 1}}},     // an item wider than the row takes a line alone
        {{56, 56, 56, 56, 56, 56, 56, 56, 56, 56}, 560, false,
         {{0, 0}, {60, 0}, {120, 0}, {180, 0}, {240, 0}, {300, 0}, {360, 0}, {420, 0}, {480, 0}, {0, 1}}},
        {{}, 100, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.widths) + (c.rtl ? " rtl" : " ltr"));
        EXPECT_EQ(wrap_slots(c.widths, c.available, 4, c.rtl), c.slots);
    }
}

}
}

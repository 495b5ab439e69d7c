// The dialog forms apart from the window: the state's JSON form and short names, the openers by name,
// and what the Font and Paragraph forms send, over documents built in the test.

#include "dialog_forms_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace dialog_forms_fixtures;

TEST(DialogState, JsonFormIsFlatSortedAndWritesNonFiniteNumbersAsNull)
{
    Dialog dialog{"renameDocument", json::Value::object({{"name", "Report"}, {"message", ""}, {"focus", true}})};
    // The form's members stand beside "dialog" at the top level and not in an object of their own.
    // The keys are sorted, so the text does not depend on the order in which members were set.
    EXPECT_EQ(dialog_to_json(dialog).to_compact(), R"({"dialog":"renameDocument","focus":true,"message":"","name":"Report"})");
    EXPECT_EQ(dialog_to_json(Dialog{"proofingDictionaries"}).to_compact(), R"({"dialog":"proofingDictionaries"})");
    // JSON has no way to write infinity, so the member stays with null as its value and is not
    // dropped.
    Dialog zoom{"zoom", json::Value::object({{"percent", std::numeric_limits<double>::infinity()}, {"x", 1.5}})};
    // Values put in the memory object belong to the open dialog but must not reach the JSON, whose
    // expected text below has no trace of this one.
    zoom.memory.set("secret", "kept in memory only");
    EXPECT_EQ(dialog_to_json(zoom).to_compact(), R"({"dialog":"zoom","percent":null,"x":1.5})");
}

TEST(DialogState, ShortNamesFollowTheirMember)
{
    struct Case {
        std::string_view kind;
        json::Value form;
        std::string_view name;
    };
    // The name depends on a member's exact value. A null id means a new table style, while an
    // empty text is still an id and means modifying. The merge rule is compared by case and
    // without trimming, and whatever does not match falls back to "ruleIf".
    const Case cases[] = {
        {"find", json::Value::object({{"tab", "find"}}), "find"},
        {"find", json::Value::object({{"tab", "replace"}}), "replace"},
        {"find", json::Value::object({{"tab", "goTo"}}), "goto"},
        {"tableStyle", json::Value::object({{"id", nullptr}}), "newTableStyle"},
        {"tableStyle", json::Value::object({{"id", ""}}), "modifyTableStyle"},
        {"fieldCode", json::Value::object({{"edit", true}}), "editFieldCode"},
        {"fieldCode", json::Value::object({{"edit", false}}), "fieldCode"},
        {"mergeRule", json::Value::object({{"rule", "SKIPIF"}}), "ruleSkipIf"},
        {"mergeRule", json::Value::object({{"rule", "skipif"}}), "ruleIf"},
        {"mergeRule", json::Value::object({{"rule", "SKIPIF "}}), "ruleIf"},
        {"trackOptions", json::Value::object(), "trackChangesOptions"},
        {"control", json::Value::object(), "controlProperties"},
        {"font", json::Value::object(), "font"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.form.to_compact());
        EXPECT_EQ(dialog_name(Dialog{std::string(c.kind), c.form}), c.name);
    }
}

TEST(DialogOpeners, UiDialogOpensByNameAndAnswersTheShortName)
{
    AppState state = state_with_text("Hello");
    // Several names can lead to one kind: "asianTypography" opens the paragraph dialog and
    // "contributors" the about dialog. Each pass replaces the dialog of the pass before it.
    for (const auto& [name, kind] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"font", "font"}, {"paragraph", "paragraph"}, {"asianTypography", "paragraph"}, {"contributors", "about"}}) {
        SCOPED_TRACE(name);
        const TabResult opened = dispatch_command(state, "ui.dialog", json::Value::object({{"name", name}}));
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->get("dialog")->str(), kind);
        ASSERT_TRUE(state.dialog);
        EXPECT_EQ(state.dialog->kind, kind);
    }
    // The dialog left by the last pass is the one for "contributors", which opens on tab 1. An
    // alias picks the tab as well as the kind, as the 2 for "asianTypography" shows.
    EXPECT_EQ(state.dialog->form.get("tab")->u64(), 1U);
    ASSERT_TRUE(dispatch_command(state, "ui.dialog", json::Value::object({{"name", "asianTypography"}})));
    EXPECT_EQ(state.dialog->form.get("tab")->u64(), 2U);
    // An unknown name gives a result that tests as false.
    EXPECT_FALSE(dialog_command(state, "ui.dialog", json::Value::object({{"name", "nosuch"}})));
    // Every kind opens by its own name, but the insert, references and review dialogs, which open by
    // their forms' names, the table style form, by whether it makes a style or modifies one, the
    // track changes options and content control properties, by their longer names, and the merge
    // rules by the rule they make.
    const std::pair<std::string_view, std::string_view> kByOtherName[] = {{"insert", "columns"},
                                                                          {"tableStyle", "newTableStyle"},
                                                                          {"refs", "caption"},
                                                                          {"review", "compare"},
                                                                          {"trackOptions", "trackChangesOptions"},
                                                                          {"control", "controlProperties"},
                                                                          {"mergeRule", "ruleIf"}};
    // The password prompt and the close questions show what their flows hold, so no name opens
    // them empty.
    const std::string_view kShownByTheirFlows[] = {"closeDocuments", "password", "saveChanges"};
    // Walks the whole registry, so a kind added there fails here until its own name opens it or it
    // is entered in one of the two lists above.
    for (const DialogSpec& spec : dialog_registry()) {
        if (std::ranges::find(kShownByTheirFlows, spec.kind) != std::end(kShownByTheirFlows)) {
            EXPECT_FALSE(dialog_name_known(spec.kind)) << spec.kind;
            continue;
        }
        // Starts from the kind's own name and replaces it if the table has another one for it.
        std::string_view name = spec.kind;
        for (const auto& [kind, other] : kByOtherName)
            if (kind == spec.kind)
                name = other;
        EXPECT_TRUE(dialog_name_known(name)) << spec.kind;
    }
}

TEST(DialogOpeners, RequestsFromCommandsAreTakenAndOthersStay)
{
    AppState state = state_with_text("Hello");
    // A request that is not for a dialog is queued first, ahead of the real one. Taking the dialog
    // request must step over it and leave it in the queue for whoever it is meant for.
    state.session.interface_requests.push_back(json::Value::object({{"other", 1}}));
    // The command gets the session and not the state, so it cannot open a dialog itself. It leaves
    // a request, and open_requested_dialogs turns that into state.dialog.
    run(state, "para.dialog");
    open_requested_dialogs(state);
    ASSERT_TRUE(state.dialog);
    EXPECT_EQ(state.dialog->kind, "paragraph");
    ASSERT_EQ(state.session.interface_requests.size(), 1U);
    EXPECT_EQ(state.session.interface_requests[0].to_compact(), R"({"other":1})");
    run(state, "format.fontDialog");
    open_requested_dialogs(state);
    // A later request replaces the dialog that is already open.
    EXPECT_EQ(state.dialog->kind, "font");
}

TEST(ColourField, ReadsSixHexDigitsAfterHashesAndNothingElse)
{
    EXPECT_EQ(parse_form_color("#C00000"), (FormRgb{0xC0, 0, 0}));
    // Any leading hashes are skipped and the digits may be in either case: 1f, 4e and 79 are 31,
    // 78 and 121. Exactly six digits must remain, so five, seven or none give no colour.
    EXPECT_EQ(parse_form_color("##1f4e79"), (FormRgb{31, 78, 121}));
    for (std::string_view text : {"auto", "", "red", "C0000", "C000000", "GG0000", "#"})
        EXPECT_FALSE(parse_form_color(text)) << text;
}

TEST(MixedOptions, KeysAreFoundAndRemoved)
{
    json::Value mixed = json::Value::array({"align", "bidi"});
    EXPECT_TRUE(mixed_has(mixed, "bidi"));
    mixed_remove(mixed, "bidi");
    EXPECT_FALSE(mixed_has(mixed, "bidi"));
    EXPECT_EQ(mixed.to_compact(), R"(["align"])");
    // A null value counts as an empty set, so callers may ask before the member exists.
    EXPECT_FALSE(mixed_has(json::Value(), "align"));
}

// Makes a font dialog that holds just the given members, so a test can see what font_form_props
// does about those missing from the form. The argument must be an object, since its pointer is
// followed without a check.
Dialog font_form(json::Value members)
{
    Dialog dialog{"font", json::Value::object()};
    for (const auto& [key, value] : *members.as_object())
        dialog.form.set(key, value);
    return dialog;
}

TEST(FontForm, PropertiesOfTheForm)
{
    struct Case {
        json::Value form;
        std::string_view key;
        std::string_view expected;  // compact JSON, or "absent"
    };
    // A missing or false tick still gives a definite value, such as "baseline", "none" or false. A
    // text that cannot be used, like a size of "abc" or a blank font name, leaves its property
    // out. When both script ticks are set, superscript wins.
    const Case cases[] = {
        {json::Value::object({{"sup", true}, {"sub", true}}), "vertAlign", R"("superscript")"},
        {json::Value::object({{"sub", true}}), "vertAlign", R"("subscript")"},
        {json::Value::object(), "vertAlign", R"("baseline")"},
        {json::Value::object({{"size", " 11.5 "}}), "size", "11.5"},
        {json::Value::object({{"size", "abc"}}), "size", "absent"},
        {json::Value::object({{"color", "#1f4e79"}}), "color", R"({"Rgb":[31,78,121]})"},
        {json::Value::object({{"color", "AUTO"}}), "color", R"("Auto")"},
        {json::Value::object({{"color", "red"}}), "color", "absent"},
        {json::Value::object({{"font", "  Arial "}}), "font", R"("Arial")"},
        {json::Value::object({{"font", "   "}}), "font", "absent"},
        {json::Value::object({{"underline", true}}), "underline", R"("single")"},
        {json::Value::object(), "underline", R"("none")"},
        {json::Value::object({{"spacing", std::nan("")}}), "spacing", "null"},
        {json::Value::object(), "bold", "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form.to_compact() + " " + std::string(c.key));
        const json::Value props = font_form_props(font_form(c.form));
        // The pointer is null when the property was left out, which is not the same as a property
        // whose value is null, as with the spacing that is no number.
        const json::Value* got = props.get(c.key);
        EXPECT_EQ(got ? got->to_compact() : std::string("absent"), c.expected);
    }
    // A dialog of another kind gives an empty object, not an error.
    EXPECT_TRUE(font_form_props(Dialog{"paragraph"}).as_object()->empty());
}

TEST(FontForm, PreviewSizeFallsBackAndIsBounded)
{
    // Text that is no number previews at 12 points, and numbers are kept between 6 and 72. This
    // bounds the preview alone; font_form_problem judges the size that would be applied.
    EXPECT_EQ(font_preview_size("abc"), 12);
    EXPECT_EQ(font_preview_size("4"), 6);
    EXPECT_EQ(font_preview_size("100"), 72);
    EXPECT_EQ(font_preview_size(" 20 "), 20);
    EXPECT_EQ(font_preview_size("1e9"), 72);
}

TEST(FontForm, OpensFromTheSelectionWithMixedEffectsAndSendsOnlyWhatChanged)
{
    AppState state = state_with_text("bold plain");
    // Bold over the first word only.
    run(state, "select.text", json::Value::object({{"text", "bold"}}));
    run(state, "format.bold");
    // The selection now covers a bold word and a plain one, so bold has no single value and its
    // key goes into the mixed set, with the box itself shown as unticked.
    run(state, "select.all");

    Dialog dialog = font_dialog_for_selection(state);
    EXPECT_EQ(dialog.form.get("mixed")->to_compact(), R"(["bold"])");
    EXPECT_FALSE(dialog.form.get("bold")->boolean());
    // The unticked box must not be taken for a wish to remove bold, or an untouched OK would strip
    // it from the first word.
    EXPECT_TRUE(font_changed_props(state, dialog).as_object()->empty()) << "nothing changed, nothing sent";

    dialog.form.set("italic", true);
    EXPECT_EQ(font_changed_props(state, dialog).to_compact(), R"({"italic":true})") << "the mixed bold is not sent";
    // A click on the mixed box sets it and takes it out of the set.
    dialog.form.set("bold", true);
    mixed_remove(*dialog.form.get("mixed"), "bold");
    EXPECT_EQ(font_changed_props(state, dialog).to_compact(), R"({"bold":true,"italic":true})");
}

TEST(FontForm, HostileTextsAreRefusedWithTheMessage)
{
    AppState state = state_with_text("Hello");
    run(state, "select.all");
    const Dialog opened = font_dialog_for_selection(state);
    EXPECT_FALSE(font_form_problem(opened));
    struct Case {
        std::string_view member;
        std::string value;
        std::string_view message;
    };
    // The limits are checked on the text as typed, so a negative, a huge value, "nan" and a word
    // all get the same message. The East Asian font name has the same length rule as the main one,
    // and 129 characters are already too many.
    const Case cases[] = {
        {"size", "-5", "The size must be a number between 1 and 1638."},
        {"size", "1e9", "The size must be a number between 1 and 1638."},
        {"size", "abc", "The size must be a number between 1 and 1638."},
        {"size", "0", "The size must be a number between 1 and 1638."},
        {"size", "nan", "The size must be a number between 1 and 1638."},
        {"font", std::string(10000, 'x'), "The font name is too long."},
        {"font_ea", std::string(129, 'y'), "The font name is too long."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.value.substr(0, 12));
        // A fresh copy for each case, so that a bad value from one case cannot cause the message
        // of the next.
        Dialog dialog = opened;
        dialog.form.set(std::string(c.member), c.value);
        const std::optional<std::string> problem = font_form_problem(dialog);
        ASSERT_TRUE(problem);
        EXPECT_EQ(*problem, c.message);
    }
    Dialog fine = opened;
    // The upper limit itself is allowed, and spaces around the number do not matter.
    fine.form.set("size", " 1638 ");
    EXPECT_FALSE(font_form_problem(fine));
}

TEST(ParagraphForm, MixedAlignmentIsLeftAloneAndNothingChangedSendsNothing)
{
    AppState state = state_with_text("one");
    run(state, "text.newParagraph");
    run(state, "text.insert", json::Value::object({{"text", "two"}}));
    // The caret is in the second paragraph here, so that one is justified. It then moves to the
    // start and the first is centred, which leaves the selection without a common alignment.
    run(state, "para.justify");
    run(state, "caret.docStart");
    run(state, "para.alignCenter");
    run(state, "select.all");
    const std::optional<Dialog> dialog = paragraph_dialog_for_selection(state, 0);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(mixed_has(*dialog->form.get("mixed"), "align")) << dialog->form.to_compact();
    // The result is empty as an optional, so there is no command to run, and with it no change to
    // either paragraph's alignment.
    EXPECT_FALSE(paragraph_set_params(*dialog, 72)) << "OK without a change sends nothing";

    Dialog edited = *dialog;
    // Spacing before is already in points, so 6 is sent as 6 and the factor of 72 does not apply
    // to it.
    edited.form.set("before", 6.0f);
    const std::optional<json::Value> params = paragraph_set_params(edited, 72);
    ASSERT_TRUE(params);
    // The "onPage" object is present even when nothing in it changed, and the mixed alignment
    // stays out of it.
    EXPECT_EQ(params->to_compact(), R"({"onPage":{},"props":{"spaceBefore":6.0}})");
}

TEST(ParagraphForm, DirectionChangeSendsTheSidesAndUnitsBecomePoints)
{
    AppState state = state_with_text("one");
    const std::optional<Dialog> dialog = paragraph_dialog_for_selection(state, 0);
    ASSERT_TRUE(dialog);
    Dialog edited = *dialog;
    // Alignment and indents are sent along with the new direction although their values were not
    // edited. They go in "onPage", stated as sides of the page.
    edited.form.set("rtl", true);
    const std::optional<json::Value> params = paragraph_set_params(edited, 72);
    ASSERT_TRUE(params);
    EXPECT_EQ(params->to_compact(), R"({"onPage":{"align":"left","left":0.0,"right":0.0},"props":{"bidi":true}})");

    Dialog centimetres = *dialog;
    centimetres.form.set("left", 1.0f);
    // The factor is points per centimetre, so an indent of 1 becomes 28.346457 points before it is
    // sent.
    const std::optional<json::Value> cm = paragraph_set_params(centimetres, 28.346457f);
    ASSERT_TRUE(cm);
    EXPECT_NEAR(*cm->get("onPage")->get("left")->as_f64(), 28.346457, 1e-4);

    // Applied, the paragraph takes the values; the dialog read back shows them.
    ASSERT_TRUE(dispatch_command(state, "para.set", *cm));
    const std::optional<Dialog> again = paragraph_dialog_for_selection(state, 0);
    ASSERT_TRUE(again);
    // The factor above was passed by hand and the state's own unit was never changed. Multiplying
    // by the state's factor gives points whatever that unit is.
    EXPECT_NEAR(*again->form.get("left")->as_f64() * points_per_unit(state), 28.346457, 1e-3)
        << "read back in the interface's unit";
}

TEST(FindForm, GoToPageTargets)
{
    // A number without a sign is a page, and one with a sign is a distance from the current page.
    // Blank text therefore means one page on, "+0" is a valid move of nothing, and "0" is refused
    // because no page has that number.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", R"({"pageBy":1})"},
        {"   ", R"({"pageBy":1})"},
        {" 12 ", R"({"page":12})"},
        {"-3", R"({"pageBy":-3})"},
        {"\u22123", R"({"pageBy":-3})"},
        {"+3", R"({"pageBy":3})"},
        {"++3", R"({"pageBy":3})"},
        {"+0", R"({"pageBy":0})"},
        {"0", "invalid"},
        {"12a", "invalid"},
        {"+-2", "invalid"},
        {"-", "invalid"},
        {"+", "invalid"},
        {"++", "invalid"},
        {"abc", "invalid"},
        {"1e9", "invalid"},
        {"-5", R"({"pageBy":-5})"},
        {"99999999999999999999999", "invalid"},
        {"-99999999999999999999", "invalid"},
    };
    for (const auto& [typed, expected] : cases) {
        SCOPED_TRACE(typed);
        const std::optional<json::Value> params = goto_page_params(typed);
        EXPECT_EQ(params ? params->to_compact() : std::string("invalid"), expected);
    }
}

TEST(FindForm, SpecialMenusAndTheParameterObject)
{
    // The two flags choose among four menus. Their lengths, and the codes at two places, are fixed
    // here, so an entry added, dropped or moved in them needs a change in these lines too.
    EXPECT_EQ(special_codes(false, false).size(), 19U);
    EXPECT_EQ(special_codes(false, true).size(), 23U);
    EXPECT_EQ(special_codes(true, false).size(), 15U);
    EXPECT_EQ(special_codes(true, true).size(), 16U);
    EXPECT_EQ(special_codes(true, true).front().code, "\\1");
    EXPECT_EQ(special_codes(false, true)[9].code, "^13");

    AppState state = state_with_text("abc abc");
    run(state, "select.text", json::Value::object({{"text", "abc"}}));
    Dialog dialog = find_dialog_for_page(state, "goTo");
    EXPECT_EQ(dialog.form.get("query")->str(), "abc") << "the selection is the query";
    EXPECT_EQ(dialog_name(dialog), "goto");
    EXPECT_EQ(dialog_to_json(dialog).get("tab")->str(), "goTo");
    // This option lives in the nested "extra" object and the next one directly in the form. Both
    // come out side by side in the flat parameters, with "match_case" renamed to "matchCase".
    dialog.form.get("extra")->set("wildcards", true);
    dialog.form.set("match_case", true);
    // Options left alone are sent as well, with their opening values, so the command does not
    // depend on defaults of its own.
    EXPECT_EQ(find_params(state, dialog.form).to_compact(),
              R"({"ignorePunct":false,"ignoreSpace":false,"looseArabic":true,"matchCase":true,"matchPrefix":false,)"
              R"("matchSuffix":false,"regex":false,"text":"abc","wholeWord":false,"wildcards":true,"with":""})");
}

}
}

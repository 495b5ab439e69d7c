// The Tabs, Page Setup, Borders, Bookmark and Columns forms apart from the window: what each opens
// with and the commands it sends, over documents built in the test.

#include "dialog_forms_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace dialog_forms_fixtures;

// Builds a form as if it had just been opened. The stops and the default are copied into the
// opening members, so tabs_form_params finds no difference until a test edits something. Stops are
// in points, while the default is in the interface's unit.
TabsForm tabs_with(std::vector<float> positions, float default_tab)
{
    TabsForm form;
    for (float p : positions)
        form.stops.push_back({p, "left", "none"});
    form.opening = form.stops;
    form.defaultTab = default_tab;
    form.opening_default = default_tab;
    return form;
}

TEST(TabsForm, NewStepsOverStopsAndClearedPositions)
{
    TabsForm form = tabs_with({}, 0.5f);
    // The step is the default interval in points: 0.5 times 72 is 36, so three calls on an empty
    // form give 36, 72 and 108. Each new stop is also selected.
    for (float expected : {36.0f, 72.0f, 108.0f}) {
        tabs_add_next_stop(form, 72);
        EXPECT_EQ(form.stops.back().pos, expected);
        EXPECT_EQ(form.selected, form.stops.size() - 1);
    }
    TabsForm cleared = tabs_with({36}, 0.5f);
    // After the stop at 36 the next step would be 72. The cleared 72.2 is not the same number but
    // lies close enough to count as that position, so the new stop goes to 108.
    cleared.cleared = {72.2f};
    tabs_add_next_stop(cleared, 72);
    EXPECT_EQ(cleared.stops.back().pos, 108) << "a cleared position is never reused";
    // 1584 points is 22 times 72, the furthest position a stop may have. The next step would be
    // 1620, so the call adds nothing and the form is left as it was.
    TabsForm full = tabs_with({1584}, 0.5f);
    tabs_add_next_stop(full, 72);
    EXPECT_EQ(full.stops.size(), 1U) << "nothing beyond 22 inches";
    TabsForm bad = tabs_with({}, std::nanf(""));
    tabs_add_next_stop(bad, 72);
    EXPECT_EQ(bad.stops.back().pos, 36) << "an unusable interval falls back to half an inch";
}

TEST(TabsForm, TheEditedStopWinsAndTheParametersAreTheDifference)
{
    TabsForm form = tabs_with({36, 72}, 0.5f);
    // The edit brings the second stop to within 0.2 points of the first, so the two count as one
    // position. The pending index says which of them was edited, and that one survives with its
    // own 36.2 and not the older 36.
    form.stops[1].pos = 36.2f;
    form.pending = 1;
    form.selected = 1;
    tabs_normalise_stops(form);
    ASSERT_EQ(form.stops.size(), 1U);
    EXPECT_EQ(form.stops[0].pos, 36.2f);
    // The list got shorter, so the selection has to move with the surviving stop; the old index 1
    // would now be past the end.
    EXPECT_EQ(form.selected, 0U);

    struct Case {
        std::string_view what;
        std::function<void(TabsForm&)> edit;
        std::string expected;
    };
    // Two of the expected texts are markers and not JSON: "none" stands for no parameters at all,
    // and "default" sends the case to the numeric comparison below. A moved stop comes out as a
    // clear of the old position and a set of the new one.
    const Case cases[] = {
        {"nothing", [](TabsForm&) {}, "none"},
        {"leader", [](TabsForm& f) { f.stops[0].leader = "dot"; }, R"({"set":[{"align":"left","leader":"dot","pos":36.0}]})"},
        {"move", [](TabsForm& f) { f.stops[1].pos = 90; }, R"({"clear":[72.0],"set":[{"align":"left","leader":"none","pos":90.0}]})"},
        {"clear all", [](TabsForm& f) { tabs_clear_all(f); }, R"({"clearAll":true})"},
        {"default", [](TabsForm& f) { f.defaultTab = 1.25f; }, "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The factor below is points per centimetre, so the opening default of 1.27 is about 36
        // points and the edited 1.25 about 35.433.
        TabsForm f = tabs_with({36, 72}, 1.27f);
        c.edit(f);
        const std::optional<json::Value> params = tabs_form_params(f, 28.346457f);
        if (c.expected == "default") {
            ASSERT_TRUE(params);
            // One member and no more: the stops were not touched, so neither "set" nor "clear" may
            // appear beside the default.
            EXPECT_EQ(params->as_object()->size(), 1U);
            // Compared with a tolerance, because the product of the two floats is not exact.
            EXPECT_NEAR(*params->get("default")->as_f64(), 35.433071, 1e-4);
        } else {
            EXPECT_EQ(params ? params->to_compact() : std::string("none"), c.expected);
        }
    }
}

TEST(TabsForm, OpensFromTheCaretParagraphAndRoundTripsThroughTheDialog)
{
    AppState state = state_with_text("a\tb");
    // The caret stands in the inserted paragraph, so the command and the dialog both work on it.
    // No leader is given here, and the form shows it as "none".
    run(state, "para.tabs", json::Value::object({{"set", json::Value::array({json::Value::object({{"pos", 90}, {"align", "center"}})})}}));
    const std::optional<Dialog> dialog = tabs_dialog_for_caret(state);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog_to_json(*dialog).get("form")->get("stops")->to_compact(),
              R"([{"align":"center","leader":"none","pos":90.0}])");
    const TabsForm form = tabs_form_of(*dialog);
    EXPECT_EQ(form.selected, 0U);
    // The form has to read back from the dialog with opening values equal to its current ones.
    // Otherwise pressing OK at once would send stops that the user never touched.
    EXPECT_FALSE(tabs_form_params(form, points_per_unit(state))) << "unchanged, nothing to send";
}

// Joins the command ids of a plan with spaces, so that both the choice of steps and their order
// are checked in one comparison. The parameters of the steps are ignored.
std::string step_ids(const std::vector<PlanStep>& steps)
{
    std::string out;
    for (const PlanStep& step : steps)
        out += (out.empty() ? "" : " ") + step.first;
    return out;
}

TEST(PageSetupForm, PaperSizeIsNamedInEitherOrientationWithinHalfAPoint)
{
    struct Case {
        float width, height;
        bool custom;
        std::optional<std::string_view> name;
    };
    // A side may differ from the named size by half a point, that limit included: 612.5 is still
    // Letter and 612.6 is not. The custom flag wins over sides that match, and a width that is no
    // number names no paper.
    const Case cases[] = {
        {612, 792, false, "Letter"},
        {792, 612, false, "Letter"},     // landscape
        {612.4f, 792, false, "Letter"},  // a size stored in another unit
        {612.5f, 792, false, "Letter"},
        {612.6f, 792, false, std::nullopt},
        {600, 800, false, std::nullopt},
        {612, 792, true, std::nullopt},  // the form chose a custom size
        {595.28f, 841.89f, false, "A4"},
        {1190.55f, 841.89f, false, "A3"},
        {std::numeric_limits<float>::quiet_NaN(), 792, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.custom ? " custom" : ""));
        EXPECT_EQ(named_paper_size(c.width, c.height, c.custom), c.name);
    }
}

TEST(PageSetupForm, PlanChecksTheMarginsAndOrdersTheCommands)
{
    AppState state = state_with_text("Hello");
    // With points as the unit the form's numbers are points as well, so the arithmetic on margins
    // below needs no conversion.
    run(state, "file.options", json::Value::object({{"units", "points"}}));
    ASSERT_EQ(points_per_unit(state), 1);
    const Dialog opened = page_setup_dialog_for_caret(state);
    EXPECT_EQ(opened.form.get("paper")->to_compact(), "[612.0,792.0]");
    EXPECT_EQ(opened.form.get("valign")->str(), "top");

    // Letter is 612 wide: margins leaving exactly 36 pt are taken, a hundredth less is refused.
    json::Value form = opened.form;
    form.set("left", 288.0);
    form.set("right", 288.0);
    EXPECT_TRUE(page_setup_plan(state, form).error.empty());
    form.set("right", 288.01);
    EXPECT_EQ(page_setup_plan(state, form).error,
              "The margins don't fit on a page this size; make the margins smaller first.");
    form.set("right", std::nan(""));
    EXPECT_FALSE(page_setup_plan(state, form).error.empty()) << "a margin that is no number is refused";

    json::Value turned = opened.form;
    turned.set("landscape", true);
    // Turning the page needs both edits, the flag and the swapped sides. The plan compares the
    // sides without regard to their order, so it has no "layout.size" step.
    turned.set("paper", json::Value::array({792.0, 612.0}));
    EXPECT_EQ(step_ids(page_setup_plan(state, turned).steps), "layout.orientation layout.margins")
        << "a swap of the sides is no change of paper";
    json::Value a5 = opened.form;
    // Here the sides themselves differ from Letter, so the paper is set first and the orientation
    // and margins follow on the new sheet.
    a5.set("paper", json::Value::array({419.53, 595.28}));
    EXPECT_EQ(step_ids(page_setup_plan(state, a5).steps), "layout.size layout.orientation layout.margins");
    a5.set("left", 10.0);
    a5.set("right", 10.0);
    json::Value tiny = a5;
    // The order is reversed for a very small sheet. The opening side margins take 144 points (612
    // less 468 of text) and would leave 6 of these 150, while the new ones of 10 leave 130. The
    // margins therefore have to shrink before the paper does.
    tiny.set("paper", json::Value::array({150.0, 150.0}));
    tiny.set("top", 10.0);
    tiny.set("bottom", 10.0);
    EXPECT_EQ(step_ids(page_setup_plan(state, tiny).steps), "layout.orientation layout.margins layout.size");
}

TEST(PageSetupForm, OkIsOneUndoStepAndAFailureLeavesNothing)
{
    AppState state = state_with_text("Hello");
    run(state, "file.options", json::Value::object({{"units", "points"}}));
    Dialog dialog = page_setup_dialog_for_caret(state);
    dialog.form.set("top", 100.0);
    dialog.form.set("valign", "justify");
    // The leading 1 is the grid's type and comes back from the section as DocGridType::Lines.
    dialog.form.set("grid", json::Value::array({1, 40, 30}));
    // Counted after the text and the units have been set, so the setup does not enter the
    // comparison.
    const std::size_t before = state.session.undo_stack.size();
    PagePlan plan = page_setup_plan(state, dialog.form);
    ASSERT_TRUE(plan.error.empty());
    // A command that cannot run, after the margins: everything before it is undone too.
    std::vector<PlanStep> failing = plan.steps;
    failing.emplace_back("layout.noSuchCommand", json::Value::object());
    // A text that is not empty is the failure message. The real steps at the front of the list run
    // before the unknown command stops it.
    EXPECT_FALSE(apply_page_setup(state, dialog.form, failing).empty());
    // The margin is back at its opening 72 and the undo stack has its old length, so a failed OK
    // leaves the user no half step to undo.
    EXPECT_EQ(engine::section_at_caret(state.session).marginTop, 72);
    EXPECT_EQ(state.session.undo_stack.size(), before);

    // The same steps run again on the same state. This gives the expected result because the
    // failed attempt above changed nothing, and the empty text means success.
    EXPECT_EQ(apply_page_setup(state, dialog.form, plan.steps), "");
    const doc::SectionProps applied = engine::section_at_caret(state.session);
    EXPECT_EQ(applied.marginTop, 100);
    EXPECT_EQ(applied.valign, doc::PageVAlign::Justify);
    ASSERT_TRUE(applied.docGrid);
    EXPECT_EQ(applied.docGrid->type, doc::DocGridType::Lines);
    EXPECT_EQ(state.session.undo_stack.size(), before + 1) << "the whole Page Setup is one step";
    // A single undo has to take back the margin and the vertical alignment together, though they
    // were set in one form with several commands behind it.
    run(state, "edit.undo");
    EXPECT_EQ(engine::section_at_caret(state.session).marginTop, 72);
    EXPECT_EQ(engine::section_at_caret(state.session).valign, doc::PageVAlign::Top);
}

// A border of the single style that differs from call to call in its width alone, since the widths
// of the sides are what tell the box settings below apart.
doc::Border line(float width)
{
    return doc::Border{doc::BorderStyle::Single, width, std::nullopt, 0};
}

TEST(BordersForm, SpecsFromTheDocument)
{
    doc::Borders bottom;
    bottom.bottom = line(1);
    BorderSpec spec = border_spec_from_borders(&bottom);
    // One side alone matches none of the box settings, so it reads as setting 4, where the sides
    // are chosen one by one. In the array of sides index 0 is the top and index 1 the bottom.
    EXPECT_EQ(spec.setting, 4);
    EXPECT_EQ(spec.sides, (std::array<bool, 5>{false, true, false, false, false}));
    EXPECT_EQ(spec.width, 1);

    doc::Borders box;
    box.top = box.bottom = box.left = box.right = line(0.75f);
    EXPECT_EQ(border_spec_from_borders(&box).setting, 1);
    doc::Borders shadow = box;
    // A shadow is recognised by a bottom and right thicker than the top and left, here 1 against
    // 0.5. The spec keeps the thinner width, from which the thicker one is derived again when the
    // form is sent.
    shadow.top = shadow.left = line(0.5f);
    shadow.bottom = shadow.right = line(1);
    spec = border_spec_from_borders(&shadow);
    EXPECT_EQ(spec.setting, 2);
    EXPECT_EQ(spec.width, 0.5f);
    doc::Borders three_d = box;
    // The opposite case: a bottom and right thinner than the top and left, 0.25 against 0.75,
    // reads as setting 3.
    three_d.bottom = three_d.right = line(0.25f);
    EXPECT_EQ(border_spec_from_borders(&three_d).setting, 3);
    // A null pointer is accepted and means no borders; the width still gets a usable starting
    // value of 0.5.
    EXPECT_EQ(border_spec_from_borders(nullptr).setting, 0);
    EXPECT_EQ(border_spec_from_borders(nullptr).width, 0.5f);
}

TEST(BordersForm, CommandsSendOnlyWhatChanged)
{
    const BordersForm opening;
    EXPECT_TRUE(borders_form_commands(opening, opening).empty());

    BordersForm shadow = opening;
    // The fourth member is the setting and the fifth the line style, so this is a shadow of 4
    // points. The top keeps 4, while the bottom would be 8 and stops at the limit of 6.
    shadow.para = BorderSpec{"", 4, {true, true, true, true, false}, 2, 1};
    auto commands = borders_form_commands(shadow, opening);
    ASSERT_EQ(commands.size(), 1U);
    EXPECT_EQ(commands[0].first, "para.borders");
    const json::Value& sides = *commands[0].second.get("sides");
    EXPECT_EQ(sides.get("top")->get("width")->to_compact(), "4.0");
    EXPECT_EQ(sides.get("bottom")->get("width")->to_compact(), "6.0") << "doubled, at most 6";

    BordersForm thin = opening;
    // Setting 4 with the top alone sends just that side. Widths are brought into the range from
    // 0.25 to 6: this 0.1 goes up to 0.25, and the 10 set below comes down to 6.
    thin.para = BorderSpec{"c00000", 0.1f, {true, false, false, false, false}, 4, 3};
    EXPECT_EQ(borders_form_commands(thin, opening)[0].second.to_compact(),
              R"({"sides":{"top":{"color":"c00000","style":"dotted","width":0.25}}})");
    thin.para.width = 10;
    thin.para.color = "bogus";
    EXPECT_EQ(borders_form_commands(thin, opening)[0].second.to_compact(),
              R"({"sides":{"top":{"style":"dotted","width":6.0}}})") << "a colour that does not parse is left out";

    BordersForm text = opening;
    // Moving the target to text is a change in itself. The border is sent although its spec is as
    // it was opened, and an empty spec becomes zeros that turn a text border off.
    text.toText = true;
    EXPECT_EQ(borders_form_commands(text, opening)[0].second.to_compact(),
              R"({"props":{"border":{"space":0,"style":0,"width":0}}})");

    BordersForm filled = opening;
    filled.fill = "FFFF00";
    BordersForm cleared = filled;
    cleared.fill = "";
    // The filled form is the opening one here. Removing a fill has to send an explicit null,
    // because leaving the member out would not tell the command to clear anything.
    EXPECT_EQ(borders_form_commands(cleared, filled)[0].second.to_compact(), R"({"color":null})");
    EXPECT_EQ(borders_form_commands(cleared, filled)[0].first, "para.shading");

    BordersForm section = opening;
    // Changing the scope alone is enough to send the page borders, and it sends nothing for the
    // paragraph or its shading.
    section.wholeDoc = false;
    commands = borders_form_commands(section, opening);
    ASSERT_EQ(commands.size(), 1U);
    EXPECT_EQ(commands[0].first, "design.pageBorders");
    EXPECT_EQ(commands[0].second.get("applyTo")->str(), "section");

    // Equality covers the whole form, so a member added to it has to pass through both JSON
    // functions as well.
    BordersForm round = borders_form_from_json(borders_form_to_json(shadow));
    EXPECT_EQ(round, shadow);
}

TEST(BookmarkForm, NamesAndTheirListing)
{
    // A name starts with a letter or an underscore, has no space, and is 40 characters long at
    // most: 40 is taken and 41 refused.
    const std::pair<std::string, bool> names[] = {
        {"Intro", true}, {"_Hidden", true}, {"", false}, {"two words", false}, {"9lives", false},
        {std::string(40, 'a'), true}, {std::string(41, 'a'), false}, {std::string(10000, 'n'), false},
    };
    // The failure text is cut to 12 characters so that the name of ten thousand does not fill the
    // output.
    for (const auto& [name, valid] : names)
        EXPECT_EQ(bookmark_name_valid(name), valid) << name.substr(0, 12);

    // The bookmarks are made in the order Zeta, _Toc1, Alpha, which matches neither listing below,
    // so a list in order of creation would fail.
    AppState state = state_with_text("one two three");
    run(state, "select.text", json::Value::object({{"text", "three"}}));
    run(state, "insert.bookmark", json::Value::object({{"name", "Zeta"}}));
    run(state, "select.text", json::Value::object({{"text", "one"}}));
    run(state, "insert.bookmark", json::Value::object({{"name", "_Toc1"}}));
    run(state, "select.text", json::Value::object({{"text", "two"}}));
    run(state, "insert.bookmark", json::Value::object({{"name", "Alpha"}}));
    // With both flags off the name that begins with an underscore is left out; with both on it is
    // listed, and comes first.
    EXPECT_EQ(bookmark_names(state, false, false), (std::vector<std::string>{"Alpha", "Zeta"}));
    EXPECT_EQ(bookmark_names(state, true, true), (std::vector<std::string>{"_Toc1", "Alpha", "Zeta"}));
}

TEST(ColumnsForm, PresetsEqualColumnsAndEdits)
{
    AppState state = state_with_text("Columns");
    // The form counts in inches from here on, and 72 is the factor passed to turn them into the
    // points of the command. The default space of 36 is thus half an inch.
    run(state, "file.options", json::Value::object({{"units", "inches"}}));
    ColumnsForm form = columns_form_from_section(state);
    EXPECT_EQ(form.apply, "document") << "one section: the whole document";
    EXPECT_FALSE(form.sections);
    EXPECT_EQ(chosen_column_preset(form), std::optional<std::string_view>("one"));
    EXPECT_FLOAT_EQ(form.textWidth, 6.5f);
    EXPECT_EQ(columns_command_params(form, 72).to_compact(),
              R"({"apply":"document","count":1,"separator":false,"space":36.0})");

    apply_column_preset(form, "two", 72);
    ASSERT_EQ(form.cols.size(), 2U);
    // The text is 6.5 wide and one gap takes 0.5, so two equal columns get 3 each.
    EXPECT_FLOAT_EQ(form.cols[0].first, 3);
    EXPECT_FLOAT_EQ(form.cols[0].second, 0.5f);
    EXPECT_EQ(form.cols[1].second, 0) << "the last column has no space after it";
    EXPECT_EQ(chosen_column_preset(form), std::optional<std::string_view>("two"));

    apply_column_preset(form, "left", 72);
    EXPECT_EQ(chosen_column_preset(form), std::optional<std::string_view>("left"));
    const json::Value params = columns_command_params(form, 72);
    EXPECT_FALSE(params.get("count")) << "the engine counts the widths";
    // The narrow column is 2 inches and the wide one 4, with half an inch between them: 144, 36
    // and 288 points add up to 468, which is the 6.5 inches of text.
    EXPECT_EQ(params.get("widths")->to_compact(), "[[144.0,36.0],[288.0,0.0]]");

    // Widening the first column takes the room from the second; none gets below a quarter inch.
    form.cols[0].first = 5.9f;
    adjust_columns_after_edit(form, 0, 72);
    EXPECT_FLOAT_EQ(form.cols[1].first, 0.25f);
    float total = 0;
    for (const auto& [w, s] : form.cols)
        total += w + s;
    EXPECT_NEAR(total, form.textWidth, 1e-4);

    // Twelve columns at most; the spacing shrinks so that each keeps a quarter inch.
    form.count = 40;
    form.equal = true;
    // Eleven gaps of 3 inches could never fit in 6.5. Twelve columns of a quarter inch take 3 and
    // leave 3.5, so a gap can be at most about 0.318.
    form.cols[0].second = 3;
    equalize_columns(form, 72);
    EXPECT_EQ(form.cols.size(), 12U);
    // The small allowance is for float rounding, since the columns may sit exactly on the minimum.
    EXPECT_GE(form.cols[0].first, 0.25f - 1e-5f);
    EXPECT_EQ(columns_form_from_json(columns_form_to_json(form)).cols.size(), 12U);
    Dialog dialog = columns_dialog_open(state);
    // The short name comes from the form inside, while the JSON gives the kind, which several
    // forms share.
    EXPECT_EQ(dialog_name(dialog), "columns");
    EXPECT_EQ(dialog_to_json(dialog).get("dialog")->str(), "insert");
}

}
}

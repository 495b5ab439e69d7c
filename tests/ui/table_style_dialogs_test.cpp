// The Table Properties, Insert Table and style dialogs apart from the window: the forms read from
// documents built in the test, what OK sends, the validation of typed values and the picker's
// caption.

#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/dialog_state.h"
#include "ui/dialogs/para/paragraph_dialog.h"
#include "ui/dialogs/styles/style_dialogs.h"
#include "ui/dialogs/table/insert_table.h"
#include "ui/dialogs/table/table_properties_dialog.h"
#include "ui/dialogs/table/table_style_dialog.h"

#include "doc/construct.h"
#include "doc/section.h"
#include "doc/story.h"
#include "engine/cmd/page/page.h"
#include "engine/executor.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace calvera::ui {
namespace {

// Runs a command that the test needs to succeed. ASSERT_TRUE returns from this helper alone, so
// after a failure the calling test is marked failed but still goes on to its next line.
void run(AppState& state, std::string_view id, json::Value params = json::Value::object())
{
    const auto done = engine::execute(state.session, id, params);
    ASSERT_TRUE(done) << id << ": " << done.error().message();
}

// A document with a line of text followed by a 3 by 3 table. Callers rely on the insert leaving
// the caret inside the table, since the properties form opens only there. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value.
AppState state_with_table()
{
    AppState state { engine::session_new(doc::new_document()) };
    EXPECT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({ { "text", "Before" } })));
    EXPECT_TRUE(engine::execute(state.session, "insert.table", json::Value::object({ { "rows", 3 }, { "cols", 3 } })));
    return state;
}

// The room between the margins, in points, for the section the caret is in. Form widths are in the
// user's unit, so they are multiplied by points_per_unit before being compared with it.
float text_width(const AppState& state)
{
    const doc::SectionProps s = engine::section_at_caret(state.session);
    return s.pageW - s.marginLeft - s.marginRight - s.gutter;
}

TEST(TablePropertiesForm, OpensOnlyInATableWithTheWidthsOfThePage)
{
    AppState plain { engine::session_new(doc::new_document()) };
    EXPECT_FALSE(table_properties_form_from_document(plain));
    EXPECT_FALSE(dialog_for_name(plain, "tableProperties")) << "outside a table nothing opens";

    AppState state = state_with_table();
    // The form keeps lengths in the display unit, and multiplying by this factor gives points.
    // Checking the products keeps the test independent of which unit is set.
    const float ppu = points_per_unit(state);
    std::optional<TablePropertiesForm> form = table_properties_form_from_document(state);
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->widthOn) << "the new table's width comes from its columns";
    EXPECT_NEAR(form->width * ppu, text_width(state), 0.01);
    EXPECT_EQ(form->align, "left");
    EXPECT_EQ(form->valign, "top");
    EXPECT_TRUE(form->allowBreak);
    EXPECT_FALSE(form->rowHeightOn);
    EXPECT_NEAR(form->rowHeight * ppu, 18, 0.01) << "a row without a height shows 18 pt";

    // A width given as a percentage reads back as a length: 50 percent shows as half the text
    // width, with the width box now ticked.
    run(state, "table.properties", json::Value::object({ { "widthPct", 50 } }));
    form = table_properties_form_from_document(state);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->widthOn);
    EXPECT_NEAR(form->width * ppu, text_width(state) / 2, 0.01);

    // One command carries table, row and cell settings together. The form is a snapshot of the
    // document, so it has to be read again after each command.
    run(state, "table.properties",
        json::Value::object({ { "align", "center" }, { "rowHeight", 30 }, { "rowHeightRule", "exact" },
            { "valign", "bottom" }, { "allowBreak", false }, { "headerRow", true }, { "rtl", true } }));
    form = table_properties_form_from_document(state);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->align, "center");
    EXPECT_TRUE(form->rowHeightOn);
    EXPECT_TRUE(form->rowExact);
    EXPECT_NEAR(form->rowHeight * ppu, 30, 0.01);
    EXPECT_EQ(form->valign, "bottom");
    EXPECT_FALSE(form->allowBreak);
    EXPECT_TRUE(form->headerRow);
    EXPECT_TRUE(form->rtl);

    // Opening by name has to give the same form as reading the document directly. The last check
    // takes the nested JSON back into a form and compares it with the one read above, so a field
    // lost on the way would show.
    const std::optional<Dialog> dialog = dialog_for_name(state, "tableProperties");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog_name(*dialog), "tableProperties");
    const json::Value written = dialog_to_json(*dialog);
    ASSERT_TRUE(written.get("form") && written.get("form")->is_object()) << "the form is nested under \"form\"";
    EXPECT_EQ(written.get("form")->get("valign")->str(), "bottom");
    EXPECT_EQ(table_properties_form_from_json(*written.get("form")), *form);
}

TEST(TablePropertiesForm, ChangesCarryOnlyWhatDiffersInPoints)
{
    // The starting point that each case is compared with. At 72 points to the unit, the row height
    // of 0.5 is 36 pt and the column and cell widths of 1 are 72 pt. The width is filled in while
    // its box stays off.
    TablePropertiesForm opening;
    opening.width = 6;
    opening.rowHeightOn = true;
    opening.rowHeight = 0.5f;
    opening.columnWidth = 1;
    opening.cellWidth = 1;
    struct Case {
        std::string_view what;
        // A plain function pointer, so the lambdas in the table must not capture anything;
        // whatever a case needs goes through the form it is handed.
        void (*edit)(TablePropertiesForm&);
        float ppu;
        std::string_view sent;
    };
    // The expected texts list their keys in alphabetical order, whatever order the edits were made
    // in: the case that sets rtl first still expects allowBreak first.
    const Case cases[] = {
        { "nothing", [](TablePropertiesForm&) {}, 72, "{}" },
        { "a change below the tolerance", [](TablePropertiesForm& f) { f.indent = 0.00005f; }, 72, "{}" },
        { "the cell's alignment", [](TablePropertiesForm& f) { f.valign = "center"; }, 72, R"({"valign":"center"})" },
        { "height off, exact kept", [](TablePropertiesForm& f) { f.rowHeightOn = false; }, 72,
            R"({"rowHeight":null,"rowHeightRule":"atLeast"})" },
        { "height off while exact",
            [](TablePropertiesForm& f) {
                // Switching the height off sends null to clear it, and the rule goes along with
                // it. Here the rule is "exact" because that box was ticked in the same edit; in
                // the case before it is "atLeast".
                f.rowHeightOn = false;
                f.rowExact = true;
            },
            72, R"({"rowHeight":null,"rowHeightRule":"exact"})" },
        { "an exact height", [](TablePropertiesForm& f) { f.rowExact = true; }, 72,
            R"({"rowHeight":36.0,"rowHeightRule":"exact"})" },
        { "width on",
            [](TablePropertiesForm& f) {
                // 5 units times 72 give 360 points. The tick is what makes the width count: the
                // next case edits the same number with the box off and sends nothing.
                f.widthOn = true;
                f.width = 5;
            },
            72, R"({"width":360.0})" },
        { "width edited while off", [](TablePropertiesForm& f) { f.width = 5; }, 72, "{}" },
        { "an indent of one centimetre", [](TablePropertiesForm& f) { f.indent = 1; }, 28.346457f,
            R"({"indent":28.34645652770996})" },
        { "cell width off to on", [](TablePropertiesForm& f) { f.cellWidthOn = true; }, 72, R"({"cellWidth":72.0})" },
        { "direction, break, header and column",
            [](TablePropertiesForm& f) {
                // Of these four only the column width is a length and gets converted, 2 times 72
                // being 144; the flags go out as they are.
                f.rtl = true;
                f.allowBreak = false;
                f.headerRow = true;
                f.columnWidth = 2;
            },
            72, R"({"allowBreak":false,"columnWidth":144.0,"headerRow":true,"rtl":true})" },
        { "an overflowing width",
            [](TablePropertiesForm& f) {
                // The largest float times 72 overflows to infinity. JSON has no way to write
                // infinity, so the text shows null.
                f.widthOn = true;
                f.width = std::numeric_limits<float>::max();
            },
            72, R"({"width":null})" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits a fresh copy, so no edit leaks into the next one.
        TablePropertiesForm edited = opening;
        c.edit(edited);
        // Comparing the text pins the number format too: one centimetre prints as
        // 28.34645652770996, which is the float 28.346457 widened to a double.
        EXPECT_EQ(table_properties_changes(edited, opening, c.ppu).to_compact(), c.sent);
    }
}

// The round trip that the dialog makes on OK: read the form, edit it, send the difference through
// the command and read the document again.
TEST(TablePropertiesForm, ChangesAppliedByTheCommandReadBack)
{
    AppState state = state_with_table();
    const float ppu = points_per_unit(state);
    // The optional is taken without a check, which holds only because the caret is in the table
    // that state_with_table made.
    const TablePropertiesForm opening = *table_properties_form_from_document(state);
    TablePropertiesForm edited = opening;
    edited.align = "right";
    edited.cellWidthOn = true;
    edited.cellWidth = 2;
    edited.rowHeightOn = true;
    edited.rowHeight = 1;
    // The factor used for sending must be the one the form was read with, or the lengths would
    // come back scaled.
    run(state, "table.properties", table_properties_changes(edited, opening, ppu));
    const TablePropertiesForm read = *table_properties_form_from_document(state);
    EXPECT_EQ(read.align, "right");
    EXPECT_TRUE(read.cellWidthOn);
    EXPECT_NEAR(read.cellWidth, 2, 0.001);
    EXPECT_TRUE(read.rowHeightOn);
    EXPECT_NEAR(read.rowHeight, 1, 0.001);
    // Giving the row a height must not tick the exact box as a side effect.
    EXPECT_FALSE(read.rowExact);
}

TEST(InsertTablePicker, CaptionAndHighlight)
{
    // The caption swaps the two numbers of the size: { 2, 3 } reads 3×2. A size of zero by zero
    // counts as nothing picked and gets the plain caption.
    EXPECT_EQ(table_picker_caption(TablePickerSize { 2, 3 }), "3×2 Table");
    EXPECT_EQ(table_picker_caption(std::nullopt), "Insert Table");
    EXPECT_EQ(table_picker_caption(TablePickerSize { 0, 0 }), "Insert Table");
    // Cells are numbered from 1. Counting over the whole grid catches cells lit outside the picked
    // block as well as missing ones: a size of 3 by 5 must light exactly 15.
    int lit = 0;
    for (std::uint32_t r = 1; r <= kTablePickerRows; ++r)
        for (std::uint32_t c = 1; c <= kTablePickerColumns; ++c)
            lit += table_picker_cell_highlighted(r, c, TablePickerSize { 3, 5 }) ? 1 : 0;
    EXPECT_EQ(lit, 15);
    // With an empty size even the first cell stays dark.
    EXPECT_FALSE(table_picker_cell_highlighted(1, 1, TablePickerSize {}));

    AppState state { engine::session_new(doc::new_document()) };
    const std::optional<Dialog> dialog = dialog_for_name(state, "insertTable");
    ASSERT_TRUE(dialog);
    // The starting size is 5 columns by 2 rows. These fields stand beside the dialog's name, not
    // under "form" as in Table Properties.
    EXPECT_EQ(dialog_to_json(*dialog).to_compact(), R"({"cols":5,"dialog":"insertTable","rows":2})");
}

// A new document with one line of text and no styles added. The tests count on the caret's
// paragraph having the Normal style.
AppState state_with_styles()
{
    AppState state { engine::session_new(doc::new_document()) };
    EXPECT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({ { "text", "Some text" } })));
    return state;
}

TEST(StyleForm, EffectiveLookOfEachKindOfStyle)
{
    AppState state = state_with_styles();
    EXPECT_FALSE(style_form_for(state, "NoSuchStyle"));
    EXPECT_FALSE(style_form_for(state, "normal")) << "ids compare byte for byte";

    // The style is made without the selection's look, and the values checked below are then set by
    // the modify command.
    run(state, "styles.create", json::Value::object({ { "name", "Report" }, { "fromSelection", false } }));
    run(state, "styles.modify",
        json::Value::object({ { "style", "Report" },
            { "chr",
                json::Value::object({ { "font", "Aptos" }, { "size", 11 }, { "bold", true },
                    { "color", json::Value::object({ { "Rgb", json::Value::array({ 31, 78, 121 }) } }) } }) },
            { "para", json::Value::object({ { "spaceBefore", 6 }, { "spaceAfter", 3 } }) } }));
    const std::optional<Dialog> report = style_form_for(state, "Report");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->kind, "modifyStyle");
    const json::Value& f = report->form;
    EXPECT_EQ(f.get("font")->str(), "Aptos");
    EXPECT_DOUBLE_EQ(*f.get("size")->as_f64(), 11);
    EXPECT_TRUE(f.get("bold")->boolean());
    // Italic was not set on the style, yet the form has a definite false: it shows the effective
    // look, not just the style's own settings.
    EXPECT_FALSE(f.get("italic")->boolean());
    // The form writes the colour as hex digits without a hash: 31, 78 and 121 are 1F, 4E and 79.
    EXPECT_EQ(f.get("color")->str(), "1F4E79");
    EXPECT_DOUBLE_EQ(*f.get("before")->as_f64(), 6);
    EXPECT_DOUBLE_EQ(*f.get("after")->as_f64(), 3);
    EXPECT_EQ(dialog_name(*report), "modifyStyle");

    const std::optional<Dialog> normal = style_form_for(state, "Normal");
    ASSERT_TRUE(normal);
    // A style without a colour shows the word "auto" instead of an empty field.
    EXPECT_EQ(normal->form.get("color")->str(), "auto");

    // A character style overlays the default paragraph style's look with its own.
    const doc::StyleSheet& sheet = *state.session.document.styles;
    const doc::Style* character = nullptr;
    // Italic is optional in a style, so comparing with optional(true) passes over styles that
    // leave it unset. The last match is kept, and if the sheet has none the checks below are
    // skipped.
    for (const doc::Style& s : sheet.styles)
        if (s.kind == doc::StyleKind::Character && s.chr.italic == std::optional(true))
            character = &s;
    if (character) {
        const std::optional<Dialog> form = style_form_for(state, character->id);
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->form.get("italic")->boolean());
        EXPECT_EQ(form->form.get("font")->str(), normal->form.get("font")->str());
    }
}

TEST(StyleForm, ModifyParametersAndTheirValidation)
{
    // The size is not a number here and the colour mixes upper and lower case. The first must come
    // out as null, and the second as 26, 43 and 60 from 1a, 2B and 3c.
    json::Value form = json::Value::object(
        { { "id", "Heading1" }, { "name", "Heading 1" }, { "font", "Aptos" }, { "size", std::nan("") },
            { "bold", true }, { "italic", false }, { "color", "#1a2B3c" }, { "before", 12.0 }, { "after", 6.0 } });
    EXPECT_EQ(modify_style_params(form).to_compact(),
        R"({"chr":{"bold":true,"color":{"Rgb":[26,43,60]},"font":"Aptos","italic":false,"size":null},)"
        R"("name":"Heading 1","para":{"spaceAfter":6.0,"spaceBefore":12.0},"style":"Heading1"})");
    form.set("color", "auto");
    EXPECT_EQ(modify_style_params(form).get("chr")->get("color"), nullptr) << "automatic sends no colour";

    // The size is judged by the typed text kept in memory, not by the form's number: the form
    // still holds NaN, and "11" passes.
    Dialog dialog { "modifyStyle", form, json::Value::object({ { "size_text", "11" } }) };
    EXPECT_FALSE(modify_style_problem(dialog));
    // Values below the range, above it and not numeric. "nan" deserves its own case because every
    // ordered comparison with NaN is false, so a test for too small or too large would let it
    // through.
    for (std::string_view typed : { "-5", "1e9", "abc", "0", "nan" }) {
        SCOPED_TRACE(typed);
        dialog.memory.set("size_text", typed);
        EXPECT_EQ(modify_style_problem(dialog), "The size must be a number between 1 and 1638.");
    }
    dialog.memory.set("size_text", "");
    dialog.form.set("name", std::string(10000, 'n'));
    EXPECT_EQ(modify_style_problem(dialog), "The style name is too long.");
    // The name is made short again before the font is made long, so that the message can come only
    // from the font.
    dialog.form.set("name", "Heading 1");
    dialog.form.set("font", std::string(10000, 'f'));
    EXPECT_EQ(modify_style_problem(dialog), "The font name is too long.");
}

TEST(StyleForm, ManageDescriptionMarksAndOpeners)
{
    const json::Value entry = json::Value::object(
        { { "id", "Body" }, { "type", "paragraph" }, { "builtIn", false }, { "basedOn", "Normal" },
            { "format", json::Value::object({ { "font", "Aptos" }, { "size", 11.0 }, { "bold", true } }) } });
    EXPECT_EQ(style_description(entry), "Paragraph style, Font: Aptos, 11 pt, Bold, Based on: Normal");
    json::Value built_in = entry;
    built_in.set("builtIn", true);
    // 10.25 is exact in binary, and printf would round the tie to the even digit and give 10.2.
    // The description has to round it up to 10.3. Whole sizes such as 11.0 show no decimals.
    built_in.get("format")->set("size", 10.25);
    built_in.get("format")->set("spaceAfter", 8.0);
    EXPECT_EQ(style_description(built_in),
        "Paragraph style, Built-in style, Font: Aptos, 10.3 pt, Bold, Space after: 8 pt, Based on: Normal");
    // An entry with only a type gives just that part; missing keys leave no empty pieces or
    // commas.
    EXPECT_EQ(style_description(json::Value::object({ { "type", "table" } })), "Table style");
    EXPECT_EQ(style_type_mark("table"), "⊞");
    EXPECT_EQ(style_type_mark("linked"), "¶a");
    EXPECT_EQ(style_type_mark("character"), "a");
    EXPECT_EQ(style_type_mark("numbering"), "¶");

    AppState state = state_with_styles();
    const std::optional<Dialog> fresh = dialog_for_name(state, "newStyle");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(dialog_to_json(*fresh).to_compact(), R"({"based_on":"Normal","dialog":"newStyle","name":"Style1"})");
    const std::optional<Dialog> manage = dialog_for_name(state, "manageStyles");
    ASSERT_TRUE(manage);
    EXPECT_EQ(dialog_name(*manage), "manageStyles");
    EXPECT_FALSE(manage->form.get("alphabetical")->boolean());
    // No style id is passed, so the opener has to take it from the caret.
    const std::optional<Dialog> modify = dialog_for_name(state, "modifyStyle");
    ASSERT_TRUE(modify) << "the caret's paragraph style";
    EXPECT_EQ(modify->form.get("id")->str(), "Normal");
    // Knowing a name needs no document: tableProperties is known here although it opens only
    // inside a table.
    EXPECT_TRUE(dialog_name_known("newStyle") && dialog_name_known("modifyStyle") && dialog_name_known("manageStyles")
        && dialog_name_known("tableProperties") && dialog_name_known("insertTable"));
}

TEST(BorderPresets, ApplyToggleAndTellWhatIsInEffect)
{
    BorderPen pen;
    pen.color = "#1F4E79";
    pen.width = 1;
    // Each edge is optional. An unset edge inherits, which differs from an edge set to the None
    // style, and the checks below depend on that difference.
    doc::Borders b;
    EXPECT_FALSE(border_preset_active(b, "none")) << "inherited borders show no preset";
    apply_border_preset(b, "top", pen);
    ASSERT_TRUE(b.top);
    EXPECT_EQ(b.top->style, doc::BorderStyle::Single);
    EXPECT_EQ(b.top->color, std::optional(doc::Rgb { 31, 78, 121 }));
    EXPECT_TRUE(border_preset_active(b, "top"));
    // The same preset with the same pen a second time switches the edge off. It stays set, with
    // style None, so an inherited line cannot come back.
    apply_border_preset(b, "top", pen);
    ASSERT_TRUE(b.top) << "pressed again the edge is off, not inherited";
    EXPECT_EQ(b.top->style, doc::BorderStyle::None);
    apply_border_preset(b, "all", pen);
    EXPECT_TRUE(
        border_preset_active(b, "all") && border_preset_active(b, "outside") && border_preset_active(b, "inside"));
    apply_border_preset(b, "all", pen);
    EXPECT_TRUE(border_preset_active(b, "all")) << "All Borders never toggles";
    apply_border_preset(b, "none", pen);
    EXPECT_TRUE(border_preset_active(b, "none"));
    EXPECT_FALSE(border_preset_active(b, "all"));
    // A pen that can draw nothing, with a colour that is not in hex. The edges are still written,
    // which is why b.left can be read below, but the preset does not count as active.
    pen.width = 0;
    pen.color = "navy";
    apply_border_preset(b, "all", pen);
    EXPECT_FALSE(border_preset_active(b, "all")) << "a pen of no width draws nothing";
    EXPECT_FALSE(b.left->color) << "an unreadable colour is automatic";
    apply_border_preset(b, "diagonal", pen);
    EXPECT_FALSE(border_preset_active(b, "diagonal"));
}

TEST(TableStyleForm, RowsParametersAndOpening)
{
    // Part numbers and rows of the region list are two different numberings: part 7 sits at row 5
    // and part 10 at row 9. A number that is not in the list, such as 99, falls back to row 0.
    EXPECT_EQ(table_style_row_for_part(0), 0U);
    EXPECT_EQ(table_style_row_for_part(7), 5U) << "odd banded rows";
    EXPECT_EQ(table_style_row_for_part(10), 9U);
    EXPECT_EQ(table_style_row_for_part(99), 0U);
    // Each row's own part number must lead back to that row, which also shows that no number is
    // listed twice.
    for (std::size_t row = 0; row < table_style_regions().size(); ++row)
        EXPECT_EQ(table_style_row_for_part(table_style_regions()[row].region), row);

    AppState state { engine::session_new(doc::new_document()) };
    EXPECT_FALSE(open_table_style_form(state, "modifyTableStyle")) << "no table, no style to modify";
    std::optional<TableStyleForm> form = open_table_style_form(state, "newTableStyle");
    ASSERT_TRUE(form);
    // A missing id marks a style still to be made. A form opened to modify a style has one, and it
    // goes out as "style".
    EXPECT_FALSE(form->id);
    EXPECT_EQ(form->based_on, "TableGrid");
    EXPECT_EQ(form->name, "Table Style 1");
    EXPECT_EQ(table_style_params(*form).to_compact(), R"({"basedOn":"TableGrid","name":"Table Style 1"})")
        << "nothing edited sends the name and the base alone";

    // A region's edits, against its baseline.
    TableStyleForm edited = *form;
    edited.name = "  Quarterly  ";
    // A reference into the edited form, so the changes below land there. The index matches the one
    // in baseline, and this region goes out as "firstRow".
    TableStyleRegionForm& header = edited.regions[1];
    header.fill = "FF0000";
    // Flipping the flag makes it differ from the baseline whatever the baseline holds.
    header.bold = !header.bold;
    header.size = " " + edited.baseline[1].size + " ";
    header.align = "center";
    apply_border_preset(header.borders, "none", edited.pen);
    const json::Value params = table_style_params(edited);
    const json::Value* first_row = params.get("firstRow");
    ASSERT_TRUE(first_row) << params.to_compact();
    EXPECT_EQ(params.get("name")->str(), "Quarterly");
    EXPECT_EQ(first_row->get("fill")->str(), "FF0000");
    EXPECT_EQ(first_row->get("cellAlign")->str(), "center");
    EXPECT_EQ(first_row->get("size"), nullptr) << "the same size with blanks sends nothing";
    ASSERT_TRUE(first_row->get("borders"));
    EXPECT_EQ((*first_row->get("borders")->as_array())[0].to_compact(), R"({"edges":"top","style":"none"})");
    // The None preset sets the edges explicitly, so they are sent one by one: six entries, the
    // first being the top.
    EXPECT_EQ(first_row->get("borders")->as_array()->size(), 6U);

    TableStyleRegionForm cleared;
    TableStyleRegionForm red;
    red.fill = "FF0000";
    // The edited region comes first and its baseline second. An emptied fill goes out as null to
    // remove the colour; leaving the key out would mean no change.
    EXPECT_EQ(region_form_params(cleared, red).to_compact(), R"({"fill":null})");
    cleared.size = "abc";
    EXPECT_EQ(region_form_params(cleared, red).get("size"), nullptr) << "an unreadable size is left out";
    cleared.size = "12.0";
    EXPECT_DOUBLE_EQ(*region_form_params(cleared, TableStyleRegionForm {}).get("size")->as_f64(), 12);

    // Hostile typed values are refused before anything is sent.
    for (std::string_view typed : { "-5", "1e9", "abc" }) {
        SCOPED_TRACE(typed);
        TableStyleForm hostile = *form;
        // The bad size sits in a region further down the list, so checking only the first ones
        // would miss it.
        hostile.regions[3].size = typed;
        EXPECT_EQ(table_style_problem(hostile), "The size must be a number between 1 and 1638.");
    }
    TableStyleForm long_name = *form;
    long_name.name = std::string(10000, 's');
    EXPECT_EQ(table_style_problem(long_name), "The style name is too long.");
    EXPECT_FALSE(table_style_problem(*form));

    // Through the command, the style exists and a second new form counts on.
    run(state, "table.newStyle", params);
    std::optional<TableStyleForm> next = open_table_style_form(state, "newTableStyle");
    ASSERT_TRUE(next);
    // The suggested name depends on which names are taken, not on how many styles were made.
    EXPECT_EQ(next->name, "Table Style 1") << "the first was named Quarterly";
    // The style's id came from the trimmed name, without the blanks typed around it.
    const doc::Style* made = doc::style_by_exact_id(*state.session.document.styles, "Quarterly");
    ASSERT_TRUE(made);

    // With the caret in a table of that style, the modify form reads the header's fill back.
    run(state, "insert.table", json::Value::object({ { "rows", 2 }, { "cols", 2 }, { "style", "Quarterly" } }));
    std::optional<TableStyleForm> modify = open_table_style_form(state, "modifyTableStyle");
    ASSERT_TRUE(modify);
    EXPECT_EQ(modify->id, std::optional<std::string>("Quarterly"));
    EXPECT_EQ(modify->regions[1].fill, "FF0000");
    EXPECT_EQ(modify->regions[1].align, "center");
    const Dialog dialog = table_style_dialog_from_form(*modify);
    EXPECT_EQ(dialog_name(dialog), "modifyTableStyle");
    EXPECT_EQ(table_style_form_of(dialog), *modify) << "the form survives its JSON form and memory";
    EXPECT_EQ(dialog_to_json(dialog).get("regions")->as_array()->size(), 13U);
    // The baseline stays out of the JSON that others see, while the region list goes out whole
    // with its 13 entries.
    EXPECT_EQ(dialog_to_json(dialog).get("baseline"), nullptr);
    // A form just opened equals its baseline, so the red header fill is not sent again; only the
    // style, its name and its base go out.
    EXPECT_EQ(
        table_style_params(*modify).to_compact(), R"({"basedOn":"TableGrid","name":"Quarterly","style":"Quarterly"})");
}

TEST(TableStyleForm, LookFlagsShowTheChosenRegion)
{
    AppState state { engine::session_new(doc::new_document()) };
    const doc::TableLook defaults = table_style_look(state, 0);
    EXPECT_TRUE(defaults.headerRow && defaults.bandedRows && defaults.firstColumn);
    EXPECT_FALSE(defaults.totalRow || defaults.lastColumn || defaults.bandedColumns);
    // A corner cell belongs to a row and a column, so both the total row and the last column must
    // be on for it to show.
    const doc::TableLook corner = table_style_look(state, 12); // Bottom Right Cell
    EXPECT_TRUE(corner.totalRow && corner.lastColumn);
    // Here 7 turns on the banded columns, while part 7 in table_style_row_for_part is the odd
    // banded rows. The two functions count differently, so their numbers must not be mixed.
    EXPECT_TRUE(table_style_look(state, 7).bandedColumns);
}

}
}

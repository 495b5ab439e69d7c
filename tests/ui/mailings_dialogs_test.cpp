// The mail merge forms, Envelopes and Labels, Insert Hyperlink, Content Control Properties and
// Templates and Add-ins apart from the window: the typed table's checks and what it loads, the
// filter the Recipient List sends and the count it shows, the row edits, the list the dialog reads
// back from the engine, the rule parameters, and the short names automation sees.

#include "ui/dialogs/insert/content_control_dialog.h"
#include "ui/dialogs/insert/hyperlink_dialog.h"
#include "ui/dialogs/insert/organizer_dialog.h"
#include "ui/dialogs/mailings/envelopes_labels_dialog.h"
#include "ui/dialogs/mailings/merge_dialogs.h"
#include "ui/dialogs/mailings/recipient_list_dialog.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/dialog_state.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Names are compared after trimming and without regard to ASCII case. When several checks would
// fail, the first one in the order of the table gives the message.
TEST(RecipientListForm, TypedTableChecksInOrderAndLoadsTrimmedNames)
{
    struct Case {
        std::vector<std::string> fields;
        Rows rows;
        std::string error;
    };
    // The {"Name", "NAME"} case also has no rows, yet the message is about the names: fields are
    // checked before recipients. Rows whose cells are all blank count as no recipients.
    const Case cases[] = {
        {{}, {{"x"}}, "Add at least one field."},
        {{"Name", "  "}, {{"a", "b"}}, "Every field needs a name."},
        {{" City ", "city"}, {{"a", "b"}}, "Field names must be different."},
        {{"Name", "NAME"}, {}, "Field names must be different."},
        {{"Name"}, {{" "}, {""}}, "Type at least one recipient."},
        {{"Name"}, {}, "Type at least one recipient."},
    };
    for (const Case& c : cases) {
        const TypedRecipients typed = typed_recipients_params(c.fields, c.rows);
        EXPECT_FALSE(typed.params) << c.error;
        EXPECT_EQ(typed.error, c.error);
    }
    // Two names that differ beyond ASCII case are different fields.
    EXPECT_TRUE(typed_recipients_params({"مدينة", "المدينة"}, {{"a", "b"}}).params);

    // Only names are trimmed, so " Name " loses its blanks while the cell " Oran " keeps them. A
    // row is dropped only when all its cells are blank; the one with just "Fez" stays, with its
    // empty first cell.
    const TypedRecipients ok = typed_recipients_params({" Name ", "City"}, {{"Rana", " Oran "}, {" ", ""}, {"", "Fez"}});
    ASSERT_TRUE(ok.params) << ok.error;
    EXPECT_EQ(ok.params->to_compact(), R"({"fields":["Name","City"],"rows":[["Rana"," Oran "],["","Fez"]]})")
        << "the blank row between two filled ones is dropped; cells go as typed";
}

TEST(RecipientListForm, RowEditsKeepTheTableRectangular)
{
    RecipientListForm form;
    form.fields = {"A", "B", "C"};
    form.rows = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}};
    // The new field goes last with an empty name, and every existing row gains an empty cell to
    // match.
    recipient_add_field(form);
    ASSERT_EQ(form.fields.size(), 4u);
    for (const auto& row : form.rows)
        EXPECT_EQ(row.size(), 4u);
    recipient_new_entry(form);
    EXPECT_EQ(form.rows.back(), std::vector<std::string>(4));
    // Removing field 1 takes "B" and the second cell of each row together, so "1", "2", "3", ""
    // becomes "1", "3", "".
    recipient_remove_field(form, 1);
    EXPECT_EQ(form.fields, (std::vector<std::string>{"A", "C", ""}));
    EXPECT_EQ(form.rows[0], (std::vector<std::string>{"1", "3", ""}));
    // The new entry had made four rows; this removal leaves three, and the next one must change
    // nothing.
    recipient_remove_row(form, 0);
    recipient_remove_row(form, 99);
    EXPECT_EQ(form.rows.size(), 3u) << "a row past the end is ignored";

    RecipientListForm single;
    single.fields = {"Only"};
    single.rows = {{"x"}};
    recipient_remove_field(single, 0);
    EXPECT_EQ(single.fields.size(), 1u) << "the last field stays";
}

TEST(RecipientListForm, FilterSendsOnlyNamedRulesAndLevelsAndCountsLikeTheEngine)
{
    RecipientListForm form;
    form.fields = {"Name", "City", "Age"};
    form.rows = {{"Rana", "Oran", "34"}, {"Omar", "Fez", "9"}, {"Lina", "Oran", "12"}, {"Sami", "", "70"}};
    // A new form already has its sort levels, all without a field, so their mere presence must not
    // count as a filter.
    EXPECT_FALSE(recipient_filter_set(form));
    form.rules.push_back({"", "equal", "x", false});
    form.sort[1].descending = true;
    EXPECT_FALSE(recipient_filter_set(form)) << "a rule and a level without a field do not count";
    EXPECT_EQ(recipient_filter_params(form).to_compact(), R"({"rules":[],"sort":[]})");

    // The nameless rule pushed above has to go first, or the count of one rule below would be
    // wrong.
    recipient_clear_filter(form);
    recipient_add_rule(form);
    ASSERT_EQ(form.rules.size(), 1u);
    EXPECT_EQ(form.rules[0].field, "Name") << "a new condition starts on the first field";
    // The last value chooses how a rule joins the one before it: false sends "and", true sends
    // "or". "oran" has to match "Oran", and "greater" must compare numbers, since as text Omar's
    // "9" would pass 60.
    form.rules[0] = {"City", "equal", "oran", false};
    form.rules.push_back({"Age", "greater", "60", true});
    form.sort[0] = {"Age", true};
    ASSERT_TRUE(recipient_filter_set(form));
    EXPECT_EQ(recipient_filter_params(form).to_compact(),
              R"({"rules":[{"field":"City","join":"and","op":"equal","value":"oran"},)"
              R"({"field":"Age","join":"or","op":"greater","value":"60"}],"sort":[{"descending":true,"field":"Age"}]})");
    // Oran or older than 60, oldest first: Sami (70), Rana (34), Lina (12).
    EXPECT_EQ(recipient_filter_order(form), (std::vector<std::size_t>{3, 0, 2}));

    // The engine, given the same table and filter, merges the same records in the same order.
    AppState state{engine::session_new(doc::document_from_plain_text("x"))};
    // The table is loaded before the filter, as the filter names the fields of the list. The merge
    // records then stand for the filtered and sorted result.
    const TypedRecipients typed = typed_recipients_params(form.fields, form.rows);
    ASSERT_TRUE(engine::execute(state.session, "mailings.recipients", *typed.params));
    ASSERT_TRUE(engine::execute(state.session, "mailings.filterRecipients", recipient_filter_params(form)));
    ASSERT_EQ(state.session.mail_merge.records.size(), 3u);
    EXPECT_EQ(state.session.mail_merge.records[0][0], "Sami");
    EXPECT_EQ(state.session.mail_merge.records[2][0], "Lina");

    // Two rules are already there, so these calls ask for 72 in all; the form stops adding at its
    // maximum.
    for (std::size_t i = 0; i < 70; ++i)
        recipient_add_rule(form);
    EXPECT_EQ(form.rules.size(), kMaxRecipientRules);
}

TEST(RecipientListForm, OpensOnTheLoadedListWithItsFilterOrAStarterTable)
{
    AppState state{engine::session_new(doc::document_from_plain_text("x"))};
    // The second argument asks for a new list. With false the dialog shows the loaded list, and
    // since none is loaded yet it falls back to the starter table of four fields and one blank
    // row.
    Dialog fresh = recipient_list_dialog_open(state, false);
    EXPECT_EQ(dialog_name(fresh), "recipientList");
    RecipientListForm starter = recipient_list_form(fresh);
    EXPECT_EQ(starter.fields.size(), 4u);
    EXPECT_EQ(starter.rows, Rows{std::vector<std::string>(4)});

    ASSERT_TRUE(engine::execute(state.session, "mailings.recipients",
                                *json::parse(R"({"fields":["Name","City"],"rows":[["Rana","Oran"],["Omar","Fez"]]})")));
    // This filter leaves Omar out of the merge, yet his row must still be in the form: the dialog
    // edits the whole list, not the filtered result.
    ASSERT_TRUE(engine::execute(state.session, "mailings.filterRecipients",
                                *json::parse(R"({"rules":[{"field":"City","op":"notEqual","value":"Fez"}],"sort":[{"field":"Name","descending":true}]})")));
    const RecipientListForm loaded = recipient_list_form(recipient_list_dialog_open(state, false));
    EXPECT_EQ(loaded.fields, (std::vector<std::string>{"Name", "City"}));
    EXPECT_EQ(loaded.rows, (Rows{{"Rana", "Oran"}, {"Omar", "Fez"}})) << "every row, in the list's own order";
    ASSERT_EQ(loaded.rules.size(), 1u);
    EXPECT_EQ(loaded.rules[0].op, "notEqual");
    EXPECT_EQ(loaded.sort[0].field, "Name");
    EXPECT_TRUE(loaded.sort[0].descending);
    EXPECT_TRUE(loaded.filter_open) << "a list with a filter opens with its section shown";
    EXPECT_EQ(recipient_list_form(recipient_list_dialog_open(state, true)).fields.size(), 4u)
        << "Type a New List starts again";

    // The form survives its JSON round trip.
    Dialog stored{"recipientList", json::Value::object(), json::Value::object()};
    // The dialog keeps its form as JSON, so every part of it, filter, sort levels and the open
    // section included, must come back equal.
    store_recipient_list_form(stored, loaded);
    EXPECT_EQ(recipient_list_form(stored), loaded);
}

TEST(RecipientListForm, WidthFollowsTheFieldsBetweenItsBounds)
{
    EXPECT_EQ(recipient_list_width(0, 8), 340);
    EXPECT_EQ(recipient_list_width(1, 8), 340);
    // With these numbers the table is 24 + 52 + 3 × 154 = 538 wide, between the bounds of 340 and
    // 720, so the dialog takes the table's width unchanged.
    EXPECT_EQ(recipient_table_width(3, 8), 3 * 8 + 52 + 3 * (2 * 8 + 138));
    EXPECT_EQ(recipient_list_width(3, 8), recipient_table_width(3, 8));
    EXPECT_EQ(recipient_list_width(10, 8), 720) << "ten fields scroll sideways inside the widest dialog";
}

TEST(MergeRuleForm, SkipIfSendsTheFieldAndValueAndAnyOtherRuleAnIf)
{
    // The form carries "then" and "els" for every rule, but SKIPIF must not send them. The field
    // is trimmed, the value is sent with its blanks.
    json::Value form = json::Value::object({{"rule", "SKIPIF"}, {"field", "  "}, {"value", " x "}, {"then", "a"}, {"els", "b"}});
    EXPECT_FALSE(merge_rule_params(form)) << "a field of blanks";
    form.set("field", " City ");
    EXPECT_EQ(merge_rule_params(form)->to_compact(), R"({"field":"City","rule":"SKIPIF","value":" x "})");
    // The rule name is matched exactly. In lower case it is not SKIPIF and is sent as an IF, with
    // the form's "els" going out under the key "else".
    form.set("rule", "skipif");
    EXPECT_EQ(merge_rule_params(form)->to_compact(),
              R"({"else":"b","field":"City","rule":"IF","then":"a","value":" x "})");
}

TEST(MergeDialogs, OpenWithTheListsFieldsAndAnswerToTheirNames)
{
    AppState state{engine::session_new(doc::document_from_plain_text("x"))};
    // Without a loaded list the dialog still opens, with an empty list of fields.
    EXPECT_EQ(insert_merge_field_dialog_open(state).form.get("fields")->to_compact(), "[]");
    ASSERT_TRUE(engine::execute(state.session, "mailings.recipients",
                                *json::parse(R"({"fields":["First Name","City"],"rows":[["Rana","Oran"]]})")));
    // "Phone" is not a field of the list, so the document now holds one merge field that Check for
    // Errors must report as unknown.
    ASSERT_TRUE(engine::execute(state.session, "mailings.insertField", json::Value::object({{"field", "Phone"}})));
    const Dialog insert = insert_merge_field_dialog_open(state);
    EXPECT_EQ(insert.form.get("fields")->to_compact(), R"(["First Name","City"])");
    EXPECT_EQ(insert.form.get("field")->str(), "First Name");
    const Dialog errors = check_errors_dialog_open(state);
    EXPECT_EQ(errors.form.get("unknown")->to_compact(), R"(["Phone"])");
    EXPECT_EQ(errors.form.get("records")->as_u64(), 1u);
    // The parts of an address are paired with the list's fields by name, and "First Name" is found
    // for firstName despite its space and capitals.
    const Dialog match = match_fields_dialog_open(state);
    EXPECT_EQ(match.form.get("address")->get("firstName")->str(), "First Name");
    EXPECT_EQ(match.form.get("address")->get("city")->str(), "City");

    // The name automation uses to open a dialog, and the kind of dialog it gives; several names
    // can share one kind.
    struct Named {
        std::string_view name;
        std::string_view kind;
    };
    for (const Named& n : {Named{"recipientList", "recipientList"}, Named{"newRecipientList", "recipientList"},
                           Named{"findRecipient", "findRecipient"}, Named{"insertMergeField", "insertMergeField"},
                           Named{"checkErrors", "checkErrors"}, Named{"matchFields", "matchFields"},
                           Named{"ruleIf", "mergeRule"}, Named{"ruleSkipIf", "mergeRule"}}) {
        ASSERT_TRUE(dialog_name_known(n.name)) << n.name;
        const std::optional<Dialog> d = dialog_for_name(state, n.name);
        ASSERT_TRUE(d) << n.name;
        EXPECT_EQ(d->kind, n.kind);
        // newRecipientList opens the ordinary recipient list dialog, so its name reads back as
        // recipientList. The two rule names also share a kind, yet each must read back as itself.
        if (n.name != "newRecipientList") {
            EXPECT_EQ(dialog_name(*d), n.name);
        }
    }
    // The second argument is the request to finish once a sheet is picked. The dialog keeps it,
    // but its path must not appear in what automation sees.
    const Dialog sheets = select_table_dialog_open({"Q1", "Q2"}, json::Value::object({{"path", "/tmp/list.xlsx"}}));
    EXPECT_EQ(dialog_name(sheets), "selectTable");
    EXPECT_EQ(dialog_to_json(sheets).to_compact(), R"({"dialog":"selectTable","headers":true,"message":"","selected":0,"sheets":["Q1","Q2"]})")
        << "the pending request is not reported";
}

TEST(EnvelopesAndLabelsForm, SizeAndProductTextsFollowTheirTables)
{
    const std::string_view sizes[] = {"#10   4.13 × 9.5 in", "#9   3.88 × 8.88 in", "Monarch   3.88 × 7.5 in",
                                      "DL   110 × 220 mm",   "C4   229 × 324 mm",   "C5   162 × 229 mm",
                                      "C6   114 × 162 mm",   "B5   176 × 250 mm"};
    // The order matters as well as the texts, because the form stores a size as its index in this
    // table.
    ASSERT_EQ(envelope_size_table().size(), std::size(sizes));
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const EnvelopeSize& size = envelope_size_table()[i];
        EXPECT_EQ(envelope_size_label(size.name, size.width, size.height), sizes[i]) << i;
    }
    // Sizes are in points: 297 / 72 = 4.125, shown as 4,13, and 684 / 72 = 9.5. The height is
    // printed first, the "Envelope " prefix is dropped, and the last argument is the decimal
    // separator.
    EXPECT_EQ(envelope_size_label("Envelope #10", 684, 297, ','), "#10   4,13 × 9,5 in");

    const std::string_view products[] = {
        "Address labels, 3 × 10, 2.625\" × 1\" (Letter)",    "Address labels, 2 × 10, 4\" × 1\" (Letter)",
        "Address labels, 2 × 7, 4\" × 1.333\" (Letter)",     "Shipping labels, 2 × 5, 4\" × 2\" (Letter)",
        "Return address labels, 4 × 20, 1.75\" × 0.5\" (Letter)", "Address labels, 3 × 7, 63.5 × 38.1 mm (A4)",
        "Address labels, 2 × 7, 99.1 × 38.1 mm (A4)",        "Address labels, 3 × 8, 63.5 × 33.9 mm (A4)",
        "Shipping labels, 2 × 4, 99.1 × 67.7 mm (A4)"};
    ASSERT_EQ(label_product_table().size(), std::size(products));
    for (std::size_t i = 0; i < std::size(products); ++i)
        EXPECT_EQ(label_product_description(i), products[i]) << i;
    // The nine products have indexes 0 to 8, so 9 is the first index past the end and gives an
    // empty text.
    EXPECT_EQ(label_product_description(9), "");
    EXPECT_EQ(label_product_description(0, ','), "Address labels, 3 × 10, 2,625\" × 1\" (Letter)");
}

TEST(EnvelopesAndLabelsForm, ParametersAndTheSingleLabelsPlace)
{
    Dialog envelope = envelopes_dialog_open();
    envelope.form.set("delivery", "Rana Haddad\n12 Sea Road");
    envelope.form.set("return", "Omar");
    envelope.form.set("omitReturn", true);
    // Index 3 is the fourth row of the size table, Envelope DL; the parameters carry the name, not
    // the index.
    envelope.form.set("size", std::uint64_t{3});
    EXPECT_EQ(envelope_params(envelope.form, true).to_compact(),
              R"({"add":true,"delivery":"Rana Haddad\n12 Sea Road","return":"","size":"Envelope DL"})")
        << "Omit sends no return address but keeps the typed one";
    EXPECT_EQ(envelope.form.get("return")->str(), "Omar");
    // The table has eight sizes, so an index past its end falls back to the first, #10.
    envelope.form.set("size", std::uint64_t{42});
    EXPECT_EQ(envelope_params(envelope.form, false).get("size")->str(), "Envelope #10");

    Dialog labels = labels_dialog_open();
    json::Value& form = labels.form;
    // Product 4 is the 4 × 20 return address sheet, so row 12 and column 3 both fit and clamping
    // leaves them alone.
    form.set("product", std::uint64_t{4});
    form.set("row", std::uint64_t{12});
    form.set("column", std::uint64_t{3});
    clamp_label_position(form);
    EXPECT_EQ(form.get("row")->as_u64(), 12u);
    // Product 3 has 2 columns and 5 rows, so the same place is pulled back to row 5, column 2. A
    // change of product therefore has to be followed by a clamp.
    form.set("product", std::uint64_t{3});
    clamp_label_position(form);
    EXPECT_EQ(form.get("row")->as_u64(), 5u) << "a 2 × 5 sheet";
    EXPECT_EQ(form.get("column")->as_u64(), 2u);
    // Rows count from 1, so 0 is raised to 1.
    form.set("row", std::uint64_t{0});
    clamp_label_position(form);
    EXPECT_EQ(form.get("row")->as_u64(), 1u);
    form.set("text", "Rana");
    form.set("perRecipient", true);
    EXPECT_EQ(label_params(form).to_compact(), R"({"fromRecipients":true,"product":"letter-2x5","text":"Rana"})");
    // A single label overrides the choice of one label per recipient: perRecipient is still set,
    // but fromRecipients goes out as false.
    form.set("single", true);
    EXPECT_EQ(label_params(form).to_compact(),
              R"({"fromRecipients":false,"product":"letter-2x5","single":{"col":2,"row":1},"text":"Rana"})");
    // An index past the product table gives the first product, just as for envelope sizes.
    form.set("product", std::uint64_t{99});
    EXPECT_EQ(label_params(form).get("product")->str(), "letter-3x10");
}

TEST(HyperlinkForm, DisplayTextFollowsPicksUntilTypedAndPlacesNeedAPick)
{
    json::Value form = hyperlink_dialog_open().form;
    EXPECT_EQ(hyperlink_params(form)->to_compact(), R"({"text":"","url":""})") << "empty fields still go";
    // In place mode the target is a spot in the document, so the parameters stay empty until
    // something is picked.
    form.set("place", true);
    EXPECT_FALSE(hyperlink_params(form)) << "a place mode without a place";
    hyperlink_pick(form, json::Value::object({{"top", true}}), "Top of the Document");
    EXPECT_EQ(form.get("text")->str(), "Top of the Document");
    // The pick may replace the text because it still equals the label of the pick before, "Top of
    // the Document".
    hyperlink_pick(form, json::Value::object({{"heading", 4}}), "Rivers");
    EXPECT_EQ(form.get("text")->str(), "Rivers") << "the text still was the last pick's";
    EXPECT_EQ(hyperlink_params(form)->to_compact(), R"({"heading":4,"text":"Rivers"})");
    form.set("text", "See the rivers");
    // The text is now neither empty nor the last label, "Rivers", so it counts as typed and only
    // the target changes.
    hyperlink_pick(form, json::Value::object({{"bookmark", "delta"}}), "delta");
    EXPECT_EQ(form.get("text")->str(), "See the rivers") << "a typed text stays";
    form.set("text", "");
    // An empty text is left out for a place, unlike the address case above, where it is sent. The
    // earlier heading is gone too: a pick replaces the target.
    EXPECT_EQ(hyperlink_params(form)->to_compact(), R"({"bookmark":"delta"})");
    // Each level adds 14 to a base of 8: level 3 gives 8 + 2 × 14 = 36 and level 9 gives 8 + 8 ×
    // 14 = 120. Levels are held between 1 and 9.
    EXPECT_EQ(hyperlink_heading_indent(1), 8);
    EXPECT_EQ(hyperlink_heading_indent(0), 8);
    EXPECT_EQ(hyperlink_heading_indent(3), 36);
    EXPECT_EQ(hyperlink_heading_indent(12), hyperlink_heading_indent(9));
    EXPECT_EQ(hyperlink_heading_indent(9), 120);
}

TEST(ControlPropertiesForm, ReadsTheAnswerAndSendsWhatItsKindHas)
{
    // An answer that is not an object still gives a complete form, with empty texts and cleared
    // switches.
    const json::Value odd = control_form(json::Value("not an object"));
    EXPECT_EQ(odd.get("kind")->str(), "");
    EXPECT_EQ(odd.get("lockEdit")->to_compact(), "false");

    json::Value form = control_form(*json::parse(
        R"({"type":"dropDown","title":"City","tag":7,"lockDelete":true,"placeholder":"   ",)"
        R"("items":[{"display":"Oran","value":"31"},"odd",{"display":"Fez"}],"start":{"story":"body","path":[0],"off":2}})"));
    EXPECT_EQ(form.get("tag")->str(), "") << "a tag of another type reads as empty";
    // The item that is not an object becomes an empty one rather than disappearing, and a missing
    // value reads as empty, so three items stay three.
    EXPECT_EQ(form.get("items")->to_compact(),
              R"([{"display":"Oran","value":"31"},{"display":"","value":""},{"display":"Fez","value":""}])");
    json::Value params = control_properties_params(form);
    EXPECT_FALSE(params.get("placeholder")) << "a placeholder of blanks is not sent";
    // The control is found again by the start position from the answer, which is sent on as "at".
    EXPECT_EQ(params.get("at")->to_compact(), R"({"off":2,"path":[0],"story":"body"})");
    EXPECT_EQ(params.get("items")->as_array()->size(), 3u);
    EXPECT_FALSE(params.get("format"));
    form.set("placeholder", " x ");
    EXPECT_EQ(control_properties_params(form).get("placeholder")->str(), " x ");

    struct KindCase {
        std::string_view kind;
        std::string_view key;
    };
    // Each kind is paired with a key that only has to be sent for kinds of its sort. The form
    // holds the list items throughout, so the second check shows that they go out for the combo
    // box and not for the other three.
    for (const KindCase& c : {KindCase{"checkBox", "checkedSymbol"}, KindCase{"plainText", "multiLine"},
                              KindCase{"date", "format"}, KindCase{"comboBox", "items"}}) {
        form.set("kind", c.kind);
        const json::Value p = control_properties_params(form);
        EXPECT_TRUE(p.get(c.key)) << c.kind;
        EXPECT_EQ(p.get("items") != nullptr, c.kind == "comboBox") << c.kind;
    }
    form.set("kind", "richText");
    EXPECT_EQ(control_properties_params(form).as_object()->size(), 7u) << "the common part only";
}

TEST(TemplatesForm, OkRunsWhatChangedAndNothingOtherwise)
{
    // The path and the link switch as they are now, beside what they were when the dialog opened;
    // the command depends on both pairs.
    struct Case {
        std::string_view path, was_path;
        bool link, was_link;
        std::string_view command;  // empty: nothing runs
    };
    // Paths are trimmed before they are compared, so blanks mean no template. Clearing a path
    // detaches, and the switch turned on in that case is not sent. A linked template is attached
    // again even when nothing changed, with update set; the unlinked new one goes without an
    // update.
    const Case cases[] = {
        {"", "", false, false, ""},
        {"  ", "", true, false, R"({"id":"tools.linkStyles","params":{"value":true}})"},
        {"", "/t/house.dotx", true, false, R"({"id":"tools.detachTemplate","params":{}})"},
        {" /t/house.dotx ", "/t/house.dotx", false, false, ""},
        {"/t/house.dotx", "/t/house.dotx", true, true,
         R"({"id":"tools.attachTemplate","params":{"linkStyles":true,"path":"/t/house.dotx","update":true}})"},
        {"/t/other.dotx", "/t/house.dotx", false, false,
         R"({"id":"tools.attachTemplate","params":{"linkStyles":false,"path":"/t/other.dotx","update":false}})"},
    };
    for (const Case& c : cases) {
        const json::Value form = json::Value::object(
            {{"path", c.path}, {"wasPath", c.was_path}, {"link", c.link}, {"wasLink", c.was_link}, {"message", ""}});
        const std::optional<json::Value> command = templates_confirm_command(form);
        // No command is compared as an empty string, which lets one column of the table cover both
        // outcomes.
        EXPECT_EQ(command ? command->to_compact() : std::string(), c.command) << c.path << " / " << c.was_path;
    }
}

}
}

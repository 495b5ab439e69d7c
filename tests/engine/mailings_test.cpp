// The Mailings commands one by one: the recipient list and its limits, filter and sort, the
// fields and rules written into the document, preview, the error check, envelopes and labels.

#include "engine/cmd/mailings/mailings.h"

#include "base/base64.h"
#include "base/try.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "engine/cmd/mailings/merge_fields.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "json/value.h"
#include "mailings_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calvera::engine {
namespace {

// Parameters in these tests are JSON literals. MUST unwraps the parse result, so each literal has
// to be well-formed JSON; a case for bad parameters must still parse and be wrong only in what it
// says.
json::Value params_of(std::string_view text) { return MUST(json::parse(text)); }

// A failed command is recorded with EXPECT, not ASSERT, so the test goes on with a default
// json::Value. The message carries the command's id and its error text, which is often enough to
// find the cause without a debugger.
json::Value run(Session& session, std::string_view id, const json::Value& params)
{
    auto result = execute(session, id, params);
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? "" : result.error().message());
    return result ? *result : json::Value();
}

json::Value run(Session& session, std::string_view id, const char* params = "{}")
{
    return run(session, id, params_of(params));
}

// The mirror of `run`: success is the failure here. If the command does succeed, an error built
// from empty text is returned, so the caller's comparison of messages still runs and reports a
// mismatch of its own.
CommandError refusal(Session& session, std::string_view id, const json::Value& params)
{
    auto result = execute(session, id, params);
    EXPECT_FALSE(result.has_value()) << id;
    return result ? CommandError::failed("") : result.error();
}

CommandError refusal(Session& session, std::string_view id, const char* params)
{
    return refusal(session, id, params_of(params));
}

// A null pointer or a value that is no array gives an empty vector, so the result of `get` can be
// passed on unchecked. An item that is no string becomes "?" and keeps its place, so it shows up
// in a comparison instead of shortening the list.
std::vector<std::string> strings_of(const json::Value* value)
{
    std::vector<std::string> out;
    if (value && value->as_array())
        for (const auto& item : *value->as_array())
            out.emplace_back(item.as_string().value_or("?"));
    return out;
}

// Builds the JSON value directly rather than through `params_of`, so quotes and line breaks in the
// text need no escaping and the very large lists below are moved in, not parsed.
json::Value csv_params(std::string text) { return json::Value::object({{"csv", json::Value(std::move(text))}}); }

// `index` counts the paragraph's inline objects, not its characters. std::get throws if the object
// is of another kind than a field. The reference points into the session's document, so read it
// before the next command changes that document.
const doc::InlineObject::Field& field_at(const Session& session, std::size_t block, std::size_t index)
{
    return std::get<doc::InlineObject::Field>(session.document.body.at(block)->paragraph()->objects().at(index).value);
}

TEST(MailingsRecipients, DelimitedTextCases)
{
    struct Case {
        std::string_view name;
        std::string text;
        std::vector<std::string> fields;
        std::vector<std::vector<std::string>> records;
    };
    // The header case traced: " Name " is trimmed, the empty second header is named by its
    // position as "Column 2", "name" clashes with "Name" because case is ignored and becomes "name
    // 2", and the last "Name" finds 2 taken and becomes "Name 3". In the tie case one comma meets
    // one semicolon, so the semicolon splits and the comma stays inside "a,b".
    const Case cases[] = {
        {"semicolons win over none", "Name;City\nAda;Paris\n", {"Name", "City"}, {{"Ada", "Paris"}}},
        {"a tie selects semicolon", "a,b;c\n1,2;3", {"a,b", "c"}, {{"1,2", "3"}}},
        {"no delimiter selects tab", "Name\nAda", {"Name"}, {{"Ada"}}},
        {"quoted line breaks and delimiters", "a,b\n\"x\ny\",\"1,2\"\n", {"a", "b"}, {{"x\ny", "1,2"}}},
        {"doubled quotes", "a\n\"say \"\"hi\"\"\"\n", {"a"}, {{"say \"hi\""}}},
        {"blank lines and empty fields vanish", "a,b\n,\n\nc,d\n", {"a", "b"}, {{"c", "d"}}},
        {"CR LF and a lone CR end records", "a,b\r\n1,2\r3,4", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
        {"header names made unique", " Name ,,name,Name\n1,2,3,4", {"Name", "Column 2", "name 2", "Name 3"},
         {{"1", "2", "3", "4"}}},
        {"an unclosed quote runs to the end", "a,b\n\"x,y\nz", {"a", "b"}, {{"x,y\nz", ""}}},
        {"short and long rows fit the fields", "a,b\n1\n1,2,3", {"a", "b"}, {{"1", ""}, {"1", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        // Each case gets a new session, so a list left by the case before can't make this one
        // pass.
        Session session = session_new(doc::new_document());
        const json::Value result = run(session, "mailings.recipients", csv_params(c.text));
        // The fields are read from the command's answer and the records from the session, so both
        // what the caller is told and what is stored are covered.
        EXPECT_EQ(strings_of(result.get("fields")), c.fields);
        EXPECT_EQ(session.mail_merge.records, c.records);
    }
}

TEST(MailingsRecipients, JsonRowsAndHeaderlessLists)
{
    Session session = session_new(doc::new_document());
    // The fields are the union of the keys of all rows, here a, b, c although the first row writes
    // b before a. The number 1 is stored as the text "1", and null or missing values as empty
    // text. The second row stays although all its values are empty, while an all-empty row of
    // delimited text is dropped.
    run(session, "mailings.recipients", R"({"rows": [{"b": 1, "a": "x"}, {"c": null}]})");
    EXPECT_EQ(session.mail_merge.fields, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(session.mail_merge.records,
              (std::vector<MergeRow>{{"x", "1", ""}, {"", "", ""}}));
    EXPECT_EQ(refusal(session, "mailings.recipients", R"({"rows": [["x"]]})").message(),
              "bad parameters: `fields` is required when `rows` are arrays");
    // The failed load left the list as it was.
    EXPECT_EQ(session.mail_merge.fields.size(), 3U);

    // The widest row sets the number of fields, not the first: the second row has five values, so
    // five columns are named and the first record is padded from two values to five.
    run(session, "mailings.recipients", R"({"csv": "1,2\n1,2,3,4,5", "headers": false})");
    EXPECT_EQ(session.mail_merge.fields,
              (std::vector<std::string>{"Column 1", "Column 2", "Column 3", "Column 4", "Column 5"}));
    EXPECT_EQ(session.mail_merge.records.front(), (MergeRow{"1", "2", "", "", ""}));
}

TEST(MailingsRecipients, RefusalsLeaveTheListAlone)
{
    Session session = session_new(doc::new_document());
    // A known list of one record, against which each refusal below is checked: a load must be
    // complete before it replaces what the session holds.
    run(session, "mailings.recipients", csv_params("Name\nAda"));
    struct Case {
        const char* params;
        std::string_view message;
    };
    // The encoding case uses valid base64 so that the check of `encoding` is the one that answers.
    // Sheet numbers count from 1 and must be whole, hence the refusals of 0 and 1.5. The last case
    // has only blank lines, which leaves neither a header nor a record.
    const Case cases[] = {
        {"{}", "bad parameters: `csv`, `path`, `data` or `rows` required"},
        {R"({"data": "!!!"})", "bad parameters: `data` isn't valid base64"},
        {R"({"data": "YQ==", "encoding": "no-such-thing"})", "bad parameters: unknown `encoding` `no-such-thing`"},
        {R"({"csv": "a\nb", "sheet": 0})", "bad parameters: `sheet` must be a sheet name or number"},
        {R"({"csv": "a\nb", "sheet": 1.5})", "bad parameters: `sheet` must be a sheet name or number"},
        {R"({"csv": "\n\n"})", "the recipient list is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.params));
        EXPECT_EQ(refusal(session, "mailings.recipients", c.params).message(), c.message);
        EXPECT_EQ(session.mail_merge.records, (std::vector<MergeRow>{{"Ada"}}));
    }
    // A web page saved under a workbook's name.
    const std::string html = "  <html><body>table</body></html>";
    // `data` carries the bytes and `path` only lends a name. The name claims a workbook, but the
    // content decides, even with the spaces before the first tag.
    const json::Value web = json::Value::object(
        {{"data", json::Value(base::base64_encode({reinterpret_cast<const std::uint8_t*>(html.data()), html.size()}))},
         {"path", json::Value("list.xlsx")}});
    EXPECT_EQ(refusal(session, "mailings.recipients", web).message(),
              "this spreadsheet file is a web page (HTML), not a workbook; open it in a spreadsheet program, save it "
              "as .xlsx or .csv and select it again");
    // Comma-separated text under a workbook's name is read as the text it is.
    const std::string csv = "City\nRoma";
    run(session, "mailings.recipients",
        json::Value::object(
            {{"data", json::Value(base::base64_encode({reinterpret_cast<const std::uint8_t*>(csv.data()), csv.size()}))},
             {"path", json::Value("list.xls")}}));
    EXPECT_EQ(session.mail_merge.fields, (std::vector<std::string>{"City"}));
}

TEST(MailingsRecipients, StartKinds)
{
    Session session = session_new(doc::new_document());
    // The kind is trimmed and its case ignored, so " Labels " is accepted and answered as
    // "labels". It must still be the whole word: the singular "letter" below is refused. With no
    // kind at all, letters is the default.
    EXPECT_EQ(run(session, "mailings.start", R"({"kind": " Labels "})").get("kind")->as_string(), "labels");
    EXPECT_EQ(run(session, "mailings.start").get("kind")->as_string(), "letters");
    EXPECT_EQ(refusal(session, "mailings.start", R"({"kind": "letter"})").message(),
              "bad parameters: `kind` must be one of letters, emails, envelopes, labels, directory, normal");
}

TEST(MailingsRecipients, WorkbooksWithSeveralSheetsAskWhichOne)
{
    const testing::Table table{{"Name", "City"}, {"Ada", "Paris"}};
    const auto ods = testing::ods_of(table, {"One", "Two", "Three"});
    Session session = session_new(doc::new_document());
    // A list is loaded first so that the test can tell a question about sheets from a load: the
    // question must leave "Before" in place.
    run(session, "mailings.recipients", csv_params("Before\nx"));
    const std::string data = base::base64_encode(ods);
    // Without `sheet`, a workbook of several sheets is no error. The command succeeds, returns the
    // sheet names with `chooseSheet` set, and expects to be called again with the same data and a
    // choice.
    const json::Value asked = run(session, "mailings.recipients",
                                  json::Value::object({{"data", json::Value(data)}, {"path", json::Value("a.ods")}}));
    EXPECT_EQ(strings_of(asked.get("sheets")), (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(asked.get("chooseSheet")->as_bool(), true);
    EXPECT_EQ(session.mail_merge.fields, (std::vector<std::string>{"Before"}));

    // The name is matched trimmed and without regard to case, and the answer gives the workbook's
    // own spelling, "Two". No `path` is sent this time, so the format has to be recognised from
    // the bytes.
    const json::Value loaded = run(session, "mailings.recipients",
                                   json::Value::object({{"data", json::Value(data)}, {"sheet", json::Value(" two ")}}));
    EXPECT_EQ(loaded.get("sheet")->as_string(), "Two");
    EXPECT_EQ(session.mail_merge.records, (std::vector<MergeRow>{{"Ada", "Paris"}}));
    // A number is a position counted from 1, so with three sheets 4 is the first one out of range.
    EXPECT_EQ(refusal(session, "mailings.recipients",
                      json::Value::object({{"data", json::Value(data)}, {"sheet", json::Value(4)}}))
                  .message(),
              "the workbook has 3 sheets; there is no sheet 4");
}

TEST(MailingsRecipients, HostileListsStayBounded)
{
    Session session = session_new(doc::new_document());
    // A million rows: the list keeps its first 100,000 records.
    std::string big = "Id,Name\n";
    // The text comes to just under 8.9 million bytes: about 5.9 million digits plus three more
    // characters a row. The reservation is above that, so the loop doesn't reallocate.
    big.reserve(20'000'000);
    for (std::size_t i = 0; i < 1'000'000; ++i)
        big += std::to_string(i) + ",n\n";
    EXPECT_EQ(run(session, "mailings.recipients", csv_params(std::move(big))).get("records")->as_u64(), 100'000U);
    // The ids start at 0, so the record numbered 100,000 holds 99999. This shows that the first
    // records are kept, not the last.
    EXPECT_EQ(session.mail_merge.records.back().front(), "99999");

    // A cell of ten megabytes loads whole: text lists have no cell limit beyond the file's.
    std::string wide = "Note\n\"" + std::string(10'000'000, 'x') + "\"\n";
    run(session, "mailings.recipients", csv_params(std::move(wide)));
    EXPECT_EQ(session.mail_merge.records.front().front().size(), 10'000'000U);

    // A shared-strings part that declares nested entities is not expanded: no text, an empty list.
    run(session, "mailings.recipients", csv_params("Kept\nyes"));
    std::string laughs = R"(<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY a "aaaaaaaaaa">)";
    // Each level refers ten times to the one before. With 10 characters in `a` and ten levels from
    // `b` to `k`, a full expansion of `k` would be 10 * 10^10 = 10^11 characters, far more than
    // memory holds, so a reader that expands it can't finish this test.
    for (char level = 'b'; level <= 'k'; ++level) {
        const std::string previous(1, static_cast<char>(level - 1));
        laughs += "<!ENTITY " + std::string(1, level) + " \"";
        for (int i = 0; i < 10; ++i)
            laughs += "&" + previous + ";";
        laughs += "\">";
    }
    // `k` is used once in element text and once in an attribute value, because an XML reader may
    // handle entities in the two places by different code.
    laughs += R"(]><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>&k;</t></si>)"
              R"(<si><t a="&k;">b</t></si></sst>)";
    const auto xlsx = testing::xlsx_with_shared_strings({{"Name"}, {"x"}}, laughs);
    EXPECT_EQ(refusal(session, "mailings.recipients",
                      json::Value::object({{"data", json::Value(base::base64_encode(xlsx))},
                                           {"path", json::Value("laughs.xlsx")}}))
                  .message(),
              "the recipient list is empty");
    EXPECT_EQ(session.mail_merge.records, (std::vector<MergeRow>{{"yes"}}));
}

// The name is the first column, which `active_names` relies on. The last age is a word on purpose,
// so that comparisons have to order a text against numbers, and 9 beside two-digit ages tells
// numeric order from text order.
const char* kPeople = "Name,City,Age\nAda,Rome,31\nBea,Paris,25\nCid,Paris,40\nDan,Rome,9\nEve,Oslo,ten\n";

// After a filter or sort, `records` holds just the records that pass, in their sorted order, so
// the first column is enough to see both effects. Each record must have at least one value, since
// front() on an empty one is undefined.
std::vector<std::string> active_names(const Session& session)
{
    std::vector<std::string> out;
    for (const auto& record : session.mail_merge.records)
        out.push_back(record.front());
    return out;
}

TEST(MailingsFilter, RulesGroupAndSortKeysOrder)
{
    Session session = session_new(doc::new_document());
    run(session, "mailings.recipients", csv_params(kPeople));
    struct Case {
        const char* params;
        std::vector<std::string> names;
    };
    // In the first case "and" binds tighter than "or": Rome, or Paris with an age over 30. Dan in
    // Rome passes at 9, and Bea in Paris fails at 25; grouping from left to right would have lost
    // Dan. With "gt 9" the ages compare as numbers, since as text "31" would come before "9", and
    // the word "ten" ranks above every number.
    const Case cases[] = {
        {R"({"rules": [{"field": "city", "value": "Rome"}, {"field": "City", "value": "Paris", "join": "or"},
                       {"field": "Age", "op": "greater", "value": 30}]})",
         {"Ada", "Cid", "Dan"}},
        {R"({"rules": [{"field": "Age", "op": "Less Than", "value": "9"}]})", {}},
        {R"({"rules": [{"field": "Age", "op": "gt", "value": "9"}]})", {"Ada", "Bea", "Cid", "Eve"}},
        {R"({"rules": [{"field": "City", "op": "contains", "value": ""}]})", {"Ada", "Bea", "Cid", "Dan", "Eve"}},
        {R"({"rules": [{"field": "City", "op": "notContains", "value": ""}]})", {}},
        {R"({"sort": [{"field": "Age", "descending": true}]})", {"Eve", "Cid", "Ada", "Bea", "Dan"}},
        {"{}", {"Ada", "Bea", "Cid", "Dan", "Eve"}},
    };
    // All cases share one session on purpose. Each call replaces the rules and sort keys of the
    // call before and starts from the full list again, which is why "{}" at the end brings back
    // all five people in their first order.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.params));
        run(session, "mailings.filterRecipients", c.params);
        EXPECT_EQ(active_names(session), c.names);
    }
    // Ascending by number: 9, 25, 31, 40, and then the word. The order is the exact reverse of the
    // descending case above.
    run(session, "mailings.sortRecipients", R"({"field": "Age"})");
    EXPECT_EQ(active_names(session), (std::vector<std::string>{"Dan", "Bea", "Ada", "Cid", "Eve"}));
    run(session, "mailings.filterRecipients", R"({"rules": [{"field": "City", "value": "Paris"}]})");
    EXPECT_EQ(active_names(session), (std::vector<std::string>{"Bea", "Cid"}));
}

TEST(MailingsFilter, Refusals)
{
    Session session = session_new(doc::new_document());
    // Without a list there are no fields to check rules against, so the command is refused as not
    // available before its parameters matter.
    EXPECT_EQ(refusal(session, "mailings.filterRecipients", "{}").message(),
              "not available: mailings.filterRecipients: select recipients first");
    run(session, "mailings.recipients", csv_params(kPeople));
    std::string many = R"({"rules": [)";
    // Builds 65 rules, one above the limit. Each rule alone is fine, so only the count can cause
    // the refusal.
    for (int i = 0; i < 65; ++i)
        many += std::string(i ? "," : "") + R"({"field": "City"})";
    many += "]}";
    const std::pair<std::string, std::string_view> cases[] = {
        {R"({"rules": 3})", "`rules` must be an array of {field, op, value, join}"},
        {many, "at most 64 filter rules"},
        {R"({"rules": [{"op": "equal"}]})", "each rule needs a `field`"},
        {R"({"rules": [{"field": "City", "op": "=>"}]})",
         "unknown `op` `=>`; one of equal, notEqual, less, greater, lessOrEqual, greaterOrEqual, blank, notBlank, "
         "contains, notContains"},
        {R"({"rules": [{"field": "City", "join": ""}]})", "`join` must be \"and\" or \"or\""},
        {R"({"rules": [{"field": "Zip"}]})", "no field named `Zip` in the recipient list"},
        {R"({"sort": true})", "`sort` must be an array of {field, descending}"},
        {R"({"sort": ["City","City","City","City","City","City","City","City","City"]})", "at most 8 sort keys"},
        {R"({"sort": [3]})", "each sort key needs a `field`"},
    };
    for (const auto& [params, message] : cases) {
        SCOPED_TRACE(params);
        // The table leaves out the prefix that all these messages share, and it is added here.
        EXPECT_EQ(refusal(session, "mailings.filterRecipients", params.c_str()).message(),
                  "bad parameters: " + std::string(message));
        // All five records must still be active, so a refused filter has no partial effect, not
        // even from the rules ahead of the bad one.
        EXPECT_EQ(session.mail_merge.records.size(), 5U);
    }
}

TEST(MailingsFilter, EditingKeepsRulesWhoseFieldsRemain)
{
    Session session = session_new(doc::new_document());
    run(session, "mailings.recipients", csv_params(kPeople));
    run(session, "mailings.filterRecipients",
        R"({"rules": [{"field": "City", "value": "Paris"}], "sort": [{"field": "Name", "descending": true}]})");
    // The new rows have no City, so the rule on City goes with its field, while the sort key on
    // Name remains. Had the rule stayed, it would test a field that no longer exists.
    const json::Value edited =
        run(session, "mailings.editRecipients", R"({"rows": [{"Name": "Zoe"}, {"Name": "Al"}]})");
    EXPECT_EQ(edited.get("records")->as_u64(), 2U);
    EXPECT_TRUE(session.mail_merge.rules.empty());
    EXPECT_EQ(active_names(session), (std::vector<std::string>{"Zoe", "Al"}));
    // Called without rows, the command changes nothing and reports the list with its headers and
    // sort keys. The single sort key is what proves that it survived the edit, since the rows were
    // already given in descending order.
    const json::Value listed = run(session, "mailings.editRecipients");
    EXPECT_EQ(strings_of(listed.get("headers")), (std::vector<std::string>{"Name"}));
    EXPECT_EQ(listed.get("sort")->as_array()->size(), 1U);
}

TEST(MailingsFields, InsertedInstructionsAndWhatTheyShow)
{
    Session session = session_new(doc::new_document());
    // Each command inserts at the caret, and the caret moves on behind the new field. The fields
    // therefore stand in the first paragraph in the order of the calls, which lets the arrays
    // below be matched by index.
    run(session, "mailings.insertField", R"({"field": "First Name"})");
    run(session, "mailings.insertField", R"({"field": "City"})");
    run(session, "mailings.rules",
        R"({"rule": "if", "field": "City", "value": "Paris", "then": "Bonjour", "else": "Hello"})");
    // With no operator or value, the rule compares the field for equality with empty text, so it
    // skips the records where the field is blank.
    run(session, "mailings.rules", R"({"rule": "SKIPIF", "field": "Last Name"})");
    run(session, "mailings.rules", R"({"rule": "ASK"})");
    run(session, "mailings.rules", R"({"rule": "MERGEREC"})");
    run(session, "mailings.addressBlock");
    // A name with a space is quoted and a single word is not. Rules refer to their field through a
    // nested MERGEFIELD in braces, quoted by the same convention.
    const std::string_view instructions[] = {
        "MERGEFIELD \"First Name\"", "MERGEFIELD City", R"(IF { MERGEFIELD City } = "Paris" "Bonjour" "Hello")",
        R"(SKIPIF { MERGEFIELD "Last Name" } = "")", "NEXT", "MERGEREC", "ADDRESSBLOCK"};
    // Before a preview, merge fields and the address block show their name in guillemets. The
    // rules have an empty result, so they take no visible room in the text.
    const std::string_view placeholders[] = {"«First Name»", "«City»", "", "", "", "", "«AddressBlock»"};
    for (std::size_t i = 0; i < std::size(instructions); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(field_at(session, 0, i).instr, instructions[i]);
        EXPECT_EQ(field_at(session, 0, i).result, placeholders[i]);
    }

}

TEST(MailingsPreview, NavigationShowsTheRecordsValues)
{
    Session session = session_new(doc::new_document());
    run(session, "mailings.insertField", R"({"field": "City"})");
    run(session, "mailings.rules",
        R"({"rule": "IF", "field": "City", "value": "Paris", "then": "Bonjour", "else": "Hello"})");
    run(session, "mailings.rules", R"({"rule": "MERGEREC"})");
    run(session, "mailings.addressBlock");
    run(session, "mailings.rules", R"({"rule": "NEXT"})");
    run(session, "mailings.insertField", R"({"field": "City"})");
    // The fields can be inserted before there is a list, but a preview needs records to take its
    // values from.
    EXPECT_EQ(refusal(session, "mailings.preview", "{}").message(),
              "not available: mailings.preview: select recipients first");
    // The records leave out different parts of the address so that the block has to drop the
    // separators with them: Ada has no state, Bea no postal code, Cid neither.
    run(session, "mailings.recipients",
        csv_params("First,City,State,PostalCode\nAda,Paris,,75001\nBea,Lyon,NY,\nCid,école,,\n"));

    EXPECT_EQ(run(session, "mailings.preview").get("preview")->as_bool(), true);
    // Reads the results of the six fields anew at each call, so the same lambda shows the document
    // after each navigation step. The order is City, IF, MERGEREC, address block, NEXT, City.
    const auto shown = [&] {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < 6; ++i)
            out.push_back(field_at(session, 0, i).result);
        return out;
    };
    // NEXT shows nothing itself but moves the fields behind it one record on: the first City is
    // Ada's Paris, the last one Bea's Lyon. With the state missing, the address line reads "Paris,
    // 75001" with no gap.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Paris", "Bonjour", "1", "Ada\nParis, 75001", "", "Lyon"}));
    const json::Value last = run(session, "mailings.next");
    run(session, "mailings.next");
    // The third step from record 1 in a list of three: 2, 3, and then 3 again. Navigation stops at
    // the last record and does not wrap or fail.
    EXPECT_EQ(run(session, "mailings.next").get("record")->as_u64(), 3U);
    EXPECT_EQ(last.get("of")->as_u64(), 3U);
    // On the last record NEXT has nowhere to go, so the City behind it is empty rather than a
    // repeat of Cid's.
    EXPECT_EQ(shown(), (std::vector<std::string>{"école", "Hello", "3", "Cid\nécole", "", ""}));
    // Case is ignored beyond ASCII too, as É finds é. The match may be the record already shown.
    EXPECT_EQ(run(session, "mailings.findRecipient", R"({"text": "ÉCOLE"})").get("record")->as_u64(), 3U);
    // Part of a value is enough, and the search reaches records before the current one: it stands
    // at 3 and finds Lyon in 2. Finding a record also refreshes the preview, as the address block
    // checked next shows.
    EXPECT_EQ(run(session, "mailings.findRecipient", R"({"text": "ly"})").get("record")->as_u64(), 2U);
    EXPECT_EQ(shown()[3], "Bea\nLyon, NY");
    EXPECT_EQ(refusal(session, "mailings.findRecipient", R"({"text": "nowhere"})").message(), "no matching recipient");
    run(session, "mailings.previous");
    run(session, "mailings.previous");
    // From record 2 the first step gives 1 and the two others stay there, the counterpart of
    // stopping at the end.
    EXPECT_EQ(run(session, "mailings.previous").get("record")->as_u64(), 1U);
    EXPECT_EQ(run(session, "mailings.preview", R"({"value": false})").get("preview")->as_bool(), false);
    // Turning the preview off puts the placeholders back in place of the values, and the rules
    // return to an empty result.
    EXPECT_EQ(shown(), (std::vector<std::string>{"«City»", "", "", "«AddressBlock»", "", "«City»"}));
    // Without a value the command toggles, so two calls give true and then false.
    EXPECT_EQ(run(session, "mailings.highlightFields").get("value")->as_bool(), true);
    EXPECT_EQ(run(session, "mailings.highlightFields").get("value")->as_bool(), false);
}

TEST(MailingsFieldValues, ComparisonsAndAddressRoles)
{
    using std::strong_ordering;
    // Surrounding spaces don't keep a value from being read as a number: 10 > 9, whereas a text
    // comparison would put " 10" first.
    EXPECT_EQ(compare_field_values(" 10", "9"), strong_ordering::greater);
    // A number ranks before any text that isn't one, which gives a mixed column one consistent
    // order for sorting.
    EXPECT_EQ(compare_field_values("10", "abc"), strong_ordering::less);
    EXPECT_EQ(compare_field_values("Apple", "apple"), strong_ordering::equal);
    // The ordinary `<` on floating-point numbers calls these two equal. A strong ordering tells
    // them apart and puts negative zero first.
    EXPECT_EQ(compare_field_values("-0", "0"), strong_ordering::less);
    EXPECT_EQ(merge_field_name("MERGEFIELDCity"), "City");
    // An empty name and std::nullopt mean different things: here the keyword is present with
    // nothing after it, while below the instruction isn't recognised as a merge field at all. The
    // keyword is matched with its case, and no space is needed after it.
    EXPECT_EQ(merge_field_name("MERGEFIELD"), "");
    EXPECT_EQ(merge_field_name("mergefield City"), std::nullopt);
    EXPECT_EQ(merge_field_placeholder("IF 1 = 1 \"a\" \"b\""), std::nullopt);
    const std::vector<std::string> fields{"Name", "Surname", "Last", "Given Name"};
    const json::Value roles = match_address_fields(fields);
    EXPECT_EQ(roles.get("lastName")->as_string(), "Surname");
    EXPECT_EQ(roles.get("firstName")->as_string(), "Given Name");
    // A role with no matching field is present as null instead of being left out, so the pointer
    // from `get` can be used without a check.
    EXPECT_TRUE(roles.get("city")->is_null());
}

TEST(MailingsCheckErrors, NamesTheFieldsTheListLacks)
{
    Session session = session_new(doc::new_document());
    run(session, "mailings.insertField", R"({"field": "City"})");
    run(session, "mailings.insertField", R"({"field": "Missing"})");
    run(session, "mailings.rules", R"({"rule": "SKIPIF", "field": "Absent"})");
    // The same name a second time, to show that it is reported once.
    run(session, "mailings.insertField", R"({"field": "Missing"})");
    json::Value checked = run(session, "mailings.checkErrors");
    EXPECT_EQ(checked.get("ok")->as_bool(), false);
    // With no list loaded, City counts as unknown as well. Names come in document order without
    // repeats, and the one used inside SKIPIF is not among them.
    EXPECT_EQ(strings_of(checked.get("unknownFields")), (std::vector<std::string>{"City", "Missing"}));
    EXPECT_EQ(checked.get("records")->as_u64(), 0U);
    // The header differs from the field in case only, and that is enough to make City known.
    run(session, "mailings.recipients", csv_params("CITY\nRoma\nParis"));
    checked = run(session, "mailings.checkErrors");
    EXPECT_EQ(strings_of(checked.get("unknownFields")), (std::vector<std::string>{"Missing"}));
    EXPECT_EQ(checked.get("records")->as_u64(), 2U);
}

// The last section's properties are kept on the document, while an earlier section keeps its own
// on the paragraph that ends it. In a document without section breaks this is therefore the page
// setup of every page.
const doc::SectionProps& final_section(const Session& session) { return session.document.lastSection; }

TEST(MailingsEnvelopes, PageSizesAndAddresses)
{
    struct Case {
        const char* params;
        float width;
        float height;
    };
    // Sizes are in points: C5 is 229 by 162 mm, and 229 / 25.4 * 72 = 649.1. A custom size is
    // turned so that the longer side is the width, as 300 by 900 becomes 900 by 300. Each side is
    // also limited to 144 to 1584, so 100 by 2000 ends as 1584 by 144. A width without a height is
    // ignored and the default size used.
    const Case cases[] = {
        {"{}", 684, 297},
        {R"({"size": "c5"})", 649.1f, 459.2f},
        {R"({"size": "Envelope C5"})", 649.1f, 459.2f},
        {R"({"size": " monarch "})", 540, 279},
        {R"({"width": 300, "height": 900})", 900, 300},
        {R"({"width": 100, "height": 2000})", 1584, 144},
        {R"({"width": 500})", 684, 297},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.params));
        Session session = session_new(doc::new_document());
        const json::Value result = run(session, "mailings.envelopes", c.params);
        EXPECT_FLOAT_EQ(final_section(session).pageW, c.width);
        EXPECT_FLOAT_EQ(final_section(session).pageH, c.height);
        EXPECT_TRUE(final_section(session).landscape);
        EXPECT_FLOAT_EQ(static_cast<float>(*result.get("width")->as_f64()), c.width);
    }
    Session session = session_new(doc::new_document());
    EXPECT_EQ(refusal(session, "mailings.envelopes", R"({"size": "C7"})").message(),
              "bad parameters: unknown envelope size `C7`");

    run(session, "mailings.envelopes");
    const auto& body = session.document.body;
    // Eight empty paragraphs push the address down the envelope, and three lines of sample address
    // follow at indexes 8 to 10.
    ASSERT_EQ(body.size(), 11U);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(body[i]->paragraph()->text(), "");
    EXPECT_EQ(body[8]->paragraph()->text(), "Recipient Name");
    // The indent is a share of the page width, 0.42 * 684 = 287.28 points, so the address moves
    // with the size of the envelope.
    EXPECT_FLOAT_EQ(*body[10]->paragraph()->props().indentLeft, 0.42f * 684);
    EXPECT_EQ(body[10]->paragraph()->props().style, "NoSpacing");
    // Spacers and address together must fit the low page. One paragraph or a few points too many
    // would spill onto a second envelope, which the paragraph checks above can't see.
    const json::Value layout = run(session, "document.layout");
    ASSERT_EQ(layout.get("pages")->as_array()->size(), 1U);
    const json::Value& page = layout.get("pages")->as_array()->front();
    EXPECT_EQ(page.get("w")->as_f64(), 684.0);
    EXPECT_EQ(page.get("h")->as_f64(), 297.0);

    // From the previewed record, with a return address, added before the letter.
    Session letter = session_new(doc::new_document());
    run(letter, "mailings.recipients", csv_params("First,Last,City\nAda,L,Rome\nBea,M,Oslo\nCid,N,Lima"));
    // Two steps lead from the first record to the third, so the address below has to be Cid's. The
    // current record counts even though the preview was never turned on.
    run(letter, "mailings.next");
    run(letter, "mailings.next");
    const json::Value added = run(letter, "mailings.envelopes", R"({"return": "Me\nHere", "add": true})");
    // Two lines of return address, six spacers and two lines of recipient. Two return lines
    // replace two of the spacers used without a return address, so the recipient still starts at
    // index 8.
    EXPECT_EQ(added.get("added")->as_u64(), 2U + 6U + 2U);
    const auto& blocks = letter.document.body;
    // The ten added blocks and the one paragraph the new document already had.
    ASSERT_EQ(blocks.size(), 11U);
    EXPECT_FLOAT_EQ(*blocks[0]->paragraph()->mark().size, 10.0f);
    EXPECT_EQ(blocks[8]->paragraph()->text(), "Cid N");
    EXPECT_EQ(blocks[9]->paragraph()->text(), "Lima");
    // The envelope's last paragraph ends its section and carries the envelope's page size. Without
    // it the envelope would take on the letter's page, whose own width of 612 is checked next.
    ASSERT_NE(blocks[9]->paragraph()->section(), nullptr);
    EXPECT_FLOAT_EQ(blocks[9]->paragraph()->section()->pageW, 684);
    EXPECT_FLOAT_EQ(letter.document.lastSection.pageW, 612);
}

TEST(MailingsLabels, SheetsOfLabels)
{
    Session session = session_new(doc::new_document());
    json::Value result = run(session, "mailings.labels");
    EXPECT_EQ(result.get("labels")->as_u64(), 30U);
    EXPECT_EQ(result.get("filled")->as_u64(), 30U);
    EXPECT_EQ(result.get("product")->as_string(), "letter-3x10");
    const doc::Table* table = session.document.body.front()->table();
    ASSERT_NE(table, nullptr);
    // The gaps between labels are table columns of their own: three labels of 189 points with two
    // gaps of 9. The label in column c, counted from 1, is therefore cell 2 * (c - 1).
    EXPECT_EQ(table->grid, (std::vector<float>{189, 9, 189, 9, 189}));
    EXPECT_EQ(table->rows.size(), 10U);
    EXPECT_TRUE(table->props.fixed);
    EXPECT_FALSE(table->props.style.has_value());
    // With an exact height a long address can't stretch its row, which would shift every label
    // below it off the printed sheet.
    EXPECT_EQ(table->rows[0].props.heightRule, doc::HeightRule::Exact);
    EXPECT_FLOAT_EQ(final_section(session).pageW, 612);
    EXPECT_FLOAT_EQ(final_section(session).pageH, 792);
    EXPECT_FLOAT_EQ(final_section(session).marginTop, 36);
    // What the page has left over: 612 less the left margin of 13.5, two steps of 198 (a label of
    // 189 and a gap of 9) and the last label of 189, which leaves 13.5.
    EXPECT_FLOAT_EQ(final_section(session).marginRight, 612 - 13.5f - 2 * 198 - 189);
    const auto& first = table->rows[0].cells[0];
    ASSERT_EQ(first.blocks.size(), 3U);
    EXPECT_EQ(first.blocks[2]->paragraph()->text(), "City, ST 00000");
    const json::Value layout = run(session, "document.layout");
    EXPECT_EQ(layout.get("pages")->as_array()->size(), 1U);

    run(session, "mailings.labels", R"({"product": "letter-2x10"})");
    // Each labels command puts a new table at the front of the body, so the table is fetched again
    // here instead of using the earlier pointer.
    EXPECT_EQ(session.document.body.front()->table()->grid, (std::vector<float>{288, 13.5f, 288}));
    // Two labels of 288 and a gap of 13.5 leave 612 - 589.5 = 22.5 points, split evenly between
    // the two sides.
    EXPECT_FLOAT_EQ(final_section(session).marginRight, 11.25f);
    run(session, "mailings.labels", R"({"product": "a4-3x8"})");
    EXPECT_FLOAT_EQ(final_section(session).pageW, 595.3f);
    EXPECT_FLOAT_EQ(final_section(session).pageH, 841.9f);
    EXPECT_NEAR(final_section(session).marginTop, 36.5669f, 1e-3);
    EXPECT_EQ(session.document.body.front()->table()->rows.size(), 8U);

    result = run(session, "mailings.labels", R"({"single": {"row": 2, "col": 3}, "text": "Only"})");
    EXPECT_EQ(result.get("labels")->as_u64(), 1U);
    EXPECT_EQ(result.get("filled")->as_u64(), 1U);
    // `single` counts rows and columns from 1. Row 2 is index 1, and column 3 is cell 4 because
    // the two gap columns are counted in between.
    EXPECT_EQ(session.document.body.front()->table()->rows[1].cells[4].blocks[0]->paragraph()->text(), "Only");

    // Product names are matched with their case, unlike the envelope sizes.
    EXPECT_EQ(refusal(session, "mailings.labels", R"({"product": "Letter-3x10"})").message(),
              "bad parameters: unknown label product `Letter-3x10`");
    // The number of rows is kept between 1 and 40 rather than refused: 0 becomes 1 here, and 100
    // becomes 40 below.
    run(session, "mailings.labels", R"({"rows": 0, "cols": 3.7})");
    EXPECT_EQ(session.document.body.front()->table()->rows.size(), 1U);
    run(session, "mailings.labels", R"({"rows": 100, "cols": -2})");
    EXPECT_EQ(session.document.body.front()->table()->rows.size(), 40U);
    // Five grid columns are three labels and two gaps, so a negative count of columns still gives
    // a usable sheet.
    EXPECT_EQ(session.document.body.front()->table()->grid.size(), 5U);

    // From the recipients: four addresses, then empty labels.
    run(session, "mailings.recipients", csv_params("First,City\nA,X\nB,Y\nC,Z\nD,W"));
    result = run(session, "mailings.labels", R"({"fromRecipients": true})");
    EXPECT_EQ(result.get("filled")->as_u64(), 4U);
    // Labels fill across before they go down: A, B and C take the first row and D starts the
    // second. The rows and columns of the calls before don't carry over to this one.
    EXPECT_EQ(session.document.body.front()->table()->rows[1].cells[0].blocks[0]->paragraph()->text(), "D");
}

// Finds the table wherever it stands in the body, so the tests don't depend on the paragraphs
// around it. The result is null when there is none, and it points into the session's document, so
// it must be fetched again for another session.
const doc::Table* first_table(const Session& session)
{
    for (const auto& block : session.document.body)
        if (const doc::Table* table = block->table())
            return table;
    return nullptr;
}

// Reads only the first block of the cell, which must be a paragraph. A row or column outside the
// table throws through `at` instead of reading past the end.
std::string cell_text(const doc::Table& table, std::size_t row, std::size_t column)
{
    return table.rows.at(row).cells.at(column).blocks.front()->paragraph()->text();
}

TEST(InsertSpreadsheet, CommaSeparatedValuesBecomeALightGridTable)
{
    Session session = session_new(doc::new_document());
    // Without parameters a sample of three by three is inserted, with "A" in the first cell and
    // "6" in the last.
    run(session, "insert.spreadsheet");
    const doc::Table* table = first_table(session);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->props.style, "GridTable1Light");
    ASSERT_EQ(table->rows.size(), 3U);
    ASSERT_EQ(table->rows[0].cells.size(), 3U);
    EXPECT_EQ(cell_text(*table, 0, 0), "A");
    EXPECT_EQ(cell_text(*table, 2, 2), "6");

    std::string wide;
    // A first row of 100 values, more than a table takes: the columns are cut after the 63rd and
    // the rest is dropped without an error. The short second row is then filled up with empty
    // cells.
    for (int i = 1; i <= 100; ++i)
        wide += (i > 1 ? "," : "") + std::to_string(i);
    Session many = session_new(doc::new_document());
    run(many, "insert.spreadsheet", json::Value::object({{"csv", json::Value(wide + "\nx")}}));
    table = first_table(many);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows[0].cells.size(), 63U);
    EXPECT_EQ(cell_text(*table, 0, 62), "63");
    EXPECT_EQ(cell_text(*table, 1, 0), "x");
    EXPECT_EQ(cell_text(*table, 1, 1), "");

    Session empty = session_new(doc::new_document());
    run(empty, "insert.spreadsheet", R"({"csv": ""})");
    table = first_table(empty);
    ASSERT_NE(table, nullptr);
    // The smallest result is a table of one cell, not a document without a table.
    EXPECT_EQ(table->rows.size(), 1U);
    EXPECT_EQ(table->rows[0].cells.size(), 1U);
}

TEST(InsertCoverPage, ACoverOfOnePageGoesBeforeTheDocument)
{
    doc::Document document = doc::new_document();
    // Two paragraphs with known text replace the body of the new document, so any other block
    // found later comes from the cover.
    document.body = {doc::share_block(doc::Block(doc::paragraph_from_text("First", {}))),
                     doc::share_block(doc::Block(doc::paragraph_from_text("Last", {})))};
    Session session = session_new(std::move(document));
    session.author = "Ada Lovelace";
    // The caret is put in the second paragraph to show that the cover goes to the start of the
    // document and not to the caret.
    session.selection = selection_caret(doc::Pos{doc::StoryRef::body(), {1}, 4});
    run(session, "insert.coverPage", R"({"title": 7, "subtitle": ""})");
    const auto& body = session.document.body;
    // 26 blocks of cover, indexes 0 to 25, and the two paragraphs of the document behind them.
    ASSERT_EQ(body.size(), 28U);
    const doc::Paragraph& title = *body[8]->paragraph();
    // A title that isn't a string is not converted to text; the default title is used.
    EXPECT_EQ(title.text(), "Document Title");
    EXPECT_EQ(title.props().style, "Title");
    ASSERT_TRUE(title.props().borders);
    EXPECT_EQ(title.props().borders->bottom->color, (doc::Rgb{0x15, 0x60, 0x82}));
    EXPECT_FALSE(title.props().borders->top.has_value());
    EXPECT_EQ(title.runs().front().props->size, 44.0f);
    EXPECT_EQ(body[9]->paragraph()->text(), "");
    EXPECT_EQ(body[9]->paragraph()->props().style, "Subtitle");
    // The author's name comes from the session, not from the parameters.
    EXPECT_EQ(body[24]->paragraph()->text(), "Ada Lovelace");
    EXPECT_EQ(body[24]->paragraph()->runs().front().props->bold, true);
    const std::string& date = body[25]->paragraph()->text();
    // The form feed is the page break, held in the text of the cover's last paragraph, so the
    // document's own first paragraph stays unchanged.
    EXPECT_TRUE(date.ends_with('\f'));
    // The date is that of the run, so only the part that doesn't change is checked: a comma, a
    // space and a year that begins with 20.
    EXPECT_NE(date.find(", 20"), std::string::npos);
    EXPECT_EQ(body[26]->paragraph()->text(), "First");
    // The caret had been in block 1 and now stands in the first block of the cover.
    EXPECT_EQ(session.selection.focus.path, (doc::BlockPath{0}));
    const json::Value layout = run(session, "document.layout");
    // The cover is one page: the former first paragraph is on the second, which the page break's
    // own paragraph begins.
    const json::Array& pages = *layout.get("pages")->as_array();
    ASSERT_EQ(pages.size(), 2U) << layout.to_compact();
    EXPECT_GE(*pages.back().get("firstBlock")->as_u64(), 25U) << layout.to_compact();
}

}
}

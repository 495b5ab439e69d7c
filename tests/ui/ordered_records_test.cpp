// The records that scripts read as text keep their fields' order: the view of the open document,
// a form dialog, and both inside the control channel's state report, while everything else in a
// reply stays in the value tree's sorted order.

#include "json/value.h"
#include "ui/state/form_record.h"
#include "ui/state/ordered_json.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {
namespace {

// Bad text records a failure but still yields a null value, so the caller carries on and its own
// comparisons fail too, without dereferencing an empty result.
json::Value parse(std::string_view text)
{
    auto v = json::parse(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : json::Value(nullptr);
}

// The text from `at` (an opening bracket) to its closing bracket.
std::string_view balanced(std::string_view text, std::size_t at)
{
    // Brackets count only outside strings, since a prefix or message may contain them. For
    // `{"a":"}"}` the brace inside the quotes is ignored and the last one closes the object.
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // An escaped character is stepped over as a pair, so `\"` does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            // The closing bracket is part of the result: in `{}` it is found at 1, which gives a
            // length of 2.
            return text.substr(at, i - at + 1);
        }
    }
    // Text that ends before its bracket closes gives an empty view.
    return {};
}

// The keys of a compact object's own members, in the order the text gives them.
std::vector<std::string> keys_of(std::string_view object)
{
    // This works on the text and not on a parsed value, because the parsed tree sorts its members
    // and would hide the very order under test.
    std::vector<std::string> keys;
    int depth = 0;
    for (std::size_t i = 0; i < object.size(); ++i) {
        const char c = object[i];
        if (c == '"') {
            std::size_t end = i + 1;
            while (end < object.size() && object[end] != '"')
                end += object[end] == '\\' ? 2 : 1;
            // A string is a key only at depth 1 and directly before a colon; string values are
            // followed by a comma or a bracket. The text must be compact, as a space before the
            // colon would hide the key. Escapes in a key are kept as written.
            if (depth == 1 && end + 1 < object.size() && object[end + 1] == ':')
                keys.emplace_back(object.substr(i + 1, end - i - 1));
            // Jumping to the closing quote keeps brackets within strings out of the depth count.
            i = end;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return keys;
}

// The text of a member's object or array value in a compact object.
std::string_view member_text(std::string_view object, std::string_view key)
{
    // The quotes and the colon belong to the search text, so looking for "pen" does not stop at
    // "pens" or "pencil".
    const std::string quoted = "\"" + std::string(key) + "\":";
    // The member at this object's own level: the first match whose value opens a container.
    for (std::size_t at = object.find(quoted); at != std::string_view::npos; at = object.find(quoted, at + 1)) {
        // A match whose value is a plain string, number or null is passed over and the search goes
        // on.
        const std::size_t value = at + quoted.size();
        if (value < object.size() && (object[value] == '{' || object[value] == '['))
            return balanced(object, value);
    }
    // With no match the view is empty, `keys_of` then returns no keys, and the caller's comparison
    // fails visibly.
    return {};
}

// The order in which the view's fields are written, not the alphabetical one, which would begin
// with "accessibilityPane". Both the view test and the state reply test compare against it, so a
// new view field has to be entered here at its own place.
const std::vector<std::string> kViewKeys = {
    "zoom",         "mode",           "readMode",        "focusMode",        "marks",        "ruler",
    "gridlines",    "tableGridlines", "navPane",         "stylesPane",       "styleInspector", "commentsPane",
    "clipboardPane", "smartArtPane",  "accessibilityPane", "altTextPane",    "multiPage",    "singleColumn",
    "fit",          "webWidth",       "darkMode",        "showMarkup",       "trackChangesPane", "proofing",
    "numeral",      "hideInk",        "draw",            "fieldCodes",       "hideWhiteSpace", "outline",
    "designMode",   "fullScreen",
};

TEST(OrderedRecords, TheViewWritesEveryKeyInItsFieldsOrderAndReadsBackWhole)
{
    engine::ViewState fitted;
    fitted.fit = "pageWidth";
    fitted.singleColumn = true;
    fitted.zoom = 1.25f;
    fitted.outline.collapsed = {{3, 7}};
    fitted.draw.pens.push_back({"pen", {{1, 2, 3}, 2.0f}});
    // The default view and a changed one must give the same keys: none is left out for being empty
    // or at its default, and none appears only once it is set.
    for (const engine::ViewState& view : {engine::ViewState{}, fitted}) {
        const std::string text = view_state_text(view);
        EXPECT_EQ(keys_of(text), kViewKeys) << text;
        // Nested records have a fixed order of their own, which the list of top-level keys cannot
        // show.
        EXPECT_EQ(keys_of(member_text(text, "draw")),
                  (std::vector<std::string>{"mode", "pen", "pencil", "highlighter", "pens", "inkToShape"}));
        EXPECT_EQ(keys_of(member_text(member_text(text, "draw"), "pen")), (std::vector<std::string>{"color", "width"}));
        EXPECT_EQ(keys_of(member_text(text, "outline")),
                  (std::vector<std::string>{"collapsed", "showLevel", "firstLineOnly", "hideFormatting"}));
        // Reading takes the members in any order: the text is the same value as the sorted tree.
        EXPECT_EQ(parse(text), engine::view_state_to_json(view));
    }
    // Defaults are written as real values: a zoom of 1 and an empty string, not null, for the fit.
    const json::Value plain = parse(view_state_text(engine::ViewState{}));
    EXPECT_EQ(plain.get("zoom")->f64(), 1.0);
    EXPECT_EQ(plain.get("fit")->str(), "");
    const json::Value wide = parse(view_state_text(fitted));
    EXPECT_EQ(wide.get("fit")->str(), "pageWidth");
    EXPECT_TRUE(wide.get("singleColumn")->boolean());
    EXPECT_FALSE(wide.get("multiPage")->boolean());
    // The array's text starts with its bracket at 0, so position 1 is the brace of its first pen.
    // The colour and width are nested in the C++ value but are written flat, beside "kind".
    EXPECT_EQ(keys_of(balanced(member_text(member_text(view_state_text(fitted), "draw"), "pens"), 1)),
              (std::vector<std::string>{"kind", "color", "width"}));
}

// The base form for the tests below, which swap in other fields or a target. The start is left
// blank and no original number is set, because the null and empty-string checks depend on that.
Form page_numbers_form()
{
    Form form;
    form.owner.tab = 2;
    form.owner.document = 9;
    form.owner.revision = 41;
    form.owner.target = nullptr;
    form.fields.kind = PageNumbersForm{"1, 2, 3", true, "", "1, 2, 3", std::nullopt};
    return form;
}

TEST(OrderedRecords, AFormDialogLeadsWithItsTagAndWritesEachKindsFieldsInOrder)
{
    struct Case {
        FormFields fields;
        std::vector<std::string> keys;
    };
    // Each kind opens with "form", the member that tells a reader which fields follow, and then
    // writes its own members in their order.
    const std::vector<Case> cases = {
        {{PageNumbersForm{"i, ii, iii", false, "", "1, 2, 3", std::nullopt}},
         {"form", "format", "restart", "start", "original_format", "original_start"}},
        {{AltTextForm{"picture.altText", "A cat", ""}}, {"form", "command", "text", "original"}},
        {{MarginsForm{{"2.5", "", "x", "1"}, {72, 72, 54, 54}}}, {"form", "values", "original"}},
    };
    for (const Case& c : cases) {
        Form form = page_numbers_form();
        // Only the fields change from case to case, so the outer members and the owner must come
        // out the same for each kind.
        form.fields = c.fields;
        const std::string text = form_dialog_text(form);
        EXPECT_EQ(keys_of(text), (std::vector<std::string>{"dialog", "owner", "fields", "message", "focus"})) << text;
        EXPECT_EQ(keys_of(member_text(text, "owner")),
                  (std::vector<std::string>{"tab", "document", "revision", "selection", "target"}));
        EXPECT_EQ(keys_of(member_text(member_text(text, "owner"), "selection")), (std::vector<std::string>{"anchor", "focus"}));
        EXPECT_EQ(keys_of(member_text(text, "fields")), c.keys) << text;
        // The text and the tree are two ways of writing one form. Comparing the parsed values
        // ignores order, so this catches a member that one of them lacks or writes differently.
        EXPECT_EQ(parse(text), form_dialog_to_json(form));
    }

    // No start number: null beside the start field's text, which may be empty; no message is an
    // empty string and a null target stays null.
    const json::Value page = form_dialog_to_json(page_numbers_form());
    EXPECT_EQ(page.get("dialog")->str(), kFormDialogTag);
    EXPECT_TRUE(page.get("fields")->get("original_start")->is_null());
    EXPECT_EQ(page.get("fields")->get("start")->str(), "");
    EXPECT_TRUE(page.get("fields")->get("restart")->boolean());
    EXPECT_EQ(page.get("message")->str(), "");
    EXPECT_FALSE(page.get("focus")->boolean());
    EXPECT_TRUE(page.get("owner")->get("target")->is_null());
    EXPECT_EQ(page.get("owner")->get("revision")->u64(), 41u);

    Form started = page_numbers_form();
    // When there is an original number it is written as a number, not as text like the typed
    // start.
    std::get<PageNumbersForm>(started.fields.kind).original_start = 5;
    EXPECT_EQ(form_dialog_to_json(started).get("fields")->get("original_start")->u64(), 5u);

    // Margins: always four typed values and four opening numbers, whatever was typed.
    Form margins = page_numbers_form();
    // Blank entries and a fractional original are chosen on purpose: the blanks must stay strings
    // and 72.5 must not be rounded.
    margins.fields.kind = MarginsForm{{"", "", "", ""}, {72, 72.5, 0, 36}};
    const json::Value m = *form_dialog_to_json(margins).get("fields");
    ASSERT_EQ(m.get("values")->as_array()->size(), 4u);
    ASSERT_EQ(m.get("original")->as_array()->size(), 4u);
    EXPECT_EQ(m.get("original")->at(1)->f64(), 72.5);
    EXPECT_TRUE(m.get("values")->at(0)->is_string());

    // A target is written unchanged.
    Form targeted = page_numbers_form();
    // The target is JSON of whatever shape its owner gave it, so the nested array has to survive
    // as well.
    targeted.owner.target = parse(R"({"kind": "picture", "index": [0, 3]})");
    EXPECT_EQ(*form_dialog_to_json(targeted).get("owner")->get("target"), targeted.owner.target);
}

TEST(OrderedRecords, TheStateReplyOrdersItsRecordsAndLeavesTheRestSorted)
{
    json::Value report = json::Value::object();
    // The report is built as a value tree, which sorts its keys, so the field order is already
    // gone at this point. `control_reply_text` has to recognise the records and restore their
    // order as it writes.
    report.set("view", engine::view_state_to_json(engine::ViewState{}));
    report.set("dialog", form_dialog_to_json(page_numbers_form()));
    report.set("notice", nullptr);
    report.set("balloons", json::Value::array());
    // Entered in reverse so that the sorted order asked for below can be seen to come from the
    // tree and not from the order of insertion.
    report.set("ui", json::Value::object({{"zeta", 1}, {"alpha", 2}}));
    const json::Value reply = json::Value::object({{"id", 7}, {"ok", true}, {"result", report}});
    const std::string text = control_reply_text(reply);
    EXPECT_EQ(keys_of(text), (std::vector<std::string>{"id", "ok", "result"}));
    EXPECT_EQ(keys_of(member_text(text, "result")), (std::vector<std::string>{"balloons", "dialog", "notice", "ui", "view"}));
    EXPECT_EQ(keys_of(member_text(member_text(text, "result"), "view")), kViewKeys);
    EXPECT_EQ(keys_of(member_text(member_text(text, "result"), "dialog")),
              (std::vector<std::string>{"dialog", "owner", "fields", "message", "focus"}));
    EXPECT_EQ(keys_of(member_text(member_text(text, "result"), "ui")), (std::vector<std::string>{"alpha", "zeta"}));
    // Ordering must change nothing but order: parsed again, the text equals the reply it was made
    // from.
    EXPECT_EQ(parse(text), reply);

    // A dialog that is not a form, and replies without a report, come out as the tree gives them.
    json::Value other = report;
    // The tag inside the dialog decides. This one says "find" and not the form tag, so its members
    // stay sorted, with "active" first.
    other.set("dialog", json::Value::object({{"dialog", "find"}, {"message", "Match 1 of 2"}, {"active", true}}));
    const json::Value other_reply = json::Value::object({{"id", 8}, {"ok", true}, {"result", other}});
    EXPECT_EQ(keys_of(member_text(member_text(control_reply_text(other_reply), "result"), "dialog")),
              (std::vector<std::string>{"active", "dialog", "message"}));
    // An error without a result, a result with view-like keys but no "view" member, and a result
    // that is an array must all come out exactly as `to_compact` writes them.
    for (const json::Value& plain : {parse(R"({"ok": false, "error": "unauthorized", "id": null})"),
                                     parse(R"({"id": 1, "ok": true, "result": {"zoom": 2, "fit": ""}})"),
                                     parse(R"({"id": 1, "ok": true, "result": [{"view": 1}]})")})
        EXPECT_EQ(control_reply_text(plain), plain.to_compact());
}

}
}

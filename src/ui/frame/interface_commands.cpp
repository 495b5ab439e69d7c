/*
 * Decides from a command's id and parameters whether a dialog opens in place of the command, and
 * builds the request that opens it. dialog_for_command finds the id's row in one constant table
 * and applies the rule that row names; "mailings.rules" is settled in code before the table,
 * because its dialog depends on a parameter's value. dialog_request goes back to the same table to
 * see whether the request must also name the command. No state is kept between calls, and an id
 * without a row runs directly.
 */
#include "ui/frame/interface_commands.h"

#include "base/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace calvera::ui {

namespace {

// When a command runs without its dialog.
enum class Unless : std::uint8_t {
    NonEmpty,   // the parameters are an object with at least one key
    AnyOf,      // one of the keys holds a value other than null
    Present,    // the key is there at all, null included
    Never,      // the dialog always opens
};

// How keys is read depends on unless: AnyOf tries each filled slot, Present looks at the first one
// only, and NonEmpty and Never ignore them. The views point at string literals, so a dialog key
// returned from a row stays valid after the call.
struct DialogRow {
    std::string_view id;
    std::string_view dialog;
    Unless unless;
    std::array<std::string_view, 4> keys{};
    // The dialog serves several commands and runs the one that asked, so the request names it.
    bool names_command = false;
};

// Each id has one row, and the lookup acts on the first match. The rows for insert.link and
// mailings.recipients fill all four key slots, so a fifth key needs a larger array in DialogRow.
constexpr DialogRow kDialogRows[] = {
    {"para.tabs", "tabs", Unless::NonEmpty},
    {"chart.type", "changeChartType", Unless::AnyOf, {"type"}},
    {"table.sort", "tableSort", Unless::NonEmpty},
    {"layout.size", "pageSetup", Unless::NonEmpty},
    {"file.rename", "renameDocument", Unless::AnyOf, {"name"}},
    {"list.define", "defineList", Unless::Present, {"levels"}},
    {"insert.field", "field", Unless::AnyOf, {"instr"}},
    {"insert.link", "link", Unless::AnyOf, {"url", "bookmark", "heading", "top"}},
    {"insert.table", "insertTable", Unless::AnyOf, {"rows", "cols"}},
    {"insert.chart", "insertChart", Unless::AnyOf, {"type", "data"}},
    {"para.borders", "borders", Unless::NonEmpty},
    {"file.encrypt", "encryptPassword", Unless::Present, {"password"}},
    {"table.newStyle", "newTableStyle", Unless::AnyOf, {"name"}},
    {"file.protect", "restrictEditing", Unless::NonEmpty},
    {"table.altText", "altText", Unless::AnyOf, {"text", "title", "decorative"}, true},
    {"insert.symbol", "symbol", Unless::AnyOf, {"char"}},
    {"table.formula", "tableFormula", Unless::AnyOf, {"formula"}},
    {"object.altText", "altText", Unless::AnyOf, {"text", "title", "decorative"}, true},
    {"fields.setCode", "editFieldCode", Unless::AnyOf, {"code"}},
    {"chart.editData", "chartData", Unless::AnyOf, {"data", "categories", "series"}},
    {"review.compare", "compare", Unless::AnyOf, {"path", "text"}},
    {"review.combine", "combine", Unless::AnyOf, {"path", "text"}},
    {"format.enclose", "enclose", Unless::Present, {"shape"}},
    {"picture.altText", "altText", Unless::AnyOf, {"text", "title", "decorative"}, true},
    {"insert.smartArt", "insertSmartArt", Unless::AnyOf, {"layout", "items"}},
    {"review.restrict", "restrictEditing", Unless::NonEmpty},
    {"insert.bookmark", "bookmark", Unless::AnyOf, {"name"}},
    {"tools.templates", "templates", Unless::Never},
    {"review.language", "language", Unless::NonEmpty},
    {"mailings.labels", "labels", Unless::NonEmpty},
    {"table.properties", "tableProperties", Unless::NonEmpty},
    {"review.wordCount", "wordCount", Unless::NonEmpty},
    {"layout.manualHyphenation", "manualHyphenation", Unless::AnyOf, {"from"}},
    {"format.phonetic", "phonetic", Unless::NonEmpty},
    {"table.modifyStyle", "modifyTableStyle", Unless::NonEmpty},
    {"references.index", "index", Unless::NonEmpty},
    {"styles.organizer", "organizer", Unless::AnyOf, {"path"}},
    {"table.cellMargins", "cellMargins", Unless::NonEmpty},
    {"tools.autocorrect", "autoCorrect", Unless::NonEmpty},
    {"design.pageBorders", "pageBorders", Unless::NonEmpty},
    {"references.caption", "caption", Unless::NonEmpty},
    {"references.sources", "sourceManager", Unless::NonEmpty},
    {"mailings.envelopes", "envelopes", Unless::NonEmpty},
    {"references.citation", "createSource", Unless::AnyOf, {"tag", "source"}},
    {"mailings.recipients", "newRecipientList", Unless::AnyOf, {"csv", "path", "data", "rows"}},
    {"mailings.insertField", "insertMergeField", Unless::AnyOf, {"field"}},
    {"mailings.checkErrors", "checkErrors", Unless::Never},
    {"mailings.matchFields", "matchFields", Unless::Never},
    {"developer.properties", "controlProperties", Unless::NonEmpty},
    {"references.markEntry", "markEntry", Unless::AnyOf, {"entry"}},
    {"insert.deleteBookmark", "bookmark", Unless::AnyOf, {"name"}},
    {"insert.crossReference", "crossReference", Unless::AnyOf, {"target"}},
    {"mailings.findRecipient", "findRecipient", Unless::AnyOf, {"text"}},
    {"review.trackingOptions", "trackChangesOptions", Unless::NonEmpty},
    {"references.noteOptions", "noteOptions", Unless::NonEmpty},
    {"layout.pageNumberFormat", "pageNumberFormat", Unless::NonEmpty},
    {"mailings.editRecipients", "recipientList", Unless::AnyOf, {"rows"}},
    {"view.zoom", "zoom", Unless::AnyOf, {"value"}},
};

const json::Value* member(const json::Value& params, std::string_view key)
{
    return params.get(key);
}

// Only null and a missing key count as no value. False, 0 and an empty text are values, so
// {"decorative": false} is enough to run table.altText without its dialog.
bool has_value(const json::Value& params, std::string_view key)
{
    const json::Value* v = member(params, key);
    return v && !v->is_null();
}

}

std::optional<std::string_view> dialog_for_command(std::string_view id, const json::Value& params)
{
    if (id == "mailings.rules") {
        // A given field settles the matter before the rule is looked at, so the command runs even
        // when the rule is "IF".
        if (has_value(params, "field"))
            return std::nullopt;
        const json::Value* rule = member(params, "rule");
        // A missing rule and one that is not a text, such as a number, both fall back to the IF
        // dialog.
        if (!rule || !rule->is_string())
            return "ruleIf";
        // Compared in upper case on a copy, so "SkipIf" and "skipif" both open ruleSkipIf. A rule
        // text that matches neither name runs without a dialog.
        std::string upper(rule->str());
        std::transform(upper.begin(), upper.end(), upper.begin(), base::ascii_upper);
        if (upper == "SKIPIF")
            return "ruleSkipIf";
        if (upper == "IF")
            return "ruleIf";
        return std::nullopt;
    }
    for (const DialogRow& row : kDialogRows) {
        if (row.id != id)
            continue;
        switch (row.unless) {
        case Unless::Never:
            return row.dialog;
        case Unless::NonEmpty: {
            // Null parameters, an empty object and a value that is not an object all open the
            // dialog. The test counts keys and not their values, so {"x": null} already runs the
            // command.
            const bool non_empty = params.is_object() && params.as_object() && !params.as_object()->empty();
            return non_empty ? std::nullopt : std::optional<std::string_view>(row.dialog);
        }
        case Unless::AnyOf:
            // One key with a value is enough: insert.table with {"rows": 3} runs although cols is
            // missing, while {"rows": null} opens the dialog. Unused slots are empty views and are
            // skipped.
            for (std::string_view key : row.keys)
                if (!key.empty() && has_value(params, key))
                    return std::nullopt;
            return row.dialog;
        case Unless::Present:
            // Unlike AnyOf, a null counts as given here: format.enclose with {"shape": null} runs,
            // and only a missing shape opens the dialog.
            return member(params, row.keys[0]) ? std::nullopt : std::optional<std::string_view>(row.dialog);
        }
    }
    return std::nullopt;
}

json::Value dialog_request(std::string_view id, std::string_view dialog)
{
    json::Value request = json::Value::object({{"open", dialog}});
    // Both id and dialog must match a row that names its command. table.altText gives {"open":
    // "altText", "command": "table.altText"}, while insert.bookmark gives only {"open":
    // "bookmark"}. The dialogs of mailings.rules have no row, so their requests hold "open" alone.
    for (const DialogRow& row : kDialogRows)
        if (row.id == id && row.dialog == dialog && row.names_command)
            request.set("command", id);
    return request;
}

}

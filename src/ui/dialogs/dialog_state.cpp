/*
 * Describes the open dialog for automation, as a flat JSON object and as a short name. The object
 * is built by copying the form through a recursive filter for numbers JSON cannot spell, and the
 * tag goes in last. The name is chosen from the tag first and then, for some tags, from one or two
 * form members. Both only read the dialog, and a member that is missing or of the wrong type
 * counts as empty text or false.
 */
#include "ui/dialogs/dialog_state.h"

#include "ui/dialogs/references/refs_dialog.h"

#include <cmath>

namespace calvera::ui {

namespace {

// Floats of the forms are kept as doubles in the value tree; one that overflowed or was never a
// number has no JSON spelling.
json::Value finite_members(const json::Value& value)
{
    if (value.is_f64())
        return std::isfinite(value.f64()) ? value : json::Value();
    if (value.is_array()) {
        json::Value out = json::Value::array();
        for (const json::Value& item : *value.as_array())
            out.push(finite_members(item));
        return out;
    }
    if (value.is_object()) {
        json::Value out = json::Value::object();
        for (const auto& [key, item] : *value.as_object())
            out.set(key, finite_members(item));
        return out;
    }
    return value;
}

std::string member_text(const Dialog& dialog, std::string_view key)
{
    const json::Value* v = dialog.form.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

bool member_true(const Dialog& dialog, std::string_view key)
{
    const json::Value* v = dialog.form.get(key);
    return v && v->is_bool() && v->boolean();
}

}

json::Value dialog_to_json(const Dialog& dialog)
{
    // A form that is not an object is replaced by an empty one, so the tag always has an object to
    // go into.
    json::Value out = dialog.form.is_object() ? finite_members(dialog.form) : json::Value::object();
    out.set("dialog", dialog.kind);
    return out;
}

std::string dialog_name(const Dialog& dialog)
{
    if (dialog.kind == "find") {
        const std::string tab = member_text(dialog, "tab");
        if (tab == "replace")
            return "replace";
        if (tab == "goTo")
            return "goto";
        return "find";
    }
    if (dialog.kind == "tableStyle") {
        // An id member holding null counts as no id, so {"id": null} is still "newTableStyle".
        const json::Value* id = dialog.form.get("id");
        return id && !id->is_null() ? "modifyTableStyle" : "newTableStyle";
    }
    if (dialog.kind == "fieldCode")
        return member_true(dialog, "edit") ? "editFieldCode" : "fieldCode";
    if (dialog.kind == "mergeRule")
        return member_text(dialog, "rule") == "SKIPIF" ? "ruleSkipIf" : "ruleIf";
    if (dialog.kind == "insert") {
        // Named by the nested form.
        const std::string form = member_text(dialog, "form");
        if (form == "smartArt")
            return "insertSmartArt";
        if (form == "chartType")
            return member_true(dialog, "change") ? "changeChartType" : "insertChart";
        // Other nested forms are named by their own tag, and a form without one gives an empty
        // name.
        return form;
    }
    // "combine" is the compare form with its flag set; other review forms answer with their tag as
    // it stands.
    if (dialog.kind == "review")
        return member_text(dialog, "form") == "compare" ? (member_true(dialog, "combine") ? "combine" : "compare")
                                                        : member_text(dialog, "form");
    if (dialog.kind == "refs")
        return refs_dialog_name(dialog);
    if (dialog.kind == "trackOptions")
        return "trackChangesOptions";
    if (dialog.kind == "control")
        return "controlProperties";
    return dialog.kind;
}

}

/*
 * Turns an open form's record into the JSON that scripts read, first as a value tree and then as
 * text. form_dialog_to_json assembles the tree from the owner, the fields of the one kind the form
 * holds, the message and the focus flag. form_dialog_text prints that same tree in the order
 * form_dialog_key_order gives. Nothing here changes the form or keeps state between calls.
 */
#include "ui/state/form_record.h"

#include "base/overloaded.h"
#include "engine/cmd/routines.h"
#include "ui/state/ordered_json.h"

namespace calvera::ui {

namespace {

json::Value owner_value(const FormOwner& owner)
{
    return json::Value::object({{"tab", owner.tab},
                                {"document", owner.document},
                                {"revision", owner.revision},
                                {"selection", json::Value::object({{"anchor", engine::pos_value(owner.selection.anchor)},
                                                                   {"focus", engine::pos_value(owner.selection.focus)}})},
                                {"target", owner.target}});
}

json::Value fields_value(const FormFields& fields)
{
    // The variant's index picks the name, so kFormKindNames must follow the order of the
    // alternatives: a MarginsForm has index 2 and gets "margins".
    json::Value out = json::Value::object({{"form", kFormKindNames[fields.kind.index()]}});
    std::visit(base::overloaded{
                   [&](const PageNumbersForm& f) {
                       out.set("format", f.format);
                       out.set("restart", f.restart);
                       out.set("start", f.start);
                       out.set("original_format", f.original_format);
                       // An absent number is written as null, so the member is there either way
                       // and none can be told from 0.
                       out.set("original_start", f.original_start ? json::Value(*f.original_start) : json::Value());
                   },
                   [&](const AltTextForm& f) {
                       out.set("command", f.command);
                       out.set("text", f.text);
                       out.set("original", f.original);
                   },
                   [&](const MarginsForm& f) {
                       // Typed margins stay strings, which keeps unfinished input such as "2."
                       // intact, while the opening margins go out as numbers.
                       json::Value values = json::Value::array(), original = json::Value::array();
                       for (const std::string& v : f.values)
                           values.push(json::Value(v));
                       for (const double v : f.original)
                           original.push(json::Value(v));
                       out.set("values", std::move(values));
                       out.set("original", std::move(original));
                   },
               },
               fields.kind);
    return out;
}

}

json::Value form_dialog_to_json(const Form& form)
{
    return json::Value::object({{"dialog", kFormDialogTag},
                                {"owner", owner_value(form.owner)},
                                {"fields", fields_value(form.fields)},
                                {"message", form.message},
                                {"focus", form.focus}});
}

std::string form_dialog_text(const Form& form) { return ordered_compact(form_dialog_to_json(form), &form_dialog_key_order()); }

}

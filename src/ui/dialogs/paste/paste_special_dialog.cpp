/*
 * Finds out in which formats the clipboard can be pasted, lets the user pick one and runs the
 * paste. Opening runs "edit.pasteSpecial" without a format, keeps its answer and puts the session
 * back. The formats go into the form, while the text, html, rtf and picture strings of the answer
 * go into the dialog's memory. OK sends those strings again with the chosen format as "as". The
 * choice is an index into the form's list, so that list must keep its order while the dialog is
 * open.
 */
#include "ui/dialogs/paste/paste_special_dialog.h"

#include "doc/citation.h"
#include "engine/executor.h"
#include "engine/undo.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>

namespace calvera::ui {

namespace {

struct PasteFormatText {
    std::string_view key;
    std::string_view label;
    std::string_view description;
};

// The last entry also supplies the description for an unknown key, so "text" has to stay at the
// end.
constexpr std::array<PasteFormatText, 5> kFormats = {{
    {"formatted", tr_noop("Formatted Text"), tr_noop("Keeps the fonts and formatting of the copied text.")},
    {"rtf", tr_noop("Rich Text Format (RTF)"), tr_noop("Reads the clipboard's rich text and keeps its formatting.")},
    {"html", tr_noop("HTML Format"), tr_noop("Reads the clipboard's web content and keeps its formatting.")},
    {"picture", tr_noop("Picture"), tr_noop("Pastes the clipboard's picture.")},
    {"text", tr_noop("Unformatted Text"), tr_noop("Drops all formatting and pastes plain text.")},
}};

// Compared word for word with the command's error to give this case its translated sentence. Any
// other wording goes to paste_error_text.
constexpr std::string_view kClipboardEmpty = "the clipboard is empty";

const PasteFormatText* known(std::string_view key)
{
    for (const PasteFormatText& f : kFormats)
        if (f.key == key)
            return &f;
    return nullptr;
}

// Keeps the strings in their order and drops other items; null or a non-array gives an empty
// array. Filtering a list made here a second time changes nothing, so the stored choice still
// points at the same format.
json::Value formats_of(const json::Value* listed)
{
    json::Value formats = json::Value::array();
    if (listed && listed->as_array())
        for (std::size_t i = 0; listed->at(i); ++i)
            if (listed->at(i)->is_string())
                formats.as_array()->emplace_back(listed->at(i)->str());
    return formats;
}

std::size_t format_count(const json::Value& formats)
{
    std::size_t n = 0;
    while (formats.at(n))
        ++n;
    return n;
}

std::string memory_text(const Dialog& dialog, std::string_view key)
{
    const json::Value* v = dialog.memory.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

}

// The label comes back untranslated and callers pass it through tr. An unknown key serves as its
// own label.
std::string_view paste_format_label(std::string_view key)
{
    const PasteFormatText* f = known(key);
    return f ? f->label : key;
}

std::string_view paste_format_description(std::string_view key)
{
    const PasteFormatText* f = known(key);
    return f ? f->description : kFormats.back().description;
}

// Makes a sentence of a bare message by raising its first character and adding a full stop: "no
// picture" becomes "No picture."
std::string paste_error_text(std::string_view error)
{
    if (error.empty())
        return {};
    // The length of the first character in UTF-8, read from its lead byte.
    const unsigned char lead = static_cast<unsigned char>(error[0]);
    // "t" (0x74) takes 1 byte and "é" (lead byte 0xC3) takes 2. A stray continuation byte counts
    // as 1.
    const std::size_t first = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // If the message ends inside its first character, the uncapped length would put the second
    // substr past the end, which throws.
    const std::size_t cut = std::min(first, error.size());
    return doc::unicode_upper(error.substr(0, cut)) + std::string(error.substr(cut)) + ".";
}

Dialog paste_special_dialog_for_request(const json::Value& request)
{
    json::Value repeat = json::Value::object();
    for (std::string_view key : {"text", "html", "rtf", "picture"})
        if (const json::Value* v = request.get(key); v && v->is_string())
            repeat.set(std::string(key), std::string(v->str()));
    return Dialog{"pasteSpecial",
                  json::Value::object({{"formats", formats_of(request.get("formats"))},
                                       {"choice", std::uint64_t{0}}}),
                  json::Value::object({{"request", std::move(repeat)}, {"error", ""}})};
}

Dialog paste_special_dialog_open(AppState& state)
{
    // Asking without "as" only answers the formats (and asks for this dialog, which is open now).
    engine::Checkpoint saved = engine::checkpoint(state.session);
    // Counted before the call so that the requests it adds can be dropped afterwards. The min
    // below keeps resize from adding entries when the list has come back shorter.
    const std::size_t requests = state.session.interface_requests.size();
    const auto answer = engine::execute(state.session, "edit.pasteSpecial", json::Value::object());
    engine::restore_checkpoint(state.session, std::move(saved));
    state.session.interface_requests.resize(std::min(requests, state.session.interface_requests.size()));
    // A failed call leaves the format list empty, and the message stored next tells the body what
    // to show in its place.
    Dialog dialog = paste_special_dialog_for_request(answer ? *answer : json::Value());
    if (!answer)
        dialog.memory.set("error", answer.error().message());
    return dialog;
}

// Null means there is nothing to paste, because the choice is absent or outside the list. With
// formats "formatted" and "text" and choice 1, the result is the remembered strings plus "as" set
// to "text".
json::Value paste_special_params(const Dialog& dialog)
{
    const json::Value* formats = dialog.form.get("formats");
    const json::Value* choice = dialog.form.get("choice");
    const std::optional<std::uint64_t> index = choice ? choice->as_u64() : std::nullopt;
    const json::Value* key = formats && index ? formats->at(static_cast<std::size_t>(*index)) : nullptr;
    if (!key || !key->is_string())
        return json::Value();
    const json::Value* request = dialog.memory.get("request");
    json::Value params = request && request->is_object() ? *request : json::Value::object();
    params.set("as", std::string(key->str()));
    return params;
}

bool paste_special_dialog_body(AppState& state, Dialog& dialog)
{
    const bool rtl = dialog_rtl();
    section_heading(tr_noop("Paste as:"));
    json::Value formats = formats_of(dialog.form.get("formats"));
    const std::size_t count = format_count(formats);
    const json::Value* choice_value = dialog.form.get("choice");
    std::uint64_t choice = choice_value && choice_value->as_u64() ? *choice_value->as_u64() : 0;
    if (count == 0) {
        const std::string error = memory_text(dialog, "error");
        if (error.empty() || error == kClipboardEmpty)
            form_label(tr_noop("The clipboard is empty."));
        else
            form_text(paste_error_text(error));
    } else {
        // One width for every row, the widest label's, so that the choices line up in Arabic too.
        float widest = 0;
        for (std::size_t i = 0; i < count; ++i)
            widest = std::max(widest, ImGui::CalcTextSize(widget_label(tr(paste_format_label(formats.at(i)->str())), rtl).c_str()).x);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string key(formats.at(i)->str());
            // The width is that of the round button, the gap and the widest caption, not of this
            // row's own caption.
            start_mirrored_row(ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + widest);
            if (ImGui::RadioButton((widget_label(tr(paste_format_label(key)), rtl) + "###paste." + key).c_str(), choice == i))
                choice = i;
            record_dialog_control(state, "paste." + key);
        }
        dialog.form.set("choice", choice);
        // A stored choice past the end selects no row and has no description to show.
        if (choice < count) {
            ImGui::Dummy(ImVec2(0, 6));
            section_heading(tr_noop("Result"));
            form_label(paste_format_description(formats.at(static_cast<std::size_t>(choice))->str()));
        }
    }
    ImGui::Dummy(ImVec2(0, 8));
    const DialogButtons buttons = dialog_button_row(current_palette(state), tr("OK"));
    if (buttons.cancel)
        return true;
    if (!buttons.confirm)
        return false;
    // With no valid choice, OK just closes the dialog.
    if (json::Value params = paste_special_params(dialog); !params.is_null())
        (void)dispatch_command(state, "edit.pasteSpecial", params);
    return true;
}

}

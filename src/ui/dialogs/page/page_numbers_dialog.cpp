/*
 * Lets the user pick a page number format and an optional restart number for the section at the
 * caret. page_numbers_dialog_open turns the form built by page_numbers_form into a JSON record;
 * page_numbers_dialog_body reads that record's fields at the start of a frame, draws them and
 * writes them back. The record holds the format as its shown sample, so sample_of translates on
 * the way in and page_number_format_of_sample on the way out. OK sends one command, and a refusal
 * leaves the form open with a message.
 */
#include "ui/dialogs/page/page_numbers_dialog.h"

#include "doc/lists/number_format.h"
#include "engine/cmd/page/page.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/shell/refusal_text.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <array>
#include <charconv>
#include <string>
#include <utility>

namespace calvera::ui {

namespace {

// Shown sample and command value. The command value must equal the name json::Enum gives the
// format, since sample_of finds its row by comparing the two.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kFormats{{
    {"1, 2, 3", "decimal"},
    {"i, ii, iii", "lowerRoman"},
    {"I, II, III", "upperRoman"},
    {"a, b, c", "lowerLetter"},
    {"A, B, C", "upperLetter"},
}};

std::string_view sample_of(doc::NumFormat format)
{
    const std::string_view name = json::Enum<doc::NumFormat>::names[static_cast<std::size_t>(format)];
    for (const auto& [sample, command] : kFormats)
        if (command == name)
            return sample;
    // A format without a row in kFormats opens the form on "1, 2, 3".
    return kFormats.front().first;
}

// A start number as typed: digits only, within what the numbering takes.
std::optional<std::uint32_t> start_number(std::string_view text)
{
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so the end is checked too: "12a"
    // parses as 12 but is refused. "007" gives 7, while "-1", "+5", "0" and "32768" are refused.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 || value > 32767)
        return std::nullopt;
    return value;
}

json::Value* fields_of(Dialog& dialog)
{
    json::Value* fields = dialog.form.get("fields");
    return fields && fields->is_object() ? fields : nullptr;
}

}

std::optional<std::string_view> page_number_format_of_sample(std::string_view sample)
{
    for (const auto& [shown, command] : kFormats)
        if (shown == sample)
            return command;
    return std::nullopt;
}

Form page_numbers_form(const AppState& state)
{
    const engine::Session& session = state.session;
    const doc::SectionProps section = engine::section_at_caret(session);
    PageNumbersForm fields;
    fields.format = std::string(sample_of(section.pageNumFormat));
    fields.original_format = fields.format;
    // A stored start number ticks the box only together with pageNumSet; otherwise it is left out
    // of the form.
    fields.restart = section.pageNumSet && section.pageNumStart;
    if (fields.restart) {
        fields.original_start = section.pageNumStart;
        fields.start = std::to_string(*section.pageNumStart);
    }
    Form form;
    form.owner = FormOwner{state.workspace.active_tab, session.generation, session.revision, session.selection, nullptr};
    form.fields.kind = std::move(fields);
    form.focus = true;
    return form;
}

Dialog page_numbers_dialog_open(AppState& state)
{
    return Dialog{std::string(kPageNumbersDialog), form_dialog_to_json(page_numbers_form(state)), json::Value::object()};
}

// Returns true when the dialog is done (cancelled, accepted or without usable fields) and false to
// go on showing it.
bool page_numbers_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value* fields = fields_of(dialog);
    if (!fields)
        return true;
    std::string format = json_string_or_empty(*fields, "format");
    std::string start = json_string_or_empty(*fields, "start");
    const json::Value* restart_value = fields->get("restart");
    bool restart = restart_value && restart_value->is_bool() && restart_value->boolean();

    form_label(tr_noop("Number format:"));
    for (const auto& [sample, command] : kFormats) {
        // ImGui takes the widget's identity from the part after ###, which is built from the
        // command value and not from the sample.
        const std::string label = std::string(sample) + "###pageNumbers.format." + std::string(command);
        start_mirrored_row(ImGui::CalcTextSize(sample.data(), sample.data() + sample.size()).x + 40);
        if (ImGui::RadioButton(label.c_str(), format == sample))
            format = std::string(sample);
        record_dialog_control(state, "pageNumbers.format." + std::string(command), sample, WidgetRole::RadioButton,
                              format == sample);
    }
    ImGui::Dummy(ImVec2(0, 4));
    (void)form_checkbox(state, "pageNumbers.restart", tr_noop("Start at:"), restart);
    if (restart) {
        ImGui::SameLine();
        (void)form_text_field(state, "pageNumbers.start", start, 90);
    }
    // Written back before the buttons are handled, so a refused OK keeps what was typed.
    fields->set("format", format);
    fields->set("restart", restart);
    fields->set("start", start);
    const json::Value* message = dialog.form.get("message");
    form_message_label(state, message && message->is_string() ? message->str() : std::string_view());
    ImGui::Dummy(ImVec2(0, 6));

    const DialogButtons buttons = dialog_button_row(current_palette(state), tr("OK"));
    state.widgets.push_back({"dialog:pageNumbers.ok", buttons.confirm_rect, true, false});
    state.widgets.push_back({"dialog:pageNumbers.cancel", buttons.cancel_rect, true, false});
    // Ends the focus request made by page_numbers_form once a frame has been drawn.
    dialog.form.set("focus", false);
    if (buttons.cancel)
        return true;
    if (!buttons.confirm)
        return false;
    // With the box unticked the text is not checked, so a leftover "abc" does not block OK, and
    // null goes out as the start.
    const std::optional<std::uint32_t> number = restart ? start_number(start) : std::nullopt;
    if (restart && !number) {
        dialog.form.set("message", tr("The start number must be a whole number between 1 and 32767."));
        return false;
    }
    json::Value params = json::Value::object({{"format", page_number_format_of_sample(format).value_or("decimal")}});
    params.set("start", number ? json::Value(*number) : json::Value(nullptr));
    // The message label was drawn above, so a refusal shows from the next frame.
    if (const InterfaceResult done = execute_command(state, "layout.pageNumberFormat", params); !done) {
        dialog.form.set("message", refusal_text(state, "layout.pageNumberFormat", done.error()));
        return false;
    }
    return true;
}

}

/*
 * Builds the envelope and label dialogs, drawn anew each frame from a JSON form that holds all
 * their state. Each open function returns a dialog with default values. Its body function draws
 * the widgets, writes edits back into the form and, once a creating button is pressed, turns the
 * form into command parameters and dispatches them. Envelope size and label product are kept in
 * the form as indexes into the two tables here, which also supply the readable labels and the row
 * and column limits. A body returns true when the dialog is finished, and false while it should
 * stay open.
 */
#include "ui/dialogs/mailings/envelopes_labels_dialog.h"

#include "base/utf8.h"
#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/mailings/merge_widgets.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace calvera::ui {

namespace {

// Sizes are in points, with the long side as the width. The form stores a position in this table,
// so the order matters: the first entry is the default and also the fallback for an index past the
// end.
constexpr EnvelopeSize kEnvelopeSizes[] = {
    {"Envelope #10", 684, 297},      {"Envelope #9", 639, 279},       {"Envelope Monarch", 540, 279},
    {"Envelope DL", 623.6f, 311.8f}, {"Envelope C4", 918.4f, 649.1f}, {"Envelope C5", 649.1f, 459.2f},
    {"Envelope C6", 459.2f, 323.1f}, {"Envelope B5", 708.7f, 498.9f},
};

// After the id, kind and paper come columns, rows, width and height, so "letter-3x10" is 3 across
// and 10 down. The Letter products must stay in the first five places and the A4 ones from index 5
// on, because label_product_description picks inches or millimetres partly by index.
constexpr LabelProduct kLabelProducts[] = {
    {"letter-3x10", "address", "Letter", 3, 10, 189, 72},
    {"letter-2x10", "address", "Letter", 2, 10, 288, 72},
    {"letter-2x7", "address", "Letter", 2, 7, 288, 96},
    {"letter-2x5", "shipping", "Letter", 2, 5, 288, 144},
    {"letter-4x20", "return", "Letter", 4, 20, 126, 36},
    {"a4-3x7", "address", "A4", 3, 7, 180, 108},
    {"a4-2x7", "address", "A4", 2, 7, 280.913f, 108},
    {"a4-3x8", "address", "A4", 3, 8, 180, 96.094f},
    {"a4-2x4", "shipping", "A4", 2, 4, 280.913f, 191.906f},
};

constexpr float kBoxWidth = 340;

// Rounded to `scale` parts (100: hundredths), halves away from zero.
float rounded(float value, float scale) { return std::round(value * scale) / scale; }

// Writes the fewest digits that read back as the same float, so 9.5 gives "9.5" and 110 gives
// "110" with no trailing zeros. The decimal point is a '.' whatever the locale, which is why
// callers localize it afterwards.
std::string shortest(float value)
{
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// A missing member and one that does not read as an unsigned number both give the fallback, so
// callers need no separate check.
std::uint64_t member_u64(const json::Value& form, std::string_view key, std::uint64_t fallback)
{
    const json::Value* v = form.get(key);
    const std::optional<std::uint64_t> n = v ? v->as_u64() : std::nullopt;
    return n ? *n : fallback;
}

// Null for an index past the table, so every caller has to provide for having no product.
const LabelProduct* product_at(std::size_t index)
{
    return index < std::size(kLabelProducts) ? &kLabelProducts[index] : nullptr;
}

bool blank(std::string_view text) { return base::trim_whitespace(text).empty(); }

// A multi-line box bound to a text member; greyed and inert unless `enabled`.
void address_box(AppState& state, std::string_view id, json::Value& form, std::string_view key, int lines, bool enabled)
{
    // The widget edits a copy taken from the form each frame, and the copy is written back only
    // when the widget reports a change. Disabling the box therefore leaves the stored text as it
    // was.
    std::string value = json_string_or_empty(form, key);
    start_mirrored_row(kBoxWidth);
    ImGui::BeginDisabled(!enabled);
    const float height = ImGui::GetTextLineHeight() * static_cast<float>(lines) + ImGui::GetStyle().FramePadding.y * 2;
    if (ImGui::InputTextMultiline(("##" + std::string(id)).c_str(), &value, ImVec2(kBoxWidth, height)))
        form.set(std::string(key), value);
    record_form_control(state, id, enabled);
    ImGui::EndDisabled();
}

// A whole-number field of `key` between 1 and `most`.
void position_field(AppState& state, std::string_view id, json::Value& form, std::string_view key, std::uint64_t most,
                    bool enabled)
{
    // Capped at 1000 before the cast, so a huge stored number cannot overflow the int that the
    // widget edits.
    int value = static_cast<int>(std::min<std::uint64_t>(member_u64(form, key, 1), 1000));
    ImGui::BeginDisabled(!enabled);
    ImGui::SetNextItemWidth(90);
    // The limit is applied only when the user edits the field; a value left too high by a change
    // of product is brought down by clamp_label_position. The inner max keeps the upper bound at 1
    // or more, since std::clamp needs its bounds in order.
    if (ImGui::InputInt(("##" + std::string(id)).c_str(), &value))
        form.set(std::string(key), static_cast<std::uint64_t>(std::clamp<int>(value, 1, static_cast<int>(std::max<std::uint64_t>(most, 1)))));
    record_form_control(state, id, enabled);
    ImGui::EndDisabled();
}

// Each choice's id is its index in decimal, which lets the dialog bodies turn a picked id back
// into a table index with std::stoul.
std::vector<TextChoice> indexed_choices(std::size_t count, const auto& label)
{
    std::vector<TextChoice> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back({std::to_string(i), label(i)});
    return out;
}

}

std::span<const EnvelopeSize> envelope_size_table() { return kEnvelopeSizes; }
std::span<const LabelProduct> label_product_table() { return kLabelProducts; }

// Replaces every '.' in the text, so it is meant for a single formatted number and is called
// before that number goes into a sentence. With ',' as the separator, "4.13" becomes "4,13".
std::string localize_decimal_separator(std::string text, char separator)
{
    if (separator != '.')
        std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

std::string envelope_size_label(std::string_view name, float width, float height, char separator)
{
    // "Envelope " is nine characters long. It has to come off before the unit is chosen, because
    // the tests below look for "#" or "Monarch" at the start of the short name.
    if (name.size() > 8 && name.starts_with("Envelope "))
        name.remove_prefix(9);
    const bool inches = name.starts_with("#") || name == "Monarch";
    // Inches keep two decimals and millimetres none. For #10, 297 / 72 = 4.125 becomes 4.13; for
    // DL, 311.8 * 25.4 / 72 is just under 110 and becomes 110.
    const std::string h = localize_decimal_separator(
        shortest(inches ? rounded(height / 72, 100) : rounded(height * 25.4f / 72, 1)), separator);
    const std::string w = localize_decimal_separator(
        shortest(inches ? rounded(width / 72, 100) : rounded(width * 25.4f / 72, 1)), separator);
    const FillArgument arguments[] = {{"name", name}, {"height", h}, {"width", w}};
    return tr_fill(tr(inches ? tr_noop("{name}   {height} × {width} in") : tr_noop("{name}   {height} × {width} mm")),
                   arguments);
}

std::string label_product_description(std::size_t index, char separator)
{
    const LabelProduct* product = product_at(index);
    if (!product)
        return {};
    // Any kind other than "shipping" and "return" is described as address labels.
    const std::string_view kind = product->kind == "shipping" ? tr_noop("Shipping labels")
                                  : product->kind == "return" ? tr_noop("Return address labels")
                                                              : tr_noop("Address labels");
    std::string size;
    // A4 labels are given in millimetres with one fixed decimal: 180 by 108 points gives 63.5 ×
    // 38.1 mm.
    if (index >= 5 && product->paper.starts_with("A4")) {
        char w[32];
        char h[32];
        std::snprintf(w, sizeof w, "%.1f", static_cast<double>(product->width * 25.4f / 72));
        std::snprintf(h, sizeof h, "%.1f", static_cast<double>(product->height * 25.4f / 72));
        const std::string lw = localize_decimal_separator(w, separator);
        const std::string lh = localize_decimal_separator(h, separator);
        const FillArgument arguments[] = {{"width", lw}, {"height", lh}};
        size = tr_fill(tr("{width} × {height} mm"), arguments);
    } else {
        // Three decimals are needed here, since 189 / 72 = 2.625 would lose its last digit at two.
        // The escaped bytes are the UTF-8 form of ×.
        size = localize_decimal_separator(shortest(rounded(product->width / 72, 1000)), separator) + "\" \xc3\x97 " +
               localize_decimal_separator(shortest(rounded(product->height / 72, 1000)), separator) + "\"";
    }
    const std::string columns = std::to_string(product->columns);
    const std::string rows = std::to_string(product->rows);
    const FillArgument arguments[] = {
        {"kind", tr(kind)}, {"columns", columns}, {"rows", rows}, {"size", size}, {"paper", tr(product->paper)}};
    return tr_fill(tr("{kind}, {columns} × {rows}, {size} ({paper})"), arguments);
}

// Omitting the return address sends an empty string but leaves the typed text in the form, so
// clearing the box brings it back. The size is sent as the full table name, such as "Envelope
// #10", not as an index.
json::Value envelope_params(const json::Value& form, bool add)
{
    const std::size_t index = member_u64(form, "size", 0);
    const bool omit = form_flag(form, "omitReturn", false);
    return json::Value::object({{"delivery", json_string_or_empty(form, "delivery")},
                                {"return", omit ? std::string() : json_string_or_empty(form, "return")},
                                {"size", index < std::size(kEnvelopeSizes) ? kEnvelopeSizes[index].name : kEnvelopeSizes[0].name},
                                {"add", add}});
}

// A single label takes precedence over one label per recipient, so "fromRecipients" is false
// whenever "single" is set. The position is sent only for a single label, and the form's "column"
// is named "col" in the command.
json::Value label_params(const json::Value& form)
{
    const LabelProduct* product = product_at(member_u64(form, "product", 0));
    const bool single = form_flag(form, "single", false);
    json::Value params = json::Value::object({{"text", json_string_or_empty(form, "text")},
                                              {"product", product ? product->id : kLabelProducts[0].id},
                                              {"fromRecipients", form_flag(form, "perRecipient", false) && !single}});
    if (single)
        params.set("single", json::Value::object({{"row", member_u64(form, "row", 1)}, {"col", member_u64(form, "column", 1)}}));
    return params;
}

// Missing or zero values become 1 and larger ones drop to the product's limit. With row 9 and
// column 3 on "letter-3x10", switching to "a4-2x4" gives row 4 and column 2. An unknown product
// counts as a sheet with one label.
void clamp_label_position(json::Value& form)
{
    const LabelProduct* product = product_at(member_u64(form, "product", 0));
    const std::uint64_t rows = product ? product->rows : 1;
    const std::uint64_t columns = product ? product->columns : 1;
    const auto keep = [&](std::string_view key, std::uint64_t most) {
        const std::uint64_t value = member_u64(form, key, 1);
        form.set(std::string(key), value == 0 ? std::uint64_t{1} : std::min(value, std::max<std::uint64_t>(most, 1)));
    };
    keep("row", rows);
    keep("column", columns);
}

// Size 0 is the first table entry, so the dialog opens on the #10 envelope with both addresses
// empty.
Dialog envelopes_dialog_open()
{
    return Dialog{"envelopes",
                  json::Value::object({{"delivery", ""}, {"return", ""}, {"size", std::uint64_t{0}}, {"omitReturn", false}}),
                  json::Value::object()};
}

// Row and column start at 1 because label positions are counted from 1, while the product is an
// index counted from 0.
Dialog labels_dialog_open()
{
    return Dialog{"labels",
                  json::Value::object({{"text", ""},
                                       {"product", std::uint64_t{0}},
                                       {"row", std::uint64_t{1}},
                                       {"column", std::uint64_t{1}},
                                       {"single", false},
                                       {"perRecipient", false}}),
                  json::Value::object()};
}

bool envelopes_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    form_label(tr_noop("Delivery address:"));
    address_box(state, "env.delivery", form, "delivery", 4, true);
    bool omit = form_flag(form, "omitReturn", false);
    mirrored_row("env_return", {[&] {
                                    ImGui::AlignTextToFramePadding();
                                    column_label(tr_noop("Return address:"));
                                },
                                [&] {
                                    if (form_checkbox(state, "env.omit", tr_noop("Omit"), omit))
                                        form.set("omitReturn", omit);
                                }});
    // Uses the checkbox value just read, so the box greys out in the same frame in which Omit is
    // ticked.
    address_box(state, "env.return", form, "return", 3, !omit);
    const std::size_t size = member_u64(form, "size", 0);
    mirrored_row("env_size", {[&] {
                                  ImGui::AlignTextToFramePadding();
                                  column_label(tr_noop("Envelope size:"));
                              },
                              [&] {
                                  const std::vector<TextChoice> choices =
                                      indexed_choices(std::size(kEnvelopeSizes), [](std::size_t i) {
                                          return envelope_size_label(kEnvelopeSizes[i].name, kEnvelopeSizes[i].width,
                                                                     kEnvelopeSizes[i].height);
                                      });
                                  if (auto picked = text_combo(state, "env_size", choices, std::to_string(size), "", 220))
                                      form.set("size", static_cast<std::uint64_t>(std::stoul(*picked)));
                              }});
    ImGui::Dummy(ImVec2(0, 8));
    // Read after the address box has been drawn, so text typed in this frame already counts.
    const bool ready = !blank(json_string_or_empty(form, "delivery"));
    // Three states: empty while neither creating button is pressed, false for a new document and
    // true for adding to the current one.
    std::optional<bool> add;
    bool cancel = false;
    mirrored_row("env_buttons", {[&] {
                                     if (merge_button(state, "env.new", tr_noop("New Document"), ready))
                                         add = false;
                                 },
                                 [&] {
                                     if (merge_button(state, "env.add", tr_noop("Add to Document"), ready))
                                         add = true;
                                 },
                                 [&] { cancel = merge_button(state, "env.cancel", tr_noop("Cancel")); }});
    // Escape closes the dialog only when no widget is active, so pressing it inside a text box
    // ends that edit without discarding the form. Cancelling is checked before the creating
    // buttons are acted on.
    if (cancel || (!ImGui::IsAnyItemActive() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)))
        return true;
    if (!add)
        return false;
    // On failure the error is shown and the dialog stays open with its form intact, so the user
    // can correct it and try again.
    if (TabResult ran = dispatch_command(state, "mailings.envelopes", envelope_params(form, *add)); !ran) {
        show_notice(state, ran.error());
        return false;
    }
    return true;
}

bool labels_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    // Having merge fields is what counts as having recipients; without them the per-recipient
    // checkbox is not drawn at all.
    const bool recipients = !state.session.mail_merge.fields.empty();
    bool per_recipient = form_flag(form, "perRecipient", false);
    if (recipients && form_checkbox(state, "lab.perRecipient", tr_noop("One label per recipient"), per_recipient))
        form.set("perRecipient", per_recipient);
    const bool single = form_flag(form, "single", false);
    // The typed address is greyed out only when the recipient list will supply the text, which a
    // single label rules out.
    const bool from_list = recipients && per_recipient && !single;
    form_label(tr_noop("Address:"));
    address_box(state, "lab.text", form, "text", 4, !from_list);
    const std::size_t index = member_u64(form, "product", 0);
    mirrored_row("lab_product", {[&] {
                                     ImGui::AlignTextToFramePadding();
                                     column_label(tr_noop("Label:"));
                                 },
                                 [&] {
                                     const std::vector<TextChoice> choices = indexed_choices(
                                         std::size(kLabelProducts), [](std::size_t i) { return label_product_description(i); });
                                     if (auto picked = text_combo(state, "label_product", choices, std::to_string(index),
                                                                  "", 300))
                                         form.set("product", static_cast<std::uint64_t>(std::stoul(*picked)));
                                 }});
    // Looked up again after the combo, so the row and column limits below follow a product picked
    // in this frame.
    const LabelProduct* product = product_at(member_u64(form, "product", 0));
    section_heading(tr_noop("Print"));
    if (mirrored_radio(state, "lab.full", tr_noop("Full page of the same label"), !single))
        form.set("single", false);
    mirrored_row("lab_single", {[&] {
                                    if (mirrored_radio(state, "lab.single", tr_noop("Single label"), single, false))
                                        form.set("single", true);
                                },
                                [&] {
                                    ImGui::AlignTextToFramePadding();
                                    column_label(tr_noop("Row:"));
                                },
                                [&] { position_field(state, "lab.row", form, "row", product ? product->rows : 1, single); },
                                [&] {
                                    ImGui::AlignTextToFramePadding();
                                    column_label(tr_noop("Column:"));
                                },
                                [&] {
                                    position_field(state, "lab.column", form, "column", product ? product->columns : 1, single);
                                }});
    // Runs after the product combo and both position fields, so the form holds a position that
    // exists on the chosen sheet before the parameters are built.
    clamp_label_position(form);
    ImGui::Dummy(ImVec2(0, 8));
    // Read again because the radio buttons above may have changed it since `single` was taken at
    // the start of the frame.
    const bool now_single = form_flag(form, "single", false);
    // Either the labels are filled from recipients on a full sheet, or there must be some text
    // that is not just whitespace.
    const bool ready = (recipients && form_flag(form, "perRecipient", false) && !now_single) ||
                       !blank(json_string_or_empty(form, "text"));
    const DialogButtons buttons = form_ok_cancel(state, "lab", ready, tr_noop("New Document"));
    if (buttons.cancel)
        return true;
    // `ready` is tested here as well, so a confirm reported while there is nothing to print has no
    // effect.
    if (!buttons.confirm || !ready)
        return false;
    if (TabResult ran = dispatch_command(state, "mailings.labels", label_params(form)); !ran) {
        show_notice(state, ran.error());
        return false;
    }
    return true;
}

}

/*
 * Draws the dialogs that create, modify and manage the document's styles, and builds the Dialog
 * records that open them. A body runs for every frame: it copies values out of dialog.form and
 * dialog.memory, lets the widgets edit the copies, writes them back, and returns true when the
 * dialog is done. The form holds the edited values; memory holds what only the dialog needs, such
 * as the message, the typed size and the "back" flag. Changes reach the document through
 * dispatch_command. Manage Styles opens the other two by replacing state.dialog, and "back" makes
 * them put it there again.
 */
#include "ui/dialogs/styles/style_dialogs.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/props/resolve.h"
#include "doc/props/resolved.h"
#include "doc/styles/style_sheet.h"
#include "engine/cmd/styles/styles.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "fonts/document_fonts.h"
#include "fonts/font_db.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/font_family_cache.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace calvera::ui {

namespace {

using doc::kMaxFontSize;
using doc::kMinFontSize;
constexpr float kMaxSpacing = doc::kMaxLength;
// Counted in UTF-8 bytes, so a name in a non-Latin script reaches the limit with fewer characters.
constexpr std::size_t kMaxFontNameBytes = 128;

std::string text(const json::Value& form, std::string_view key)
{
    return json_string_or_empty(form, key);
}

bool flag(const json::Value& form, std::string_view key)
{
    // A missing member, null and a value of another type all read as false.
    const json::Value* v = form.get(key);
    return v && v->is_bool() && v->boolean();
}

// A number member, or NaN when it is missing or null (an unknown size).
double number_or_nan(const json::Value& form, std::string_view key)
{
    // NaN carries "unknown" through code that works on doubles and stays distinct from a real 0;
    // finite_or_null turns it back into null for the command.
    const json::Value* v = form.get(key);
    const std::optional<double> d = v ? v->as_f64() : std::nullopt;
    return d ? *d : std::nan("");
}

json::Value finite_or_null(double v)
{
    // JSON cannot write NaN or infinity, so both leave as null.
    return std::isfinite(v) ? json::Value(v) : json::Value();
}

// Shortest decimal form rounded to one decimal: 11, 10.5.
std::string short_number(double v)
{
    // 10.96 rounds to 11 and prints as "11"; 10.25 becomes 103 / 10 and prints as "10.3".
    const double r = std::round(v * 10) / 10;
    char buffer[32];
    if (std::fabs(r - std::round(r)) < 1e-9)
        std::snprintf(buffer, sizeof buffer, "%.0f", r);
    else
        std::snprintf(buffer, sizeof buffer, "%.1f", r);
    return buffer;
}

std::string hex_colour(const doc::Rgb& rgb)
{
    // Six digits and the closing zero take 7 of the 8 bytes. Small parts are padded, so 255, 0, 10
    // gives "FF000A".
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", rgb.r, rgb.g, rgb.b);
    return buffer;
}

bool key_pressed(ImGuiKey key)
{
    // The false turns key repeat off, so a key held down counts once and not again on later
    // frames.
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false);
}

// The message line kept in the dialog's memory.
void message_line(AppState& state, const Dialog& dialog)
{
    // The bodies draw this line before they handle their buttons, so a message set by a click on
    // OK first shows on the next frame.
    const json::Value* message = dialog.memory.get("message");
    form_message_label(state, message && message->is_string() ? message->str() : std::string_view());
}

// The dialog that takes the slot when a dialog opened from Manage Styles closes.
void return_to_manage(AppState& state, const Dialog& dialog, std::string_view selected)
{
    // Without "back" the slot is left alone. The bodies call this as their last step and return
    // true at once, so nothing reads the closing dialog after state.dialog is replaced.
    if (flag(dialog.memory, "back"))
        state.dialog = manage_styles_dialog(selected);
}

// The style named by the caret's paragraph, as the format state reports it.
std::string caret_style(AppState& state)
{
    // A failed query gives an empty name, for which style_dialog_open falls back to "Normal" when
    // it opens Modify Style.
    auto format = engine::execute(state.session, "format.state", json::Value::object());
    return format ? json_string_or_empty(*format, "style") : std::string();
}

}

// Every type other than "table", "linked" and "character" gets the paragraph mark, an empty type
// included.
std::string_view style_type_mark(std::string_view type)
{
    if (type == "table")
        return "\xE2\x8A\x9E"; // ⊞
    // The literal below is split because a hexadecimal escape swallows every hexadecimal digit
    // after it: joined up, the "a" would be read as part of the escape.
    if (type == "linked")
        return "\xC2\xB6"
               "a";
    if (type == "character")
        return "a";
    return "\xC2\xB6"; // ¶
}

// Edits value in place, either by typing or by a pick from the list behind the arrow; the caller
// has to store it. What is typed is not compared with the list, so a family that is not in it can
// be named.
void style_font_field(AppState& state, std::string_view id, std::string& value, float width)
{
    const bool rtl = dialog_rtl();
    const std::string popup = std::string(id) + ".list";
    // ImGui places widgets in call order, so the arrow is a lambda that can be called after the
    // field, or before it when the dialog reads from right to left. OpenPopup here and BeginPopup
    // below must see the same name at the same ID level.
    const auto arrow = [&] {
        if (ImGui::ArrowButton(("##" + popup).c_str(), ImGuiDir_Down))
            ImGui::OpenPopup(popup.c_str());
        record_dialog_control(state, popup);
    };
    if (rtl) {
        arrow();
        ImGui::SameLine();
    }
    (void)form_text_field(state, id, value, width);
    if (!rtl) {
        ImGui::SameLine();
        arrow();
    }
    // At least as wide as the field and at most 260 high, after which the list scrolls.
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(FLT_MAX, 260));
    if (ImGui::BeginPopup(popup.c_str())) {
        // The list is asked for only while the popup is open, but then on every frame.
        for (const std::string& family :
            font_family_list(state.font_families, fonts::font_db(), state.interface_language,
                             fonts::document_fonts_in(*state.session.document.passthrough)))
            if (ImGui::Selectable(family.c_str(), family == value))
                value = family;
        ImGui::EndPopup();
    }
}

// Fills the Modify Style form with the values the style resolves to, not just with the members it
// sets itself. The lookup is by id alone, and the result is empty when no style has that id.
std::optional<Dialog> style_form_for(const AppState& state, std::string_view id)
{
    const doc::StyleSheet& sheet = *state.session.document.styles;
    const auto found
        = std::find_if(sheet.styles.begin(), sheet.styles.end(), [&](const doc::Style& s) { return s.id == id; });
    if (found == sheet.styles.end())
        return std::nullopt;
    doc::CharProps direct;
    std::optional<std::string_view> paragraph_style;
    // The kind decides how the style enters the resolver: a paragraph style as the style of the
    // paragraph, a character style as the run's direct style with no paragraph style given.
    if (found->kind == doc::StyleKind::Paragraph) {
        paragraph_style = found->id;
    } else if (found->kind == doc::StyleKind::Character) {
        direct.style = base::OptStr(found->id);
    } else {
        // Neither style: the document defaults alone.
        paragraph_style = std::string_view();
    }
    const doc::ResolvedRunFormat run = doc::resolve_char_style(sheet, paragraph_style, nullptr, direct);
    doc::ParaProps para_direct;
    para_direct.style = base::OptStr(found->id);
    const doc::ResolvedParaFormat para = doc::resolve_para_style(sheet, para_direct);
    // A colour without explicit RGB values goes into the form as "auto".
    const std::optional<doc::Rgb> rgb = run.color.explicit_rgb();
    json::Value form = json::Value::object(
        { { "id", found->id }, { "name", found->name }, { "font", run.font }, { "size", static_cast<double>(run.size) },
            { "bold", run.bold }, { "italic", run.italic }, { "color", rgb ? hex_colour(*rgb) : std::string("auto") },
            { "before", static_cast<double>(para.spaceBefore) }, { "after", static_cast<double>(para.spaceAfter) } });
    // size_text is the text in the size field, kept apart from the number in the form. It starts
    // rounded: a size of 10.25 shows as "10.3", while the form holds 10.25 until the field is
    // edited.
    json::Value memory = json::Value::object({ { "back", false }, { "size_text", short_number(run.size) } });
    return Dialog { "modifyStyle", std::move(form), std::move(memory) };
}

// back tells return_to_manage whether to reopen Manage Styles: style_dialog_open passes false, the
// New Style button of Manage Styles passes true.
Dialog new_style_dialog(std::string_view based_on, bool back)
{
    return Dialog { "newStyle", json::Value::object({ { "name", "Style1" }, { "based_on", based_on } }),
        json::Value::object({ { "back", back } }) };
}

// selected is compared with style ids; when it matches no entry, the body falls back to the first
// one.
Dialog manage_styles_dialog(std::string_view selected, bool alphabetical)
{
    return Dialog { "manageStyles", json::Value::object({ { "alphabetical", alphabetical }, { "selected", selected } }),
        json::Value::object() };
}

// An empty result means either a name that is not handled here or, for Modify Style, that no style
// was found; the caller cannot tell the two apart.
std::optional<Dialog> style_dialog_open(AppState& state, std::string_view name)
{
    if (name == "newStyle")
        return new_style_dialog("Normal", false);
    if (name == "manageStyles")
        return manage_styles_dialog(caret_style(state));
    if (name == "modifyStyle") {
        const std::string style = caret_style(state);
        // style_form_for knows ids only, so a display name is turned into its id first: "Heading
        // 1" would find a style whose id is "Heading1". A text that is already the id drops
        // through to the last line.
        const doc::StyleSheet& sheet = *state.session.document.styles;
        // The format state may name the style by its display name.
        for (const doc::Style& s : sheet.styles)
            if (s.name == style && s.id != style)
                return style_form_for(state, s.id);
        return style_form_for(state, style.empty() ? std::string_view("Normal") : std::string_view(style));
    }
    return std::nullopt;
}

// Builds the styles.modify parameters from the form alone, with run formatting under "chr" and
// spacing under "para". Fields are sent whether or not they were changed; an unknown size or
// spacing goes as null.
json::Value modify_style_params(const json::Value& form)
{
    json::Value chr
        = json::Value::object({ { "font", text(form, "font") }, { "size", finite_or_null(number_or_nan(form, "size")) },
            { "bold", flag(form, "bold") }, { "italic", flag(form, "italic") } });
    // "FF000A" becomes {"Rgb": [255, 0, 10]}; a text that does not parse leaves the "color" member
    // out.
    if (const std::optional<FormRgb> rgb = parse_form_color(text(form, "color")))
        chr.set("color", json::Value::object({ { "Rgb", json::Value::array({ rgb->r, rgb->g, rgb->b }) } }));
    json::Value para = json::Value::object({ { "spaceBefore", finite_or_null(number_or_nan(form, "before")) },
        { "spaceAfter", finite_or_null(number_or_nan(form, "after")) } });
    return json::Value::object({ { "style", text(form, "id") }, { "name", text(form, "name") },
        { "chr", std::move(chr) }, { "para", std::move(para) } });
}

// Returns the translated reason why OK must be refused, or nothing. The size is checked as typed,
// since the form keeps the last valid number while the field may read "abc"; size_text must
// therefore be in memory before the call. An empty size is accepted.
std::optional<std::string> modify_style_problem(const Dialog& dialog)
{
    const std::string size(base::trim_whitespace(text(dialog.memory, "size_text")));
    if (!size.empty()) {
        const std::optional<double> read = base::parse_finite_number(size);
        if (!read || *read < kMinFontSize || *read > kMaxFontSize)
            return std::string(tr("The size must be a number between 1 and 1638."));
    }
    if (base::trim_whitespace(text(dialog.form, "font")).size() > kMaxFontNameBytes)
        return std::string(tr("The font name is too long."));
    if (text(dialog.form, "name").size() > kMaxStyleNameBytes)
        return std::string(tr("The style name is too long."));
    return std::nullopt;
}

// Joins translated phrases in a fixed order, for example "Paragraph style, Built-in style, 11 pt,
// Bold". Members that are missing or of the wrong type are passed over; the type phrase is added
// in every case, so there is at least one part.
std::string style_description(const json::Value& entry)
{
    std::vector<std::string> parts;
    const std::string type = text(entry, "type");
    parts.emplace_back(tr(type == "table" ? tr_noop("Table style")
            : type == "linked"            ? tr_noop("Linked style (paragraph and character)")
            : type == "character"         ? tr_noop("Character style")
                                          : tr_noop("Paragraph style")));
    const json::Value* built_in = entry.get("builtIn");
    if (built_in && built_in->is_bool() && built_in->boolean())
        parts.emplace_back(tr("Built-in style"));
    const json::Value* format = entry.get("format");
    // Has to live as long as f, which refers to it when the entry has no format object. The
    // lookups below then find nothing and need no null test.
    const json::Value none = json::Value::object();
    const json::Value& f = format && format->is_object() ? *format : none;
    // The phrase is translated first and filled afterwards, so a translation can put the value
    // wherever its grammar wants it. key must match the name in the braces.
    const auto fill = [&](std::string_view english, std::string_view key, std::string value) {
        const std::array<FillArgument, 1> args { FillArgument { key, value } };
        parts.push_back(tr_fill(tr(english), args));
    };
    if (const json::Value* v = f.get("font"); v && v->is_string())
        fill(tr_noop("Font: {font}"), "font", std::string(v->str()));
    if (const json::Value* v = f.get("size"); v && v->as_f64())
        fill(tr_noop("{size} pt"), "size", short_number(*v->as_f64()));
    if (flag(f, "bold"))
        parts.emplace_back(tr("Bold"));
    if (flag(f, "italic"))
        parts.emplace_back(tr("Italic"));
    if (const json::Value* v = f.get("color"); v && v->is_string())
        fill(tr_noop("Color: {color}"), "color", std::string(v->str()));
    if (const json::Value* v = f.get("spaceBefore"); v && v->as_f64())
        fill(tr_noop("Space before: {pt} pt"), "pt", short_number(*v->as_f64()));
    if (const json::Value* v = f.get("spaceAfter"); v && v->as_f64())
        fill(tr_noop("Space after: {pt} pt"), "pt", short_number(*v->as_f64()));
    if (const json::Value* v = entry.get("basedOn"); v && v->is_string())
        fill(tr_noop("Based on: {style}"), "style", std::string(v->str()));
    // Arabic writes its own comma between the parts.
    const std::string_view comma = ui_language().code == "ar" ? "\xD8\x8C " : ", ";
    // out is empty only before the first part, which is how that part goes without a comma.
    std::string out;
    for (const std::string& part : parts)
        out += (out.empty() ? std::string() : std::string(comma)) + part;
    return out;
}

// ---- Create New Style ---------------------------------------------------------------------------

bool new_style_dialog_body(AppState& state, Dialog& dialog)
{
    // The fields edit these copies, and the two set calls after the grid store them; without those
    // the typing would be gone on the next frame.
    std::string name = text(dialog.form, "name");
    std::string based_on = text(dialog.form, "based_on");
    if (begin_form_grid("ns")) {
        form_row(tr_noop("Name:"));
        (void)form_text_field(state, "ns.name", name);
        form_row(tr_noop("Style based on:"));
        (void)form_text_field(state, "ns.basedOn", based_on);
        end_form_grid();
    }
    dialog.form.set("name", name);
    dialog.form.set("based_on", based_on);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    form_label(tr_noop("The new style takes the formatting of the current paragraph."));
    ImGui::PopStyleColor();
    message_line(state, dialog);
    ImGui::Dummy(ImVec2(0, 6));
    const DialogButtons buttons = dialog_button_row(current_palette(state), tr("OK"));
    // Cancel is handled before the checks, so a bad name cannot hold the dialog open. The empty
    // selection makes Manage Styles choose its first entry.
    if (buttons.cancel) {
        return_to_manage(state, dialog, "");
        return true;
    }
    if (!buttons.confirm)
        return false;
    // The checks and the command use the trimmed name while the field keeps the typed one: a name
    // of blanks is refused as empty, and " Quote " is sent as "Quote".
    const std::string trimmed(base::trim_whitespace(name));
    if (trimmed.empty()) {
        dialog.memory.set("message", std::string(tr("Type a name for the style.")));
        return false;
    }
    if (trimmed.size() > kMaxStyleNameBytes) {
        dialog.memory.set("message", std::string(tr("The style name is too long.")));
        return false;
    }
    const TabResult ran = dispatch_command(
        state, "styles.create", json::Value::object({ { "name", trimmed }, { "basedOn", based_on } }));
    if (!ran) {
        // A name that is taken keeps the dialog open with the reason.
        dialog.memory.set("message", ran.error());
        return false;
    }
    // When the dialog came from Manage Styles, the id in the answer makes the new style the
    // selected one there.
    const json::Value* id = ran->get("id");
    return_to_manage(state, dialog, id && id->is_string() ? id->str() : std::string_view());
    return true;
}

// ---- Modify Style -------------------------------------------------------------------------------

bool modify_style_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const bool rtl = dialog_rtl();
    std::string name = text(form, "name");
    std::string font = text(form, "font");
    // The field works on the typed text and not on the number in the form, which would overwrite
    // half-finished input such as "10." before its decimal.
    std::string size = text(dialog.memory, "size_text");
    std::string colour = text(form, "color");
    if (begin_form_grid("ms")) {
        form_row(tr_noop("Name:"));
        (void)form_text_field(state, "ms.name", name);
        form_row(tr_noop("Font:"));
        style_font_field(state, "ms.font", font, 200);
        form_row(tr_noop("Size:"));
        // Only a number within the limits reaches the form. For "abc" the form keeps the last good
        // size, and modify_style_problem reports the text on OK.
        if (form_text_field(state, "ms.size", size, 70)) {
            const std::optional<double> read = base::parse_finite_number(std::string(base::trim_whitespace(size)));
            if (read && *read >= kMinFontSize && *read <= kMaxFontSize)
                form.set("size", *read);
        }
        form_row(tr_noop("Color:"));
        (void)color_field(state, "ms.color", colour, tr_noop("Automatic"));
        form_row(tr_noop("Space before/after:"));
        float spacing[2]
            = { static_cast<float>(number_or_nan(form, "before")), static_cast<float>(number_or_nan(form, "after")) };
        for (int k = 0; k < 2; ++k) {
            // From right to left, k = 0 draws i = 1, so "after" stands at the left and "before" at
            // the right, where reading starts. The value, the id and the form member all follow i,
            // not k.
            const int i = rtl ? 1 - k : k;
            if (k > 0)
                ImGui::SameLine();
            ImGui::SetNextItemWidth(90);
            // An unknown spacing shows as 0 but is not written to the form unless the field is
            // changed, so it still goes to the command as null.
            float value = std::isfinite(spacing[i]) ? spacing[i] : 0.0f;
            const std::string id = i == 0 ? "ms.before" : "ms.after";
            // The AlwaysClamp flag holds numbers typed with Ctrl+click to the limits as well as
            // dragged ones.
            if (ImGui::DragFloat(
                    ("##" + id).c_str(), &value, 1, 0, kMaxSpacing, "%.0f pt", ImGuiSliderFlags_AlwaysClamp)
                && std::isfinite(value))
                form.set(i == 0 ? "before" : "after", static_cast<double>(std::clamp(value, 0.0f, kMaxSpacing)));
            record_dialog_control(state, id);
        }
        end_form_grid();
    }
    bool bold = flag(form, "bold");
    bool italic = flag(form, "italic");
    // One row of two boxes; "Bold" reads first, at the right in Arabic.
    two_column_cells("ms.style", {[&] { (void)form_checkbox(state, "ms.bold", tr_noop("Bold"), bold); },
                                  [&] { (void)form_checkbox(state, "ms.italic", tr_noop("Italic"), italic); }});
    // Everything is stored before the buttons are handled: modify_style_problem reads the dialog
    // and modify_style_params reads the form, so neither would see an edit that is still only in a
    // local.
    form.set("name", name);
    form.set("font", font);
    form.set("color", colour);
    form.set("bold", bold);
    form.set("italic", italic);
    dialog.memory.set("size_text", size);
    message_line(state, dialog);
    ImGui::Dummy(ImVec2(0, 6));
    // Enter counts as OK. Cancel is tested first and wins if both arrive in one frame.
    const bool enter = key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter);
    const DialogButtons buttons = dialog_button_row(current_palette(state), tr("OK"));
    // A copy of its own, so the id stays valid when return_to_manage replaces state.dialog.
    const std::string id = text(form, "id");
    if (buttons.cancel) {
        return_to_manage(state, dialog, id);
        return true;
    }
    if (!buttons.confirm && !enter)
        return false;
    if (const std::optional<std::string> problem = modify_style_problem(dialog)) {
        dialog.memory.set("message", *problem);
        return false;
    }
    json::Value params = modify_style_params(form);
    // The form still holds the last valid size here, which would be sent for an emptied field.
    // modify_style_params puts "chr" in on every call, so the pointer needs no null test.
    if (base::trim_whitespace(size).empty())
        params.get("chr")->set("size", json::Value()); // an emptied size leaves the style's own
    const TabResult ran = dispatch_command(state, "styles.modify", params);
    // A refused command leaves the dialog open with the entries as typed.
    if (!ran) {
        dialog.memory.set("message", ran.error());
        return false;
    }
    return_to_manage(state, dialog, id);
    return true;
}

// ---- Manage Styles ------------------------------------------------------------------------------

bool manage_styles_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const bool rtl = dialog_rtl();
    const ThemePalette palette = current_palette(state);
    bool alphabetical = flag(form, "alphabetical");
    // Asked for on every frame and held in a local vector, so pointers from selected_entry() stay
    // valid to the end of the frame even when a command below changes the styles. A sort order
    // picked further down goes into the form and takes effect on the next frame.
    const std::vector<json::Value> entries = engine::style_manager_entries(
        state.session, alphabetical ? engine::StyleOrder::Alphabetical : engine::StyleOrder::Recommended);
    std::string selected = text(form, "selected");
    // Captures selected by reference, so each call answers for the selection of that moment; null
    // when the id is not listed.
    const auto selected_entry = [&]() -> const json::Value* {
        for (const json::Value& e : entries)
            if (text(e, "id") == selected)
                return &e;
        return nullptr;
    };
    // Covers a style that was just deleted and a dialog opened without a known id. With no entries
    // selected stays empty, which the button handling below tests for.
    if (!selected_entry())
        selected = entries.empty() ? std::string() : text(entries.front(), "id");

    if (begin_form_grid("manage_styles_sort_row")) {
        form_row(tr_noop("Sort order:"));
        ImGui::SetNextItemWidth(170);
        const std::string shown = widget_label(tr(alphabetical ? "Alphabetical" : "As Recommended"), rtl);
        if (ImGui::BeginCombo("##manage_styles_sort", shown.c_str())) {
            for (const bool alpha : { false, true }) {
                const std::string id = alpha ? "manage.sort.alphabetical" : "manage.sort.recommended";
                // ImGui identifies the item by the part from ### on, so the id stays the same
                // whatever the language makes of the label.
                if (ImGui::Selectable(
                        (widget_label(tr(alpha ? "Alphabetical" : "As Recommended"), rtl) + "###" + id).c_str(),
                        alphabetical == alpha))
                    alphabetical = alpha;
                record_dialog_control(state, id);
            }
            ImGui::EndCombo();
        }
        record_dialog_control(state, "manage.sort");
        end_form_grid();
    }

    // A dialog chosen during the frame waits here until the end. Replacing state.dialog at the
    // click would swap it while the child window and the style pushes are still open and the rest
    // of the body has yet to run.
    std::optional<Dialog> replacement;
    ImGui::PushStyleColor(ImGuiCol_Border, ImGui::ColorConvertU32ToFloat4(palette.border));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 4);
    ImGui::BeginChild("manage_styles_list", ImVec2(0, 200), true);
    const std::string shown_key = text(dialog.memory, "shown");
    for (const json::Value& entry : entries) {
        const std::string id = text(entry, "id");
        const std::string row = std::string(style_type_mark(text(entry, "type"))) + "  " + text(entry, "name");
        const bool hidden = flag(entry, "hidden");
        // Hidden styles are greyed but still listed, so they can be selected and shown again with
        // the box below.
        if (hidden)
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        const bool chosen = ImGui::Selectable((widget_label(row, rtl) + "###manage." + id).c_str(), id == selected,
            ImGuiSelectableFlags_AllowDoubleClick, ImVec2(380, 0));
        if (hidden)
            ImGui::PopStyleColor();
        record_dialog_control(state, "manage.list." + id);
        if (id == selected && shown_key != id) {
            // Scrolled to once for a selection made elsewhere, never again while the user scrolls.
            ImGui::SetScrollHereY(0.5f);
            dialog.memory.set("shown", id);
        }
        if (chosen) {
            selected = id;
            // A clicked row is already in view; noting it as shown stops the next frame from
            // centring the list on it.
            dialog.memory.set("shown", id);
            if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                if (std::optional<Dialog> modify = style_form_for(state, id)) {
                    // style_form_for leaves "back" false, so it is set here to make Modify Style
                    // return to this list.
                    modify->memory.set("back", true);
                    replacement = std::move(modify);
                }
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();

    // Looked up again because a click in the list may have changed selected since the check at the
    // top; the preview, the boxes and the buttons then follow the new choice.
    const json::Value* entry = selected_entry();
    const std::string type = entry ? text(*entry, "type") : std::string();
    const bool table = type == "table";
    // The preview: the style's name in its own weight and colour on a white card.
    ImGui::Dummy(ImVec2(0, 6));
    {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float w = 388, h = table ? 64 : 40;
        // Reserves the card's space in the layout, since drawing through the draw list does not
        // move the cursor. The corner has to be read before this call.
        ImGui::Dummy(ImVec2(w, h));
        record_dialog_control(state, "manage.preview");
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(at, ImVec2(at.x + w, at.y + h), IM_COL32(255, 255, 255, 255), 3);
        dl->AddRect(at, ImVec2(at.x + w, at.y + h), palette.border, 3);
        if (entry) {
            const json::Value* format = entry->get("format");
            const json::Value none = json::Value::object();
            const json::Value& f = format && format->is_object() ? *format : none;
            const std::optional<FormRgb> rgb = parse_form_color(text(f, "color"));
            // Black when the format has no colour that parses, whatever the theme, because the
            // card is white in every theme.
            const ImU32 ink = rgb ? IM_COL32(rgb->r, rgb->g, rgb->b, 255) : IM_COL32(0, 0, 0, 255);
            const std::string sample = text(*entry, "name");
            TextLayer* layer = current_text_layer();
            // The name is measured by the same means that draws it, the text layer or ImGui, so
            // that its placement fits. line is filled only when shaped is true.
            const bool shaped = layer && needs_text_layer(sample);
            const ShapedLine line = shaped ? layer->shape(sample, ImGui::GetFontSize(), rtl) : ShapedLine {};
            const ImVec2 size = shaped ? ImVec2(static_cast<float>(line.width), static_cast<float>(line.height))
                                       : ImGui::CalcTextSize(sample.c_str());
            // A name 100 wide starts 8 from the card's left edge, or at 388 - 8 - 100 = 280 when
            // the dialog reads from right to left.
            const float x = rtl ? at.x + w - 8 - size.x : at.x + 8;
            const float y = at.y + (h - size.y) / 2;
            const auto draw_at = [&](float dx) {
                if (shaped)
                    layer->draw(Point2 { x + dx, y }, line, ImGui::GetFontSize(), ink);
                else
                    dl->AddText(ImVec2(x + dx, y), ink, sample.c_str());
            };
            draw_at(0);
            if (flag(f, "bold"))
                draw_at(0.6f); // the heavier look of a face without a bold of its own
        }
    }
    ImGui::Dummy(ImVec2(0, 4));
    if (entry) {
        const std::string description = style_description(*entry);
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 388);
        bidi_label(description, rtl);
        ImGui::PopTextWrapPos();
        record_dialog_control(state, "manage.description");
        dialog.memory.set("description", description);
    }
    ImGui::Dummy(ImVec2(0, 6));
    if (entry && !table) {
        // Read from the entry on each frame and not kept in the form, so after a refused command
        // the box goes back to the document's state. The same holds for "hidden" below.
        bool gallery = flag(*entry, "inGallery");
        if (form_checkbox(state, "manage.gallery", tr_noop("Show in the Styles gallery"), gallery))
            (void)dispatch_command(
                state, "styles.setVisibility", json::Value::object({ { "style", selected }, { "gallery", gallery } }));
    }
    if (entry) {
        bool hidden = flag(*entry, "hidden");
        if (form_checkbox(state, "manage.hidden", tr_noop("Hide from style lists"), hidden))
            (void)dispatch_command(
                state, "styles.setVisibility", json::Value::object({ { "style", selected }, { "hidden", hidden } }));
    }
    ImGui::Dummy(ImVec2(0, 4));

    const json::Value* built_in_v = entry ? entry->get("builtIn") : nullptr;
    // Only an explicit false makes a style deletable; with no entry or no such member it counts as
    // built in, and Delete stays off.
    const bool built_in = !built_in_v || !built_in_v->is_bool() || built_in_v->boolean();
    constexpr std::array<std::string_view, 3> kButtons
        = { tr_noop("Modify…"), tr_noop("New Style…"), tr_noop("Delete") };
    constexpr std::array<std::string_view, 3> kIds = { "manage.modify", "manage.new", "manage.delete" };
    // The index means the same button in kButtons, kIds, enabled and clicked, so the four must
    // keep one order. With no entry Modify stays enabled, but its click does nothing because
    // selected is empty.
    const std::array<bool, 3> enabled = { !table, true, entry && !built_in };
    std::array<bool, 3> clicked {};
    // Three buttons of 100 and the two gaps between them: with a spacing of 8 that is 316.
    start_mirrored_row(100 * 3 + ImGui::GetStyle().ItemSpacing.x * 2);
    for (std::size_t k = 0; k < kButtons.size(); ++k) {
        const std::size_t i = rtl ? kButtons.size() - 1 - k : k;
        if (k > 0)
            ImGui::SameLine();
        ImGui::BeginDisabled(!enabled[i]);
        clicked[i] = dialog_button(kButtons[i], 100);
        ImGui::EndDisabled();
        // ImGui reports no hover for a disabled item without this flag. The entry test keeps the
        // tooltip away when the list is empty.
        if (i == 2 && !enabled[i] && entry && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
            show_tooltip(tr("Built-in styles can't be deleted."), rtl);
        record_dialog_control(state, kIds[i]);
        // Marks the control recorded by the call above, so nothing else may be recorded between
        // the two lines.
        state.widgets.back().enabled = enabled[i];
    }
    if (clicked[0] && !selected.empty())
        if (std::optional<Dialog> modify = style_form_for(state, selected)) {
            modify->memory.set("back", true);
            replacement = std::move(modify);
        }
    // Hands over the display name, not the id, as this text appears in the "Style based on:"
    // field.
    if (clicked[1])
        replacement = new_style_dialog(entry ? text(*entry, "name") : std::string(), true);
    if (clicked[2] && !selected.empty()) {
        // The next frame lists the styles afresh; a refusal leaves the style where it was.
        (void)dispatch_command(state, "styles.delete", json::Value::object({ { "style", selected } }));
        selected.clear();
    }
    // Carries the sort order and the selection, until now only locals, over to the next frame;
    // done before state.dialog can be replaced.
    form.set("alphabetical", alphabetical);
    form.set("selected", selected);
    ImGui::Dummy(ImVec2(0, 6));
    if (replacement) {
        state.dialog = std::move(replacement);
        return true;
    }
    return dialog_close_row(palette);
}

}

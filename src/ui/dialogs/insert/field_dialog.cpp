#include "ui/dialogs/insert/field_dialog.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "engine/cmd/fields/fields.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/insert/insert_dialog.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>

namespace calvera::ui {

namespace {

constexpr std::array<FieldCatalogueEntry, 19> kCatalogue = {{
    {"CREATEDATE", tr_noop("Date and Time"), tr_noop("When this document was first created")},
    {"DATE", tr_noop("Date and Time"), tr_noop("The date it is today")},
    {"PRINTDATE", tr_noop("Date and Time"), tr_noop("When this document was most recently printed")},
    {"SAVEDATE", tr_noop("Date and Time"), tr_noop("When this document was most recently saved")},
    {"TIME", tr_noop("Date and Time"), tr_noop("The time right now")},
    {"AUTHOR", tr_noop("Document Information"), tr_noop("Who the document properties name as author")},
    {"FILENAME", tr_noop("Document Information"), tr_noop("Name of the file this document is saved as")},
    {"NUMPAGES", tr_noop("Document Information"), tr_noop("How many pages the whole document has")},
    {"NUMWORDS", tr_noop("Document Information"), tr_noop("How many words the document holds")},
    {"TITLE", tr_noop("Document Information"), tr_noop("Title from the document properties")},
    {"PAGE", tr_noop("Numbering"), tr_noop("Number of the page the field sits on")},
    {"SECTION", tr_noop("Numbering"), tr_noop("Number of the section the field sits in")},
    {"SECTIONPAGES", tr_noop("Numbering"), tr_noop("How many pages this section has")},
    {"SEQ", tr_noop("Numbering"), tr_noop("A numbered sequence (figures, tables…)")},
    {"PAGEREF", tr_noop("Links and References"), tr_noop("Page on which a bookmarked passage falls")},
    {"REF", tr_noop("Links and References"), tr_noop("Copy of the text a bookmark marks")},
    {"STYLEREF", tr_noop("Links and References"), tr_noop("Text of the nearest paragraph with a given style (running headers)")},
    {"TOC", tr_noop("Index and Tables"), tr_noop("A table of contents")},
    {"MERGEFIELD", tr_noop("Mail Merge"), tr_noop("A mail merge field")},
}};

constexpr std::array<std::string_view, 7> kCategories = {
    tr_noop("(All)"),      tr_noop("Date and Time"), tr_noop("Document Information"), tr_noop("Links and References"),
    tr_noop("Index and Tables"), tr_noop("Mail Merge"), tr_noop("Numbering")};

constexpr std::array<std::string_view, 16> kDatePictures = {
    "M/d/yyyy", "dddd, MMMM d, yyyy", "MMMM d, yyyy", "M/d/yy", "yyyy-MM-dd", "d-MMM-yy", "M.d.yyyy", "d MMMM yyyy",
    "MMMM yy",  "MMM-yy", "M/d/yyyy h:mm am/pm", "M/d/yyyy h:mm:ss am/pm", "h:mm am/pm", "h:mm:ss am/pm", "HH:mm",
    "HH:mm:ss"};

struct NumberFormat {
    std::string_view value;
    std::string_view caption;
};
constexpr std::array<NumberFormat, 9> kNumberFormats = {{
    {"", tr_noop("(none)")},
    {"Arabic", "1, 2, 3, …"},
    {"alphabetic", "a, b, c, …"},
    {"ALPHABETIC", "A, B, C, …"},
    {"roman", "i, ii, iii, …"},
    {"ROMAN", "I, II, III, …"},
    {"Ordinal", "1st, 2nd, 3rd, …"},
    {"CardText", "One, Two, Three, …"},
    {"OrdText", "First, Second, Third, …"},
}};

struct StyleSwitch {
    char letter;
    std::string_view caption;
};
constexpr std::array<StyleSwitch, 6> kStyleSwitches = {{
    {'l', tr_noop("Take the last match on the page")},
    {'n', tr_noop("Show its list number")},
    {'r', tr_noop("Show its number relative to this field")},
    {'w', tr_noop("Show its number with all higher levels")},
    {'t', tr_noop("Number only, without the label's words")},
    {'p', tr_noop("Add whether it is above or below")},
}};

bool has_whitespace(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const base::utf8::Decoded d = base::utf8::decode(text, at);
        if (base::is_unicode_whitespace(d.scalar))
            return true;
        at += d.length;
    }
    return false;
}

// The words of the text joined by "_".
std::string joined_words(std::string_view text)
{
    std::string out;
    bool gap = false;
    for (std::size_t at = 0; at < text.size();) {
        const base::utf8::Decoded d = base::utf8::decode(text, at);
        if (base::is_unicode_whitespace(d.scalar)) {
            gap = true;
        } else {
            if (gap && !out.empty())
                out += '_';
            gap = false;
            out.append(text.substr(at, d.length));
        }
        at += d.length;
    }
    return out;
}

std::string without(std::string_view text, std::string_view chars)
{
    std::string out;
    for (char c : text)
        if (chars.find(c) == std::string_view::npos)
            out += c;
    return out;
}

// Skips white space from `at`; the offset of the next other character.
std::size_t skip_space(std::string_view text, std::size_t at, bool space)
{
    while (at < text.size()) {
        const base::utf8::Decoded d = base::utf8::decode(text, at);
        if (base::is_unicode_whitespace(d.scalar) != space)
            break;
        at += d.length;
    }
    return at;
}

std::string merge_name_of(std::string_view instr)
{
    std::size_t at = skip_space(instr, 0, true);
    at = skip_space(instr, at, false);
    at = skip_space(instr, at, true);
    const std::string_view rest = instr.substr(at);
    if (rest.starts_with('"')) {
        const std::size_t end = rest.find('"', 1);
        return std::string(rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
    }
    return std::string(rest.substr(0, skip_space(rest, 0, false)));
}

const FieldCatalogueEntry* catalogue_entry(std::string_view name)
{
    for (const FieldCatalogueEntry& entry : kCatalogue)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

std::vector<std::string> text_list(const json::Value& memory, std::string_view key)
{
    std::vector<std::string> out;
    const json::Value* list = memory.get(key);
    if (list && list->is_array())
        for (const json::Value& item : *list->as_array())
            if (item.is_string())
                out.emplace_back(item.str());
    return out;
}

json::Value list_value(const std::vector<std::string>& list)
{
    json::Value out = json::Value::array();
    for (const std::string& s : list)
        out.push(s);
    return out;
}

bool text_combo(AppState& state, std::string_view id, std::string& value, const std::vector<std::string>& choices, float width)
{
    bool changed = false;
    ImGui::SetNextItemWidth(width);
    if (ImGui::BeginCombo(("##" + std::string(id)).c_str(), widget_label(value, dialog_rtl()).c_str())) {
        for (std::size_t i = 0; i < choices.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(choices[i].c_str(), choices[i] == value)) {
                value = choices[i];
                changed = true;
            }
            record_dialog_control(state, std::string(id) + "." + choices[i]);
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    record_dialog_control(state, id);
    return changed;
}

void weak_label(std::string_view english)
{
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    form_label(english);
    ImGui::PopStyleColor();
}

// A muted text that wraps at the column's edge; in Arabic one line at the trailing edge, since a
// line broken after reordering would read in the wrong order.
void weak_wrapped(std::string_view text)
{
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    if (dialog_rtl()) {
        form_text(text);
    } else {
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(std::string(text).c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::PopStyleColor();
}

void number_format_row(AppState& state, FieldForm& form)
{
    form_label(tr_noop("Format:"));
    std::string shown(tr("(none)"));
    for (const NumberFormat& f : kNumberFormats)
        if (f.value == form.numberFormat)
            shown = f.value.empty() ? std::string(tr(f.caption)) : std::string(f.caption);
    ImGui::SetNextItemWidth(200);
    if (ImGui::BeginCombo("##field_number", widget_label(shown, dialog_rtl()).c_str())) {
        for (const NumberFormat& f : kNumberFormats) {
            const std::string caption = f.value.empty() ? std::string(tr(f.caption)) : std::string(f.caption);
            if (ImGui::Selectable((widget_label(caption, dialog_rtl()) + "###" + std::string(f.value)).c_str(),
                                  f.value == form.numberFormat))
                form.numberFormat = std::string(f.value);
            record_dialog_control(state, "field.number." + (f.value.empty() ? std::string("none") : std::string(f.value)));
        }
        ImGui::EndCombo();
    }
    record_dialog_control(state, "field.number");
}

void options_panel(AppState& state, FieldForm& form)
{
    switch (field_kind(form.name)) {
    case FieldKind::Date: {
        form_label(tr_noop("Date formats:"));
        (void)form_text_field(state, "field.dateFormat", form.dateFormat, 0);
        ImGui::BeginChild("field_dates", ImVec2(0, 170), true);
        for (std::string_view picture : kDatePictures) {
            const std::string shown = engine::format_current_date(picture) + "###" + std::string(picture);
            if (ImGui::Selectable(shown.c_str(), form.dateFormat == picture))
                form.dateFormat = std::string(picture);
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("%s", std::string(picture).c_str());
            record_dialog_control(state, "field.date." + std::string(picture));
        }
        ImGui::EndChild();
        break;
    }
    case FieldKind::Number:
        number_format_row(state, form);
        break;
    case FieldKind::Sequence:
        form_label(tr_noop("Sequence name:"));
        (void)form_text_field(state, "field.target", form.target, 200);
        number_format_row(state, form);
        break;
    case FieldKind::Bookmark:
        form_label(tr_noop("Bookmark name:"));
        if (form.bookmarks.empty()) {
            (void)form_text_field(state, "field.target", form.target, 200);
            weak_wrapped(tr("The document has no bookmarks yet."));
        } else {
            (void)text_combo(state, "field.bookmark", form.target, form.bookmarks, 200);
        }
        break;
    case FieldKind::MergeField:
        form_label(tr_noop("Field name:"));
        (void)form_text_field(state, "field.target", form.target, 200);
        for (std::size_t i = 0; i < form.mergeFields.size(); ++i) {
            const std::string& name = form.mergeFields[i];
            if (i > 0 && ImGui::GetContentRegionAvail().x > ImGui::CalcTextSize(name.c_str()).x + 24)
                ImGui::SameLine();
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(name.c_str(), name == form.target, 0, ImVec2(ImGui::CalcTextSize(name.c_str()).x + 8, 0)))
                form.target = name;
            record_dialog_control(state, "field.merge." + name);
            ImGui::PopID();
        }
        break;
    case FieldKind::StyleRef:
        form_label(tr_noop("Style name:"));
        (void)text_combo(state, "field.style", form.target, form.styles, 200);
        ImGui::Dummy(ImVec2(0, 4));
        for (const StyleSwitch& s : kStyleSwitches) {
            bool on = form.styleSwitches.find(s.letter) != std::string::npos;
            if (form_checkbox(state, "field.switch." + std::string(1, s.letter), s.caption, on))
                toggle_style_switch(form, s.letter, on);
        }
        break;
    case FieldKind::Contents:
    case FieldKind::Plain:
        weak_label(tr_noop("This field has no options."));
        break;
    }
}

void pick_column(AppState& state, FieldForm& form)
{
    form_label(tr_noop("Pick a field from the list"));
    form_label(tr_noop("Categories:"));
    if (dialog_rtl())
        start_mirrored_row(190);
    ImGui::SetNextItemWidth(190);
    if (ImGui::BeginCombo("##field_category", widget_label(tr(form.category), dialog_rtl()).c_str())) {
        for (std::string_view category : kCategories) {
            if (ImGui::Selectable((widget_label(tr(category), dialog_rtl()) + "###" + std::string(category)).c_str(),
                                  form.category == category))
                form.category = std::string(category);
            record_dialog_control(state, "field.category." + std::string(category));
        }
        ImGui::EndCombo();
    }
    record_dialog_control(state, "field.category");
    form_label(tr_noop("Field names:"));
    ImGui::BeginChild("field_names", ImVec2(200, 230), true);
    for (const FieldCatalogueEntry& entry : kCatalogue) {
        if (form.category != "(All)" && form.category != entry.category)
            continue;
        if (ImGui::Selectable(std::string(entry.name).c_str(), entry.name == form.name))
            select_field(form, entry.name);
        record_dialog_control(state, "field.name." + std::string(entry.name));
    }
    ImGui::EndChild();
}

void properties_column(AppState& state, FieldForm& form)
{
    ImGui::PushItemWidth(-FLT_MIN);
    form_label(tr_noop("Field properties"));
    if (const FieldCatalogueEntry* entry = catalogue_entry(form.name))
        weak_wrapped(std::string(tr("Description:")) + " " + std::string(tr(entry->description)));
    ImGui::Dummy(ImVec2(0, 4));
    if (form.codes) {
        form_label(tr_noop("Field codes:"));
        ImGui::InputTextMultiline("##field.code", &form.code, ImVec2(-FLT_MIN, ImGui::GetTextLineHeight() * 3 + 8));
        record_dialog_control(state, "field.code");
        weak_wrapped(tr("Type the field's name and its switches, for example PAGE \\* roman."));
    } else {
        options_panel(state, form);
        ImGui::Dummy(ImVec2(0, 4));
        (void)form_checkbox(state, "field.preserve", tr_noop("Preserve formatting during updates"), form.preserve);
    }
    ImGui::PopItemWidth();
}

}

std::span<const FieldCatalogueEntry> field_catalogue() { return kCatalogue; }
std::span<const std::string_view> field_categories() { return kCategories; }
std::span<const std::string_view> field_date_pictures() { return kDatePictures; }

FieldKind field_kind(std::string_view name)
{
    if (name == "DATE" || name == "TIME" || name == "SAVEDATE" || name == "PRINTDATE" || name == "CREATEDATE")
        return FieldKind::Date;
    if (name == "PAGE" || name == "NUMPAGES" || name == "NUMWORDS" || name == "SECTION" || name == "SECTIONPAGES")
        return FieldKind::Number;
    if (name == "REF" || name == "PAGEREF")
        return FieldKind::Bookmark;
    if (name == "SEQ")
        return FieldKind::Sequence;
    if (name == "MERGEFIELD")
        return FieldKind::MergeField;
    if (name == "TOC")
        return FieldKind::Contents;
    if (name == "STYLEREF")
        return FieldKind::StyleRef;
    return FieldKind::Plain;
}

FieldForm new_field_form(const AppState& state)
{
    FieldForm form;
    for (const doc::BookmarkEntry& entry : doc::bookmark_list(state.session.document))
        if (!entry.name.starts_with('_'))
            form.bookmarks.push_back(entry.name);
    std::sort(form.bookmarks.begin(), form.bookmarks.end());
    form.bookmarks.erase(std::unique(form.bookmarks.begin(), form.bookmarks.end()), form.bookmarks.end());
    form.mergeFields = state.session.mail_merge.fields;
    for (const doc::Style& style : state.session.document.styles->styles)
        if (!style.hidden && (style.kind == doc::StyleKind::Paragraph || style.kind == doc::StyleKind::Character))
            form.styles.push_back(style.name);
    std::sort(form.styles.begin(), form.styles.end());
    form.styles.erase(std::unique(form.styles.begin(), form.styles.end()), form.styles.end());
    select_field(form, "DATE");
    return form;
}

void select_field(FieldForm& form, std::string_view name)
{
    form.name = std::string(name);
    form.numberFormat.clear();
    form.styleSwitches.clear();
    switch (field_kind(name)) {
    case FieldKind::Bookmark:
        form.target = form.bookmarks.empty() ? std::string() : form.bookmarks.front();
        break;
    case FieldKind::Sequence:
        form.target = "Figure";
        break;
    case FieldKind::MergeField:
        form.target = form.mergeFields.empty() ? std::string() : form.mergeFields.front();
        break;
    case FieldKind::StyleRef: {
        const auto heading = std::find_if(form.styles.begin(), form.styles.end(),
                                          [](const std::string& s) { return base::equals_ignore_ascii_case(s, "Heading 1"); });
        form.target = heading != form.styles.end() ? *heading : form.styles.empty() ? std::string("Heading 1") : form.styles.front();
        break;
    }
    default:
        form.target.clear();
        break;
    }
    if (field_kind(name) == FieldKind::Date)
        form.dateFormat = name == "TIME" ? "h:mm am/pm" : "M/d/yyyy";
    form.code = build_field_code(form);
}

std::string build_field_code(const FieldForm& form)
{
    std::string out = form.name;
    const FieldKind kind = field_kind(form.name);
    const std::string_view target = base::trim_whitespace(form.target);
    switch (kind) {
    case FieldKind::Date: {
        const std::string picture = without(base::trim_whitespace(form.dateFormat), "\"");
        if (!base::trim_whitespace(form.dateFormat).empty())
            out += " \\@ \"" + picture + "\"";
        break;
    }
    case FieldKind::Bookmark:
        if (!target.empty())
            out += " " + joined_words(target) + " \\h";
        break;
    case FieldKind::Sequence:
        out += " " + joined_words(target.empty() ? std::string_view("Figure") : target);
        break;
    case FieldKind::MergeField:
        if (!target.empty()) {
            if (has_whitespace(target))
                out += " \"" + without(target, "\"") + "\"";
            else
                out += " " + std::string(target);
        }
        break;
    case FieldKind::Contents:
        out += " \\o \"1-3\" \\h \\z \\u";
        break;
    case FieldKind::StyleRef:
        if (!target.empty()) {
            out += " \"" + without(target, "\"\\") + "\"";
            for (char letter : std::string_view("lnrwtp"))
                if (form.styleSwitches.find(letter) != std::string::npos)
                    out += std::string(" \\") + letter;
        }
        break;
    case FieldKind::Number:
    case FieldKind::Plain:
        break;
    }
    if ((kind == FieldKind::Number || kind == FieldKind::Sequence) && !form.numberFormat.empty())
        out += " \\* " + form.numberFormat;
    if (form.preserve && kind != FieldKind::Contents)
        out += " \\* MERGEFORMAT";
    return out;
}

std::optional<json::Value> field_insert_params(const FieldForm& form)
{
    const std::string instr = form.codes ? std::string(base::trim_whitespace(form.code)) : build_field_code(form);
    if (instr.empty() || instr.size() > kMaxFieldInstructionBytes)
        return std::nullopt;
    std::size_t at = skip_space(instr, 0, true);
    const std::string first = base::to_ascii_lower(std::string_view(instr).substr(at, skip_space(instr, at, false) - at));
    if (first == "mergefield")
        return json::Value::object({{"instr", instr}, {"result", "\u00AB" + merge_name_of(instr) + "\u00BB"}});
    return json::Value::object({{"instr", instr}});
}

void toggle_style_switch(FieldForm& form, char letter, bool on)
{
    std::erase(form.styleSwitches, letter);
    if (on)
        form.styleSwitches += letter;
}

json::Value field_form_to_json(const FieldForm& form)
{
    return json::Value::object({{"form", "field"},
                                {"category", form.category},
                                {"name", form.name},
                                {"dateFormat", form.dateFormat},
                                {"numberFormat", form.numberFormat},
                                {"target", form.target},
                                {"styleSwitches", form.styleSwitches},
                                {"preserve", form.preserve},
                                {"codes", form.codes},
                                {"code", form.code}});
}

FieldForm field_form_from_dialog(const Dialog& dialog)
{
    FieldForm form;
    const json::Value& v = dialog.form;
    const auto text = [&](std::string_view key, std::string& out) {
        if (const json::Value* x = v.get(key); x && x->is_string())
            out = std::string(x->str());
    };
    const auto flag = [&](std::string_view key, bool& out) {
        if (const json::Value* x = v.get(key); x && x->is_bool())
            out = x->boolean();
    };
    text("category", form.category);
    text("name", form.name);
    text("dateFormat", form.dateFormat);
    text("numberFormat", form.numberFormat);
    text("target", form.target);
    text("styleSwitches", form.styleSwitches);
    flag("preserve", form.preserve);
    flag("codes", form.codes);
    text("code", form.code);
    form.bookmarks = text_list(dialog.memory, "bookmarks");
    form.mergeFields = text_list(dialog.memory, "mergeFields");
    form.styles = text_list(dialog.memory, "styles");
    return form;
}

void store_field_form(Dialog& dialog, const FieldForm& form)
{
    dialog.form = field_form_to_json(form);
    if (!dialog.memory.is_object())
        dialog.memory = json::Value::object();
    dialog.memory.set("bookmarks", list_value(form.bookmarks));
    dialog.memory.set("mergeFields", list_value(form.mergeFields));
    dialog.memory.set("styles", list_value(form.styles));
}

Dialog field_dialog_open(AppState& state)
{
    Dialog dialog{"insert", json::Value::object(), json::Value::object()};
    store_field_form(dialog, new_field_form(state));
    dialog.memory.set("guard", form_guard(state));
    return dialog;
}

bool field_dialog_body(AppState& state, Dialog& dialog)
{
    FieldForm form = field_form_from_dialog(dialog);
    const ThemePalette palette = current_palette(state);
    const bool rtl = dialog_rtl();
    // Two columns, the field list at the leading side: the left one, or the right one in Arabic.
    if (ImGui::BeginTable("field_columns", 2, ImGuiTableFlags_None)) {
        const int pick = rtl ? 1 : 0;
        for (int c = 0; c < 2; ++c) {
            if (c == pick)
                ImGui::TableSetupColumn("pick", ImGuiTableColumnFlags_WidthFixed, 200);
            else
                ImGui::TableSetupColumn("properties", ImGuiTableColumnFlags_WidthStretch);
        }
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(pick);
        pick_column(state, form);
        ImGui::TableSetColumnIndex(1 - pick);
        properties_column(state, form);
        ImGui::EndTable();
    }
    ImGui::Dummy(ImVec2(0, 6));
    const std::string instr = form.codes ? std::string(base::trim_whitespace(form.code)) : build_field_code(form);
    {
        const std::string label = widget_label(tr("Field code:"), rtl);
        const auto preview = [&] {
            // Field codes read left to right in either interface.
            ImGui::TextUnformatted(instr.size() > 300 ? (instr.substr(0, 300) + "…").c_str() : instr.c_str());
            record_dialog_control(state, "field.preview");
        };
        if (rtl) {
            start_mirrored_row(shown_label_width(label) + ImGui::CalcTextSize(instr.substr(0, 300).c_str()).x + 8);
            preview();
            ImGui::SameLine();
            shown_label(label);
        } else {
            shown_label(label);
            ImGui::SameLine();
            preview();
        }
    }
    {
        const std::string caption =
            widget_label(tr(form.codes ? tr_noop("Hide Codes") : tr_noop("Field Codes")), rtl) + "###field.codes";
        if (rtl)
            start_mirrored_row(ImGui::CalcTextSize(caption.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2);
        if (ImGui::Button(caption.c_str())) {
            if (!form.codes)
                form.code = build_field_code(form);
            form.codes = !form.codes;
        }
        record_dialog_control(state, "field.codes");
    }
    const std::optional<json::Value> params = field_insert_params(form);
    if (!params && instr.size() > kMaxFieldInstructionBytes)
        form_message_label(state, tr("The field code is longer than 4096 bytes."));
    else
        form_message_label(state, json_string_or_empty(dialog.memory, "message"));
    const InsertDialogButtons buttons = insert_dialog_buttons(state, palette, tr_noop("OK"), tr_noop("Cancel"), params.has_value());
    store_field_form(dialog, form);
    if (buttons.confirm && params) {
        const json::Value* guard = dialog.memory.get("guard");
        if (!guard || !form_guard_holds(state, *guard)) {
            dialog.memory.set("message", form_guard_message());
            return false;
        }
        if (auto result = dispatch_command(state, "insert.field", *params); !result)
            state.notices.push_back(result.error());
        return true;
    }
    return buttons.cancel;
}

}

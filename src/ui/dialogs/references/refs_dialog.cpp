/*
 * Runs the reference dialogs (captions, cross-references, index, sources and table of contents) as
 * one window with several states. The "refs" member of dialog.form names the state:
 * refs_dialog_open builds the first form, refs_dialog_body draws the state it names, and a body
 * moves to another state by rewriting the form. A body returns true to close the window.
 * refs_command translates a form into the command to run, which the bodies send through
 * dispatch_command. dialog.memory outlives such a change of form and holds the message and the
 * saved contents options.
 */
#include "ui/dialogs/references/refs_dialog.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/undo.h"
#include "jsonform/members_json.h"
#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/dialogs/styles/style_dialogs.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/state/interface_settings.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace calvera::ui {

namespace {

// These labels open each caption dialog's list and cannot be deleted. Deleting another label falls
// back to "Figure", which relies on that.
constexpr std::string_view kBuiltInLabels[] = {"Figure", "Table", "Equation"};

constexpr FormChoice kPositions[] = {{"below", tr_noop("Below the item")}, {"above", tr_noop("Above the item")}};
constexpr FormChoice kNumberFormats[] = {{"ARABIC", tr_noop("1, 2, 3, …")},
                                         {"alphabetic", tr_noop("a, b, c, …")},
                                         {"ALPHABETIC", tr_noop("A, B, C, …")},
                                         {"roman", tr_noop("i, ii, iii, …")},
                                         {"ROMAN", tr_noop("I, II, III, …")}};
constexpr FormChoice kSeparators[] = {{"-", "-"}, {".", "."}, {":", ":"}, {"—", "—"}, {"–", "–"}};
// The first string is kept in the form and sent with the command, the second is what the list
// shows. The tables of choices around this one are built the same way.
constexpr FormChoice kReferenceTypes[] = {{"heading", tr_noop("Heading")},
                                          {"bookmark", tr_noop("Bookmark")},
                                          {"equation", tr_noop("Equation")},
                                          {"figure", tr_noop("Figure")},
                                          {"table", tr_noop("Table")}};
// The three tables of what a reference can show all begin with "text", the value
// cross_reference_retarget sets whenever the type changes.
constexpr FormChoice kHeadingShows[] = {{"text", tr_noop("Heading text")}, {"page", tr_noop("Page number")}, {"aboveBelow", tr_noop("Above/below")}};
constexpr FormChoice kBookmarkShows[] = {{"text", tr_noop("Bookmark text")}, {"page", tr_noop("Page number")}, {"aboveBelow", tr_noop("Above/below")}};
constexpr FormChoice kCaptionShows[] = {{"text", tr_noop("Entire caption")},
                                        {"number", tr_noop("Only label and number")},
                                        {"page", tr_noop("Page number")},
                                        {"aboveBelow", tr_noop("Above/below")}};
constexpr FormChoice kLeaders[] = {{"none", tr_noop("(none)")}, {"dot", "........"}, {"hyphen", "--------"}, {"underscore", "________"}};

// One type of source: its value in the source's "kind", its label, and its fields as key and label
// in the order they are drawn. The list is a view of an array that lives as long as the table
// because the entries are brace-initialised aggregates; a SourceKind with a constructor would lose
// that.
struct SourceKind {
    std::string_view value;
    std::string_view label;
    std::initializer_list<std::pair<std::string_view, std::string_view>> fields;
};
// The same key may carry another label per type: "publisher" reads "Institution" for a report and
// "Studio" for a film. The last entry has to stay "other", because kind_of falls back to it by
// position.
const SourceKind kSourceKinds[] = {
    {"book", tr_noop("Book"), {{"author", tr_noop("Author")}, {"title", tr_noop("Title")}, {"year", tr_noop("Year")}, {"city", tr_noop("City")}, {"publisher", tr_noop("Publisher")}}},
    {"bookSection", tr_noop("Chapter in a book"), {{"author", tr_noop("Author")}, {"title", tr_noop("Title")}, {"journal", tr_noop("Book title")}, {"year", tr_noop("Year")}, {"pages", tr_noop("Pages")}, {"city", tr_noop("City")}, {"publisher", tr_noop("Publisher")}}},
    {"article", tr_noop("Journal article"), {{"author", tr_noop("Author")}, {"title", tr_noop("Title")}, {"journal", tr_noop("Journal")}, {"year", tr_noop("Year")}, {"volume", tr_noop("Volume")}, {"pages", tr_noop("Pages")}}},
    {"periodical", tr_noop("Magazine or newspaper article"), {{"author", tr_noop("Author")}, {"title", tr_noop("Title")}, {"journal", tr_noop("Periodical")}, {"year", tr_noop("Year")}, {"month", tr_noop("Month")}, {"day", tr_noop("Day")}, {"pages", tr_noop("Pages")}}},
    {"conference", tr_noop("Conference paper"), {{"author", tr_noop("Author")}, {"title", tr_noop("Title")}, {"journal", tr_noop("Conference")}, {"year", tr_noop("Year")}, {"pages", tr_noop("Pages")}, {"city", tr_noop("City")}, {"publisher", tr_noop("Publisher")}}},
    {"report", tr_noop("Report"), {{"author", tr_noop("Author")}, {"title", tr_noop("Title")}, {"year", tr_noop("Year")}, {"publisher", tr_noop("Institution")}, {"city", tr_noop("City")}}},
    {"website", tr_noop("Website"), {{"author", tr_noop("Author")}, {"title", tr_noop("Page title")}, {"journal", tr_noop("Site name")}, {"year", tr_noop("Year")}, {"month", tr_noop("Month")}, {"day", tr_noop("Day")}, {"url", tr_noop("URL")}}},
    {"film", tr_noop("Film"), {{"author", tr_noop("Author")}, {"title", tr_noop("Title")}, {"publisher", tr_noop("Studio")}, {"year", tr_noop("Year")}}},
    {"other", tr_noop("Other"), {{"author", tr_noop("Author")}, {"title", tr_noop("Title")}, {"year", tr_noop("Year")}, {"city", tr_noop("City")}, {"publisher", tr_noop("Publisher")}}},
};
// The rows that "Show every bibliography field" adds, in this order, and the labels for keys a
// type does not name itself. "tag" is here for its label; source_field_rows places its row
// separately.
constexpr std::pair<std::string_view, std::string_view> kAllSourceFields[] = {
    {"author", tr_noop("Author")},     {"editor", tr_noop("Editor")},   {"title", tr_noop("Title")},
    {"journal", tr_noop("Container Title")}, {"year", tr_noop("Year")}, {"month", tr_noop("Month")},
    {"day", tr_noop("Day")},           {"city", tr_noop("City")},       {"publisher", tr_noop("Publisher")},
    {"edition", tr_noop("Edition")},   {"volume", tr_noop("Volume")},   {"issue", tr_noop("Issue")},
    {"pages", tr_noop("Pages")},       {"url", tr_noop("URL")},         {"doi", tr_noop("DOI")},
    {"accessed", tr_noop("Accessed on")}, {"tag", tr_noop("Tag")}};

const SourceKind& kind_of(std::string_view kind)
{
    for (const SourceKind& k : kSourceKinds)
        if (k.value == kind)
            return k;
    // An unknown or empty kind is treated as the last entry, "other", so the caller gets a usable
    // field list for any input.
    return kSourceKinds[std::size(kSourceKinds) - 1];
}

// The type's own label wins, then the general one, then the bare key. "journal" is "Book title"
// for a bookSection, but "Container Title" for a book, which shows it just among the extra fields.
std::string_view field_label(std::string_view kind, std::string_view key)
{
    for (const auto& [k, label] : kind_of(kind).fields)
        if (k == key)
            return label;
    for (const auto& [k, label] : kAllSourceFields)
        if (k == key)
            return label;
    return key;
}

// Figures, tables and equations are all referred to by their caption, so any type but heading and
// bookmark gets the caption choices.
std::span<const FormChoice> shows_for(std::string_view to)
{
    if (to == "heading")
        return kHeadingShows;
    if (to == "bookmark")
        return kBookmarkShows;
    return kCaptionShows;
}

std::string text(const json::Value& form, std::string_view key) { return json_string_or_empty(form, key); }
std::string trimmed(const json::Value& form, std::string_view key)
{
    return std::string(base::trim_whitespace(text(form, key)));
}

// Reads a list of strings and leaves out items of another type; a missing or malformed member
// gives an empty list. An index into the result is therefore an index into the strings alone.
std::vector<std::string> strings(const json::Value& form, std::string_view key)
{
    std::vector<std::string> out;
    const json::Value* list = form.get(key);
    if (list && list->is_array())
        for (const json::Value& v : *list->as_array())
            if (v.is_string())
                out.emplace_back(v.str());
    return out;
}

json::Value string_array(const std::vector<std::string>& items)
{
    json::Value out = json::Value::array();
    for (const std::string& s : items)
        out.push(s);
    return out;
}

// The chosen row, or none unless "selected" is a whole number below `count`. With 3 rows, 2 is
// accepted, while 3, -1, 1.5 and null are not. Callers index their lists with the result without a
// further check.
std::optional<std::size_t> selected_index(const json::Value& form, std::size_t count)
{
    const json::Value* v = form.get("selected");
    const std::optional<double> d = v ? v->as_f64() : std::nullopt;
    if (!d || *d < 0 || *d != std::floor(*d) || *d >= static_cast<double>(count))
        return std::nullopt;
    return static_cast<std::size_t>(*d);
}

// Rounds a number and brings it into low..high, with `low` for one that is not finite. Between 1
// and 9, 2.6 becomes 3 and 12 becomes 9. The clamp comes before the cast, since casting a negative
// or huge double to an unsigned type is undefined.
std::uint64_t whole_member(const json::Value& form, std::string_view key, std::uint64_t low, std::uint64_t high)
{
    const float v = json_number_as_f32(form, key);
    if (!std::isfinite(v))
        return low;
    return static_cast<std::uint64_t>(std::clamp(std::round(static_cast<double>(v)), static_cast<double>(low), static_cast<double>(high)));
}

// A command that only answers records an undo step all the same; the checkpoint puts the history
// back, so that opening a dialog changes nothing.
json::Value ask(AppState& state, std::string_view id, const json::Value& params)
{
    // The checkpoint has to be taken before the command runs and put back whether it succeeded or
    // not. A refusal comes back as a null value, which cross_reference_retarget reads as no
    // targets.
    engine::Checkpoint saved = engine::checkpoint(state.session);
    const auto answer = engine::execute(state.session, id, params);
    engine::restore_checkpoint(state.session, std::move(saved));
    return answer ? *answer : json::Value();
}

// The starting values of a new caption. "labels" is the list offered and "label" the one chosen;
// "newLabel" is the text being typed in the New Label state, which works on this same form.
json::Value caption_form(const std::vector<std::string>& labels)
{
    return json::Value::object({{"refs", "caption"},
                                {"label", "Figure"},
                                {"labels", string_array(labels)},
                                {"text", ""},
                                {"position", "below"},
                                {"excludeLabel", false},
                                {"format", "ARABIC"},
                                {"chapter", false},
                                {"chapterLevel", static_cast<std::uint64_t>(1)},
                                {"separator", "-"},
                                {"newLabel", ""}});
}

// `edit` fixes the tag and changes the title, `cite` makes OK insert a citation instead of adding
// the source, and `back` returns to the source list instead of closing. New passes false, false,
// true; Edit passes true, false, true; Create Source passes false, true, false.
json::Value source_form(json::Value source, bool edit, bool cite, bool back)
{
    return json::Value::object({{"refs", "source"}, {"source", std::move(source)}, {"showAll", false}, {"edit", edit},
                                {"cite", cite}, {"back", back}});
}

// Goes through source_to_json so that a new source has the same members as one loaded for editing.
json::Value empty_source()
{
    json::Value source = jsonform::source_to_json(doc::Source{});
    source.set("kind", "book");
    return source;
}

// The text after "###" is the identity ImGui uses, so a translated caption does not make it
// another button. Callers rely on a disabled button returning false: some dereference a selection
// that exists only while the button is enabled.
bool button(AppState& state, std::string_view english, std::string_view id, bool enabled = true)
{
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::Button((widget_label(tr(english), dialog_rtl()) + "###" + std::string(id)).c_str(), ImVec2(0, 28));
    record_form_control(state, id, enabled);
    ImGui::EndDisabled();
    return clicked && enabled;
}

// A framed list of selectable rows under "dialog:" id ":" index; the index clicked, or none.
std::optional<std::size_t> rows_list(AppState& state, std::string_view id, const std::vector<std::string>& rows,
                                     std::optional<std::size_t> selected, std::string_view empty_text, float width, float height)
{
    // An empty list is drawn as a frame of the same size with a sentence in it, so the window
    // keeps its layout.
    if (rows.empty()) {
        ImGui::BeginChild(std::string(id).c_str(), ImVec2(width, height), true);
        form_label(empty_text);
        ImGui::EndChild();
        return std::nullopt;
    }
    std::vector<KeyedRow> keyed;
    // The keys are the row numbers as text. Whatever list_box hands back is therefore one of these
    // numbers and can be parsed again below.
    for (std::size_t i = 0; i < rows.size(); ++i)
        keyed.push_back({std::to_string(i), rows[i]});
    const std::optional<std::string> picked =
        list_box(state, id, keyed, width, height, selected ? std::to_string(*selected) : std::string());
    if (!picked)
        return std::nullopt;
    return static_cast<std::size_t>(std::stoul(*picked));
}

// The message line and the closing row of a state that ends in its one command: Cancel closes,
// OK runs the command; a refusal keeps the dialog open with the command's text.
bool run_on_ok(AppState& state, Dialog& dialog, std::string_view prefix, bool ok_enabled,
               std::string_view caption = tr_noop("OK"))
{
    form_message_label(state, text(dialog.memory, "message"));
    ImGui::Dummy(ImVec2(0, 8));
    // Built anew from the form in each frame. A form that yields no command, such as a
    // cross-reference without a chosen item, disables OK.
    const std::optional<RefsCommand> command = refs_command(dialog.form);
    const DialogButtons buttons = form_ok_cancel(state, prefix, ok_enabled && command.has_value(), caption);
    if (buttons.cancel)
        return true;
    if (!buttons.confirm || !command)
        return false;
    const TabResult ran = dispatch_command(state, command->id, command->params);
    // A success empties the message and closes the dialog; a refusal stores its text, which the
    // next frame draws above the buttons.
    dialog.memory.set("message", ran ? std::string() : ran.error());
    return ran.has_value();
}

// ---- States ------------------------------------------------------------------------------------

bool caption_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    column_label(tr_noop("Caption:"));
    mirrored_row("cap_text", {[&] {
                     ImGui::AlignTextToFramePadding();
                     form_text(caption_sample(form));
                 },
                 [&] {
                     // The field edits a copy, which goes back into the form when ImGui reports a
                     // change. The other text fields in these dialogs work the same way.
                     std::string typed = text(form, "text");
                     ImGui::SetNextItemWidth(220);
                     if (ImGui::InputTextWithHint("##cap.text", form_hint(tr_noop("Caption text")).c_str(), &typed))
                         form.set("text", typed);
                     record_form_control(state, "cap.text", true);
                 }});
    if (begin_form_grid("cap_opts")) {
        form_row(tr_noop("Label:"));
        // FormChoice is built from views of the strings in `offered`, so that vector has to
        // outlive the combo.
        std::vector<FormChoice> labels;
        const std::vector<std::string> offered = strings(form, "labels");
        for (const std::string& l : offered)
            labels.push_back({l, l});
        (void)choice_combo(state, "cap_label", labels, form, "label");
        form_row(tr_noop("Position:"));
        (void)choice_combo(state, "cap_pos", kPositions, form, "position");
        end_form_grid();
    }
    bool exclude = form_flag(form, "excludeLabel", false);
    if (form_checkbox(state, "cap.excludeLabel", tr_noop("Leave the label out of the caption"), exclude))
        form.set("excludeLabel", exclude);
    ImGui::Dummy(ImVec2(0, 4));
    // Read after the combo, so the Delete button refers to the label chosen in this very frame. It
    // is a copy, and stays the old label while the form is changed below.
    const std::string label = text(form, "label");
    const bool built_in = std::find(std::begin(kBuiltInLabels), std::end(kBuiltInLabels), label) != std::end(kBuiltInLabels);
    mirrored_row("cap_buttons", {[&] {
                     if (button(state, tr_noop("New Label…"), "cap.newLabel")) {
                         // Only the state's name changes; the caption typed so far stays in the
                         // form and is there again afterwards. The rest of this frame is still
                         // drawn as the caption state, but refs_command knows no "newLabel", so OK
                         // is disabled in it.
                         form.set("refs", "newLabel");
                         form.set("newLabel", "");
                     }
                 },
                 [&] {
                     if (button(state, tr_noop("Delete Label"), "cap.deleteLabel", !built_in)) {
                         // The label goes from this dialog's list and from the interface settings,
                         // so later captions do not offer it either. The choice returns to
                         // "Figure", which cannot be deleted and so is still in the list.
                         std::vector<std::string> kept = strings(form, "labels");
                         std::erase(kept, label);
                         remove_caption_label(state.ui, label);
                         form.set("labels", string_array(kept));
                         form.set("label", "Figure");
                     }
                 }});
    section_heading(tr_noop("Numbering"));
    if (begin_form_grid("cap_num")) {
        form_row(tr_noop("Format:"));
        (void)choice_combo(state, "cap_fmt", kNumberFormats, form, "format");
        end_form_grid();
    }
    bool chapter = form_flag(form, "chapter", false);
    if (form_checkbox(state, "cap.chapter", tr_noop("Add the chapter number"), chapter))
        form.set("chapter", chapter);
    // Without a chapter number the level and separator are greyed but keep their values.
    // refs_command leaves both out, and they are back when the box is ticked again.
    ImGui::BeginDisabled(!chapter);
    if (begin_form_grid("cap_chap")) {
        form_row(tr_noop("Chapters begin at:"));
        int level = static_cast<int>(whole_member(form, "chapterLevel", 1, 9));
        ImGui::SetNextItemWidth(150);
        // The translated text becomes the slider's printf format: {n} is replaced by "%d", which
        // gives "Heading %d" and shows "Heading 2" for level 2. A translation has to keep {n} and
        // bring no percent sign of its own.
        if (ImGui::SliderInt("##cap.chapterLevel", &level, 1, 9, tr_fill(tr("Heading {n}"), std::array<FillArgument, 1>{{{"n", "%d"}}}).c_str(),
                             ImGuiSliderFlags_AlwaysClamp))
            form.set("chapterLevel", static_cast<std::uint64_t>(level));
        record_form_control(state, "cap.chapterLevel", chapter);
        form_row(tr_noop("Separator:"));
        (void)choice_combo(state, "cap_sep", kSeparators, form, "separator", 150, chapter);
        end_form_grid();
    }
    ImGui::EndDisabled();
    // Sampled after all the controls, so the example already reflects a change made in this frame.
    form_text(tr_fill(tr("Example: {sample}"), std::array<FillArgument, 1>{{{"sample", caption_sample(form)}}}));
    return run_on_ok(state, dialog, "cap", !label.empty());
}

// Adds a caption label and returns to the caption state on the same form. It runs no command and
// never closes the window: both buttons lead back, and OK also chooses the new label.
bool new_label_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    mirrored_row("cap_new", {[&] {
                     ImGui::AlignTextToFramePadding();
                     column_label(tr_noop("Label:"));
                 },
                 [&] {
                     std::string typed = text(form, "newLabel");
                     if (form_text_field(state, "cap.newLabelText", typed, 220))
                         form.set("newLabel", typed);
                 }});
    ImGui::Dummy(ImVec2(0, 8));
    // Surrounding blanks are dropped before the check and before storing, so a label of blanks
    // alone cannot be confirmed.
    const std::string typed = trimmed(form, "newLabel");
    const DialogButtons buttons = form_ok_cancel(state, "newLabel", !typed.empty());
    if (buttons.confirm) {
        std::vector<std::string> labels = strings(form, "labels");
        // A label already in the list is chosen again without a second entry. The comparison is
        // exact, so "figure" and "Figure" are two labels.
        if (std::find(labels.begin(), labels.end(), typed) == labels.end())
            labels.push_back(typed);
        form.set("labels", string_array(labels));
        // Kept with the interface settings, so the label is offered again in later captions.
        add_caption_label(state.ui, typed);
        form.set("label", typed);
    }
    // Cancel takes this path too and leaves label and list as they were. The typed text is emptied
    // so the next visit starts blank.
    if (buttons.confirm || buttons.cancel) {
        form.set("refs", "caption");
        form.set("newLabel", "");
    }
    return false;
}

bool cross_reference_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    // Remembered before the combos are drawn, to tell whether the type changes in this frame.
    const std::string before = text(form, "to");
    if (begin_form_grid("xref_opts")) {
        form_row(tr_noop("Reference type:"));
        (void)choice_combo(state, "xref_type", kReferenceTypes, form, "to");
        form_row(tr_noop("Insert reference to:"));
        (void)choice_combo(state, "xref_show", shows_for(text(form, "to")), form, "show");
        end_form_grid();
    }
    // Done before the list is drawn, so the rows shown belong to the new type at once. It runs
    // just on a change, because it executes a command in the engine and resets the chosen item.
    if (text(form, "to") != before)
        cross_reference_retarget(state, form);
    column_label(tr_noop("For which item:"));
    const std::vector<std::string> targets = strings(form, "targets");
    // The index stored here points into the same filtered list that refs_command reads, so the row
    // clicked is the target sent.
    if (const auto picked = rows_list(state, "xref_targets", targets, selected_index(form, targets.size()),
                                      tr_noop("Nothing of this type in the document."), 320, 180))
        form.set("selected", static_cast<std::uint64_t>(*picked));
    return run_on_ok(state, dialog, "xref", true, tr_noop("Insert"));
}

bool index_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    if (begin_form_grid("idx")) {
        form_row(tr_noop("Type:"));
        mirrored_row("idx_type", {[&] { (void)form_radio(state, "idx.indented", tr_noop("Indented"), form, "kind", "indented", false); },
                                  [&] { (void)form_radio(state, "idx.runIn", tr_noop("Run-in"), form, "kind", "runIn", false); }},
                     0);
        form_row(tr_noop("Columns:"));
        // The limits 1 to 4 appear here, in the control and again in refs_command; a change has to
        // reach all three.
        int columns = static_cast<int>(whole_member(form, "columns", 1, 4));
        ImGui::SetNextItemWidth(150);
        if (ImGui::DragInt("##idx.columns", &columns, 0.1f, 1, 4, "%d", ImGuiSliderFlags_AlwaysClamp))
            form.set("columns", static_cast<std::uint64_t>(columns));
        record_form_control(state, "idx.columns", true);
        form_row("");
        // The local value already holds a click made in this frame, so the leader below is enabled
        // or greyed without a frame's delay. The leader means something only with page numbers at
        // the margin.
        bool right = form_flag(form, "rightAlign", true);
        if (form_checkbox(state, "idx.rightAlign", tr_noop("Page numbers at the right margin"), right))
            form.set("rightAlign", right);
        form_row(tr_noop("Tab leader:"));
        (void)choice_combo(state, "idx_leader", kLeaders, form, "leader", 150, right);
        form_row("");
        bool headings = form_flag(form, "headings", false);
        if (form_checkbox(state, "idx.headings", tr_noop("Letter headings"), headings))
            form.set("headings", headings);
        end_form_grid();
    }
    return run_on_ok(state, dialog, "idx", true);
}

// Marks index entries and stays open after each one, so several can be marked in a row. It has its
// own buttons instead of run_on_ok, because a successful command must not close it. A success is
// told in the form's "message", a refusal in dialog.memory's.
bool mark_entry_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    if (begin_form_grid("xe")) {
        form_row(tr_noop("Main entry:"));
        std::string entry = text(form, "entry");
        if (form_text_field(state, "xe.entry", entry, 220))
            form.set("entry", entry);
        form_row(tr_noop("Subentry:"));
        std::string sub = text(form, "subentry");
        if (form_text_field(state, "xe.subentry", sub, 220))
            form.set("subentry", sub);
        end_form_grid();
    }
    section_heading(tr_noop("Options"));
    // Taken before the radio buttons are drawn, so the fields beside them follow a click from the
    // next frame on.
    const std::string option = text(form, "option");
    mirrored_row("xe_see", {[&] { (void)form_radio(state, "xe.optionSee", tr_noop("Cross-reference:"), form, "option", "see", false); },
                            [&] {
                                std::string see = text(form, "see");
                                ImGui::BeginDisabled(option != "see");
                                ImGui::SetNextItemWidth(160);
                                if (ImGui::InputText("##xe.see", &see))
                                    form.set("see", see);
                                record_form_control(state, "xe.see", option == "see");
                                ImGui::EndDisabled();
                            }});
    (void)form_radio(state, "xe.optionPage", tr_noop("Current page"), form, "option", "page");
    const std::vector<std::string> bookmarks = strings(form, "bookmarks");
    mirrored_row("xe_range", {[&] {
                                  // Without bookmarks there is no range to name, so this option
                                  // cannot be chosen.
                                  if (mirrored_radio(state, "xe.optionRange", tr_noop("Pages of bookmark:"), option == "range", false,
                                                     !bookmarks.empty()))
                                      form.set("option", "range");
                              },
                              [&] {
                                  std::vector<FormChoice> choices;
                                  for (const std::string& b : bookmarks)
                                      choices.push_back({b, b});
                                  (void)choice_combo(state, "xe_bm", choices, form, "bookmark", 140, option == "range");
                              }});
    section_heading(tr_noop("Page number style"));
    mirrored_row("xe_style", {[&] {
                                  bool bold = form_flag(form, "bold", false);
                                  if (form_checkbox(state, "xe.bold", tr_noop("Bold"), bold))
                                      form.set("bold", bold);
                              },
                              [&] {
                                  bool italic = form_flag(form, "italic", false);
                                  if (form_checkbox(state, "xe.italic", tr_noop("Italic"), italic))
                                      form.set("italic", italic);
                              }});
    form_text(text(form, "message"));
    form_message_label(state, text(dialog.memory, "message"));
    ImGui::Dummy(ImVec2(0, 8));
    // The main entry decides whether marking is possible. It is trimmed as in refs_command, so
    // blanks alone do not count.
    const bool can_mark = !trimmed(form, "entry").empty();
    bool mark = false, mark_all = false, close = false;
    mirrored_row("xe_buttons", {[&] { mark = button(state, tr_noop("Mark"), "xe.mark", can_mark); },
                                [&] { mark_all = button(state, tr_noop("Mark All"), "xe.markAll", can_mark); },
                                [&] { close = button(state, tr_noop("Close"), "xe.close"); }});
    // Escape is handled here because this state does not use form_ok_cancel. While a field is
    // being edited it closes nothing, and a key held down does not count again.
    if (close || (!ImGui::IsAnyItemActive() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)))
        return true;
    if (mark || mark_all) {
        // For the "markEntry" state refs_command always returns a command, so it is used without a
        // check. Mark All is the same request with "all" added.
        std::optional<RefsCommand> command = refs_command(form);
        if (mark_all)
            command->params.set("all", true);
        const TabResult ran = dispatch_command(state, command->id, command->params);
        dialog.memory.set("message", ran ? std::string() : ran.error());
        if (ran) {
            // The answer may say how many entries were marked; without a usable number it counts
            // as one. 1 gives "Entry marked.", 4 gives "4 entries marked."
            const json::Value* marked = ran->get("marked");
            const std::uint64_t n = marked && marked->as_f64() ? static_cast<std::uint64_t>(*marked->as_f64()) : 1;
            const std::string count = std::to_string(n);
            form.set("message", n == 1 ? std::string(tr("Entry marked."))
                                       : tr_fill(tr("{n} entries marked."), std::array<FillArgument, 1>{{{"n", count}}}));
        }
    }
    return false;
}

// Returns a copy, so that sources_body can go on using its rows after a command has changed the
// document's list.
std::vector<doc::Source> document_sources(const AppState& state) { return *state.session.document.sources; }

// One row of the source list, with empty parts left out. Author, year 2020, title and tag give
// "Author (2020) · Title [Tag]"; with the tag alone it reads "(no author) [Tag]".
std::string source_line(const doc::Source& s)
{
    std::string line = s.author.empty() ? std::string(tr("(no author)")) : s.author;
    if (!s.year.empty())
        line += " (" + s.year + ")";
    if (!s.title.empty())
        line += " · " + s.title;
    return line + " [" + s.tag + "]";
}

// Lists the document's sources and leads to the form for one of them. Delete and Insert Citation
// each run a command directly, naming the source by its tag; New and Edit replace the form with a
// "source" one that comes back here.
bool sources_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const std::vector<doc::Source> sources = document_sources(state);
    column_label(tr_noop("Sources in this document:"));
    std::vector<std::string> lines;
    for (const doc::Source& s : sources)
        lines.push_back(source_line(s));
    const std::optional<std::size_t> selected = selected_index(form, sources.size());
    if (const auto picked = rows_list(state, "src_list", lines, selected, tr_noop("No sources yet."), 380, 160))
        form.set("selected", static_cast<std::uint64_t>(*picked));
    ImGui::Dummy(ImVec2(0, 6));
    const bool any = selected.has_value();
    // The form for the next state waits here until all buttons are drawn, so the rest of the row
    // still works on the list's own form.
    std::optional<json::Value> next;
    bool close = false;
    mirrored_row("src_buttons",
                 {[&] {
                      if (button(state, tr_noop("New…"), "src.new"))
                          next = source_form(empty_source(), false, false, true);
                  },
                  [&] {
                      if (button(state, tr_noop("Edit…"), "src.edit", any))
                          next = source_form(jsonform::source_to_json(sources[*selected]), true, false, true);
                  },
                  [&] {
                      if (button(state, tr_noop("Delete"), "src.delete", any)) {
                          // The index is used on the copy made at the top, so it still means the
                          // same source while the command alters the document. A refusal goes to
                          // state.notices, as this state draws no message line.
                          const TabResult ran = dispatch_command(state, "references.sources",
                                                                 json::Value::object({{"remove", sources[*selected].tag}}));
                          if (!ran)
                              state.notices.push_back(ran.error());
                          // After a deletion the same index would mean the following source, so
                          // nothing stays chosen.
                          form.set("selected", nullptr);
                      }
                  },
                  [&] {
                      if (button(state, tr_noop("Insert Citation"), "src.cite", any)) {
                          const TabResult ran = dispatch_command(state, "references.citation",
                                                                 json::Value::object({{"tag", sources[*selected].tag}}));
                          if (!ran)
                              state.notices.push_back(ran.error());
                          // The window closes whether or not the citation could be inserted, which
                          // is why the refusal goes to the notices and not into the dialog.
                          close = true;
                      }
                  }});
    ImGui::Dummy(ImVec2(0, 8));
    // The button is named first in the "or" so that it is drawn even when Insert Citation has
    // already set `close`; the other way round, short-circuiting would skip it for that frame.
    mirrored_row("src_close", {[&] { close = button(state, tr_noop("Close"), "src.close") || close; }});
    if (next)
        form = std::move(*next);
    return close || (!ImGui::IsAnyItemActive() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false));
}

bool source_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    // Points into the form, so it is fetched again after set has added the member. Near the end
    // the whole form may be replaced, and the pointer must not be used past that.
    json::Value* source = form.get("source");
    if (!source || !source->is_object()) {
        form.set("source", empty_source());
        source = form.get("source");
    }
    const std::string kind = text(*source, "kind");
    const bool edit = form_flag(form, "edit", false);
    if (begin_form_grid("src")) {
        form_row(tr_noop("Source type:"));
        std::vector<FormChoice> kinds;
        for (const SourceKind& k : kSourceKinds)
            kinds.push_back({k.value, k.label});
        (void)choice_combo(state, "src_kind", kinds, *source, "kind", 200);
        // The rows follow the type chosen in this frame. Changing the type changes the rows alone:
        // nothing here clears a value typed into a field that is no longer shown, and the whole
        // source goes out with the command.
        for (std::string_view key : source_field_rows(text(*source, "kind"), form_flag(form, "showAll", false))) {
            form_row(std::string(tr(field_label(kind, key))) + ":");
            std::string value = text(*source, key);
            // Citations and deletions name a source by its tag, and an edited source is sent with
            // the same "add" request as a new one. The tag therefore stays fixed while editing and
            // is free for a new source.
            const bool locked = key == "tag" && edit;
            const std::string_view hint = key == "tag" ? tr_noop("Made from the author and year when empty")
                                          : key == "author" ? tr_noop("Last, First; Last, First") : std::string_view();
            const std::string hint_text = form_hint(hint);
            ImGui::BeginDisabled(locked);
            ImGui::SetNextItemWidth(260);
            // Field ids are made from the key, so a field keeps its identity when another type
            // moves it to a different row.
            const std::string id = "src." + std::string(key);
            if (ImGui::InputTextWithHint(("##" + id).c_str(), hint_text.c_str(), &value))
                source->set(std::string(key), value);
            record_form_control(state, id, !locked);
            ImGui::EndDisabled();
        }
        end_form_grid();
    }
    bool all = form_flag(form, "showAll", false);
    if (form_checkbox(state, "src.showAll", tr_noop("Show every bibliography field"), all))
        form.set("showAll", all);
    form_message_label(state, text(dialog.memory, "message"));
    ImGui::Dummy(ImVec2(0, 8));
    const DialogButtons buttons = form_ok_cancel(state, "src", true);
    const bool back = form_flag(form, "back", false);
    // Cancel goes back to where the form was opened from: the source list with nothing chosen, or
    // out of the dialog when it was opened on its own.
    if (buttons.cancel) {
        if (!back)
            return true;
        form = json::Value::object({{"refs", "sources"}, {"selected", nullptr}});
        return false;
    }
    if (!buttons.confirm)
        return false;
    // A "source" form always yields a command, a citation with "cite" set and an addition without,
    // so the result is used unchecked.
    const std::optional<RefsCommand> command = refs_command(form);
    const TabResult ran = dispatch_command(state, command->id, command->params);
    // A refusal leaves the form as typed, with the command's text above the buttons, so it can be
    // corrected and sent again.
    if (!ran) {
        dialog.memory.set("message", ran.error());
        return false;
    }
    dialog.memory.set("message", "");
    if (!back)
        return true;
    form = json::Value::object({{"refs", "sources"}, {"selected", nullptr}});
    return false;
}

// ---- Table of contents -------------------------------------------------------------------------

constexpr std::string_view kTocKeys[] = {"pageNumbers", "rightAlign", "leader", "hyperlinks", "levels",
                                         "headingStyles", "outlineLevels", "tcFields", "styleLevels"};

// Recognises the headings and contents styles by the start of the id or of the name. The case
// matters: "Heading" and "TOC" in ids, "heading" and "toc" in names.
bool is_heading_or_toc(const doc::Style& style)
{
    return style.id.starts_with("Heading") || style.id.starts_with("TOC") || style.name.starts_with("heading") ||
           style.name.starts_with("toc");
}

// The default contents options, without a "refs" tag, since they serve both as the main state's
// form and as the nested "form" of the options and styles states. Whoever makes them the main form
// has to add the tag.
json::Value toc_form(const AppState& state)
{
    // The other paragraph styles may be given a level of their own; none has one at first.
    json::Value styles = json::Value::array();
    // Each remaining style becomes a pair of name and level, with the id for a style without a
    // name. Headings and contents styles are left out.
    for (const doc::Style& style : state.session.document.styles->styles)
        if (style.kind == doc::StyleKind::Paragraph && !style.hidden && !is_heading_or_toc(style))
            styles.push(json::Value::array({style.name.empty() ? style.id : style.name, static_cast<std::uint64_t>(0)}));
    return json::Value::object({{"pageNumbers", true}, {"rightAlign", true}, {"leader", "dot"}, {"hyperlinks", true},
                                {"levels", static_cast<std::uint64_t>(3)}, {"headingStyles", true},
                                {"outlineLevels", true}, {"tcFields", false}, {"styleLevels", std::move(styles)}});
}

// The members of a contents form, taken out of a flat state or a nested "form".
json::Value toc_members(const json::Value& from)
{
    // Copies just the keys in kTocKeys, so "refs" and other state members do not come along. A key
    // that is absent stays absent, and the readers then use their own defaults.
    json::Value out = json::Value::object();
    for (std::string_view key : kTocKeys)
        if (const json::Value* v = from.get(key))
            out.set(std::string(key), *v);
    return out;
}

void with_tag(json::Value& form, std::string_view tag)
{
    form.set("refs", tag);
}

// The rows of the contents form that every page of it shares: levels, page numbers, leader, links.
void toc_main_rows(AppState& state, json::Value& form)
{
    // Draws one checkbox bound to a form member and returns its value after any click, so the rows
    // below can depend on it in the same frame. A missing member counts as true, as it does in
    // refs_command for the keys used here.
    const auto flag = [&](std::string_view key, std::string_view id, std::string_view english) {
        bool value = form_flag(form, key, true);
        if (form_checkbox(state, id, english, value))
            form.set(std::string(key), value);
        return value;
    };
    const bool numbers = flag("pageNumbers", "toc.pageNumbers", tr_noop("Show page numbers"));
    // Turning page numbers off greys the alignment but does not change it, so the old choice is
    // back when they are turned on again. The leader needs both.
    ImGui::BeginDisabled(!numbers);
    const bool right = flag("rightAlign", "toc.rightAlign", tr_noop("Page numbers at the right margin"));
    ImGui::EndDisabled();
    mirrored_row("toc_leader_row", {[&] {
                     ImGui::AlignTextToFramePadding();
                     column_label(tr_noop("Tab leader:"));
                 },
                 [&] { (void)choice_combo(state, "toc_leader", kLeaders, form, "leader", 150, numbers && right); }});
    (void)flag("hyperlinks", "toc.hyperlinks", tr_noop("Use hyperlinks instead of page numbers"));
    mirrored_row("toc_levels", {[&] {
                     ImGui::AlignTextToFramePadding();
                     column_label(tr_noop("Levels:"));
                 },
                 [&] {
                     int levels = static_cast<int>(whole_member(form, "levels", 1, 9));
                     ImGui::SetNextItemWidth(80);
                     if (ImGui::DragInt("##toc.levels", &levels, 0.1f, 1, 9, "%d", ImGuiSliderFlags_AlwaysClamp))
                         form.set("levels", static_cast<std::uint64_t>(std::clamp(levels, 1, 9)));
                     record_form_control(state, "toc.levels", true);
                 }});
}

bool toc_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    toc_main_rows(state, form);
    ImGui::Dummy(ImVec2(0, 4));
    mirrored_row("toc_buttons", {[&] {
                     if (button(state, tr_noop("Options…"), "toc.options")) {
                         // The members are kept twice: as the nested form, which the options state
                         // edits in place, and as "saved" in dialog.memory, which its Cancel puts
                         // back.
                         const json::Value members = toc_members(form);
                         dialog.memory.set("saved", members);
                         form = json::Value::object({{"refs", "tocOptions"}, {"form", members}});
                     }
                 },
                 [&] {
                     if (button(state, tr_noop("Modify…"), "toc.modify"))
                         form = json::Value::object({{"refs", "tocStyles"}, {"form", toc_members(form)},
                                                     {"level", static_cast<std::uint64_t>(1)}});
                 }});
    // One of the buttons has just replaced the form with another state's. refs_command would find
    // nothing to run in it, so the closing row is left out for this frame.
    if (text(form, "refs") != "toc")
        return false;
    return run_on_ok(state, dialog, "toc", true);
}

bool toc_options_body(AppState& state, Dialog& dialog)
{
    // The options live in a nested form, so the state's own "refs" does not mix with them. If the
    // member is missing or not an object, the defaults are put in and the pointer is fetched
    // again.
    json::Value* nested = dialog.form.get("form");
    if (!nested || !nested->is_object()) {
        dialog.form.set("form", toc_form(state));
        nested = dialog.form.get("form");
    }
    json::Value& form = *nested;
    section_heading(tr_noop("Build table of contents from:"));
    const auto flag = [&](std::string_view key, std::string_view id, std::string_view english) {
        // Everything is on by default except the table entry fields. refs_command uses the same
        // defaults, so a missing member is sent the way it is shown.
        bool value = form_flag(form, key, key != "tcFields");
        if (form_checkbox(state, id, english, value))
            form.set(std::string(key), value);
    };
    flag("headingStyles", "toc.headingStyles", tr_noop("Styles"));
    flag("outlineLevels", "toc.outlineLevels", tr_noop("Outline levels"));
    flag("tcFields", "toc.tcFields", tr_noop("Table entry fields"));
    column_label(tr_noop("Other styles and their TOC level:"), ImGui::GetContentRegionAvail().x);
    json::Value* levels = form.get("styleLevels");
    ImGui::BeginChild("toc_styles_scroll", ImVec2(0, 180), true);
    if (levels && levels->is_array() && begin_form_grid("toc_styles")) {
        std::size_t row = 0;
        for (json::Value& entry : *levels->as_array()) {
            // An entry that is not a pair starting with a style name is skipped without taking a
            // row number, so the ids of the drawn rows run on without gaps.
            const json::Value* name = entry.is_array() && entry.as_array()->size() == 2 ? &(*entry.as_array())[0] : nullptr;
            if (!name || !name->is_string())
                continue;
            const std::string style(name->str());
            form_row(style);
            const std::optional<double> d = (*entry.as_array())[1].as_f64();
            // Level 0 stands for "not in the contents". A stored value outside 0 to 9 is brought
            // inside before it is shown, and a missing number counts as 0.
            int level = d ? static_cast<int>(std::clamp(*d, 0.0, 9.0)) : 0;
            ImGui::SetNextItemWidth(60);
            const std::string id = "toc.style." + std::to_string(row++);
            // A style without a level shows an empty field.
            if (ImGui::DragInt(("##" + id).c_str(), &level, 0.1f, 0, 9, level == 0 ? "" : "%d", ImGuiSliderFlags_AlwaysClamp))
                (*entry.as_array())[1] = json::Value(static_cast<std::uint64_t>(std::clamp(level, 0, 9)));
            record_form_control(state, id, true);
        }
        end_form_grid();
    }
    ImGui::EndChild();
    ImGui::Dummy(ImVec2(0, 8));
    const DialogButtons buttons = form_ok_cancel(state, "tocOptions", true);
    if (buttons.confirm || buttons.cancel) {
        // OK takes the edited options, Cancel the copy saved by toc_body, or the defaults if there
        // is none. `back` has to be a copy: `form` lies inside dialog.form, which is replaced two
        // lines below.
        json::Value back = buttons.confirm ? form : dialog.memory.get("saved") ? *dialog.memory.get("saved") : toc_form(state);
        back.set("refs", "toc");
        dialog.form = std::move(back);
    }
    return false;
}

// Lists the nine contents styles and opens the chosen one in the style editor. The contents
// options travel along untouched in "form" and are put back on Close.
bool toc_styles_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    column_label(tr_noop("Styles:"), ImGui::GetContentRegionAvail().x);
    const doc::StyleSheet& sheet = *state.session.document.styles;
    std::vector<std::string> rows;
    // There is a row for each level from 1 to 9, whether the document has the style or not. The
    // row number then gives the level, and a missing or nameless style is shown as "TOC 3", for
    // example.
    for (int n = 1; n <= 9; ++n) {
        const std::string id = "TOC" + std::to_string(n);
        const auto found = std::find_if(sheet.styles.begin(), sheet.styles.end(), [&](const doc::Style& s) { return s.id == id; });
        rows.push_back(found != sheet.styles.end() && !found->name.empty() ? found->name : "TOC " + std::to_string(n));
    }
    // Levels count from 1 and rows from 0, hence the -1 here and the +1 when a row is picked.
    // whole_member keeps the level within 1 to 9, so rows[level - 1] exists.
    const std::size_t level = whole_member(form, "level", 1, 9);
    if (const auto picked = rows_list(state, "toc_style_list", rows, level - 1, "", 300, 200))
        form.set("level", static_cast<std::uint64_t>(*picked + 1));
    ImGui::Dummy(ImVec2(0, 8));
    bool modify = false, close = false;
    mirrored_row("toc_styles_buttons", {[&] { modify = button(state, tr_noop("Modify…"), "tocStyles.modify"); },
                                        [&] { close = button(state, tr_noop("Close"), "tocStyles.close"); }});
    // Escape leads back to the contents state like Close does; it does not close the window.
    const bool escape = !ImGui::IsAnyItemActive() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    if (modify) {
        // The chosen contents style opens in the style editor, which takes the window; a document
        // without that style says so here.
        if (std::optional<Dialog> editor = style_form_for(state, "TOC" + std::to_string(level))) {
            state.dialog = std::move(editor);
            return true;
        }
        dialog.memory.set("message", tr_fill(tr("The document has no style {style}."),
                                             std::array<FillArgument, 1>{{{"style", rows[level - 1]}}}));
    }
    form_message_label(state, text(dialog.memory, "message"));
    if (close || escape) {
        // Copied out before dialog.form is replaced, since `nested` points into it. Without a
        // usable nested form the defaults take its place.
        const json::Value* nested = form.get("form");
        json::Value back = nested && nested->is_object() ? *nested : toc_form(state);
        back.set("refs", "toc");
        dialog.form = std::move(back);
    }
    return false;
}

}

// Builds the first form for the command called `name`, or returns nothing for a name it does not
// know, so a caller can try elsewhere. The tag in the form can differ from the name:
// "sourceManager" opens the "sources" state. States reached from inside a dialog, such as
// "newLabel" or "tocOptions", cannot be opened here.
std::optional<Dialog> refs_dialog_open(AppState& state, std::string_view name)
{
    json::Value form;
    if (name == "caption") {
        std::vector<std::string> labels(std::begin(kBuiltInLabels), std::end(kBuiltInLabels));
        for (std::string& label : caption_labels(state.ui))
            labels.push_back(std::move(label));
        form = caption_form(labels);
    } else if (name == "crossReference") {
        form = json::Value::object({{"refs", "crossRef"}, {"to", "heading"}, {"show", "text"}, {"targets", json::Value::array()},
                                    {"selected", nullptr}});
        // Asks the engine for the headings right away, so the list is filled when the dialog first
        // appears.
        cross_reference_retarget(state, form);
    } else if (name == "index") {
        form = json::Value::object({{"refs", "index"}, {"kind", "indented"}, {"columns", static_cast<std::uint64_t>(2)},
                                    {"rightAlign", true}, {"leader", "dot"}, {"headings", false}});
    } else if (name == "markEntry") {
        std::vector<std::string> bookmarks;
        for (const doc::BookmarkEntry& b : doc::bookmark_list(state.session.document))
            bookmarks.push_back(b.name);
        std::string entry = engine::selected_text(state.session);
        // The selected text is offered as the main entry unless it is longer than 255 bytes or
        // spans lines; then the field starts empty, not cut short.
        if (entry.size() > 255 || entry.find('\n') != std::string::npos)
            entry.clear();
        form = json::Value::object({{"refs", "markEntry"}, {"entry", entry}, {"subentry", ""}, {"option", "page"},
                                    {"see", ""}, {"bookmark", bookmarks.empty() ? std::string() : bookmarks.front()},
                                    {"bookmarks", string_array(bookmarks)}, {"bold", false}, {"italic", false},
                                    {"message", ""}});
    } else if (name == "sourceManager") {
        form = json::Value::object({{"refs", "sources"}, {"selected", nullptr}});
    } else if (name == "toc") {
        form = toc_form(state);
        with_tag(form, "toc");
    } else if (name == "createSource") {
        // Opened on its own, the form inserts a citation of the new source and then closes, since
        // there is no list to return to.
        form = source_form(empty_source(), false, true, false);
    } else {
        return std::nullopt;
    }
    return Dialog{"refs", std::move(form), json::Value::object()};
}

// Turns the state's tag back into a dialog name, undoing the differences refs_dialog_open makes:
// "crossRef" gives "crossReference", "sources" gives "sourceManager". A "source" form has two
// names, depending on "edit". Other tags serve as names themselves.
std::string refs_dialog_name(const Dialog& dialog)
{
    const std::string tag = json_string_or_empty(dialog.form, "refs");
    if (tag == "crossRef")
        return "crossReference";
    if (tag == "sources")
        return "sourceManager";
    if (tag == "source")
        return form_flag(dialog.form, "edit", false) ? "editSource" : "createSource";
    return tag;
}

// The title follows the state, so it changes as the window moves from one form to another. An
// unknown tag shares "Caption" with the caption state.
std::string_view refs_dialog_title(const Dialog& dialog)
{
    const std::string tag = json_string_or_empty(dialog.form, "refs");
    if (tag == "newLabel")
        return tr_noop("New Label");
    if (tag == "crossRef")
        return tr_noop("Cross-reference");
    if (tag == "index")
        return tr_noop("Index");
    if (tag == "markEntry")
        return tr_noop("Mark Index Entry");
    if (tag == "sources")
        return tr_noop("Source Manager");
    if (tag == "source")
        return form_flag(dialog.form, "edit", false) ? tr_noop("Edit Source") : tr_noop("Create Source");
    if (tag == "toc")
        return tr_noop("Table of Contents");
    if (tag == "tocOptions")
        return tr_noop("Table of Contents Options");
    if (tag == "tocStyles")
        return tr_noop("Contents Styles");
    return tr_noop("Caption");
}

// Shows how a caption would begin, with the first number of the chosen format. "Figure" with roman
// numbers, a chapter and "-" gives "Figure 1-i"; with the label left out it is "1-i". The chapter
// stands as 1 whatever the document contains.
std::string caption_sample(const json::Value& form)
{
    std::string out;
    if (!form_flag(form, "excludeLabel", false))
        out = json_string_or_empty(form, "label") + " ";
    if (form_flag(form, "chapter", false))
        out += "1" + json_string_or_empty(form, "separator");
    const std::string format = json_string_or_empty(form, "format");
    out += format == "roman" ? "i" : format == "ROMAN" ? "I" : format == "alphabetic" ? "a" : format == "ALPHABETIC" ? "A" : "1";
    return out;
}

// Turns a form into its command without touching the document or the dialog, so run_on_ok can call
// it in each frame. Nothing comes back for a state that runs no command of its own, such as
// "sources" or "tocOptions", or for a cross-reference without a chosen item.
std::optional<RefsCommand> refs_command(const json::Value& form)
{
    const std::string tag = json_string_or_empty(form, "refs");
    if (tag == "caption") {
        json::Value params = json::Value::object({{"label", text(form, "label")},
                                                  {"text", trimmed(form, "text")},
                                                  {"position", text(form, "position")},
                                                  {"excludeLabel", form_flag(form, "excludeLabel", false)},
                                                  {"format", text(form, "format")}});
        // The level and separator go along just with a chapter number; "chapter" in the request is
        // the heading level, not a flag as it is in the form.
        if (form_flag(form, "chapter", false)) {
            params.set("chapter", whole_member(form, "chapterLevel", 1, 9));
            params.set("separator", text(form, "separator"));
        }
        return RefsCommand{"references.caption", std::move(params)};
    }
    if (tag == "crossRef") {
        const std::vector<std::string> targets = strings(form, "targets");
        const std::optional<std::size_t> selected = selected_index(form, targets.size());
        if (!selected)
            return std::nullopt;
        // The target is sent as the text of the chosen row, not as its number.
        return RefsCommand{"insert.crossReference", json::Value::object({{"to", text(form, "to")},
                                                                          {"target", targets[*selected]},
                                                                          {"show", text(form, "show")}})};
    }
    if (tag == "index")
        return RefsCommand{"references.index", json::Value::object({{"type", text(form, "kind")},
                                                                     {"columns", whole_member(form, "columns", 1, 4)},
                                                                     {"rightAlign", form_flag(form, "rightAlign", true)},
                                                                     {"tabLeader", text(form, "leader")},
                                                                     {"headings", form_flag(form, "headings", false)}})};
    if (tag == "markEntry") {
        json::Value params = json::Value::object({{"entry", trimmed(form, "entry")},
                                                  {"bold", form_flag(form, "bold", false)},
                                                  {"italic", form_flag(form, "italic", false)}});
        // An empty subentry is left out of the request instead of being sent as empty text.
        if (const std::string sub = trimmed(form, "subentry"); !sub.empty())
            params.set("subentry", sub);
        // The three options exclude one another, so at most one of the two members is added.
        // "page", or a range without a bookmark, adds neither.
        const std::string option = text(form, "option");
        if (option == "see")
            params.set("crossReference", trimmed(form, "see"));
        else if (option == "range" && !text(form, "bookmark").empty())
            params.set("bookmark", text(form, "bookmark"));
        return RefsCommand{"references.markEntry", std::move(params)};
    }
    if (tag == "toc") {
        json::Value params = json::Value::object({{"levels", whole_member(form, "levels", 1, 9)},
                                                  {"pageNumbers", form_flag(form, "pageNumbers", true)},
                                                  {"rightAlign", form_flag(form, "rightAlign", true)},
                                                  {"tabLeader", text(form, "leader")},
                                                  {"hyperlinks", form_flag(form, "hyperlinks", true)},
                                                  {"headingStyles", form_flag(form, "headingStyles", true)},
                                                  {"outlineLevels", form_flag(form, "outlineLevels", true)},
                                                  {"tcFields", form_flag(form, "tcFields", false)}});
        // Only the styles given a level go: a style at 0 has none.
        json::Value levels = json::Value::object();
        if (const json::Value* list = form.get("styleLevels"); list && list->is_array())
            for (const json::Value& entry : *list->as_array())
                if (entry.is_array() && entry.as_array()->size() == 2 && (*entry.as_array())[0].is_string()) {
                    const std::optional<double> d = (*entry.as_array())[1].as_f64();
                    // A level outside 1 to 9 is dropped here. From pairs with levels 0 and 2, just
                    // the second is sent, as a member with the style's name and the value 2.
                    if (d && *d >= 1 && *d <= 9)
                        levels.set(std::string((*entry.as_array())[0].str()), static_cast<std::uint64_t>(*d));
                }
        // With no style given a level, the member is left out altogether.
        if (!levels.as_object()->empty())
            params.set("styleLevels", std::move(levels));
        return RefsCommand{"references.toc", std::move(params)};
    }
    if (tag == "source") {
        const json::Value* source = form.get("source");
        const json::Value value = source && source->is_object() ? *source : empty_source();
        // With "cite" set the whole source travels inside the citation request, unlike in the
        // source list, where an existing source is cited by its tag alone.
        if (form_flag(form, "cite", false))
            return RefsCommand{"references.citation", json::Value::object({{"source", value}})};
        return RefsCommand{"references.sources", json::Value::object({{"add", value}})};
    }
    return std::nullopt;
}

// The keys of the rows to draw: the type's own fields first, then the remaining ones on request,
// and the tag last. The views point into the static tables, so they stay valid after the call.
std::vector<std::string_view> source_field_rows(std::string_view kind, bool show_all)
{
    std::vector<std::string_view> rows;
    for (const auto& [key, label] : kind_of(kind).fields)
        rows.push_back(key);
    if (show_all)
        for (const auto& [key, label] : kAllSourceFields)
            if (key != "tag" && std::find(rows.begin(), rows.end(), key) == rows.end())
                rows.push_back(key);
    rows.push_back("tag");
    return rows;
}

// Fills the list of items for the type in "to" and resets what depends on it. It is needed at
// opening and after each change of type, as the old targets belong to the old type.
void cross_reference_retarget(AppState& state, json::Value& form)
{
    // Without a target the command answers with the possible ones, and `ask` puts the undo history
    // back afterwards.
    const json::Value answer = ask(state, "insert.crossReference", json::Value::object({{"to", text(form, "to")}}));
    json::Value targets = json::Value::array();
    if (answer.is_array())
        for (const json::Value& v : *answer.as_array())
            if (v.is_string())
                targets.push(v);
    const bool any = targets.is_array() && !targets.as_array()->empty();
    form.set("targets", std::move(targets));
    // The earlier choice may not exist for the new type: "number" is offered for captions but not
    // for headings. "text" exists for all of them.
    form.set("show", "text");
    // The first item is chosen if there is one. Otherwise null is stored, which selected_index
    // reads as none, and Insert stays disabled.
    form.set("selected", any ? json::Value(static_cast<std::uint64_t>(0)) : json::Value());
}

bool refs_dialog_body(AppState& state, Dialog& dialog)
{
    // The tag is copied before a body runs. A body that switches state changes the form, and the
    // new state is drawn from the next frame on.
    const std::string tag = json_string_or_empty(dialog.form, "refs");
    if (tag == "caption")
        return caption_body(state, dialog);
    if (tag == "newLabel")
        return new_label_body(state, dialog);
    if (tag == "crossRef")
        return cross_reference_body(state, dialog);
    if (tag == "index")
        return index_body(state, dialog);
    if (tag == "markEntry")
        return mark_entry_body(state, dialog);
    if (tag == "sources")
        return sources_body(state, dialog);
    if (tag == "toc")
        return toc_body(state, dialog);
    if (tag == "tocOptions")
        return toc_options_body(state, dialog);
    if (tag == "tocStyles")
        return toc_styles_body(state, dialog);
    if (tag == "source")
        return source_body(state, dialog);
    return true;  // a state this window cannot draw closes
}

}

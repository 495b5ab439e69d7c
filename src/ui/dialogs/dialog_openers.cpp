/*
 * Turns a dialog's public name into a dialog ready to show. One list says which names are answered
 * here, and a chain of comparisons builds the dialog for each, so a new name has to go into both.
 * The "ui.dialog" command and the session's request queue both come through these two steps and
 * store the result in the application state's slot themselves. Requests that carry details of
 * their own, such as which recovery copy is meant, are built straight from the request instead,
 * because the chain sees nothing but the name.
 */
#include "ui/dialogs/dialog_openers.h"

#include "ui/dialogs/autocorrect/autocorrect_dialog.h"
#include "ui/dialogs/borders/borders_dialog.h"
#include "ui/dialogs/customize/customize_keyboard_dialog.h"
#include "ui/dialogs/customize/customize_ribbon_dialog.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/find/find_dialog.h"
#include "ui/dialogs/font/font_dialog.h"
#include "ui/dialogs/insert/bookmark_dialog.h"
#include "ui/dialogs/protect/password_dialogs.h"
#include "ui/dialogs/protect/restrict_pane.h"
#include "ui/dialogs/insert/columns_dialog.h"
#include "ui/dialogs/insert/content_control_dialog.h"
#include "ui/dialogs/insert/field_dialog.h"
#include "ui/dialogs/insert/hyperlink_dialog.h"
#include "ui/dialogs/insert/icons_dialog.h"
#include "ui/dialogs/insert/organizer_dialog.h"
#include "ui/dialogs/insert/symbol_dialog.h"
#include "ui/dialogs/lists/list_levels_dialog.h"
#include "ui/dialogs/mailings/envelopes_labels_dialog.h"
#include "ui/dialogs/mailings/merge_dialogs.h"
#include "ui/dialogs/mailings/recipient_list_dialog.h"
#include "ui/dialogs/objects/chart_data_dialog.h"
#include "ui/dialogs/objects/smartart_dialog.h"
#include "ui/dialogs/table/sort_dialog.h"
#include "ui/dialogs/text/hyphenation_dialog.h"
#include "ui/dialogs/text/line_numbers_dialog.h"
#include "ui/dialogs/text/enclose_dialog.h"
#include "ui/dialogs/text/phonetic_dialog.h"
#include "ui/dialogs/proofing/dictionary_downloads.h"
#include "ui/dialogs/text/wordcount_dialog.h"
#include "ui/dialogs/notes/note_options_dialog.h"
#include "ui/dialogs/objects/alt_text_dialog.h"
#include "ui/dialogs/page/page_numbers_dialog.h"
#include "ui/dialogs/page/page_setup_dialog.h"
#include "ui/dialogs/para/paragraph_dialog.h"
#include "ui/dialogs/paste/paste_special_dialog.h"
#include "ui/dialogs/references/refs_dialog.h"
#include "ui/dialogs/review/compare_dialog.h"
#include "ui/dialogs/review/track_options_dialog.h"
#include "ui/dialogs/tabs/tabs_dialog.h"
#include "ui/dialogs/styles/style_dialogs.h"
#include "ui/dialogs/table/insert_table.h"
#include "ui/dialogs/table/table_properties_dialog.h"
#include "ui/dialogs/table/table_style_dialog.h"
#include "ui/ribbon/chart_type_picker.h"
#include "ui/dialogs/view/zoom_watermark_dialogs.h"
#include "ui/dialogs/feedback/feedback_dialog.h"
#include "ui/dialogs/feedback/local_reports.h"
#include "ui/dialogs/ocr/text_from_image.h"
#include "ui/panes/agents_pane.h"
#include "ui/panes/translate_panel.h"
#include "ui/frame/app_state.h"

#include <algorithm>
#include <utility>

namespace calvera::ui {

// A missing key and a value of another type both read as empty text, so a caller cannot tell them
// from a string that is empty. The result is a copy and does not depend on the object afterwards.
std::string json_string_or_empty(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

// Gives 0 for a missing key and for a value that is no number, the same as for a stored 0. A
// caller to whom the difference matters has to look at the key itself.
float json_number_as_f32(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    const std::optional<double> d = v ? v->as_f64() : std::nullopt;
    return d ? static_cast<float>(*d) : 0.0f;
}

namespace {

// Every name the opener answers for, including the page aliases.
constexpr std::string_view kNames[] = {"about", "asianTypography", "bookmark", "borders", "columns", "contributors", "find", "font", "goto", "models", "noteOptions", "pageBorders", "shading",
                                       "pageSetup", "pageNumberFormat", "altText", "paragraph", "pasteSpecial", "replace", "tabs", "symbol", "specialCharacters", "field", "defineList",
                                       "tableProperties", "manageStyles", "modifyStyle", "newStyle",
                                       "insertTable", "newTableStyle", "modifyTableStyle",
                                       "customizeKeyboard", "customizeRibbon", "customizeQuickAccess",
                                       "discardRecovery", "encryptPassword", "autoCorrect",
                                       "restrictEditing", "zoom", "watermark",
                                       "textFromImage", "aiAgents", "feedbackReport", "feedbackPreview", "feedbackMessage",
                                       "trackChangesOptions", "compare", "combine", "caption", "crossReference",
                                       "index", "markEntry", "sourceManager", "createSource", "toc",
                                       "recipientList", "newRecipientList", "findRecipient", "insertMergeField",
                                       "checkErrors", "matchFields", "ruleIf", "ruleSkipIf", "envelopes", "labels", "link", "controlProperties", "templates", "organizer",
                                       // Only a workbook of several sheets opens it, with the load to repeat.
                                       "selectTable", "translate",
                                       "hyphenation", "manualHyphenation", "lineNumbers", "wordCount", "phonetic", "tableSort", "chartData", "insertChart", "changeChartType", "insertSmartArt", "icons", "enclose",
                                       "proofingDictionaries", "localReport", "answerReport"};

}

// Matches the exact spelling, capitals included, in a list that needs no order. True means that
// the name belongs here, not that a dialog will come of it: dialog_for_name can still return none.
bool dialog_name_known(std::string_view name)
{
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// Builds a dialog and hands it to the caller, who stores it. None means there is nothing new to
// put in the slot, and both callers then leave the slot alone. Several names lead to one dialog
// with a different starting page, so the name asked for and the kind of the result often differ.
std::optional<Dialog> dialog_for_name(AppState& state, std::string_view name)
{
    if (name == "about" || name == "contributors" || name == "models") {
        // Three names open one dialog and differ in the tab stored in its form: "about" gives 0,
        // "contributors" 1 and "models" 2.
        const std::uint64_t tab = name == "about" ? 0 : name == "contributors" ? 1 : 2;
        return Dialog{"about", json::Value::object({{"tab", tab}}), json::Value::object()};
    }
    if (name == "find" || name == "replace")
        return find_dialog_for_page(state, name);
    // The public name is all lower case, while the find dialog's page is spelled "goTo", so the
    // name cannot be passed through as it is for "find" and "replace".
    if (name == "goto")
        return find_dialog_for_page(state, "goTo");
    // The number is the page to start on: "borders" gives 0, "pageBorders" 1 and "shading" 2.
    if (name == "borders" || name == "pageBorders" || name == "shading")
        return borders_dialog_for_caret(state, name == "borders" ? 0 : name == "pageBorders" ? 1 : 2);
    if (name == "columns")
        return columns_dialog_open(state);
    if (name == "customizeRibbon" || name == "customizeQuickAccess")
        return customize_ribbon_dialog_open(state, name == "customizeRibbon" ? "ribbon" : "quickAccess");
    if (name == "customizeKeyboard")
        return customize_keyboard_dialog_open(state);
    // A pane, not a window: it opens beside the page and the dialog slot stays as it was.
    if (name == "restrictEditing") {
        open_restrict_pane(state);
        return std::nullopt;
    }
    if (name == "zoom")
        return zoom_dialog_open(state);
    if (name == "trackChangesOptions")
        return track_options_dialog_open(state);
    if (name == "compare" || name == "combine")
        return compare_dialog_open(state, name == "combine");
    // Asks the references opener about each name not answered above. None lets the chain go on,
    // which is how "hyphenation" gets past it. Names such as "caption" and "toc" have no
    // comparison of their own here and depend on this call.
    if (std::optional<Dialog> refs = refs_dialog_open(state, name))
        return refs;
    if (name == "hyphenation")
        return hyphenation_dialog_open(state);
    if (name == "manualHyphenation")
        return manual_hyphenation_start(state);
    if (name == "lineNumbers")
        return line_numbers_dialog_open(state);
    if (name == "wordCount")
        return word_count_dialog_open(state);
    if (name == "phonetic")
        return phonetic_dialog_open(state);
    if (name == "enclose")
        return enclose_dialog_open(state);
    if (name == "proofingDictionaries")
        return dictionaries_dialog_open();
    if (name == "tableSort")
        return sort_dialog_open(state);
    if (name == "insertSmartArt")
        return smartart_dialog_open();
    if (name == "insertChart" || name == "changeChartType")
        return chart_type_dialog_open(state, name == "changeChartType");
    if (name == "chartData")
        return chart_data_dialog_open(state);
    if (name == "watermark")
        return watermark_dialog_open(state);
    if (name == "recipientList" || name == "newRecipientList")
        return recipient_list_dialog_open(state, name == "newRecipientList");
    if (name == "findRecipient")
        return find_recipient_dialog_open();
    if (name == "link")
        return hyperlink_dialog_open();
    if (name == "icons")
        return icons_dialog_open();
    if (name == "templates")
        return templates_dialog_open(state);
    if (name == "organizer")
        return organizer_dialog_open(state, std::nullopt);
    if (name == "controlProperties")
        return control_properties_dialog_open(state);
    if (name == "envelopes")
        return envelopes_dialog_open();
    if (name == "labels")
        return labels_dialog_open();
    if (name == "insertMergeField")
        return insert_merge_field_dialog_open(state);
    if (name == "checkErrors")
        return check_errors_dialog_open(state);
    if (name == "matchFields")
        return match_fields_dialog_open(state);
    // Both rules share one dialog, told apart by the field keyword handed to it.
    if (name == "ruleIf" || name == "ruleSkipIf")
        return merge_rule_dialog_open(state, name == "ruleSkipIf" ? "SKIPIF" : "IF");
    if (name == "autoCorrect")
        return autocorrect_dialog_open(state);
    if (name == "encryptPassword")
        return encrypt_password_dialog_open(state);
    // By name alone there is no particular copy to ask about. A request from the queue does name
    // one, and open_requested_dialogs builds that dialog itself.
    if (name == "discardRecovery")
        return discard_recovery_dialog_open("", "");
    if (name == "bookmark")
        return bookmark_dialog_open(state);
    if (name == "symbol" || name == "specialCharacters")
        return symbol_dialog_open(state, name == "symbol" ? 0 : 1);
    if (name == "field")
        return field_dialog_open(state);
    if (name == "defineList")
        return list_levels_dialog_open(state);
    if (name == "noteOptions")
        return note_options_dialog_open(state);
    if (name == "pasteSpecial")
        return paste_special_dialog_open(state);
    if (name == "pageSetup")
        return page_setup_dialog_for_caret(state);
    // Compared with the dialog's own constant, while kNames spells its names out. The two texts
    // have to agree, since both callers turn away a name that the list lacks before it gets here.
    if (name == kPageNumbersDialog)
        return page_numbers_dialog_open(state);
    if (name == kAltTextDialog)
        return alt_text_dialog_open(state, "");
    if (name == "tabs")
        return tabs_dialog_for_caret(state);
    if (name == "tableProperties")
        return table_properties_dialog_open(state);
    // The name goes along because one opener serves both cases and has to know whether a style is
    // being made or changed.
    if (name == "newTableStyle" || name == "modifyTableStyle")
        return table_style_dialog_open(state, name);
    if (name == "insertTable")
        return insert_table_dialog_open();
    if (name == "newStyle" || name == "modifyStyle" || name == "manageStyles")
        return style_dialog_open(state, name);
    if (name == "font")
        return font_dialog_for_selection(state);
    if (name == "paragraph")
        return paragraph_dialog_for_selection(state, 0);
    // The same opener as for "paragraph", with 2 in place of 0 as its last argument.
    if (name == "asianTypography")
        return paragraph_dialog_for_selection(state, 2);
    // These open through their own flows, which store their window in the slot themselves.
    if (name == "textFromImage" || name == "aiAgents" || name == "translate" || name == "feedbackReport" ||
        name == "feedbackPreview" || name == "feedbackMessage" || name == "localReport" || name == "answerReport") {
        // What the flows return is ignored, because their outcome is read from the slot below. The
        // last branch takes whatever name is left, now "feedbackMessage"; a name added to the
        // condition above without a branch of its own would open that dialog.
        if (name == "textFromImage")
            (void)start_text_from_image(state);
        else if (name == "aiAgents")
            open_agents_pane(state);
        else if (name == "translate")
            (void)open_translate_panel(state);
        else if (name == "feedbackReport")
            (void)begin_feedback_report(state, ReportInput{ReportKind::UiString, {}, {}, {}, {}, "en", ""});
        else if (name == "feedbackPreview")
            open_feedback_preview(state);
        else if (name == "localReport")
            // Opened by name, a blank report, kept with the grammar reports.
            local_report_write(state, json::Value::object(), grammar_reports_folder().value_or(""));
        else if (name == "answerReport")
            show_answer_report(state, AnswerReport{{}, std::string(kRuleEngineName), std::string(kRuleEngineVersion),
                                                   irab_answer_provenance(kRuleEngineName, kRuleEngineVersion), {}});
        else
            state.dialog = Dialog{std::string(kFeedbackMessageDialog), json::Value::object({{"message", ""}}),
                                  json::Value::object()};
        // Takes back out what the flow stored, so that the caller can store it like any other
        // dialog. If the flow left the slot alone, a dialog already open there comes back instead,
        // and the caller puts it in again unchanged.
        return std::exchange(state.dialog, std::nullopt);
    }
    // Reached by "selectTable" too, which is in the list but has no branch, so asking for it by
    // name opens nothing.
    return std::nullopt;
}

// Goes through the session's queue once, in order, removing the requests it handles and leaving
// the others. Each dialog built replaces the one before it in the slot: with "font" and then
// "zoom" waiting, both requests are removed and Zoom is the one that shows.
void open_requested_dialogs(AppState& state)
{
    std::vector<json::Value>& requests = state.session.interface_requests;
    // The loop header does not advance, because erasing already yields the next request. Each path
    // through the body must therefore either step on or erase; one that did neither would loop for
    // ever.
    for (auto it = requests.begin(); it != requests.end();) {
        // Points into the request itself, so each branch below erases the request only after its
        // last use of this text.
        const json::Value* open = it->get("open");
        // A request that opens nothing, or whose "open" is no string, is of another sort and stays
        // in the queue.
        if (!open || !open->is_string()) {
            ++it;
            continue;
        }
        // "font.add" without a file asks for one: the desktop's chooser, where fonts are picked.
        if (open->str() == "addFont") {
            // Handled before the check of names, because "addFont" is not among them and would
            // otherwise stay in the queue to be met again in each frame.
            add_font_dialog(state);
            it = requests.erase(it);
            continue;
        }
        if (!dialog_name_known(open->str())) {
            ++it;
            continue;
        }
        // A dialog that cannot open here (no paragraph) leaves the slot as it was.
        // The paste command's request carries the clipboard's formats and texts to paste again.
        // The recovery list asks about one copy: its id and the document's name come along.
        if (open->str() == "discardRecovery") {
            // These special cases come before the general path, which passes on the name alone and
            // would lose the id and the document's name. A member the request lacks reads as empty
            // text.
            state.dialog = discard_recovery_dialog_open(json_string_or_empty(*it, "id"), json_string_or_empty(*it, "name"));
            it = requests.erase(it);
            continue;
        }
        // Alt Text runs the command that asked for it.
        if (open->str() == kAltTextDialog) {
            // The general path would open the same dialog without the command, so the request's
            // own "command" is read here.
            state.dialog = alt_text_dialog_open(state, json_string_or_empty(*it, "command"));
            it = requests.erase(it);
            continue;
        }
        if (open->str() == "pasteSpecial") {
            // The whole request goes to the opener, unlike the general path, which would build the
            // dialog from the application state.
            state.dialog = paste_special_dialog_for_request(*it);
            it = requests.erase(it);
            continue;
        }
        // Stored only when there is a dialog, so a name that opens a pane, or one that cannot open
        // now, does not close the dialog that is showing.
        if (std::optional<Dialog> dialog = dialog_for_name(state, open->str()))
            state.dialog = std::move(dialog);
        // Removed whether or not a dialog came of it. A request that could not be met is dropped,
        // not tried again in the next frame.
        it = requests.erase(it);
    }
}

}

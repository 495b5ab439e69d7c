/*
 * Shows the one open dialog, frame by frame. The host first lets waiting requests fill the
 * application state's slot, then moves the dialog out, finds its row in a table sorted by kind,
 * draws a window around the row's body, and puts the dialog back unless it closed. While a body
 * runs the slot is therefore empty, and a body can leave a successor there. The "ui.dialog"
 * command fills the same slot from outside the frame loop. The placement record outlives the
 * frames, so that a window is centred when it appears and can be dragged afterwards.
 */
#include "ui/dialogs/dialog_host.h"

#include "ui/canvas/canvas.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/close_dialog.h"
#include "ui/dialogs/dialog_state.h"
#include "ui/dialogs/autocorrect/autocorrect_dialog.h"
#include "ui/dialogs/borders/borders_dialog.h"
#include "ui/dialogs/customize/customize_keyboard_dialog.h"
#include "ui/dialogs/customize/customize_ribbon_dialog.h"
#include "ui/dialogs/find/find_dialog.h"
#include "ui/dialogs/font/font_dialog.h"
#include "ui/dialogs/insert/bookmark_dialog.h"
#include "ui/dialogs/protect/password_dialogs.h"
#include "ui/dialogs/insert/columns_dialog.h"
#include "ui/dialogs/insert/content_control_dialog.h"
#include "ui/dialogs/insert/field_dialog.h"
#include "ui/dialogs/insert/hyperlink_dialog.h"
#include "ui/dialogs/insert/icons_dialog.h"
#include "ui/dialogs/insert/organizer_dialog.h"
#include "ui/dialogs/insert/insert_dialog.h"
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
#include "ui/system/account_picture_section.h"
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
#include "engine/cmd/table/table_styles.h"
#include "ui/dialogs/view/zoom_watermark_dialogs.h"
#include "ui/dialogs/ocr/text_from_image.h"
#include "ui/dialogs/feedback/feedback_dialog.h"
#include "ui/dialogs/feedback/local_reports.h"
#include "ui/panes/agents_pane.h"
#include "ui/panes/translate_panel.h"
#include "ui/frame/app_state.h"
#include "ui/frame/open_prompt.h"
#include "ui/ribbon/chart_type_picker.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/shell.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

namespace calvera::ui {

namespace {

// ---- Bodies ------------------------------------------------------------------------------------

bool about_body(AppState& state, Dialog&)
{
    centred_label(kProductName, false, ImGui::GetFontSize() * 1.25f);
    centred_label(std::string(tr("Version")) + " " + std::string(kVersion), true);
    ImGui::Dummy(ImVec2(0, 8));
    account_picture_section(state);
    // The close row's answer is the body's own answer to the host, so this dialog needs nothing in
    // its form to know when it ends.
    return dialog_close_row(current_palette(state));
}

// The insert dialogs share one kind and are told apart by their nested form.
bool insert_dialog_body(AppState& state, Dialog& dialog)
{
    // The nested form picks the body. A missing "form" member, one that is no string and an
    // unfamiliar name all fall through to the last line, which closes the dialog instead of
    // leaving an empty window open.
    const json::Value* form = dialog.form.get("form");
    if (form && form->is_string() && form->str() == "columns")
        return columns_dialog_body(state, dialog);
    if (form && form->is_string() && form->str() == "symbol")
        return symbol_dialog_body(state, dialog);
    if (form && form->is_string() && form->str() == "field")
        return field_dialog_body(state, dialog);
    return true;  // a form this window cannot draw closes
}

// Sorted by kind; a new dialog adds its row here.
constexpr DialogSpec kRegistry[] = {
    {"about", tr_noop("About Norvel Calvera"), about_body},
    {"aiAgents", tr_noop("AI assistant"), agents_pane_body, kAgentsWidth},
    {"altText", tr_noop("Alt Text"), alt_text_dialog_body, 380},
    {"answerReport", tr_noop("Report a problem"), answer_report_dialog_body, 540},
    {"autoCorrect", tr_noop("AutoCorrect"), autocorrect_dialog_body, 480},
    {"bookmark", tr_noop("Bookmark"), bookmark_dialog_body, 360},
    {"borders", tr_noop("Borders and Shading"), borders_dialog_body, 480},
    {"changeChartType", tr_noop("Change Chart Type"), chart_type_dialog_body, 380},
    {"chartData", tr_noop("Chart Data"), chart_data_dialog_body},
    {"checkErrors", tr_noop("Check for Errors"), check_errors_dialog_body, 380},
    {"closeDocuments", tr_noop("Close documents"), close_documents_body, 800, nullptr, false},
    {"control", tr_noop("Content Control Properties"), control_properties_dialog_body, 420},
    {"customizeKeyboard", tr_noop("Customize Keyboard"), customize_keyboard_dialog_body, 500},
    {"customizeRibbon", tr_noop("Customize Ribbon and Quick Access Toolbar"), customize_ribbon_dialog_body, 840},
    {"defineList", tr_noop("Define New Multilevel List"), list_levels_dialog_body, 560},
    {"discardRecovery", tr_noop("Discard recovery copy"), discard_recovery_dialog_body},
    {"enclose", tr_noop("Enclose Characters"), enclose_dialog_body, 360},
    {"encryptPassword", tr_noop("Encrypt with Password"), encrypt_password_dialog_body, 420},
    {"envelopes", tr_noop("Envelopes"), envelopes_dialog_body, 360},
    {"feedbackMessage", tr_noop("Local feedback"), feedback_message_dialog_body},
    {"feedbackPreview", tr_noop("What will be exported"), feedback_preview_dialog_body, kPreviewWidth},
    {"feedbackReport", tr_noop("Report feedback"), feedback_report_dialog_body, kNoteDialogWidth},
    {"find", tr_noop("Find and Replace"), find_dialog_body, 440},
    {"findRecipient", tr_noop("Find Recipient"), find_recipient_dialog_body, 360},
    {"font", tr_noop("Font"), font_dialog_body, 440},
    {"hyphenation", tr_noop("Hyphenation"), hyphenation_dialog_body, 360},
    {"icons", tr_noop("Insert Icons"), icons_dialog_body, 560},
    // The title and width follow the nested form (insert_dialog_title); these are the Columns'.
    {"insert", tr_noop("Columns"), insert_dialog_body, 420},
    {"insertChart", tr_noop("Insert Chart"), chart_type_dialog_body, 380},
    {"insertMergeField", tr_noop("Insert Merge Field"), insert_merge_field_dialog_body, 360},
    {"insertSmartArt", tr_noop("Choose a SmartArt Graphic"), smartart_dialog_body},
    {"insertTable", tr_noop("Insert Table"), insert_table_dialog_body, 340},
    {"labels", tr_noop("Labels"), labels_dialog_body, 360},
    {"lineNumbers", tr_noop("Line Numbers"), line_numbers_dialog_body, 360},
    {"link", tr_noop("Insert Hyperlink"), hyperlink_dialog_body, 420},
    {"localReport", tr_noop("Report a problem"), local_report_dialog_body, 540},
    {"manageStyles", tr_noop("Manage Styles"), manage_styles_dialog_body, 400},
    {"manualHyphenation", tr_noop("Manual Hyphenation"), manual_hyphenation_dialog_body, 360},
    {"matchFields", tr_noop("Match Fields"), match_fields_dialog_body, 420},
    {"mergeRule", tr_noop("If…Then…Else"), merge_rule_dialog_body, 400, merge_rule_dialog_title},
    {"modifyStyle", tr_noop("Modify Style"), modify_style_dialog_body, 420},
    {"newStyle", tr_noop("Create New Style"), new_style_dialog_body, 380},
    {"noteOptions", tr_noop("Footnote and Endnote"), note_options_dialog_body, 460},
    {"organizer", tr_noop("Organizer"), organizer_dialog_body},
    {"pageNumberFormat", tr_noop("Format Page Numbers"), page_numbers_dialog_body},
    {"pageSetup", tr_noop("Page Setup"), page_setup_dialog_body, 480},
    {"paragraph", tr_noop("Paragraph"), paragraph_dialog_body, 480},
    {"password", tr_noop("Password"), password_prompt_body, kPasswordPromptWidth},
    {"pasteSpecial", tr_noop("Paste Special"), paste_special_dialog_body, 400},
    {"phonetic", tr_noop("Phonetic Guide"), phonetic_dialog_body, 420},
    {"proofingDictionaries", tr_noop("Dictionaries"), dictionaries_dialog_body, 560},
    // Its width follows the number of fields (recipient_list_width).
    {"recipientList", tr_noop("Recipient List"), recipient_list_dialog_body},
    {"refs", tr_noop("Caption"), refs_dialog_body, 440, refs_dialog_title},
    {"review", tr_noop("Compare Documents"), compare_dialog_body, 560, compare_dialog_title},
    {"saveChanges", tr_noop("Save Changes"), save_changes_body, 420, nullptr, false},
    {"selectTable", tr_noop("Select Table"), select_table_dialog_body, 320},
    {"tableProperties", tr_noop("Table Properties"), table_properties_dialog_body, 440},
    {"tableSort", tr_noop("Sort"), sort_dialog_body, 420},
    {"tableStyle", tr_noop("New Table Style"), table_style_dialog_body, 400},
    {"tabs", tr_noop("Tabs"), tabs_dialog_body, 420},
    {"templates", tr_noop("Templates and Add-ins"), templates_dialog_body, 420},
    {"textFromImage", tr_noop("Text from Image"), text_from_image_dialog_body, kTextFromImageWidth},
    {"trackOptions", tr_noop("Track Changes Options"), track_options_dialog_body, 480},
    {"translate", tr_noop("Translate"), translate_panel_body, kTranslateWidth},
    {"watermark", tr_noop("Custom Watermark"), watermark_dialog_body, 400},
    {"wordCount", tr_noop("Word Count"), word_count_dialog_body, 340},
    {"zoom", tr_noop("Zoom"), zoom_dialog_body, 360},
};

// Lives from frame to frame beside the slot: which window showed last and for how many frames,
// counted up to two. It is empty while no dialog is open.
std::optional<DialogPlacement> g_placement;

}

// The span looks into a table of static lifetime, so callers may keep it, and pointers to its
// rows, for as long as the program runs.
std::span<const DialogSpec> dialog_registry() { return kRegistry; }

// Searches by halves, so a row out of byte order in the table can be missed even though it is
// there.
const DialogSpec* find_dialog(std::string_view kind)
{
    // The search gives the first row whose kind is not less than the one asked for, which need not
    // be equal. "fontx" lands on "hyphenation", and the comparison below turns that into null; a
    // kind past "zoom" lands on the end, which is tested before it is read.
    const auto found = std::lower_bound(std::begin(kRegistry), std::end(kRegistry), kind,
                                        [](const DialogSpec& s, std::string_view k) { return s.kind < k; });
    return found != std::end(kRegistry) && found->kind == kind ? &*found : nullptr;
}

// Has three answers. None means the command is not for this function and the caller should go on
// looking; {"dialog": null} means the name was handled but left no dialog to show; {"dialog":
// name} means the slot now holds one, which the host draws at its next turn.
std::optional<TabResult> dialog_command(AppState& state, std::string_view id, const json::Value& params)
{
    if (id != "ui.dialog")
        return std::nullopt;
    const json::Value* name = params.get("name");
    // Names no opener here knows go on to the command table, where a dialog built on its own may
    // answer for them.
    if (!name || !name->is_string() || !dialog_name_known(name->str()))
        return std::nullopt;
    // Building the dialog may already act on the state: "restrictEditing" opens its pane here and
    // gives none back.
    std::optional<Dialog> dialog = dialog_for_name(state, name->str());
    // A known name is answered even without a dialog. Returning none here would send the command
    // on to the command table after its work was done.
    if (!dialog)
        return TabResult(json::Value::object({{"dialog", nullptr}}));
    // A table style dialog opened for a named region shows that region first.
    if (const json::Value* part = params.get("part"); part && part->is_string() && dialog->kind == "tableStyle")
        if (const std::optional<doc::TableRegion> region = engine::region_by_name(part->str()))
            dialog->form.set("region", static_cast<std::uint64_t>(table_style_row_for_part(static_cast<std::size_t>(*region))));
    // Read before the move below. The optional would still count as full afterwards, but the kind
    // and form inside it would have been moved away.
    const std::string short_name = dialog_name(*dialog);
    state.dialog = std::move(dialog);
    return TabResult(json::Value::object({{"dialog", short_name}}));
}

// Reads the record without changing it; dialog_shown does the counting once the window has drawn.
// For a new window the record is absent or names another window, so frame one is anchored. Frame
// two finds shown at 1 and is anchored too. Frame three finds 2 and leaves the window where the
// user puts it.
bool dialog_anchored(std::optional<DialogPlacement>& record, std::string_view window)
{
    return !(record && record->window == window && record->shown >= 2);
}

void dialog_shown(std::optional<DialogPlacement>& record, std::string_view window)
{
    // Another window starts again from 0, which the step below makes 1, so a dialog that follows
    // another directly is centred for its own first two frames.
    if (!record || record->window != window)
        record = DialogPlacement{std::string(window), 0};
    // Stops at 2, the value dialog_anchored tests for, so a dialog left open for hours does not
    // run the count up.
    if (record->shown < 2)
        ++record->shown;
}

// Each way out decides what becomes of the dialog taken from the slot: with no row for its kind or
// on closing it is dropped, otherwise the last line stores it again.
void dialog_host_show(AppState& state)
{
    // Runs before the slot is read, so a dialog asked for since the last frame shows in this one,
    // in place of a dialog that was still open.
    open_requested_dialogs(state);
    // The exchange leaves the slot truly empty; a plain move would leave it holding a hollow
    // dialog. The empty slot is what lets the body store a successor that can be told from the
    // dialog being drawn.
    std::optional<Dialog> open = std::exchange(state.dialog, std::nullopt);
    if (!open) {
        // Forgetting the record here is what centres the same dialog again when it is reopened
        // after a frame without one.
        g_placement.reset();
        return;
    }
    const DialogSpec* spec = find_dialog(open->kind);
    if (!spec) {
        // The dialog has already left the slot, so returning drops it. The keyboard goes back to
        // the page, since no window will take it.
        state.canvas_focus_request = true;
        return;  // nothing can draw it
    }
    // The window is known by its English title, so it stays the same window in every language.
    const std::string_view english = open->kind == "insert" ? insert_dialog_title(*open)
                                     : spec->title_for          ? spec->title_for(*open)
                                                                : spec->title;
    // Forms that share the "insert" kind have widths of their own, which one registry row cannot
    // hold. For the rest, a width of 0 means the window fits its content.
    const float width = open->kind == "insert" ? insert_dialog_width(*open) : spec->width;
    // This one text identifies the window to ImGui, to the placement record and to the
    // accessibility container. For the find dialog it is "dialog/Find and Replace". A form whose
    // English title changes becomes a different window and is centred anew.
    const std::string window = "dialog/" + std::string(english);
    const bool rtl = ui_language().code == "ar";
    // The table style form is titled by what it does: a new style, or the one it modifies.
    std::string_view shown_title = english;
    if (open->kind == "tableStyle" && dialog_name(*open) == "modifyTableStyle")
        shown_title = tr_noop("Modify Table Style");
    // ImGui takes the window's identity from "###" onwards and displays what stands before it, so
    // the visible title can change with the language or the form without opening a second window.
    const std::string title = widget_label(tr(shown_title), rtl) + "###" + window;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // Text from Image reviews its text over a dimmed window; a click on the dimmed part dismisses it.
    // Drawn before the dialog's own position and size are set, which are for the dialog alone.
    ImGuiWindow* backdrop = nullptr;
    bool backdrop_clicked = false;
    if (open->kind == kTextFromImageDialog) {
        ImGui::SetNextWindowPos(viewport->Pos);
        ImGui::SetNextWindowSize(viewport->Size);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
        // The flags keep the backdrop from being moved, saved or reached by keyboard navigation.
        // NoBringToFrontOnFocus matters most: without it, a click on the dimmed part would raise
        // the backdrop above other windows.
        if (ImGui::Begin("calvera-ocr-review-backdrop", nullptr,
                         ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoBringToFrontOnFocus |
                             ImGuiWindowFlags_NoNav)) {
            // The window has no background of its own, so this rectangle is all the dimming there
            // is: black at alpha 100 of 255, about 39 percent.
            ImGui::GetWindowDrawList()->AddRectFilled(
                viewport->Pos, ImVec2(viewport->Pos.x + viewport->Size.x, viewport->Pos.y + viewport->Size.y),
                IM_COL32(0, 0, 0, 100));
            ImGui::SetCursorScreenPos(viewport->Pos);
            // The click is only noted here. It is acted on after the body has run, when it is
            // known whether the dialog is closing anyway.
            backdrop_clicked = ImGui::InvisibleButton("backdrop", viewport->Size);
        }
        // Has to be taken between Begin and End, while the backdrop is still ImGui's current
        // window. It is needed below to order the two windows.
        backdrop = ImGui::GetCurrentWindow();
        // ImGui wants End for each Begin, even one that returned false, and the pop count must
        // match the two style variables pushed above.
        ImGui::End();
        ImGui::PopStyleVar(2);
    }
    if (dialog_anchored(g_placement, window)) {
        // The pivot of one half puts the window's own middle on this point, 40 above the middle of
        // the viewport: in a viewport of 1280 by 800 at the origin, (640, 360). An automatically
        // sized window knows its size only after a frame has measured it, so the second anchored
        // frame corrects the first.
        const ImVec2 centre(viewport->Pos.x + viewport->Size.x / 2, viewport->Pos.y + viewport->Size.y / 2 - 40);
        ImGui::SetNextWindowPos(centre, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    if (width > 0) {
        // The registry's width is that of the content, so the padding of both sides is added.
        // "selectTable" asks for 320 and is raised to 340; with a padding of 8 its window is 356
        // wide. Equal least and greatest widths fix it, while the height stays free to follow the
        // content.
        const float outer = std::max(width, kDialogMinWidth) + style.WindowPadding.x * 2;
        ImGui::SetNextWindowSizeConstraints(ImVec2(outer, 0), ImVec2(outer, 1e9f));
    } else {
        // Here the least width is that of the whole window, padding included, unlike the branch
        // above.
        ImGui::SetNextWindowSizeConstraints(ImVec2(kDialogMinWidth, 0), ImVec2(1e9f, 1e9f));
    }
    // ImGui clears keep_open when the close box is clicked. A dialog that is not closable passes
    // null instead, which removes the box and leaves the flag true, so its body alone can end it.
    bool keep_open = true;
    bool close = false;
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize |
        ImGuiWindowFlags_NoSavedSettings;
    // The dialog is modal: keys typed while it shows are its own, not the document's.
    state.canvas->has_focus = false;
    // When Begin returns false the body is skipped, the frame is not counted for placement, and
    // the dialog stays open.
    if (ImGui::Begin(title.c_str(), spec->closable ? &keep_open : nullptr, flags)) {
        // The dimmed window lies over everything but the dialog.
        if (backdrop)
            ImGui::BringWindowToDisplayBehind(backdrop, ImGui::GetCurrentWindow());
        // The scope lives to the end of this block, so the body below draws inside the container.
        // The rectangle is the window's place in this frame.
        const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        // Screen readers announce the dialog by its title as it takes the keyboard, and read its
        // controls as its own.
        AccessContainerScope described(state.widget_access, window, ContainerRole::Dialog, tr(shown_title),
                                       Rect{{at.x, at.y}, {at.x + size.x, at.y + size.y}});
        if (AccessContainer* container = current_access_container(state.widget_access))
            container->focused = true;
        // An item without height that holds the content at the least width when the window fits
        // itself: 340 less a padding of 8 on each side is 324. With a fixed width it takes no
        // room.
        ImGui::Dummy(ImVec2(width > 0 ? 0 : kDialogMinWidth - style.WindowPadding.x * 2, 0));
        // The body works on the dialog itself, not on a copy, so what it changes in the form is
        // what gets stored again below.
        close = spec->body(state, *open);
        dialog_shown(g_placement, window);
    }
    ImGui::End();
    // Skipped when the body closed the dialog in the same frame, so a review the user has just
    // finished is not cancelled as well.
    if (backdrop_clicked && !close) {
        cancel_text_from_image(state);
        close = true;
    }
    if (!keep_open || close) {
        // Typing goes back to the document; a dialog the body stored meanwhile shows next.
        state.canvas_focus_request = true;
        return;
    }
    // Overwrites the slot. A body that stores a successor must therefore return true in that
    // frame, or its successor is lost here.
    state.dialog = std::move(open);
}

}

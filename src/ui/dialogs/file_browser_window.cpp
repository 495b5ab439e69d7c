/*
 * Draws the built-in file chooser as an ImGui window and carries one browser from opening to
 * answer. Opening builds a FileBrowserState from a request, a purpose and a start folder and
 * stores it in the application state. Each frame, show_file_browser takes that state out, lets
 * file_browser_dialog draw it and turn input into an outcome, puts it back, and on a choice or a
 * cancel hands over to finish_file_browser. The drawing code also records the rectangles of its
 * controls in the application state under ids that begin with "fileBrowser.". Folder reading,
 * selection and acceptance are called from here but live behind the functions of the header.
 */
#include "ui/dialogs/file_browser.h"
#include "ui/dialogs/file_dialogs.h"

#include "base/log.h"
#include "base/utf8.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/theme/appearance.h"
#include "ui/theme/icon_painter.h"
#include "ui/widgets/bidi_text.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/tooltip.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

namespace calvera::ui {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLog = "scribova_ui::file_browser";
constexpr float kContentWidth = 620;
// The list height, the clipper and each row's click area all use this value, so a row must advance
// the layout by exactly this much.
constexpr float kRowHeight = 24;
// Twelve rows need 12 × 24 + 4 = 292 and fit; a thirteenth would need 316, so the list stays at
// 300 and scrolls.
constexpr float kListMaxHeight = 300;

bool arabic_interface() { return ui_language().code == "ar"; }

ImVec4 colour(std::uint32_t packed) { return ImGui::ColorConvertU32ToFloat4(packed); }

// Adds one control's screen rectangle to this frame's widget list. A control that is drawn but not
// recorded can't be found there by its id.
void record(AppState& state, std::string id, Rect rect, bool enabled = true)
{
    state.widgets.push_back({std::move(id), rect, enabled, false});
}

// Hebrew and Arabic letters make a name read from the right.
bool has_rtl_letters(std::string_view text)
{
    // Walks bytes, not characters, and one match is enough. The Hebrew letter alef, U+05D0, is
    // stored as D7 90, so its lead byte D7 decides. Latin text never matches, because ASCII bytes
    // lie below 0x80 and accented Latin letters have lower lead bytes.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Two-byte forms of U+0590..U+08FF; the presentation forms are three bytes from U+FB1D.
        if (lead >= 0xD6 && lead <= 0xE0 && lead != 0xE0)
            return true;
        // The second byte narrows the three-byte forms: U+FE8D, an Arabic presentation form, is EF
        // BA 8D and matches, while the full-width letter U+FF21 is EF BC A1 and does not.
        if (lead == 0xEF && i + 2 < text.size()) {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            if (second >= 0xAC && second <= 0xBB)
                return true;
        }
    }
    return false;
}

// The icon set has no drawings of folders, files or the home folder yet; these outlines stand in
// until it does.
void paint_browser_icon(ImDrawList* list, const Rect& rect, std::string_view name, std::uint32_t main,
                        std::uint32_t accent)
{
    // A drawing in the icon set takes precedence, so an outline below drops out by itself once its
    // name is drawn there.
    if (icon_is_drawn(name)) {
        paint_icon(list, rect, name, main, accent);
        return;
    }
    const float x0 = rect.min.x, y0 = rect.min.y;
    const float w = rect.max.x - rect.min.x, h = rect.max.y - rect.min.y;
    // Turns fractions of the rectangle into screen points, so the outlines scale with it: in a 16
    // pixel square, (0.5, 0.16) is 8 right and 2.56 down from the corner.
    const auto at = [&](float fx, float fy) { return ImVec2(x0 + fx * w, y0 + fy * h); };
    if (name == "folder") {
        list->AddRectFilled(at(0.1f, 0.22f), at(0.45f, 0.36f), accent, 1.5f);
        list->AddRectFilled(at(0.1f, 0.32f), at(0.9f, 0.8f), accent, 1.5f);
        list->AddRect(at(0.1f, 0.32f), at(0.9f, 0.8f), main, 1.5f, 0, 1.0f);
    } else if (name == "homeFolder") {
        const ImVec2 roof[] = {at(0.12f, 0.5f), at(0.5f, 0.16f), at(0.88f, 0.5f)};
        list->AddPolyline(roof, 3, main, 0, 1.4f);
        list->AddRect(at(0.24f, 0.46f), at(0.76f, 0.84f), main, 0, 0, 1.4f);
        list->AddRectFilled(at(0.43f, 0.6f), at(0.57f, 0.84f), accent);
    } else {
        // The fallback for every other name, "file" included: a page with its top right corner
        // folded.
        const ImVec2 page[] = {at(0.22f, 0.12f), at(0.6f, 0.12f), at(0.78f, 0.3f), at(0.78f, 0.88f), at(0.22f, 0.88f)};
        list->AddConvexPolyFilled(page, 5, ImGui::GetColorU32(ImGuiCol_FrameBg));
        list->AddPolyline(page, 5, main, ImDrawFlags_Closed, 1.2f);
        const ImVec2 fold[] = {at(0.6f, 0.12f), at(0.6f, 0.3f), at(0.78f, 0.3f)};
        list->AddPolyline(fold, 3, accent, 0, 1.2f);
    }
}

// A 28 × 24 button of the toolbar; it senses clicks only when enabled.
bool browser_icon_button(AppState& state, const ThemePalette& palette, std::string_view icon, std::string_view tooltip,
                         bool enabled, std::string id)
{
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 size(28, 24);
    if (!enabled)
        ImGui::BeginDisabled();
    // The id is hidden behind "##" and must differ between buttons, since ImGui tells items of one
    // window apart by it.
    const bool clicked = ImGui::InvisibleButton(("##" + id).c_str(), size);
    // ImGui reports no hover on a disabled item unless asked to; with this flag the tooltip still
    // explains a greyed button.
    const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
    if (!enabled)
        ImGui::EndDisabled();
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (enabled && hovered)
        list->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), palette.hover_fill, 3);
    // Centres the icon: it spans 6 to 22 across the 28 pixel width and 4 to 20 down the 24 pixel
    // height.
    const float side = 16;
    const Rect icon_rect{{at.x + (size.x - side) / 2, at.y + (size.y - side) / 2},
                         {at.x + (size.x + side) / 2, at.y + (size.y + side) / 2}};
    paint_browser_icon(list, icon_rect, icon, enabled ? palette.text_muted : palette.text_faint,
                       enabled ? palette.accent : palette.text_faint);
    if (hovered)
        show_tooltip(tooltip, arabic_interface());
    record(state, std::move(id), Rect{{at.x, at.y}, {at.x + size.x, at.y + size.y}}, enabled);
    return enabled && clicked;
}

// A line of text whose direction and alignment follow the interface language, not the letters in
// it; the file rows do the opposite and look at the name.
void message_label(std::string_view text, std::uint32_t colour_value)
{
    ImGui::PushStyleColor(ImGuiCol_Text, colour(colour_value));
    const bool rtl = arabic_interface();
    (void)bidi_label(text, rtl, 0, LabelColour::Text, rtl ? BidiAlign::Right : BidiAlign::Left);
    ImGui::PopStyleColor();
}

// True only in the frame the key goes down. The `false` turns off key repeat, so holding Enter
// does not count again.
bool enter_pressed()
{
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
}

// Decides whether "Up one level" is enabled. The parent of "/" is "/" itself and a bare relative
// name has an empty parent, so both give false; "/home" has the parent "/" and gives true.
bool folder_has_parent(const fs::path& folder)
{
    const fs::path parent = folder.parent_path();
    return !parent.empty() && parent != folder;
}

// What the user did to a row in this frame. The index refers to the listing that was drawn and
// means nothing once another folder is listed.
struct RowAction {
    std::size_t row = 0;
    bool double_click = false;
};

// The folder list: only the rows in view are built.
std::optional<RowAction> folder_list(AppState& state, const ThemePalette& palette, FileBrowserState& browser)
{
    // A click is only noted here and returned. Acting on it inside the loop could replace the
    // entries while they are being drawn.
    std::optional<RowAction> action;
    const std::vector<FolderEntry>& entries = browser.listing.entries;
    // The extra 4 is the window padding of 2 above and below. An empty folder still gets the
    // height of one row, 28, by the std::max below.
    const float inner = static_cast<float>(entries.size()) * kRowHeight + 4;
    const float height = std::min(kListMaxHeight, std::max(inner, kRowHeight + 4));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, colour(palette.input_fill));
    ImGui::PushStyleColor(ImGuiCol_Border, colour(palette.border));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(2, 2));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1);
    // Without zero spacing the rows would lie further apart than the height given to the clipper,
    // and its scroll positions would drift.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    if (ImGui::BeginChild("##fileBrowser.list", ImVec2(0, height), true)) {
        const Rect list_rect = current_window_rect();
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(entries.size()), kRowHeight);
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                const FolderEntry& entry = entries[static_cast<std::size_t>(i)];
                const ImVec2 at = ImGui::GetCursorScreenPos();
                const float width = ImGui::GetContentRegionAvail().x;
                const ImVec2 end(at.x + width, at.y + kRowHeight);
                ImDrawList* list = ImGui::GetWindowDrawList();
                const bool hovered = ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(at, end);
                const bool selected = browser.selection && *browser.selection == entry.path;
                if (selected)
                    list->AddRectFilled(at, end, palette.selection_fill, 2);
                else if (hovered)
                    list->AddRectFilled(at, end, palette.hover_fill, 2);
                // An 18 pixel square centred 14 from the left edge, so it spans 5 to 23; the name
                // starts at 30.
                const Rect icon{{at.x + 14 - 9, at.y + kRowHeight / 2 - 9}, {at.x + 14 + 9, at.y + kRowHeight / 2 + 9}};
                paint_browser_icon(list, icon, entry.is_dir ? "folder" : "file", palette.text_muted, palette.accent);
                ImGui::SetCursorScreenPos(ImVec2(at.x + 30, at.y + (kRowHeight - 13) / 2 - 1));
                ImGui::PushStyleColor(ImGuiCol_Text, colour(palette.text));
                // Cuts a long name at the right end of the row instead of letting it run on.
                ImGui::PushClipRect(ImVec2(at.x + 30, at.y), end, true);
                bidi_label(entry.name, has_rtl_letters(entry.name), 13);
                ImGui::PopClipRect();
                ImGui::PopStyleColor();
                // The button goes back over the icon and text, so the whole row can be clicked and
                // it alone sets where the next row begins.
                ImGui::SetCursorScreenPos(at);
                // Every row's button is called "##row"; the pushed index makes the ids distinct.
                ImGui::PushID(i);
                if (ImGui::InvisibleButton("##row", ImVec2(width, kRowHeight)))
                    action = RowAction{static_cast<std::size_t>(i), false};
                // Tested after the single click, so when both are seen in one frame the double
                // click wins.
                if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                    action = RowAction{static_cast<std::size_t>(i), true};
                ImGui::PopID();
                // Rows scrolled out of the list's frame are not there to click.
                if (at.y >= list_rect.min.y && end.y <= list_rect.max.y + 1)
                    record(state, "fileBrowser.row." + entry.name, Rect{{at.x, at.y}, {end.x, end.y}});
            }
        }
    }
    // ImGui wants EndChild even when BeginChild returned false, so it stands outside the
    // condition, followed by one pop for each push above.
    ImGui::EndChild();
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
    return action;
}

// The body of the window; the frame's outcome.
BrowserOutcome file_browser_dialog(AppState& state, FileBrowserState& browser)
{
    const ThemePalette palette = current_palette(state);
    const bool rtl = arabic_interface();
    if (browser.show_notice) {
        // One literal, so that the catalogue check finds the text whole.
        // clang-format off
        message_label(tr("The system file dialog isn't available, so Norvel Calvera shows its own. To get the system dialog, install a file chooser portal (such as xdg-desktop-portal-gtk) or zenity."), palette.text_muted);
        // clang-format on
        ImGui::Dummy(ImVec2(0, 6));
    }
    // The toolbar.
    if (browser_icon_button(state, palette, "chevronUp", tr("Up one level"), folder_has_parent(browser.folder),
                            "fileBrowser.up"))
        browse_to_folder(browser, browser.folder.parent_path());
    ImGui::SameLine();
    if (browser_icon_button(state, palette, "homeFolder", tr("Home folder"), true, "fileBrowser.home")) {
        if (auto home = home_folder())
            browse_to_folder(browser, *home);
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    (void)ImGui::InputText("##fileBrowser.folder", &browser.folder_text);
    record(state, "fileBrowser.folder", last_item_rect());
    bool enter_taken = false;
    // Must directly follow the folder box, since it asks about the last item. Leaving the box by a
    // click elsewhere also deactivates it, so only Enter makes the typed text the folder.
    if (ImGui::IsItemDeactivated() && enter_pressed()) {
        // The same key press also reaches the button row below; the flag stops it from confirming
        // the dialog as well. It is set even when the text names no path, so Enter in an empty
        // folder box does nothing.
        enter_taken = true;
        if (auto path = resolve_typed_path(browser.folder, browser.folder_text))
            browse_to_folder(browser, *path);
    }
    ImGui::Dummy(ImVec2(0, 4));
    // Drawn after the toolbar and the folder box, so a folder change made there shows in the same
    // frame.
    const std::optional<RowAction> row = folder_list(state, palette, browser);
    if (auto message = browser_message(browser))
        message_label(message->text, message->error ? palette.status_red : palette.text_muted);
    // The file name and the file type.
    ImGui::Dummy(ImVec2(0, 6));
    // In Arabic the row reads from the right: the label, the name, then the type at the left.
    const std::string_view label = tr("File name:");
    const float label_width = ImGui::CalcTextSize(label.data(), label.data() + label.size()).x +
                              ImGui::GetStyle().ItemSpacing.x;
    // Measured before the row starts, while the full width is still available. 170 is kept for the
    // 150 wide type box and the gaps: with 620 available and 70 for the label, the name box gets
    // 380. It never gets less than 120.
    const float name_width = std::max(120.0f, ImGui::GetContentRegionAvail().x - label_width - 170);
    const auto name_label = [&] {
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + ImGui::GetStyle().FramePadding.y);
        bidi_label(label, rtl);
    };
    const auto name_box = [&] {
        ImGui::SetNextItemWidth(name_width);
        // SetKeyboardFocusHere applies to the next item, so it comes before the input. The
        // exchange clears the request, or the box would take the focus back in every frame.
        if (std::exchange(browser.focus_name, false))
            ImGui::SetKeyboardFocusHere();
        if (ImGui::InputText("##fileBrowser.name", &browser.typed_name))
            browser_name_edited(browser);
        // The field draws its text through the toolkit; it is told as drawn like every other text.
        note_drawn_text(browser.typed_name);
        record(state, "fileBrowser.name", last_item_rect());
    };
    const auto type_box = [&] {
        ImGui::SetNextItemWidth(150);
        // An index out of range means no filter is in force, and the box then shows an empty
        // preview.
        const std::string preview = browser.filter_index < browser.filters.size()
                                        ? std::string(tr(browser.filters[browser.filter_index].name))
                                        : "";
        if (ImGui::BeginCombo("##builtin_file_browser_type", widget_label(preview, rtl).c_str())) {
            for (std::size_t i = 0; i < browser.filters.size(); ++i) {
                // The "##type" suffix with the index is not shown; it keeps two file types with
                // the same name apart.
                const std::string entry =
                    widget_label(tr(browser.filters[i].name), rtl) + "##type" + std::to_string(i);
                if (ImGui::Selectable(entry.c_str(), i == browser.filter_index))
                    choose_browser_filter(browser, i);
            }
            ImGui::EndCombo();
        }
        record(state, "fileBrowser.type", last_item_rect());
    };
    if (rtl) {
        type_box();
        ImGui::SameLine();
        name_box();
        ImGui::SameLine();
        name_label();
    } else {
        name_label();
        ImGui::SameLine();
        name_box();
        ImGui::SameLine();
        type_box();
    }
    // Cancel, then Open or Save; Enter and Escape come through the row as in every dialog.
    const DialogButtons buttons = dialog_button_row(palette, tr(browser_saves(browser) ? "Save" : "Open"));
    record(state, "fileBrowser.cancel", buttons.cancel_rect);
    record(state, "fileBrowser.accept", buttons.confirm_rect);
    // Cancel is tested first, so it wins over a row click or a confirmation in the same frame.
    if (buttons.cancel)
        return BrowserCancelled{};
    bool accept = buttons.confirm && !enter_taken;
    if (row) {
        // Copied, not referenced: browse_to_folder replaces the listing that holds the entry while
        // it is still using the entry's path.
        const FolderEntry entry = browser.listing.entries[row->row];
        if (row->double_click && entry.is_dir) {
            browse_to_folder(browser, entry.path);
        } else {
            // The selection comes before accepting, so that a double click on a file accepts that
            // file and not what was in the name box before.
            select_browser_entry(browser, entry);
            accept = accept || row->double_click;
        }
    }
    // Accepting does not have to end the dialog: the result can be "still open", for example when
    // a notice was set or a folder was listed.
    return accept ? accept_file_browser(browser) : BrowserOutcome{BrowserStillOpen{}};
}

}

// Stores a new browser and draws nothing; show_file_browser does that. A browser already stored is
// replaced without an answer to its purpose, so open_file_browser_for checks for one before
// calling this.
void open_file_browser(AppState& state, FileDialogRequest request, FileDialogPurpose purpose, bool fallback)
{
    std::optional<std::string> request_folder;
    // Only this kind of request names a folder. It is copied out here because the request is moved
    // away below.
    if (const auto* save_in = std::get_if<SaveFileInRequest>(&request))
        request_folder = save_in->folder;
    const fs::path start = browser_start_folder(request_folder, state.last_browsed_folder, state.session.file_path);
    state.file_browser =
        std::make_shared<FileBrowserState>(new_file_browser(std::move(request), std::move(purpose), start, fallback));
}

void open_file_browser_for(AppState& state, std::string_view purpose)
{
    // A file dialog still waiting is answered as cancelled first. It is taken out of the state
    // before that, so the handler finds none pending, while the local pointer keeps its purpose
    // alive.
    if (auto pending = std::exchange(state.pending_file_dialog, nullptr))
        (void)handle_file_dialog_answer(state, pending->purpose, std::nullopt);
    if (state.file_browser)
        return;
    if (purpose == "save")
        open_file_browser(state, SaveFileRequest{save_as_suggested_name(state)}, SaveAsPurpose{SaveAsPlain{}}, false);
    else if (purpose == "recipients")
        open_file_browser(state, OpenFileRequest{"recipients"}, RecipientListPurpose{}, false);
    else if (purpose == "picture")
        open_file_browser(state, OpenFileRequest{"picture"}, InsertPicturePurpose{}, false);
    else
        open_file_browser(state, OpenFileRequest{"document"}, OpenDocumentPurpose{}, false);
}

void finish_file_browser(AppState& state, const std::optional<fs::path>& chosen)
{
    // Cleared before the answer is delivered, so a browser that the handler opens in turn is not
    // wiped afterwards. A second call finds nothing and returns.
    std::shared_ptr<FileBrowserState> browser = std::exchange(state.file_browser, nullptr);
    if (!browser)
        return;
    // Runs for a cancelled dialog too, so the next browser can start where this one was left.
    state.last_browsed_folder = base::utf8::decode_lossy(browser->folder.native());
    std::optional<std::string> path;
    if (chosen)
        path = base::utf8::decode_lossy(chosen->native());
    if (auto delivered = handle_file_dialog_answer(state, browser->purpose, path); !delivered)
        base::log::warn(kLog, "file browser: " + delivered.error());
}

void show_file_browser(AppState& state)
{
    state.draws_file_browser = true;
    // The state holds no browser while this one is drawn; the local pointer keeps it alive until
    // the function returns.
    std::shared_ptr<FileBrowserState> browser = std::exchange(state.file_browser, nullptr);
    if (!browser)
        return;
    const bool saves = browser_saves(*browser);
    // ImGui takes the window's identity only from the part from "###" on, so it remains the same
    // window when the title changes with the language or between opening and saving.
    const std::string title = widget_label(tr(saves ? "Save As" : "Open"), arabic_interface()) + "###calvera-file-browser";
    const ImGuiIO& io = ImGui::GetIO();
    // The pivot of one half puts the window's centre, not its corner, at this point: on a 1280 ×
    // 800 display that is (640, 380).
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, io.DisplaySize.y / 2 - 20), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowContentSize(ImVec2(kContentWidth, 0));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;
    bool open = true;
    BrowserOutcome outcome = BrowserStillOpen{};
    if (ImGui::Begin(title.c_str(), &open, flags)) {
        record(state, "fileBrowser.window", current_window_rect());
        outcome = file_browser_dialog(state, *browser);
    }
    ImGui::End();
    // The title bar's close button clears `open`. It counts as cancel and overrides whatever the
    // body returned.
    if (!open)
        outcome = BrowserCancelled{};
    // This frame's browser wins over one that something stored while it was drawn.
    state.file_browser = browser;
    if (const auto* chosen = std::get_if<BrowserChosen>(&outcome))
        finish_file_browser(state, chosen->path);
    else if (std::holds_alternative<BrowserCancelled>(outcome))
        finish_file_browser(state, std::nullopt);
}

}

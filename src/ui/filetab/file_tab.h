#pragma once

// The File tab: the full-window view that stands in for the document while `backstage` is set.
// This header is its state, its navigation and the actions its pages share; every action ends in
// a command through the interface's command entry or in a change of the page shown.

#include "engine/cmd/file/export.h"
#include "ui/frame/app_state.h"
#include "ui/frame/export_estimates.h"
#include "ui/filetab/component_catalog.h"
#include "ui/filetab/print_preview.h"
#include "ui/filetab/recent_previews.h"
#include "ui/filetab/recent_store.h"
#include "ui/filetab/recent_work_model.h"
#include "ui/system/drag_staging.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace calvera::ui::filetab {

inline constexpr std::string_view kPageSettingsKey = "backstagePage";
inline constexpr std::size_t kMaxRecentRows = 50;
inline constexpr std::size_t kHomeRecentRows = 8;

// The tone bar and icon colour of a navigation entry, packed RGBA (red in the low byte).
enum class NavTone : std::uint8_t { Amber, Blue, Rose, Lime, Green, Cyan };
[[nodiscard]] std::uint32_t nav_tone_colour(NavTone tone);

struct FileTabNavItem {
    std::string_view id;
    std::string_view label;  // English; drawn through the catalogue
    std::string_view icon;
    NavTone tone = NavTone::Amber;
};

enum class NavGroup : std::uint8_t { Main, Document, Bottom };
struct NavEntry {
    FileTabNavItem item;
    NavGroup group = NavGroup::Main;
};

// Which of the recent files are still regular files, looked up off the interface thread each
// time the Recent work page shows a list it has not looked at yet.
struct InventoryJob;
struct RecentInventory {
    std::vector<std::string> paths;            // the list the answer is for
    std::vector<bool> available;               // by position in `paths`; empty until answered
    std::vector<FileFacts> facts;              // likewise
    std::uint64_t answers = 0;                 // counts the answers taken
    std::shared_ptr<InventoryJob> job;
};
// Starts a look-up for `paths` unless it is the list answered or asked for; true while one runs.
bool refresh_inventory(RecentInventory& inventory, const std::vector<std::string>& paths);
[[nodiscard]] std::optional<FileFacts> inventory_facts(const RecentInventory& inventory, std::string_view path);
// What the worker reads about one file.
[[nodiscard]] FileFacts read_file_facts(const std::string& path);

struct GalleryState;
struct RecentBatch;

// What the File tab keeps across frames beside the page id, which the settings keep.
enum class PrintRoute : std::uint8_t { PrinterList, SystemDialog, PdfOnly };

struct FileTabState {
    RecentWorkPrefs recent;
    bool recent_loaded = false;
    // The documents noted as opened, by generation and path: each is noted once.
    std::set<std::pair<std::uint64_t, std::string>> noted;
    // The property field whose edits join one undo step, and the revision after its last send.
    std::optional<std::string> property_key;
    std::uint64_t property_revision = 0;
    // The properties as the fields showed them in the last frame: a change that did not come from
    // the fields (an undo) takes the field out of editing, so it shows the document's value.
    std::optional<std::array<std::string, 5>> shown_properties;
    // The Info page's "file.info" record and what it was made from: the document's generation and
    // revision, its file and whether a password is set.
    json::Value info;
    std::optional<std::tuple<std::uint64_t, std::uint64_t, std::optional<std::string>, bool>> info_version;
    std::uint8_t recent_tab = 0;  // Home: recent files, unsaved work, recovery copies
    std::string search;
    // The About page: the tab shown (0 the summary, 1 the components), the licence texts in place
    // of both, the components table's filter, order and open licence, and whether the last
    // "Copy all" reached the clipboard.
    std::uint8_t about_view = 0;
    bool show_licences = false;
    ComponentsViewState components_view;
    std::optional<bool> components_copied;
    std::optional<bool> licences_copied;  // the same for the licences page
    // The direction the table was last scrolled to the start of, and the frames still to do it in:
    // its extent is known only once it has been drawn.
    std::optional<bool> components_rtl;
    std::uint8_t components_scroll_frames = 0;
    PrintPreview preview;
    // The print preview's zoom (1 = 100 %); none: the page fitted into the pane.
    std::optional<float> preview_zoom;
    std::size_t preview_page = 0;  // the page the preview shows, from 0
    // The choices the preview page was last placed for: a change of them brings it to a page
    // that prints.
    std::string preview_choices;
    // The Print page's choices, as "file.printPdf" takes them.
    std::uint8_t print_range = 0;   // all pages, the current page, the selected pages, a typed range
    std::string print_pages;        // the typed range, "1-3, 5"
    // The pages the choices print and what they were worked out from: the document's generation
    // and revision, the markup choice and the choices themselves.
    std::optional<std::tuple<std::uint64_t, std::uint64_t, bool, std::string>> plan_key;
    tl::expected<engine::PrintPlan, std::string> plan = tl::make_unexpected(std::string());
    std::size_t plan_total = 0;  // the pages of the layout the plan was made on
    std::vector<std::pair<float, float>> plan_sizes;  // their width and height in points
    std::uint8_t print_parity = 0;  // all, odd, even
    // Each section as the document sets it, every page portrait, every page landscape.
    engine::PrintOrientation print_orientation = engine::PrintOrientation::Auto;
    int print_copies = 1;
    bool print_collate = true;
    // How this machine prints: through the printers the program lists itself (the only way this
    // build has), through a system print dialog, or only by way of a PDF printed from a viewer.
    PrintRoute print_route = PrintRoute::PrinterList;  // copies one after another, rather than each page repeated in turn
    ExportEstimates estimates;  // the Export page's sizes, measured on a worker
    RecentInventory inventory;  // which recent files are still there, looked up on a worker
    // The Recent work page: its selection, the pictures of its documents, the last act's message
    // and the inventory answer the pictures were last checked against.
    RecentSelection selection;
    RecentPreviews previews;
    std::optional<std::string> recent_status;
    std::uint64_t previews_checked = 0;
    std::shared_ptr<GalleryState> gallery;  // the New page's template area, read on first use
    std::optional<float> recent_split;  // the divider, as a fraction of the split's width; not kept
    Modifiers pointer_mods;             // held at the last pointer press, until its release is drawn
    bool pointer_released = false;      // a release came in the frame just drawn
    std::vector<KeyEvent> key_presses;  // this frame's, for the pages' own keys
    bool recent_menu_requested = false;  // a secondary click on a Recent work row, this frame
    // The running batch of the Recent work page and the last sequence number a batch or a cancel
    // took; a save batch's loaded document while the file dialog asks where its copy goes.
    std::shared_ptr<RecentBatch> batch;
    std::uint64_t batch_sequence = 0;
    std::shared_ptr<engine::Session> pending_copy;
    std::string pending_copy_key;
    std::uint64_t pending_copy_sequence = 0;
    // Documents dragged out of the window, from Recent work or a document tab: the staged copies
    // and the desktop's drag-out service.
    DragOutFlow drag_out;
};

[[nodiscard]] FileTabState& file_tab_state(AppState& state);
// The recent-work record, read from the settings on first use.
[[nodiscard]] RecentWorkPrefs& recent_work(AppState& state);
void store_recent_work(AppState& state);

// The page shown: the stored id ("home" when none is stored).
[[nodiscard]] std::string file_tab_page(const AppState& state);
void set_file_tab_page(AppState& state, std::string_view page);
// "options" stands for "prefs" and "recover" for "history" where an entry is looked up.
[[nodiscard]] std::string_view normalised_page(std::string_view page);

[[nodiscard]] bool document_open(const AppState& state);
// Bottom group, main group, then the document group while a document is open.
[[nodiscard]] std::vector<NavEntry> valid_nav_entries(const AppState& state);
// A page that no entry offers goes back to "home"; "recover", "saveTemplate" and "history" stay.
void check_file_tab_page(AppState& state);

// The shared page action of the entries Close, Save, Exit and the plain pages.
void open_file_tab_page(AppState& state, std::string_view id);
// Back: over the start document a blank document is made first; then the File tab closes.
void leave_file_tab(AppState& state);
void select_file_tab_entry(AppState& state, std::string_view id);
// Opens a recent path; the File tab closes once it opened and stays on its page otherwise.
void open_path_and_leave_file_tab(AppState& state, const std::string& path);

// Notes every open document that is a file not noted yet, the parked tabs' too (several may
// open between two frames); called every frame.
void note_opened_documents(AppState& state, std::int64_t now_seconds);

enum class HomeKind : std::uint8_t { Current, Open, Recent, Recovery };
struct HomeEntry {
    std::optional<std::int64_t> time;  // seconds since the Unix epoch
    HomeKind kind = HomeKind::Recent;
    std::uint64_t tab = 0;             // Open
    std::string key;                   // Recent: the path; Recovery: the copy's id
    std::string name;
    std::string_view status;           // "Open", "Unsaved", "Recent" or "Recovered"
};
// The Home page's entries: open documents, the current one, recovery copies, recent paths; newest
// first, the untimed after the timed in collection order.
[[nodiscard]] std::vector<HomeEntry> home_entries(AppState& state);
void open_home_entry(AppState& state, const HomeEntry& entry);

// The five core properties the Info page edits, in their order.
inline constexpr std::array<std::string_view, 5> kPropertyKeys = {"title", "subject", "author", "keywords", "category"};
[[nodiscard]] std::array<std::string, 5> document_properties(const engine::Session& session);
// The Print page's choices as "file.printPdf" parameters, without the path.
[[nodiscard]] json::Value print_choices_json(const FileTabState& tab);
// The pages the Print page's choices print, worked out again only when the document or the
// choices changed.
[[nodiscard]] const tl::expected<engine::PrintPlan, std::string>& print_page_plan(AppState& state);

// One frame of the Info page's property fields: `changed` is the field edited in this frame,
// `focused` the field with the keyboard focus. Keystrokes in one field form one undo step until
// the focus leaves it or anything else changes the document.
void commit_property_edit(AppState& state, std::optional<std::string_view> changed,
                          std::optional<std::string_view> focused, const std::array<std::string, 5>& values);

// "ui.backstage" ({"value"?: bool, "page"?: text}) and "ui.recent"; none for any other id.
[[nodiscard]] std::optional<TabResult> file_tab_command(AppState& state, std::string_view id,
                                                        const json::Value& params);

struct FileTabFrame {
    bool drawn = false;  // the File tab took the window in this frame
    bool busy = false;   // a worker is making something the page waits for
};
// Draws the File tab over the whole window while it is open; nothing while it is closed. Notes
// opened documents in either case.
FileTabFrame draw_file_tab(AppState& state, float width, float height, const std::vector<InputEvent>& events,
                           bool dialogs_ready, double now_ms);

}

#pragma once

// The interface state the desktop shell keeps on its interface thread: the editing session, the
// saved settings, the window, the control channel's queues and the figures the state report reads.

#include "engine/session.h"
#include "json/value.h"
#include "ui/access/widget_access.h"
#include "ui/frame/close_flow_state.h"
#include "ui/chrome/chrome_state.h"
#include "ui/chrome/keytips_state.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/popup_surface.h"
#include "ui/dialogs/dialog.h"
#include "ui/widgets/font_family_cache.h"
#include "ui/frame/document_tabs.h"
#include "ui/frame/interface_extension.h"
#include "ui/shell/input.h"
#include "ui/canvas/keymap.h"
#include "ui/canvas/mini_toolbar.h"
#include "ui/canvas/ruler_model.h"
#include "ui/frame/open_prompt.h"
#include "ui/ribbon/ribbon_layout.h"
#include "ui/state/ui_state.h"
#include "ui/shell/window_fit.h"
#include "ui/system/desktop_animations.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::base::chan {
template <typename T>
class Receiver;
}

namespace calvera::ui {

class AccessBridge;

// Held behind pointers, so that the many units that hold a state parse neither the canvas, the
// channels and threads of the workers, nor the file dialogs' and the printing's machinery; the
// units that use one include its header.
struct CanvasState;
struct AutoSaveTimer;
struct FileDialogHooks;
struct PendingFileDialog;
struct RecoveryPreviewState;
struct HistoryFolderPicker;
struct ControlRequest;
struct PrintPanelState;
struct PendingScreenshotReply;  // ui/frame/pending_screenshot.h
enum class ColourScheme : std::uint8_t;

namespace filetab {
struct FileTabState;
}
struct RestrictPanes;
struct PaneMemory;
struct ProofingUiState;
struct TashkeelReviewState;
struct ColorsDialogState;
struct FileBrowserState;
struct DictionaryDownloadsStatus;
struct StyleGalleryMemory;
struct DocumentPreview;
struct OcrFlow;
struct AccountPictureView;
struct AgentsPane;
struct AiSettingsPage;
struct TranslatePanel;

// Requests to the window system, carried out by the frame host at the end of the frame.
struct FocusWindow {
    friend bool operator==(const FocusWindow&, const FocusWindow&) = default;
};
struct ResizeWindow {
    Point2 inner_size;
    friend bool operator==(const ResizeWindow&, const ResizeWindow&) = default;
};
struct MoveWindow {
    Point2 outer_position;
    friend bool operator==(const MoveWindow&, const MoveWindow&) = default;
};
struct CloseWindow {
    friend bool operator==(const CloseWindow&, const CloseWindow&) = default;
};
struct MinimizeWindow {
    friend bool operator==(const MinimizeWindow&, const MinimizeWindow&) = default;
};
// Maximises the window, or restores a maximised one.
struct ToggleMaximizeWindow {
    friend bool operator==(const ToggleMaximizeWindow&, const ToggleMaximizeWindow&) = default;
};
// An https address for the user's browser, opened by the desktop's own opener. Only addresses the
// program has checked go there (`community_address`); the opener refuses other schemes again.
struct OpenWebAddress {
    std::string_view address;
    friend bool operator==(const OpenWebAddress&, const OpenWebAddress&) = default;
};
using WindowCommand =
    std::variant<FocusWindow, ResizeWindow, MoveWindow, CloseWindow, MinimizeWindow, ToggleMaximizeWindow, OpenWebAddress>;

struct ScreenshotRequest {
    std::uint64_t serial = 0;
    double due = 0;  // ms since the Unix epoch
    std::uint32_t frames = 0;
};

// A frame the frame host read back before presenting it.
struct CapturedFrame {
    std::uint64_t serial = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom
};

struct AppState {
    // Out of line: the members' construction, moves and destruction are compiled once, in
    // app_state*.cpp, rather than in every unit that holds a state.
    explicit AppState(engine::Session s);
    AppState(AppState&& other);
    AppState& operator=(AppState&& other);
    ~AppState();

    engine::Session session;
    UiState ui;
    std::string title = "Document1";
    std::optional<WindowGeometry> window_tracker;
    Point2 window_size{kDefaultWidth, kDefaultHeight};  // content area as last drawn
    std::optional<Rect> canvas_rect;
    std::vector<Rect> page_screen_rects;
    std::unique_ptr<CanvasState> canvas;  // made with the state, never empty
    RulerState ruler;  // the rulers' tab kind and the drag in progress
    MiniToolbarState mini_toolbar;
    std::string ribbon_tab = "Home";
    bool backstage = false;  // the File view is open
    std::string last_highlight_colour;  // set by the colour menus; sent as stored
    std::string last_font_colour;
    std::string last_shading_colour;
    FontFamilyCache font_families;
    std::vector<WidgetRecord> widgets;  // this frame's ribbon widgets, in drawing order
    // The desktop's accessibility bus (none where the desktop has none), and what this frame's
    // widgets told it.
    std::shared_ptr<AccessBridge> access_bridge;
    WidgetAccessFrame widget_access;
    KeyTipsState keytips;
    ChromeState chrome;  // the command search box and the Options frame
    std::optional<std::string> display_name;  // of the active document, given by "file.new"
    Workspace workspace;
    std::map<std::string, ComboMemory> combos;  // the editable boxes' memory by their ids
    std::uint64_t tab_menu = 0;  // the tab whose context menu is open; the menu outlives its frame
    std::vector<InputEvent> canvas_backlog;  // typed before the canvas showed
    bool focused = false;
    double frame_ms = 0;
    double render_ms = 0;
    std::optional<std::uint64_t> no_document_revision;

    std::vector<std::string> notices;  // error notices for the interface to show
    // What the program lends beside the engine; each answers its own interface commands.
    std::vector<std::shared_ptr<InterfaceExtension>> extensions;
    std::optional<std::string> status_notice;  // the notice shown now, the latest of them
    double status_notice_ms = 0;
    std::unique_ptr<FileDialogHooks> file_dialog_hooks;  // made with the state, never empty
    std::unique_ptr<PendingFileDialog> pending_file_dialog;  // none while no dialog is open
    std::optional<std::string> picked_template;  // the template file the last template dialog chose
    // The built-in file browser while it is open, and the folder the last one showed. A state
    // whose frames never draw the browser (no window) cancels where the system dialog failed.
    std::shared_ptr<FileBrowserState> file_browser;
    std::optional<std::string> last_browsed_folder;
    bool draws_file_browser = false;
    CloseFlow close;
    std::unique_ptr<AutoSaveTimer> autosave;  // made with the state, never empty
    // How many of the saved-revision store's own changes to the save settings are in `ui.kept`.
    std::uint64_t revision_store_changes = 0;
    std::unique_ptr<RecoveryPreviewState> recovery_preview;  // made with the state, never empty
    // The version history: the last inventory of saved revisions ("file.versions" with a scan;
    // none until the first scan, and again after the revision folder changed), and whether only
    // the documents whose file is gone are listed.
    std::optional<json::Value> history_inventory;
    bool history_only_orphans = false;
    std::unique_ptr<HistoryFolderPicker> history_folder_picker;  // none while no picker runs
    std::optional<PasswordPrompt> password_prompt;  // a document being opened waits for its password
    std::optional<Dialog> dialog;  // the one dialog open, shown by the dialog host
    // Which transient panel owns the screen, and what the last frame's pass wrote down about it.
    PopupSurfaceState popup_surface;
    std::optional<PopupSurfaceRecord> popup_surface_record;
    // This frame's input, for a dialog that records key chords itself (Customize Keyboard).
    std::vector<InputEvent> dialog_input;
    std::string interface_language = "en";
    // The user's own key bindings over the command table's shortcuts.
    Keymap keymap;
    bool canvas_focus_request = false;
    std::vector<InputEvent> control_input_queue;
    std::vector<WindowCommand> window_commands;
    std::shared_ptr<filetab::FileTabState> file_tab;  // the File tab's own memory, made on first use
    std::shared_ptr<RestrictPanes> restrict_panes;     // the Restrict Editing pane's records, by document tab
    std::shared_ptr<PaneMemory> panes;  // the side panes' memory between frames, made on first use
    // The quick-style gallery's pictures and scroll place, made on first use.
    std::shared_ptr<StyleGalleryMemory> style_gallery;
    // The copy of the session a hovered gallery entry shows on the page; none while nothing is hovered.
    std::shared_ptr<DocumentPreview> document_preview;
    std::shared_ptr<AiSettingsPage> ai_settings;  // File › Options › AI: its settings snapshot, drafts and test
    std::shared_ptr<TranslatePanel> translate;  // the Translate panel: its selection, languages and worker
    std::shared_ptr<AgentsPane> agents;  // the AI task panel: its paragraph, route, worker and answer
    std::shared_ptr<OcrFlow> ocr;  // Text from Image: the request, the job and its result, made on first use
    std::shared_ptr<AccountPictureView> account_picture;  // the picture on this computer and its running job
    // The spelling review and the context menu's finding, made on first use.
    std::shared_ptr<ProofingUiState> proofing_ui;
    // The diacritics review, its notice and the job it waits for, made on first use.
    std::shared_ptr<TashkeelReviewState> tashkeel_review;
    // The "Colors" dialog while it is open, over the ribbon or a dialog.
    std::shared_ptr<ColorsDialogState> colors_dialog;
    // The dictionary downloads page's record, shared with its workers; made on first use.
    std::shared_ptr<DictionaryDownloadsStatus> dictionary_downloads;
    // Once set (the Phonetic Guide sets it while it shows), the interface fonts take in the
    // system's East Asian face for the rest of the run.
    bool east_asian_fonts = false;

    std::unique_ptr<base::chan::Receiver<ControlRequest>> requests;  // none without a control channel
    std::unique_ptr<base::chan::Receiver<ColourScheme>> colour_scheme_receiver;  // none without a watcher
    // Documents of the command line that could not be opened, oldest first, shown one at a time.
    std::deque<std::string> startup_open_errors;
    // Frames still owed to the start-up error window after its message changed: it fits its
    // height to the new text a frame late and must not stand at the old size until the next event.
    int startup_open_errors_settle = 0;
    // The desktop's animation preference as its watcher last read it.
    DesktopAnimations desktop_animations;
    // The print settings and the printing workers' channels, polled every frame.
    std::unique_ptr<PrintPanelState> print;  // made with the state, never empty
    std::optional<ColourScheme> desktop_scheme;  // the last value the desktop sent
    std::uint64_t screenshot_serial = 0;
    std::vector<ScreenshotRequest> screenshot_requests;
    std::vector<PendingScreenshotReply> pending_screenshot_replies;
};

// Whether the interface draws dark: the "theme" setting, with "system" following the desktop's
// preference (light when it states none).
[[nodiscard]] bool interface_is_dark(const AppState& state);

// The settings as they would be saved now: what was read, with the window tracker.
[[nodiscard]] UiState ui_settings_snapshot(const AppState& state);

}

#pragma once

// The application object the frame host drives: start-up (session, settings, folders, control
// server), the start-up gate behind the splash, the per-frame logic and the shutdown.

#include "ui/frame/app_state.h"
#include "ui/dialogs/file_dialog_runner.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/shell.h"
#include "ui/shell/splash.h"
#include "ui/shell/startup.h"
#include "ui/shell/window_fit.h"
#include "ui/system/drag_out.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace calvera::ui {

// Asks the interface thread for a frame; callable from any thread.
using Waker = std::function<void()>;

struct DesktopApp {
    explicit DesktopApp(engine::Session session) : state(std::move(session)) {}

    AppState state;
    std::optional<std::string> settings_folder;
    std::optional<std::string> key_file;
    std::optional<PendingFit> pending_fit;
    std::shared_ptr<StartupProgress> progress;
    std::optional<StartupGate> gate;
    SplashScreen splash;
    std::unique_ptr<FileDialogPump> file_dialogs;
    // The receiving end of the drag-out requests, served once a frame; the interface holds the
    // requesting end.
    std::optional<DragOutBridge> drag_out;
    // The start document's revision when the window opened on the start screen or on files given
    // to it: while the start document still has it, the user has not touched it.
    std::optional<std::uint64_t> unchanged_baseline;
};

// Everything create_app needs besides the command line.
struct AppContext {
    std::optional<std::string> settings_folder;
    Waker waker;
    // Shows file dialogs; none: the desktop's own (portal or zenity), or the scripted answers the
    // environment gives.
    FileDialogComponent file_dialog_component;
    std::optional<ParentWindow> parent_window;
};

// The environment variable whose lines answer the file dialogs in order ("path:…", "cancel",
// "fail:…") instead of the desktop's dialogs: how the program is driven where nobody sits.
inline constexpr std::string_view kScriptedFileDialogsVariable = "CALVERA_FILE_DIALOG_ANSWERS";

[[nodiscard]] std::unique_ptr<DesktopApp> create_app(LaunchOptions options, const AppContext& context);

// The interface language the window starts in: the "language" setting unless it is "auto", else the
// user's locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), else English.
[[nodiscard]] const InterfaceLanguage& chosen_interface_language(const UiState& ui);

// What the frame host reports for the frame about to be drawn.
struct FrameInput {
    Clock::time_point now;
    double now_ms = 0;  // wall clock, ms since the Unix epoch
    ViewportInfo viewport;
    bool close_requested = false;
    std::vector<std::string> dropped_files;  // paths dropped on the window, in their order
    std::vector<CapturedFrame> captured;
};

// What the frame host does after the logic ran.
struct FrameRequests {
    std::optional<Clock::duration> repaint_after;  // zero: at once
    std::vector<std::uint64_t> capture_serials;
    bool close = false;
};

// Runs the gate, and once it is gone the interface's logic.
[[nodiscard]] FrameRequests app_logic_hook(DesktopApp& app, const FrameInput& frame);

// What the last recovery copy at exit has to say, or none when nothing is at risk: while the start
// document stands untouched (its revision still `baseline`), of the first document tab with unsaved
// changes that has something to say, since the blank document holds nothing to keep; otherwise of
// the active document when it has unsaved changes. Asking writes the final copy and waits for the recovery worker to confirm it.
[[nodiscard]] std::optional<std::string> exit_checkpoint_notice(AppState& state, std::optional<std::uint64_t> baseline);

// Preferences and the key file, once, when the window closes; the recovery checkpoint's notice
// goes to the log.
void save_on_exit(DesktopApp& app);

}

#include "ui/canvas/canvas.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/close_flow.h"
#include "ui/frame/desktop_app.h"
#include "ui/frame/recovery_preview.h"
#include "ui/frame/version_history.h"
#include "ui/system/account_picture_section.h"
#include "ui/chrome/font_reload.h"
#include "ui/system/desktop_theme.h"
#include "ui/system/dropped_files.h"
#include "ui/system/print_panel.h"

#include "base/log.h"
#include "engine/recovery/session_recovery.h"
#include "ui/shell/control_dispatch.h"
#include "ui/dialogs/ocr/text_from_image.h"
#include "ui/dialogs/proofing/dictionary_downloads.h"
#include "ui/filetab/options_ai.h"
#include "ui/panes/agents_pane.h"
#include "ui/panes/navigation_pane.h"
#include "ui/panes/language/background_spelling.h"
#include "ui/panes/language/read_aloud_pane.h"
#include "ui/panes/translate_panel.h"
#include "ui/ribbon/style_gallery.h"
#include "ui/widgets/font_list_groups.h"

#include <imgui.h>
#include <unistd.h>

#include <chrono>
#include <utility>

namespace calvera::ui {

namespace {

constexpr auto kSplashRepaint = std::chrono::milliseconds(16);
// How often the window looks for spelling answers while some are due.
constexpr auto kProofingPoll = std::chrono::milliseconds(50);
constexpr auto kPrintPoll = std::chrono::milliseconds(100);
constexpr auto kOcrPoll = std::chrono::milliseconds(100);
// The font picker gains its coverage group when the scan of the fonts ends; it is looked for this often.
constexpr auto kFontScanPoll = std::chrono::milliseconds(250);
constexpr auto kDictionaryPoll = std::chrono::milliseconds(150);
// While a sentence is spoken the pane, the highlight and the caret keep up with it.
constexpr auto kSpeechPoll = std::chrono::milliseconds(40);

}

FrameRequests app_logic_hook(DesktopApp& app, const FrameInput& frame)
{
    FrameRequests out;
    app.splash.steps = app.progress->snapshot();
    if (app.gate) {
        auto current = app.gate->poll(frame.now);
        // Nothing can have been edited behind the splash: the window may close at once.
        if (current && frame.close_requested)
            out.close = true;
        if (current) {
            app.splash.load_progress = std::move(current);
            out.repaint_after = kSplashRepaint;
            return out;
        }
        app.gate.reset();
        app.splash.load_progress.reset();
        if (!app.splash.fade_start && !app.splash.finished)
            app.splash.fade_start = frame.now;
    }

    AppState& state = app.state;
    if (app.file_dialogs)
        pump_file_dialogs(*app.file_dialogs);
    poll_account_picture_view(state);
    // The toolkit's pointer state as the last frame left it: the drag that asked is still held.
    const bool repaint_for_drag =
        app.drag_out && serve_drag_out_requests(*app.drag_out, ImGui::GetCurrentContext() &&
                                                                   ImGui::IsMouseDown(ImGuiMouseButton_Left));
    handle_control_requests(state, frame.now_ms);
    take_font_reload_requests(state, frame.now_ms);
    const bool reloading_fonts = poll_font_reload(state, frame.now_ms);
    bool extension_busy = false;
    for (const auto& extension : state.extensions) {
        if (auto notice = extension->frame(state.session))
            show_notice(state, std::move(*notice));
        extension_busy = extension_busy || extension->busy();
    }
    // The window's close button asks about unsaved work like app.quit does.
    if (frame.close_requested) {
        if (auto closing = dispatch_command(state, "ui.documents.closeAll", json::Value::object()); !closing)
            show_notice(state, closing.error());
    }
    open_dropped_files(state, frame.dropped_files);
    handle_close_flow_frame(state);
    // A store folder the version history found is written down at once: after a crash the next
    // start still offers the revisions kept there.
    if (sync_revision_store(state) && app.settings_folder)
        (void)save_ui_state(*app.settings_folder, ui_settings_snapshot(state));
    std::optional<std::chrono::milliseconds> recovery_due = pump_local_recovery(state);
    if (auto preview_due = pump_recovery_preview(state); preview_due && (!recovery_due || *preview_due < *recovery_due))
        recovery_due = preview_due;
    pump_history_messages(state);
    if (auto autosave_due = pump_autosave(state, std::chrono::steady_clock::now());
        autosave_due && (!recovery_due || *autosave_due < *recovery_due))
        recovery_due = autosave_due;
    if (app.file_dialogs)
        pump_file_dialogs(*app.file_dialogs);
    if (state.colour_scheme_receiver) {
        if (auto scheme = desktop_scheme_latest(*state.colour_scheme_receiver))
            state.desktop_scheme = scheme;
    }
    // The print workers wake no frame: while one is busy the window looks again shortly.
    const bool printing = poll_print_state(*state.print);

    const ViewportInfo& view = frame.viewport;
    if (view.screen)
        state.window_size = *view.screen;
    if (app.pending_fit) {
        const WindowCommands fit = fit_window(*app.pending_fit, view);
        if (fit.inner_size)
            state.window_commands.push_back(ResizeWindow{*fit.inner_size});
        if (fit.outer_position)
            state.window_commands.push_back(MoveWindow{*fit.outer_position});
    }
    state.window_tracker = track_window(state.window_tracker, view);
    if (app.pending_fit) {
        const MonitorCheck check = monitor_check(*app.pending_fit, view);
        if (check.outer_position)
            state.window_commands.push_back(MoveWindow{*check.outer_position});
        if (check.consumed)
            app.pending_fit.reset();
    }

    bool repaint_soon = false;
    out.capture_serials = advance_screenshots(state, frame.now_ms, frame.captured, repaint_soon);
    if (repaint_soon || !out.capture_serials.empty())
        out.repaint_after = std::chrono::milliseconds(16);
    if (!state.control_input_queue.empty() || repaint_for_drag)
        out.repaint_after = Clock::duration::zero();
    // Spelling answers come from child processes and wake no frame, so while some are due the
    // window looks again shortly; the canvas lays the marks out anew once they are in. One more
    // look follows the last busy one: an engine counts as idle a moment before its answers count.
    const bool unsettled = engine::session_proofing_unsettled(state.session);
    if ((std::exchange(state.canvas->proofing_unsettled, unsettled) || unsettled) &&
        (!out.repaint_after || *out.repaint_after > kProofingPoll))
        out.repaint_after = kProofingPoll;
    if (printing && (!out.repaint_after || *out.repaint_after > kPrintPoll))
        out.repaint_after = kPrintPoll;
    if (recovery_due && (!out.repaint_after || *out.repaint_after > *recovery_due))
        out.repaint_after = *recovery_due;
    // Style pictures beyond this frame's share are made in the frames that follow.
    if (state.style_gallery && std::exchange(state.style_gallery->wants_frame, false))
        out.repaint_after = Clock::duration::zero();
    if (navigation_pane_wants_frame(state))
        out.repaint_after = Clock::duration::zero();
    // A spelling pass under way goes on in the next frame, a slice of a few milliseconds each.
    if (background_spelling_wants_frame(state))
        out.repaint_after = Clock::duration::zero();
    // A service's worker wakes the window when it has something; the poll only covers a wake-up
    // that came before the frame that would have served it.
    if (extension_busy && (!out.repaint_after || *out.repaint_after > kProofingPoll))
        out.repaint_after = kProofingPoll;
    // The recognition and AI workers wake no frame; the window looks for its answer and turns its spinner.
    if ((text_from_image_running(state) || agents_task_running(state) || ai_settings_busy(state) ||
         translate_panel_running(state) || account_picture_busy(state)) &&
        (!out.repaint_after || *out.repaint_after > kOcrPoll))
        out.repaint_after = kOcrPoll;
    // The dictionary workers wake no frame either: while the page waits for one it looks again shortly.
    if ((font_scan_running() || reloading_fonts) && (!out.repaint_after || *out.repaint_after > kFontScanPoll))
        out.repaint_after = kFontScanPoll;
    if (dictionary_downloads_wants_frame(state) && (!out.repaint_after || *out.repaint_after > kDictionaryPoll))
        out.repaint_after = kDictionaryPoll;
    if (read_aloud_wants_frame(state) && (!out.repaint_after || *out.repaint_after > kSpeechPoll))
        out.repaint_after = kSpeechPoll;
    if (!app.splash.finished && !out.repaint_after)
        out.repaint_after = kSplashRepaint;

    if (state.close.may_close_window)
        out.close = true;
    return out;
}

std::optional<std::string> exit_checkpoint_notice(AppState& state, std::optional<std::uint64_t> baseline)
{
    const auto now = engine::RecoveryClock::now();
    const bool start_untouched =
        baseline && is_start_placeholder(state) && state.session.revision == *baseline;
    // A document with nothing unsaved has nothing to lose: asking would write a recovery copy of a
    // saved file at every exit, and Recent work would list it beside the file itself.
    if (!start_untouched)
        return state.session.modified ? engine::recovery_notice(state.session, now) : std::nullopt;
    for (const std::uint64_t id : state.workspace.tab_order) {
        for (DocumentTab& tab : state.workspace.background_tabs) {
            if (tab.id != id || !tab.state.session.modified)
                continue;
            if (auto notice = engine::recovery_notice(tab.state.session, now))
                return notice;
        }
    }
    return std::nullopt;
}

void save_on_exit(DesktopApp& app)
{
    // A job still being handed to the spooler finishes before the program goes.
    join_print_workers();
    if (auto notice = exit_checkpoint_notice(app.state, app.unchanged_baseline))
        base::log::warn(kLogTarget, "Workspace checkpoint at exit: " + *notice);
    if (app.settings_folder)
        (void)save_ui_state(*app.settings_folder, ui_settings_snapshot(app.state));
    if (app.key_file)
        (void)::unlink(app.key_file->c_str());
}

}

#include "ui/frame/desktop_app.h"
#include "ui/access/access_bridge.h"
#include "ui/system/account_picture_section.h"
#include "ui/chrome/font_reload.h"
#include "ui/system/dropped_files.h"
#include "ui/system/startup_open_errors.h"
#include "base/base64.h"

#include "base/log.h"
#include "base/files.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "fonts/user_fonts.h"
#include "engine/cmd/file/file.h"
#include "engine/cmd/file/options_params.h"
#include "engine/cmd/review/tashkeel_words.h"
#include "engine/cmd/view/irab_learning.h"
#include "ui/state/interface_settings.h"
#include "ui/state/session_prefs.h"
#include "engine/environment_locale.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "engine/recovery/session_recovery.h"
#include "engine/samples.h"
#include "formats/flow/pictures.h"
#include "proof/personal_dictionary.h"
#include "ui/shell/control_dispatch.h"
#include "ui/frame/document_tabs.h"
#include "ui/frame/recovery_preview.h"
#include "ui/frame/version_history.h"
#include "ui/dialogs/ocr/text_from_image.h"
#include "ui/dialogs/proofing/dictionary_downloads.h"
#include "ui/filetab/feedback_counts.h"
#include "ui/filetab/file_tab.h"
#include "ui/filetab/options_ai.h"
#include "ui/panes/agents_pane.h"
#include "ui/panes/navigation_pane.h"
#include "ui/panes/language/background_spelling.h"
#include "ui/panes/language/read_aloud_pane.h"
#include "ui/panes/translate_panel.h"
#include "ui/i18n/i18n.h"
#include "ui/canvas/keymap.h"
#include "ui/ribbon/style_gallery.h"
#include "ui/widgets/font_list_groups.h"
#include "base/settings_paths.h"
#include "base/env.h"

#include <fmt/format.h>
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

namespace {

// The command line's documents, UTF-8 names first, then the others with their bytes. A failure is
// a notice for the interface and a warning in the log; the other files still open.
void open_command_line_files(DesktopApp& app, const LaunchOptions& options, std::int64_t now_ms)
{
    auto failed = [&](std::string_view name, std::string_view error) {
        // The opening error names the file already when it comes from the reader; only a bare
        // reason gets the name in front, so the notice never says the path twice.
        const std::string line = error.find(name) != std::string_view::npos
                                     ? std::string(error)
                                     : std::string(name) + ": " + std::string(error);
        base::log::warn(kLogTarget, line);
        post_status_message(app.state, line);
    };
    for (const std::string& path : options.files) {
        // A document protected with a password asks for it once the window shows.
        const json::Value request = json::Value::object({{"path", path}});
        OpenFailure refusal;
        auto opened = open_in_new_tab(app.state, "file.open", request, now_ms, &refusal);
        if (!opened && refusal.needs_password)
            ask_for_password(app.state, request);
        else if (!opened)
            failed(path, opened.error());
    }
    for (const std::string& raw : options.raw_files) {
        const std::string shown = base::utf8::decode_lossy(raw);
        auto bytes = base::read_file(raw);
        if (!bytes) {
            failed(shown, bytes.error().message());
            continue;
        }
        auto opened = open_in_new_tab(
            app.state, "file.open", json::Value::object({{"path", shown}, {"data", base::base64_encode(*bytes)}}),
            now_ms);
        if (!opened) {
            failed(shown, opened.error());
            continue;
        }
        // The lossy name is for display; the document keeps the name's exact bytes.
        if (!opened->get("pending"))
            app.state.session.file_path = raw;
    }
}

}

const InterfaceLanguage& chosen_interface_language(const UiState& ui)
{
    // A language chosen in the settings wins; "auto", none or one the program does not know
    // follows the user's locale.
    if (const json::Value* setting = ui.kept.get("language"); setting && setting->is_string()) {
        const std::optional<std::string> code = normalize_language_setting(setting->str());
        if (code && *code != "auto")
            return language_or_default(*code);
    }
    return system_interface_language();
}

std::unique_ptr<DesktopApp> create_app(LaunchOptions options, const AppContext& context)
{
    // The first document is the sample handbook when asked for; otherwise a blank page that follows
    // the user's locale (its paper size) and carries the session's author.
    engine::Session session =
        engine::session_new(options.sample ? engine::sample_handbook_document() : doc::new_document());
    session.locale = engine::environment_locale();
    if (!options.sample)
        engine::replace_document(session, engine::new_blank_document(session));
    auto app = std::make_unique<DesktopApp>(std::move(session));
    app->state.extensions = std::move(options.extensions);
    for (const auto& extension : app->state.extensions)
        extension->attach(context.waker);
    app->settings_folder = context.settings_folder;
    // The staging copies of documents dragged out of the window live in the settings folder.
    app->drag_out.emplace(create_drag_out_bridge());
    DragOutFlow& drag_out = filetab::file_tab_state(app->state).drag_out;
    drag_out.service = app->drag_out->requester;
    drag_out.profile_folder = context.settings_folder;
    if (context.settings_folder) {
        if (auto saved = read_ui_state_file(*context.settings_folder))
            app->state.ui = std::move(*saved);
    }
    if (const json::Value* keyboard = app->state.ui.kept.get("keyboard"))
        app->state.keymap = read_keymap(*keyboard);

    app->state.interface_language = std::string(chosen_interface_language(app->state.ui).code);
    app->progress = std::make_shared<StartupProgress>(language_or_default(app->state.interface_language));
    app->progress->set_right_to_left(app->state.interface_language == "ar");
    app->progress->mark_done(StartupStepIndex::Preferences);
    // The fonts the user added in earlier runs, before any page is laid out with them.
    if (context.settings_folder) {
        const std::string fonts_folder = base::join_path(*context.settings_folder, "fonts");
        const fonts::UserFontReport report = fonts::load_user_fonts(fonts::font_db(), fonts_folder);
        if (!report.loaded.empty() || !report.skipped.empty())
            base::log::info(kLogTarget, fmt::format("user fonts: {} loaded, {} skipped from {}", report.loaded.size(),
                                                    report.skipped.size(), fonts_folder));
    }
    app->progress->mark_done(StartupStepIndex::UserFonts);
    if (context.settings_folder) {
        std::vector<std::string> folders = {base::join_path(*context.settings_folder, "fonts"),
                                            base::join_path(*context.settings_folder, "recovery")};
        if (!spawn_folder_worker(std::move(folders), app->progress, context.waker))
            base::log::warn(kLogTarget, "start-up folders: the worker could not be started");
    } else {
        app->progress->mark_done(StartupStepIndex::UserFolders);
    }
    // Without a settings folder there is no dictionary file: nothing is loaded and nothing saved.
    std::optional<std::string> dictionary;
    if (context.settings_folder) {
        dictionary = base::join_path(*context.settings_folder, proof::kUserDictionaryFileName);
        (void)proof::load_user_dictionary(*dictionary);
    }
    app->state.session.proofing_host = engine::personal_dictionary_host(std::move(dictionary));
    // The local feedback counts spelling forms and readings under the lexicon pack's entry numbers.
    filetab::set_feedback_lexicon(engine::lexicon_entry_numbers);
    // The user's i'rab picks, kept on this computer beside what the tashkeel review learnt; a file
    // that does not read is moved aside and the picks start afresh.
    if (const std::string irab_learning = engine::irab_learning_path(); context.settings_folder && !irab_learning.empty()) {
        if (auto attached = engine::attach_irab_learning_file(engine::irab_registry(app->state.session), irab_learning);
            !attached)
            base::log::warn(kLogTarget, "i'rab learning: " + attached.error());
    }
    // The preferences the Options pages set, once the dictionaries they may name are in place.
    for (const std::string& key : apply_session_prefs(app->state.ui, app->state.session))
        base::log::warn(kLogTarget, "preferences: the stored `" + key + "` was not taken");
    app->progress->mark_done(StartupStepIndex::Dictionaries);
    // Each document session keeps its own worker on the recovery folder; the first one starts now
    // and scans the folder for the copies an earlier run left.
    if (context.settings_folder)
        start_local_recovery(app->state, *context.settings_folder, context.waker);
    app->progress->mark_done(StartupStepIndex::Recovery);

    app->state.window_tracker = options.window;
    app->pending_fit = PendingFit{options.window.value_or(WindowGeometry{std::nullopt, 0, 0, false, std::nullopt})};

    if (options.control_port) {
        if (auto server = start_control_server(*options.control_port, context.waker, context.settings_folder)) {
            app->state.requests = std::move(server->requests);
            app->key_file = server->key_file;
        }
    }

    app->state.colour_scheme_receiver = spawn_desktop_theme_watcher(context.waker);
    app->state.desktop_animations = spawn_animation_watcher(context.waker);
    app->state.access_bridge = AccessBridge::start(context.waker);

    FileDialogComponent component = context.file_dialog_component;
    FileDialogProbe probe;
    if (!component) {
        if (auto script = base::env::get(kScriptedFileDialogsVariable)) {
            std::vector<std::string> answers;
            std::size_t at = 0;
            while (at <= script->size()) {
                const std::size_t end = std::min(script->find('\n', at), script->size());
                if (end > at)
                    answers.push_back(script->substr(at, end - at));
                at = end + 1;
            }
            auto scripted = std::make_shared<ScriptedFileDialogs>(std::move(answers));
            component = [scripted](const PreparedDialog& dialog) { return scripted->answer(dialog); };
        } else {
            component = show_native_file_dialog;
            probe = desktop_file_chooser_probe;
        }
    }
    FileDialogChannel dialogs = file_dialog_channel(std::move(component), std::move(probe), context.waker);
    dialogs.pump->parent = context.parent_window;
    app->state.file_dialog_hooks.launcher = std::move(dialogs.requester);
    app->file_dialogs = std::move(dialogs.pump);
    // The window's frames draw the built-in browser where no system dialog can be shown.
    app->state.draws_file_browser = true;
    // The stored account picture is loaded now, so it is ready before anything shows it.
    start_account_picture(app->state, context.settings_folder, context.waker);

    // The blank document of the start gives way to the first document opened.
    const std::int64_t now_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    app->state.workspace.start_placeholder = app->state.session.generation;
    init_document_tabs(app->state, now_ms);
    if (!options.sample && (!options.files.empty() || !options.raw_files.empty()))
        app->unchanged_baseline = app->state.session.revision;
    open_command_line_files(*app, options, now_ms);
    // A plain start (no documents, no sample, nobody driving the window) opens on the File tab's
    // home page when the user keeps that choice: new documents, templates and recent work at hand.
    if (options.files.empty() && options.raw_files.empty() && !options.sample && !options.control_port &&
        options.start_screen == StartScreen::AsSet && setting(app->state.ui, kStartScreen)) {
        filetab::set_file_tab_page(app->state, "home");
        app->state.backstage = true;
        app->unchanged_baseline = app->state.session.revision;
    }

    // The document the window opens with takes the keyboard, so typing goes into it at once.
    app->state.canvas_focus_request = true;

    app->splash.title = std::string(kProductName);
    app->splash.subtitle = std::string(kTagline);
    app->gate.emplace(app->progress);
    return app;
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
    const bool printing = poll_print_state(state.print);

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
    if ((std::exchange(state.canvas.proofing_unsettled, unsettled) || unsettled) &&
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

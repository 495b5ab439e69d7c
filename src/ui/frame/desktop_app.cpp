#include "ui/frame/desktop_app.h"
#include "ui/access/access_bridge.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/close_flow.h"
#include "ui/shell/control_server.h"
#include "ui/system/account_picture_section.h"
#include "ui/system/desktop_theme.h"
#include "ui/system/startup_open_errors.h"

#include "base/log.h"
#include "doc/construct.h"
#include "fonts/user_fonts.h"
#include "engine/cmd/file/file.h"
#include "engine/cmd/file/options_params.h"
#include "engine/cmd/view/irab_learning.h"
#include "ui/state/session_prefs.h"
#include "engine/environment_locale.h"
#include "engine/samples.h"
#include "formats/flow/pictures.h"
#include "proof/personal_dictionary.h"
#include "ui/filetab/feedback_counts.h"
#include "ui/filetab/file_tab.h"
#include "base/settings_paths.h"
#include "base/env.h"

#include <chrono>
#include <string>
#include <utility>

namespace calvera::ui {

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
            base::log::info(kLogTarget, "user fonts: " + std::to_string(report.loaded.size()) + " loaded, " +
                                            std::to_string(report.skipped.size()) + " skipped from " + fonts_folder);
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
            app->state.requests = std::make_unique<base::chan::Receiver<ControlRequest>>(std::move(server->requests));
            app->key_file = server->key_file;
        }
    }

    if (auto watcher = spawn_desktop_theme_watcher(context.waker))
        app->state.colour_scheme_receiver = std::make_unique<base::chan::Receiver<ColourScheme>>(std::move(*watcher));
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
    app->state.file_dialog_hooks->launcher = std::move(dialogs.requester);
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

}

#include "ui/panes/translate_panel.h"

#include "ai-config/agents_panel.h"
#include "ai-config/errors.h"
#include "ai-config/providers.h"
#include "ai-config/storage.h"
#include "base/env.h"
#include "base/thread.h"
#include "base/utf8.h"
#include "engine/cmd/edit/ocr_text.h"
#include "engine/executor.h"
#include "ocr/ocr_job.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/frame/document_tabs.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/ai/pane_controls.h"
#include "ui/system/clipboard.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/pane_text.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/ui_text.h"

#include <SDL.h>
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

namespace calvera::ui {

namespace {

constexpr std::string_view kReady = tr_noop("Ready.");
constexpr std::string_view kChecking = tr_noop("Checking model packs…");
constexpr std::string_view kTranslating = tr_noop("Translating…");
constexpr std::string_view kCancelled = tr_noop("Translation cancelled.");
constexpr std::string_view kSelectText = tr_noop("Select text then reopen Translate.");
constexpr std::string_view kNotAvailable = tr_noop("Not available yet");
constexpr std::string_view kDownloading = tr_noop("Downloading model…");
constexpr std::string_view kRemoving = tr_noop("Removing model…");

// Set while an AI translation worker exists, from its start until its body ends: a cancelled one
// may still wait for its provider, and a new request is not sent beside it.
std::atomic<bool> g_ai_worker_busy{false};

struct AiWorkerRelease {
    ~AiWorkerRelease() { g_ai_worker_busy.store(false); }
};

const ai::ResolvedAiRoute* chosen_profile(const TranslatePanel& panel)
{
    return panel.profile_index < panel.ai_profiles.size() ? &panel.ai_profiles[panel.profile_index] : nullptr;
}

bool profile_allowed(const TranslatePanel& panel)
{
    const ai::ResolvedAiRoute* chosen = chosen_profile(panel);
    return chosen && panel.allowed_profile && ai::ai_record_eq(*panel.allowed_profile, *chosen);
}

std::string provider_name(const ai::ResolvedAiRoute& route)
{
    const ai::ProviderKind* kind = ai::provider_kind_from_name(route.profile.provider);
    return kind ? std::string(kind->display_name) : route.profile.provider;
}

std::string profile_label(const ai::ResolvedAiRoute& route) { return provider_name(route) + " \u00b7 " + route.profile.model; }

// The whole passage in one request, so that the provider sees its sentences together; the
// request's own checks (size, consent, one AI translation at a time) come first.
void ai_worker_main(ai::AiTranslationJob job, std::string text, translate::CancelShared cancel,
                    translate::EventSender events, ai::TranslationSender send)
{
    AiWorkerRelease release;
    auto translated = ai::translate_sentence_ai(job, text, *cancel, send);
    if (cancel->load())
        return;
    if (translated) {
        (void)events.send(translate::ProgressEvent{1});
        (void)events.send(translate::OutputEvent{std::move(*translated)});
    } else {
        (void)events.send(translate::StatusEvent{job.last_error.value_or(std::string(
            ai::message(ai::AiRequestError::Unavailable, ai::RequestContext::Translation)))});
    }
    (void)events.send(translate::DoneEvent{});
}

void start_ai_job(TranslatePanel& panel, const ai::ResolvedAiRoute& chosen)
{
    translate::TranslatePanelJobs& jobs = panel.jobs;
    if (jobs.job)
        return;
    jobs.status = std::string(kTranslating);
    jobs.progress = 0;
    bool idle = false;
    if (!g_ai_worker_busy.compare_exchange_strong(idle, true)) {
        jobs.status = std::string(translate::kAnotherTaskStopping);
        return;
    }
    ai::AiTranslationJob job{chosen, panel.allowed_profile, panel.source_lang, panel.target_lang, std::nullopt,
                             std::chrono::steady_clock::now()};
    auto channel = base::chan::bounded<translate::TranslateEvent>(translate::kTranslateEventCapacity);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    ai::TranslationSender send = panel.ai_send ? panel.ai_send : ai::TranslationSender(ai::run_translation_request);
    const bool started = base::spawn_thread(
        "norvel-translate", [job = std::move(job), text = panel.source_text, cancel, sender = std::move(channel.sender),
                             send = std::move(send)]() mutable {
            ai_worker_main(std::move(job), std::move(text), std::move(cancel), std::move(sender), std::move(send));
        });
    if (!started) {
        g_ai_worker_busy.store(false);
        jobs.status = std::string(translate::kCouldNotStart);
        return;
    }
    jobs.job = translate::TranslateJob{std::move(channel.receiver), std::move(cancel), true};
}

bool selection_holds(const AppState& state, const TranslatePanel& panel)
{
    return !operation_gate(state) && state.session.generation == panel.generation &&
           state.session.revision == panel.revision && state.session.selection == panel.selection;
}

// The data folder below which the packs live, when the host set none.
std::string default_models_dir()
{
    namespace fs = std::filesystem;
    fs::path base;
    if (auto data = base::env::get("XDG_DATA_HOME"); data && !data->empty())
        base = *data;
    else if (auto home = base::env::get("HOME"); home && !home->empty())
        base = fs::path(*home) / ".local" / "share";
    else if (auto tmp = base::env::get("TMPDIR"); tmp && !tmp->empty())
        base = *tmp;
    else
        base = "/tmp";
    return (base / "Norvel" / "NorvelCalvera").string();
}

const translate::Catalog* panel_catalog(const TranslatePanel& panel)
{
    return panel.services.catalog && *panel.services.catalog ? &**panel.services.catalog : nullptr;
}

std::vector<const translate::ModelPack*> panel_route(const TranslatePanel& panel)
{
    if (!panel_catalog(panel))
        return {};
    auto route = translate::translation_route(panel.source_lang, panel.target_lang, *panel.services.catalog);
    return route ? *route : std::vector<const translate::ModelPack*>{};
}

bool route_installed(const TranslatePanel& panel)
{
    const auto route = panel_route(panel);
    return !route.empty() && std::all_of(route.begin(), route.end(), [&](const translate::ModelPack* pack) {
        return panel.jobs.installed_packs.contains(pack->id);
    });
}

// The width `pane_button` gives the translated text, measured as it is drawn.
float button_width(std::string_view english)
{
    const std::string shown = widget_label(tr(english), dialog_rtl());
    return std::max(kPaneButtonMinWidth,
                    ImGui::CalcTextSize(shown.c_str(), nullptr, true).x + 2 * ImGui::GetStyle().FramePadding.x);
}

// "Engine": the offline packs or an AI profile; the one in use is drawn as chosen.
void engine_row(AppState& state, TranslatePanel& panel, bool running)
{
    const bool rtl = dialog_rtl();
    form_label(tr_noop("Engine"));
    start_mirrored_row(button_width(tr_noop("Offline")) + button_width(tr_noop("AI")) + ImGui::GetStyle().ItemSpacing.x);
    bool offline_clicked = false, ai_clicked = false;
    const auto offline_button = [&] {
        offline_clicked = pane_button(state, tr_noop("Offline"), "translate.engine.offline", !running, !panel.use_ai);
        state.widgets.back().checked = !panel.use_ai;
    };
    const auto ai_button = [&] {
        ai_clicked = pane_button(state, tr_noop("AI"), "translate.engine.ai", !running, panel.use_ai);
        state.widgets.back().checked = panel.use_ai;
    };
    if (rtl) {
        ai_button();
        ImGui::SameLine();
        offline_button();
    } else {
        offline_button();
        ImGui::SameLine();
        ai_button();
    }
    if (offline_clicked || ai_clicked) {
        panel.use_ai = ai_clicked;
        panel.jobs.result_text.clear();
    }
}

// The AI profile to translate with, where the text goes, and the user's permission to send it.
void ai_profile_rows(AppState& state, TranslatePanel& panel, bool running)
{
    const bool rtl = dialog_rtl();
    form_label(tr_noop("AI profile"));
    if (panel.ai_profiles.empty()) {
        form_message_label(state, wrapped(tr(kNoTranslateProfile), kTranslateWidth, rtl));
        record_dialog_control(state, "translate.noProfile");
    } else {
        const ai::ResolvedAiRoute* chosen = chosen_profile(panel);
        const std::string face = chosen ? profile_label(*chosen) : std::string();
        start_mirrored_row(kTranslateWidth);
        ImGui::SetNextItemWidth(kTranslateWidth);
        if (running)
            ImGui::BeginDisabled();
        if (ImGui::BeginCombo("##translate.profile", widget_label(face, rtl).c_str())) {
            for (std::size_t i = 0; i < panel.ai_profiles.size(); ++i) {
                const std::string label = profile_label(panel.ai_profiles[i]);
                if (ImGui::Selectable((widget_label(label, rtl) + "##profile" + std::to_string(i)).c_str(),
                                      i == panel.profile_index))
                    choose_translate_profile(panel, i);
                record_dialog_control(state, "translate.profile=" + std::to_string(i));
            }
            ImGui::EndCombo();
        }
        if (running)
            ImGui::EndDisabled();
        record_dialog_control(state, "translate.profile");
        if ((chosen = chosen_profile(panel))) {
            const std::string provider = provider_name(*chosen);
            const FillArgument args[] = {{"provider", provider}};
            const std::string filled = tr_fill(tr("The selected text is sent to {provider}."), args);
            note_drawn_text(filled);
            const std::string sent = wrapped(filled, kTranslateWidth, rtl);
            start_mirrored_row(std::min(ImGui::CalcTextSize(sent.c_str()).x, kTranslateWidth));
            form_text(sent);
            bool allowed = profile_allowed(panel);
            if (running)
                ImGui::BeginDisabled();
            if (form_checkbox(state, "translate.allow", tr_noop("Allow this provider for this translation session"),
                              allowed) &&
                !running)
                allow_translate_profile(panel, allowed);
            if (running)
                ImGui::EndDisabled();
        }
    }
    start_mirrored_row(button_width(tr_noop("Refresh AI profiles")));
    if (pane_button(state, tr_noop("Refresh AI profiles"), "translate.refresh", !running, false)) {
        panel.ai_profiles = load_translate_profiles();
        panel.profile_index = 0;
        panel.allowed_profile.reset();
    }
}

}

TranslatePanel& translate_panel(AppState& state)
{
    if (!state.translate)
        state.translate = std::make_shared<TranslatePanel>();
    return *state.translate;
}

bool translate_panel_running(const AppState& state) { return state.translate && state.translate->jobs.job.has_value(); }

std::vector<ai::ResolvedAiRoute> load_translate_profiles()
{
    std::vector<ai::ResolvedAiRoute> out;
    auto root = ai::ai_config_root();
    if (!root)
        return out;
    auto config = ai::load_ai_config(*root);
    if (!config)
        return out;
    const ai::AppRoutes* app = config->apps.get(std::string(ai::kOwnApp));
    const ai::TaskRoute* route = app ? app->tasks.get(std::string(kTranslateTask)) : nullptr;
    if (!route)
        return out;
    // The route's data policy and each profile's own checks decide; a choice that fails them is
    // not offered rather than offered and refused.
    for (const ai::RouteChoice& choice : route->choices)
        if (auto resolved = ai::resolve_ai_route(*config, ai::kOwnApp, kTranslateTask, choice))
            out.push_back(std::move(*resolved));
    return out;
}

void choose_translate_profile(TranslatePanel& panel, std::size_t index)
{
    if (index == panel.profile_index)
        return;
    panel.profile_index = index;
    panel.allowed_profile.reset();
    panel.jobs.result_text.clear();
}

void allow_translate_profile(TranslatePanel& panel, bool allow)
{
    const ai::ResolvedAiRoute* chosen = chosen_profile(panel);
    if (allow && chosen)
        panel.allowed_profile = *chosen;
    else
        panel.allowed_profile.reset();
}

bool translate_ai_worker_busy() { return g_ai_worker_busy.load(); }

std::string translate_source_language(const engine::Session& session, std::string_view selected)
{
    const doc::CharProps props = engine::typing_char_props(session);
    const bool complex = props.rtl.value_or(false) || props.cs.value_or(false);
    const std::string_view tag =
        base::trim_whitespace(complex && !props.langBidi.view().empty() ? props.langBidi.view() : props.lang.view());
    if (!tag.empty()) {
        std::string code = translate::normalize_language_code(tag);
        if (!code.empty())
            return code;
    }
    // Runs that were never tagged with a language: the text itself is the best witness.
    return ocr::is_mostly_arabic(selected) ? "ar" : "en";
}

tl::expected<json::Value, std::string> open_translate_panel(AppState& state)
{
    if (state.session.cell_selection)
        return tl::make_unexpected(std::string(tr(tr_noop("Translation supports one continuous text selection."))));
    std::string text = engine::selected_text(state.session);
    if (text.size() > translate::kMaxTranslateInputBytes)
        return tl::make_unexpected(std::string(tr(tr_noop("Select at most 32 KiB of text to translate."))));
    TranslatePanel& panel = translate_panel(state);
    translate::stop_translate_job(panel.jobs);
    TranslatePanel fresh;
    fresh.services = std::move(panel.services);
    fresh.models_dir_override = std::move(panel.models_dir_override);
    fresh.ai_send = std::move(panel.ai_send);
    fresh.ai_profiles = load_translate_profiles();
    fresh.models_dir = fresh.models_dir_override.value_or(default_models_dir());
    // Arabic goes into English, anything else into Arabic.
    fresh.source_lang = translate_source_language(state.session, text);
    fresh.target_lang = fresh.source_lang == "ar" ? "en" : "ar";
    fresh.model_id = translate_model_for_pair(fresh);
    fresh.source_text = std::move(text);
    fresh.generation = state.session.generation;
    fresh.revision = state.session.revision;
    fresh.selection = state.session.selection;
    fresh.check_pending = true;
    panel = std::move(fresh);
    state.dialog = Dialog{std::string(kTranslateDialog), json::Value::object(), json::Value::object()};
    return json::Value::object({{"pending", "translate"}});
}

std::string translate_route_label(const TranslatePanel& panel)
{
    if (!panel.services.catalog || !*panel.services.catalog)
        return {};
    auto route = translate::translation_route(panel.source_lang, panel.target_lang, *panel.services.catalog);
    std::string out;
    if (route) {
        for (const translate::ModelPack* pack : *route)
            out += (out.empty() ? "" : " \u2192 ") + pack->id;
    }
    return out;
}

std::string translate_model_for_pair(const TranslatePanel& panel)
{
    const auto route = panel_route(panel);
    return route.empty() ? panel.source_lang + "-" + panel.target_lang : route.front()->id;
}

void translate_pair_changed(TranslatePanel& panel)
{
    panel.jobs.result_text.clear();
    panel.allow_download = false;
    panel.model_id = translate_model_for_pair(panel);
}

bool translate_possible(const TranslatePanel& panel)
{
    if (panel.jobs.job || base::trim_whitespace(panel.source_text).empty() || panel.source_lang == panel.target_lang)
        return false;
    return panel.use_ai ? profile_allowed(panel) : route_installed(panel);
}

std::string translate_pack_line(const translate::ModelPack& pack, bool arabic)
{
    return std::string(tr_for_direction(translation_language_name(pack.source))) + (arabic ? " \u2190 " : " \u2192 ") +
           std::string(tr_for_direction(translation_language_name(pack.target)));
}

std::string translate_download_size(std::uint64_t bytes)
{
    const std::string size = fmt::format("{:.2f}", static_cast<double>(bytes) / 1048576.0);
    const std::array<FillArgument, 1> args = {FillArgument{"size", size}};
    return tr_fill(tr(tr_noop("Download size: {size} MiB")), args);
}

void download_translate_model(AppState& state)
{
    TranslatePanel& panel = translate_panel(state);
    translate::start_panel_job(panel.jobs, translate::DownloadPack{panel.models_dir, panel.model_id}, kDownloading,
                               panel.services);
}

void remove_translate_model(AppState& state)
{
    TranslatePanel& panel = translate_panel(state);
    translate::start_panel_job(panel.jobs, translate::RemovePack{panel.models_dir, panel.model_id}, kRemoving,
                               panel.services);
}

void start_translation(AppState& state)
{
    TranslatePanel& panel = translate_panel(state);
    if (panel.jobs.job)
        return;
    if (!selection_holds(state, panel)) {
        panel.jobs.result_text.clear();
        panel.jobs.status = std::string(kTranslateStale);
        return;
    }
    if (base::trim_whitespace(panel.source_text).empty() || panel.source_text.size() > translate::kMaxTranslateInputBytes) {
        panel.jobs.status = std::string(kSelectText);
        return;
    }
    panel.jobs.result_text.clear();
    if (panel.use_ai) {
        const ai::ResolvedAiRoute* chosen = chosen_profile(panel);
        if (!chosen)
            panel.jobs.status = std::string(kNoTranslateProfile);
        else if (!profile_allowed(panel))
            panel.jobs.status = std::string(ai::message(ai::AiRequestError::NotAllowed, ai::RequestContext::Translation));
        else
            start_ai_job(panel, *chosen);
        return;
    }
    translate::start_panel_job(
        panel.jobs, translate::TranslateOffline{panel.models_dir, panel.source_lang, panel.target_lang, panel.source_text},
        kTranslating, panel.services);
}

void cancel_translation(AppState& state)
{
    TranslatePanel& panel = translate_panel(state);
    translate::stop_translate_job(panel.jobs);
    panel.jobs.progress = 0;
    panel.jobs.status = std::string(kCancelled);
}

tl::expected<json::Value, std::string> insert_translation(AppState& state, bool insert)
{
    TranslatePanel& panel = translate_panel(state);
    if (panel.jobs.result_text.empty() || panel.jobs.job)
        return tl::make_unexpected(std::string("no translation to insert"));
    if (!selection_holds(state, panel)) {
        panel.jobs.status = std::string(kTranslateStale);
        return tl::make_unexpected(std::string(tr(kTranslateStale)));
    }
    engine::ensure_session_command(state.session, engine::translate_text_spec());
    auto done = engine::execute(state.session, "edit.translateText",
                                json::Value::object({{"text", panel.jobs.result_text}, {"insert", insert}}));
    if (!done) {
        panel.jobs.status = done.error().message();
        return tl::make_unexpected(done.error().message());
    }
    state.canvas_focus_request = true;
    return std::move(*done);
}

std::optional<tl::expected<json::Value, std::string>> translate_command(AppState& state, std::string_view id)
{
    if (id != "review.translate")
        return std::nullopt;
    return open_translate_panel(state);
}

namespace {

// A row of buttons from the leading edge: the first is the rightmost in Arabic.
void button_row(std::span<const std::function<void()>> buttons, float width)
{
    start_mirrored_row(width);
    const bool rtl = dialog_rtl();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (i > 0)
            ImGui::SameLine();
        buttons[rtl ? buttons.size() - 1 - i : i]();
    }
}

// The route of the pair: whether there is one, whether it goes through English, and the packs
// still to be downloaded.
void offline_route_rows(AppState& state, const TranslatePanel& panel)
{
    const bool rtl = dialog_rtl();
    const auto route = panel_route(panel);
    if (route.empty()) {
        form_label(kNotAvailable);
    } else {
        if (route.size() == 2)
            form_label(tr_noop("via English"));
        const bool missing = std::any_of(route.begin(), route.end(), [&](const translate::ModelPack* pack) {
            return !panel.jobs.installed_packs.contains(pack->id);
        });
        if (missing) {
            form_label(tr_noop("Download the required models below."));
            for (const translate::ModelPack* pack : route) {
                const std::string line = translate_pack_line(*pack, rtl);
                note_drawn_text(line);
                form_text(line);
                record_dialog_control(state, "translate.route." + pack->id, line, WidgetRole::Label);
            }
        }
    }
    record_dialog_control(state, "translate.route", {}, WidgetRole::Label);
}

// The chosen pack of the models section: where it stands, its licence, and Download and Remove.
void models_section(AppState& state, TranslatePanel& panel, bool running)
{
    const bool rtl = dialog_rtl();
    form_label(tr_noop("Models are downloaded separately and are not included in the installer."));
    const translate::Catalog* catalog = panel_catalog(panel);
    if (!catalog) {
        form_message_label(state, tr(tr_noop("The translation model catalog is invalid.")));
        record_dialog_control(state, "translate.models.invalid", {}, WidgetRole::Label);
        return;
    }
    const translate::ModelPack* chosen = translate::find_pack(*catalog, panel.model_id);
    const auto name_of = [&](const translate::ModelPack& pack) {
        return std::string(tr(translation_language_name(pack.source))) + " \u2192 " +
               std::string(tr(translation_language_name(pack.target)));
    };
    const std::string face = chosen ? name_of(*chosen) : panel.model_id;
    note_drawn_text(face);
    start_mirrored_row(kTranslateWidth);
    ImGui::SetNextItemWidth(kTranslateWidth);
    ImGui::BeginDisabled(running);
    if (ImGui::BeginCombo("##translation-pack", widget_label(face, rtl).c_str())) {
        for (const translate::ModelPack& pack : *catalog) {
            std::string entry = name_of(pack);
            if (!pack.enabled)
                entry += " \u2014 " + std::string(tr(kNotAvailable));
            note_drawn_text(entry);
            if (ImGui::Selectable((widget_label(entry, rtl) + "##pack." + pack.id).c_str(), pack.id == panel.model_id) &&
                pack.id != panel.model_id) {
                panel.model_id = pack.id;
                panel.allow_download = false;
            }
            record_dialog_control(state, "translate.pack=" + pack.id);
        }
        ImGui::EndCombo();
    }
    ImGui::EndDisabled();
    record_dialog_control(state, "translate.pack");
    if (!(chosen = translate::find_pack(*catalog, panel.model_id)))
        return;
    const std::string size = translate_download_size(chosen->download_bytes);
    note_drawn_text(size);
    form_text(size);
    const std::string licence = std::string(tr(tr_noop("Model licence"))) + " \u00b7 " + chosen->license;
    const std::string link = widget_label(licence, rtl) + "###translate.licence";
    start_mirrored_row(ImGui::CalcTextSize(link.c_str(), nullptr, true).x);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(current_palette(state).accent_strong));
    // The address is the catalogue's own, built into the program.
    if (ImGui::Selectable(link.c_str(), false, 0, ImVec2(ImGui::CalcTextSize(link.c_str(), nullptr, true).x, 0)))
        (void)SDL_OpenURL(chosen->license_url.c_str());
    ImGui::PopStyleColor();
    record_dialog_control(state, "translate.licence", licence);
    if (!chosen->enabled)
        form_label(kNotAvailable);
    const bool present = panel.jobs.present_packs.contains(chosen->id);
    if (panel.jobs.installed_packs.contains(chosen->id))
        form_label(tr_noop("Installed"));
    else if (present)
        form_message_label(state, tr(tr_noop("Model verification failed. Remove this pack before downloading again.")));
    record_dialog_control(state, "translate.pack.state", {}, WidgetRole::Label);
    ImGui::BeginDisabled(running || !chosen->enabled);
    (void)form_checkbox(state, "translate.allowDownload", tr_noop("Allow this model download from Mozilla"),
                        panel.allow_download);
    ImGui::EndDisabled();
    state.widgets.back().enabled = !running && chosen->enabled;
    bool download = false, remove = false;
    const bool can_download = !running && !present && chosen->enabled && panel.allow_download;
    const bool can_remove = !running && present;
    const std::array<std::function<void()>, 2> buttons = {
        [&] { download = pane_button(state, tr_noop("Download"), "translate.download", can_download, false); },
        [&] { remove = pane_button(state, tr_noop("Remove"), "translate.remove", can_remove, false); },
    };
    button_row(buttons, button_width(tr_noop("Download")) + button_width(tr_noop("Remove")) + ImGui::GetStyle().ItemSpacing.x);
    if (download)
        download_translate_model(state);
    if (remove)
        remove_translate_model(state);
}

}

bool translate_panel_body(AppState& state, Dialog& dialog)
{
    TranslatePanel& panel = translate_panel(state);
    translate::drain_translate_events(panel.jobs);
    const bool holds = selection_holds(state, panel);
    if (!holds) {
        if (panel.jobs.job && panel.jobs.job->is_translation) {
            translate::stop_translate_job(panel.jobs);
            panel.jobs.progress = 0;
        }
        panel.jobs.result_text.clear();
        panel.jobs.status = std::string(kTranslateStale);
    }
    if (panel.check_pending && !panel.jobs.job) {
        translate::start_panel_job(panel.jobs, translate::CheckPacks{panel.models_dir}, kChecking, panel.services);
        panel.check_pending = !panel.jobs.job;
    }
    const bool rtl = dialog_rtl();
    bool running = panel.jobs.job.has_value();

    const bool source_changed =
        language_picker_row(state, "translate.source", tr_noop("Source language"), panel.source_lang, running);
    const bool target_changed =
        language_picker_row(state, "translate.target", tr_noop("Target language"), panel.target_lang, running);
    if (source_changed || target_changed)
        translate_pair_changed(panel);
    engine_row(state, panel, running);
    if (base::trim_whitespace(panel.source_text).empty())
        form_label(kSelectText);
    if (panel.use_ai)
        ai_profile_rows(state, panel, running);
    else
        offline_route_rows(state, panel);

    ImGui::Dummy(ImVec2(0, 4));
    const bool can_translate = holds && translate_possible(panel);
    bool translate = false, cancel = false;
    const std::array<std::function<void()>, 2> run_row = {
        [&] { translate = pane_button(state, tr_noop("Translate selection"), "translate.run", can_translate, true); },
        [&] { cancel = pane_button(state, tr_noop("Cancel"), "translate.cancel", running, false); },
    };
    button_row(run_row, button_width(tr_noop("Translate selection")) + button_width(tr_noop("Cancel")) +
                            ImGui::GetStyle().ItemSpacing.x);
    if (running) {
        start_mirrored_row(kTranslateWidth);
        ImGui::ProgressBar(std::clamp(panel.jobs.progress, 0.0f, 1.0f), ImVec2(kTranslateWidth, 0), "");
        record_dialog_control(state, "translate.progress", {}, WidgetRole::Other);
    }
    if (!panel.jobs.status.empty()) {
        // Progress and the end of the work read as plain lines; anything else went wrong.
        const std::string shown = wrapped(tr(panel.jobs.status), kTranslateWidth, rtl);
        const bool plain = panel.jobs.status == kReady || panel.jobs.status == kChecking ||
                           panel.jobs.status == kTranslating || panel.jobs.status == kCancelled ||
                           panel.jobs.status == kDownloading || panel.jobs.status == kRemoving;
        if (plain && running) {
            // A check or a download waits on the worker for an unknown time: the spinner leads
            // the line, at the right in Arabic, where the line starts.
            // The toolkit draws the shaped line, which stands before the label's "###".
            const std::string label = widget_label(shown, rtl);
            const std::string line = label.substr(0, label.find("###"));
            const float size = ImGui::GetTextLineHeight();
            const float gap = ImGui::GetStyle().ItemSpacing.x;
            start_mirrored_row(size + gap + ImGui::CalcTextSize(line.c_str()).x);
            // One group, so the status record below covers the whole line in either direction.
            ImGui::BeginGroup();
            if (rtl) {
                ImGui::TextUnformatted(line.c_str());
                ImGui::SameLine();
            }
            state.widgets.push_back({"dialog:translate.spinner", spinner(state, size), true, false});
            if (!rtl) {
                ImGui::SameLine();
                ImGui::TextUnformatted(line.c_str());
            }
            ImGui::EndGroup();
        } else if (plain) {
            start_mirrored_row(std::min(ImGui::CalcTextSize(shown.c_str()).x, kTranslateWidth));
            form_text(shown);
        } else {
            form_message_label(state, shown);
        }
        record_dialog_control(state, "translate.status", {}, WidgetRole::Label);
    }

    ImGui::Separator();
    form_label(tr_noop("Result preview"));
    text_box(state, "translate.result", panel.jobs.result_text, kTranslateWidth);
    form_label(tr_noop("Machine output, not native-reviewed. Check the result before inserting."));
    const bool can_insert = !running && holds && !base::trim_whitespace(panel.jobs.result_text).empty();
    bool insert = false, replace = false, copy = false;
    const std::array<std::function<void()>, 3> result_row = {
        [&] { insert = pane_button(state, tr_noop("Insert"), "translate.insert", can_insert, false); },
        [&] { replace = pane_button(state, tr_noop("Replace selection"), "translate.replace", can_insert, false); },
        [&] { copy = pane_button(state, tr_noop("Copy"), "translate.copy", can_insert, false); },
    };
    button_row(result_row, button_width(tr_noop("Insert")) + button_width(tr_noop("Replace selection")) +
                               button_width(tr_noop("Copy")) + 2 * ImGui::GetStyle().ItemSpacing.x);
    if (copy)
        (void)set_clipboard_text(panel.jobs.result_text);

    ImGui::Separator();
    const std::string models = widget_label(tr(tr_noop("Translation models")), rtl);
    // In Arabic the title stands at the right edge, where the panel's lines start.
    const bool models_open = ImGui::CollapsingHeader(rtl ? "###translation-models" : (models + "###translation-models").c_str());
    if (rtl) {
        const std::size_t cut = std::min(models.find("##"), models.size());
        const float width = ImGui::CalcTextSize(models.c_str(), models.c_str() + cut).x;
        ImGui::GetWindowDrawList()->AddText(
            ImVec2(ImGui::GetItemRectMax().x - width - ImGui::GetStyle().FramePadding.x,
                   ImGui::GetItemRectMin().y + ImGui::GetStyle().FramePadding.y),
            ImGui::GetColorU32(ImGuiCol_Text), models.c_str(), models.c_str() + cut);
    }
    record_dialog_control(state, "translate.models", tr(tr_noop("Translation models")));
    if (models_open)
        models_section(state, panel, running);

    ImGui::Dummy(ImVec2(0, 8));
    bool close = false;
    const std::array<std::function<void()>, 1> close_row = {
        [&] { close = pane_button(state, tr_noop("Close"), "translate.close", true, false); },
    };
    button_row(close_row, button_width(tr_noop("Close")));

    running = panel.jobs.job.has_value();
    const ai::ResolvedAiRoute* chosen = chosen_profile(panel);
    dialog.form = json::Value::object({{"running", running},
                                       {"engine", panel.use_ai ? "ai" : "offline"},
                                       {"profile", chosen ? profile_label(*chosen) : std::string()},
                                       {"allowed", profile_allowed(panel)},
                                       {"source", panel.source_lang},
                                       {"target", panel.target_lang},
                                       {"route", translate_route_label(panel)},
                                       {"model", panel.model_id},
                                       {"allowDownload", panel.allow_download},
                                       {"result", panel.jobs.result_text},
                                       {"status", panel.jobs.status}});
    if (translate)
        start_translation(state);
    if (cancel)
        cancel_translation(state);
    if ((replace || insert) && insert_translation(state, insert))
        return true;
    if (close || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        translate::stop_translate_job(panel.jobs);
        return true;
    }
    return false;
}

}

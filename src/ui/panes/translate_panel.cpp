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
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

namespace calvera::ui {

namespace {

constexpr std::string_view kReady = tr_noop("Ready.");
constexpr std::string_view kChecking = tr_noop("Checking model packs…");
constexpr std::string_view kTranslating = tr_noop("Translating…");
constexpr std::string_view kCancelled = tr_noop("Translation cancelled.");
constexpr std::string_view kSelectText = tr_noop("Select text then reopen Translate.");
constexpr std::string_view kNoRoute = tr_noop("No model pack translates this pair of languages.");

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

std::string profile_label(const ai::ResolvedAiRoute& route)
{
    return route.profile.name + " \u00b7 " + route.profile.model;
}

std::string provider_name(const ai::ResolvedAiRoute& route)
{
    const ai::ProviderKind* kind = ai::provider_kind_from_name(route.profile.provider);
    return kind ? std::string(kind->display_name) : route.profile.provider;
}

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

// Every language a pack of the catalogue reads or writes, with English and Arabic always there.
std::vector<std::string> panel_languages(const TranslatePanel& panel)
{
    std::set<std::string> codes = {"ar", "en"};
    if (panel.services.catalog && *panel.services.catalog) {
        for (const translate::ModelPack& pack : **panel.services.catalog) {
            codes.insert(pack.source);
            codes.insert(pack.target);
        }
    }
    return {codes.begin(), codes.end()};
}

std::string language_name(std::string_view code)
{
    if (code == "ar")
        return std::string(tr(tr_noop("Arabic")));
    if (code == "en")
        return std::string(tr(tr_noop("English")));
    return std::string(code);
}

// A drop-down of language codes; true when the user picked another one.
bool language_choice(AppState& state, std::string_view id, std::string& code, const std::vector<std::string>& codes)
{
    const bool rtl = dialog_rtl();
    start_mirrored_row(200);
    ImGui::SetNextItemWidth(200);
    bool changed = false;
    const std::string face = language_name(code);
    note_drawn_text(face);
    if (ImGui::BeginCombo(("##" + std::string(id)).c_str(), widget_label(face, rtl).c_str())) {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const std::string name = language_name(codes[i]);
            note_drawn_text(name);
            if (ImGui::Selectable((widget_label(name, rtl) + "##" + codes[i]).c_str(), codes[i] == code)) {
                changed = codes[i] != code;
                code = codes[i];
            }
            record_dialog_control(state, std::string(id) + "=" + codes[i]);
        }
        ImGui::EndCombo();
    }
    record_dialog_control(state, id);
    return changed;
}

bool route_installed(const TranslatePanel& panel)
{
    if (!panel.services.catalog || !*panel.services.catalog)
        return false;
    auto route = translate::translation_route(panel.source_lang, panel.target_lang, *panel.services.catalog);
    if (!route || route->empty())
        return false;
    return std::all_of(route->begin(), route->end(),
                       [&](const translate::ModelPack* pack) { return panel.jobs.installed_packs.contains(pack->id); });
}

// "Engine": the offline packs or an AI profile; the one in use is drawn as chosen.
void engine_row(AppState& state, TranslatePanel& panel, bool running)
{
    const bool rtl = dialog_rtl();
    form_label(tr_noop("Engine"));
    const float row = 2 * kPaneButtonMinWidth + ImGui::GetStyle().ItemSpacing.x;
    start_mirrored_row(row);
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
    const std::string refresh(tr(tr_noop("Refresh AI profiles")));
    start_mirrored_row(
        std::max(kPaneButtonMinWidth, ImGui::CalcTextSize(refresh.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x));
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
    // The pair follows the script of the selection: Arabic goes into English, anything else into Arabic.
    fresh.source_lang = ocr::is_mostly_arabic(text) ? "ar" : "en";
    fresh.target_lang = fresh.source_lang == "ar" ? "en" : "ar";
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
    const std::vector<std::string> codes = panel_languages(panel);

    section_heading(tr_noop("Languages"));
    form_label(tr_noop("From:"));
    (void)language_choice(state, "translate.source", panel.source_lang, codes);
    form_label(tr_noop("To:"));
    (void)language_choice(state, "translate.target", panel.target_lang, codes);
    const bool running = panel.jobs.job.has_value();
    engine_row(state, panel, running);
    const std::string route = translate_route_label(panel);
    if (panel.use_ai) {
        ai_profile_rows(state, panel, running);
    } else {
        if (route.empty()) {
            form_message_label(state, wrapped(tr(kNoRoute), kTranslateWidth, rtl));
        } else {
            form_label(tr_noop("Model packs:"));
            const std::string shown = route + "  \u00b7  " +
                                      std::string(tr(route_installed(panel) ? tr_noop("Installed") : tr_noop("Not downloaded")));
            start_mirrored_row(ImGui::CalcTextSize(shown.c_str()).x);
            form_text(shown);
        }
        record_dialog_control(state, "translate.route");
    }

    section_heading(tr_noop("Selected text"));
    text_box(state, "translate.source.text", panel.source_text, kTranslateWidth);
    if (!panel.jobs.status.empty()) {
        // Progress and the end of the work read as plain lines; anything else went wrong.
        const std::string shown = wrapped(tr(panel.jobs.status), kTranslateWidth, rtl);
        const bool plain = panel.jobs.status == kReady || panel.jobs.status == kChecking ||
                           panel.jobs.status == kTranslating || panel.jobs.status == kCancelled;
        if (plain) {
            start_mirrored_row(std::min(ImGui::CalcTextSize(shown.c_str()).x, kTranslateWidth));
            form_text(shown);
        } else {
            form_message_label(state, shown);
        }
        record_dialog_control(state, "translate.status");
    }
    if (!panel.jobs.result_text.empty()) {
        section_heading(tr_noop("Translation"));
        text_box(state, "translate.result", panel.jobs.result_text, kTranslateWidth);
    }

    ImGui::Dummy(ImVec2(0, 8));
    const bool pair_ok = panel.source_lang != panel.target_lang;
    const bool can_translate = !running && holds && pair_ok && (panel.use_ai ? profile_allowed(panel) : !route.empty());
    const bool can_insert = !running && holds && !panel.jobs.result_text.empty();
    bool translate = false, cancel = false, replace = false, insert = false, close = false;
    const float row = 5 * kPaneButtonMinWidth + 4 * ImGui::GetStyle().ItemSpacing.x;
    start_mirrored_row(row);
    const auto buttons = std::to_array<std::function<void()>>({
        [&] { translate = pane_button(state, tr_noop("Translate"), "translate.run", can_translate, true); },
        [&] { cancel = pane_button(state, tr_noop("Cancel"), "translate.cancel", running, false); },
        [&] { replace = pane_button(state, tr_noop("Replace"), "translate.replace", can_insert, false); },
        [&] { insert = pane_button(state, tr_noop("Insert"), "translate.insert", can_insert, false); },
        [&] { close = pane_button(state, tr_noop("Close"), "translate.close", true, false); },
    });
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (i > 0)
            ImGui::SameLine();
        buttons[rtl ? buttons.size() - 1 - i : i]();
    }
    const ai::ResolvedAiRoute* chosen = chosen_profile(panel);
    dialog.form = json::Value::object({{"running", running},
                                       {"engine", panel.use_ai ? "ai" : "offline"},
                                       {"profile", chosen ? profile_label(*chosen) : std::string()},
                                       {"allowed", profile_allowed(panel)},
                                       {"source", panel.source_lang},
                                       {"target", panel.target_lang},
                                       {"route", route},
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

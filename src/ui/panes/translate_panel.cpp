/*
 * Holds the Translate panel's state and the actions behind its controls, without drawing anything.
 * Opening the panel takes a snapshot of the selected text together with the session's generation,
 * revision and selection, and starting or inserting a translation is refused once the session no
 * longer matches it. A translation goes either to the offline worker or to an AI job; both occupy
 * the one job slot in the panel, and the inserted text is what they left in its result. The
 * language pair decides the route of packs, which in turn decides the model shown and whether the
 * offline engine may run.
 */
#include "ui/panes/translate_panel.h"
#include "ui/panes/translate_panel_internal.h"
#include "ui/i18n/i18n.h"

#include "ai-config/agents_panel.h"
#include "base/env.h"
#include "engine/cmd/edit/ocr_text.h"
#include "engine/executor.h"
#include "ui/widgets/pane_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

namespace calvera::ui {

using namespace translate_detail;

namespace {

// The data folder below which the packs live, when the host set none.
std::string default_models_dir()
{
    namespace fs = std::filesystem;
    // A variable that is set but empty counts as unset, so the next one is tried. With only
    // HOME=/home/u the base is /home/u/.local/share, and the two folders below are appended to it.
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

// The check for an empty route matters: all_of is true for an empty range, so a pair without a
// route would otherwise count as installed. On a route of two packs both must be there.
bool route_installed(const TranslatePanel& panel)
{
    const auto route = panel_route(panel);
    return !route.empty() && std::all_of(route.begin(), route.end(), [&](const translate::ModelPack* pack) {
        return panel.jobs.installed_packs.contains(pack->id);
    });
}

}

namespace translate_detail {

// Null when the index lies outside the list, which covers an empty list. The pointer goes into
// `ai_profiles`, so it must not be kept across a reload of that list.
const ai::ResolvedAiRoute* chosen_profile(const TranslatePanel& panel)
{
    return panel.profile_index < panel.ai_profiles.size() ? &panel.ai_profiles[panel.profile_index] : nullptr;
}

// The permission is a copy of the profile, compared by its content and not by its index, so a
// different profile that lands at the same index after a reload does not inherit it.
bool profile_allowed(const TranslatePanel& panel)
{
    const ai::ResolvedAiRoute* chosen = chosen_profile(panel);
    return chosen && panel.allowed_profile && ai::ai_record_eq(*panel.allowed_profile, *chosen);
}

// A provider that is not among the known kinds is shown under the raw name its profile gives.
std::string provider_name(const ai::ResolvedAiRoute& route)
{
    const ai::ProviderKind* kind = ai::provider_kind_from_name(route.profile.provider);
    return kind ? std::string(kind->display_name) : route.profile.provider;
}

std::string profile_label(const ai::ResolvedAiRoute& route) { return provider_name(route) + " \u00b7 " + route.profile.model; }

// All of the values taken by open_translate_panel must still match. Moving the selection without
// editing is enough to fail, because the translation belongs to the text that was selected then.
bool selection_holds(const AppState& state, const TranslatePanel& panel)
{
    return !operation_gate(state) && state.session.generation == panel.generation &&
           state.session.revision == panel.revision && state.session.selection == panel.selection;
}

// Two things can be absent, the pointer to the catalogue and the catalogue it leads to; both come
// back as null.
const translate::Catalog* panel_catalog(const TranslatePanel& panel)
{
    return panel.services.catalog && *panel.services.catalog ? &**panel.services.catalog : nullptr;
}

// No catalogue and no route for the pair both give an empty list, so callers have one case to
// test.
std::vector<const translate::ModelPack*> panel_route(const TranslatePanel& panel)
{
    if (!panel_catalog(panel))
        return {};
    auto route = translate::translation_route(panel.source_lang, panel.target_lang, *panel.services.catalog);
    return route ? *route : std::vector<const translate::ModelPack*>{};
}

}

// Creates the panel on first use, so the reference can be used without a check.
TranslatePanel& translate_panel(AppState& state)
{
    if (!state.translate)
        state.translate = std::make_shared<TranslatePanel>();
    return *state.translate;
}

// Looks at the pointer itself, since asking translate_panel would create a panel just to find it
// idle.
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
    // Either lookup may find nothing, and a program without a route for this task ends with an
    // empty list like unreadable settings do.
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
    // Picking the current profile again changes nothing, so the permission and the result survive
    // it.
    if (index == panel.profile_index)
        return;
    panel.profile_index = index;
    panel.allowed_profile.reset();
    panel.jobs.result_text.clear();
}

void allow_translate_profile(TranslatePanel& panel, bool allow)
{
    // Ticking with no profile chosen ends in the reset below, so no permission can exist without a
    // profile.
    const ai::ResolvedAiRoute* chosen = chosen_profile(panel);
    if (allow && chosen)
        panel.allowed_profile = *chosen;
    else
        panel.allowed_profile.reset();
}

std::string translate_source_language(const engine::Session& session, std::string_view selected)
{
    const doc::CharProps props = engine::typing_char_props(session);
    const bool complex = props.rtl.value_or(false) || props.cs.value_or(false);
    // A right-to-left run tagged "ar-SA" for complex script and "en-US" otherwise yields "ar-SA";
    // if its complex-script tag is empty, the plain one is used. The view points into `props`,
    // which has to outlive it.
    const std::string_view tag =
        base::trim_whitespace(complex && !props.langBidi.view().empty() ? props.langBidi.view() : props.lang.view());
    if (!tag.empty()) {
        // A tag that normalizes to nothing is treated like a missing one and leaves the decision
        // to the text.
        std::string code = translate::normalize_language_code(tag);
        if (!code.empty())
            return code;
    }
    // Runs that were never tagged with a language: the text itself is the best witness.
    return ocr::is_mostly_arabic(selected) ? "ar" : "en";
}

tl::expected<json::Value, std::string> open_translate_panel(AppState& state)
{
    // Both refusals come before the panel is touched, so a failed opening leaves an earlier panel
    // and its job as they were.
    if (state.session.cell_selection)
        return tl::make_unexpected(std::string(tr(tr_noop("Translation supports one continuous text selection."))));
    std::string text = engine::selected_text(state.session);
    // The limit counts bytes, not characters; in UTF-8 an Arabic letter takes two.
    if (text.size() > translate::kMaxTranslateInputBytes)
        return tl::make_unexpected(std::string(tr(tr_noop("Select at most 32 KiB of text to translate."))));
    TranslatePanel& panel = translate_panel(state);
    // The job has to be stopped while its handle is still here, as the assignment below replaces
    // the whole panel.
    translate::stop_translate_job(panel.jobs);
    // Starting from a new panel resets whatever is not moved over: the result, the engine choice,
    // and the permissions for an AI profile and for a download. Only what the host supplied is
    // carried along.
    TranslatePanel fresh;
    fresh.services = std::move(panel.services);
    fresh.models_dir_override = std::move(panel.models_dir_override);
    fresh.ai_send = std::move(panel.ai_send);
    fresh.ai_profiles = load_translate_profiles();
    fresh.models_dir = fresh.models_dir_override.value_or(default_models_dir());
    // Arabic goes into English, anything else into Arabic.
    fresh.source_lang = translate_source_language(state.session, text);
    fresh.target_lang = fresh.source_lang == "ar" ? "en" : "ar";
    // Needs the services and both languages in place, since the route is looked up from them.
    fresh.model_id = translate_model_for_pair(fresh);
    fresh.source_text = std::move(text);
    fresh.generation = state.session.generation;
    fresh.revision = state.session.revision;
    fresh.selection = state.session.selection;
    // The check of the packs is left to translate_panel_body, which starts it once the job slot is
    // free.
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
        // The arrow goes in front of a pack unless it is the first, so packs "a" and "b" read "a →
        // b".
        for (const translate::ModelPack* pack : *route)
            out += (out.empty() ? "" : " \u2192 ") + pack->id;
    }
    return out;
}

std::string translate_model_for_pair(const TranslatePanel& panel)
{
    const auto route = panel_route(panel);
    // The joined codes, "en-ar" for instance, need not name a pack of the catalogue;
    // models_section copes with an id it cannot find.
    return route.empty() ? panel.source_lang + "-" + panel.target_lang : route.front()->id;
}

void translate_pair_changed(TranslatePanel& panel)
{
    // The caller has already stored the new languages, and the model is derived from them last.
    panel.jobs.result_text.clear();
    panel.allow_download = false;
    panel.model_id = translate_model_for_pair(panel);
}

bool translate_possible(const TranslatePanel& panel)
{
    // The size limit is not part of this test; start_translation applies it.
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
    // Two decimals, correctly rounded and with a point whatever the locale.
    char digits[32];
    // 18350080 bytes divided by 1048576 gives "17.50". The largest 64-bit count needs 17
    // characters, so the buffer suffices; to_chars writes no terminator, hence the string built
    // from the end pointer.
    const auto written = std::to_chars(digits, digits + sizeof digits, static_cast<double>(bytes) / 1048576.0,
                                       std::chars_format::fixed, 2);
    const std::string size(digits, written.ptr);
    const std::array<FillArgument, 1> args = {FillArgument{"size", size}};
    return tr_fill(tr(tr_noop("Download size: {size} MiB")), args);
}

void download_translate_model(AppState& state)
{
    // The permission is the caller's matter: models_section enables its Download button only while
    // `allow_download` is set.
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
    // A stale panel also loses its old result, so that it cannot be taken for a translation of the
    // present selection.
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
        // The AI job starts only with a chosen profile that the user has allowed; the other two
        // cases just explain themselves in the status.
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
    // A cancelled AI worker may still be waiting for its provider, and until it ends start_ai_job
    // answers a new request with a status instead of starting.
    translate::stop_translate_job(panel.jobs);
    panel.jobs.progress = 0;
    panel.jobs.status = std::string(kCancelled);
}

tl::expected<json::Value, std::string> insert_translation(AppState& state, bool insert)
{
    TranslatePanel& panel = translate_panel(state);
    if (panel.jobs.result_text.empty() || panel.jobs.job)
        return tl::make_unexpected(std::string("no translation to insert"));
    // Checked directly before the edit, because the command works on the session as it is now, not
    // on the snapshot.
    if (!selection_holds(state, panel)) {
        panel.jobs.status = std::string(kTranslateStale);
        return tl::make_unexpected(std::string(tr(kTranslateStale)));
    }
    // The command has to be known to the session before execute asks for it by name.
    engine::ensure_session_command(state.session, engine::translate_text_spec());
    auto done = engine::execute(state.session, "edit.translateText",
                                json::Value::object({{"text", panel.jobs.result_text}, {"insert", insert}}));
    // On failure the result stays in the panel, so the user can try again or copy it.
    if (!done) {
        panel.jobs.status = done.error().message();
        return tl::make_unexpected(done.error().message());
    }
    state.canvas_focus_request = true;
    return std::move(*done);
}

std::optional<tl::expected<json::Value, std::string>> translate_command(AppState& state, std::string_view id)
{
    // The outer optional says whether the id belongs here; the inner value says whether opening
    // succeeded.
    if (id != "review.translate")
        return std::nullopt;
    return open_translate_panel(state);
}

}

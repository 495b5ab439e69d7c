#pragma once

// The Translate panel: the selected text is translated offline along the route of model packs the
// catalogue gives for the chosen pair of languages, or by one of the AI profiles the shared AI
// settings route to translation, on a worker of its own; the answer is shown for review, and
// Replace or Insert puts it into the document as one step of the undo history, but only while the
// document and the selection are as they were when the panel opened. No text goes to an AI
// provider until the user has allowed that profile and model for this opening of the panel.

#include "ai-config/translation.h"
#include "engine/selection.h"
#include "translate/translate_worker.h"
#include "ui/dialogs/dialog.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

inline constexpr std::string_view kTranslateDialog = "translate";
inline constexpr float kTranslateWidth = 480;
inline constexpr std::string_view kTranslateStale =
    "The document or selection changed. Reopen Translate before inserting text.";

struct TranslatePanel {
    translate::TranslatePanelJobs jobs;
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
    engine::Selection selection;
    std::string source_text;
    std::string source_lang = "en";
    std::string target_lang = "ar";
    // The pack the models section shows: the route's first pack, else the pair joined by "-".
    std::string model_id = "en-ar";
    // The user's permission to download `model_id`; dropped when the pair or the model changes.
    bool allow_download = false;
    std::string models_dir;
    bool check_pending = false;
    bool use_ai = false;
    // The AI profiles the settings route to translation, in the route's order.
    std::vector<ai::ResolvedAiRoute> ai_profiles;
    std::size_t profile_index = 0;
    // The profile the user allowed to receive the selected text; dropped when the choice changes.
    std::optional<ai::ResolvedAiRoute> allowed_profile;
    // The catalogue, engine and models folder the worker uses; a host (a test) may stand its own
    // in. Kept when the panel opens again.
    translate::TranslateServices services;
    std::optional<std::string> models_dir_override;
    // The AI request itself: the provider client, unless a host stands another sender in.
    ai::TranslationSender ai_send;
};

inline constexpr std::string_view kTranslateTask = "translate";
inline constexpr std::string_view kNoTranslateProfile = "Configure and enable a translation profile in AI settings.";

[[nodiscard]] TranslatePanel& translate_panel(AppState& state);
[[nodiscard]] bool translate_panel_running(const AppState& state);

// "review.translate": takes the selection and opens the panel; the text why it cannot.
[[nodiscard]] tl::expected<json::Value, std::string> open_translate_panel(AppState& state);
// The language the panel translates from: that of the text typed at the caret (its complex-script
// language in a right-to-left or complex-script run), in the catalogue's form. Without one, the
// script of the selected text decides: Arabic, else English.
[[nodiscard]] std::string translate_source_language(const engine::Session& session, std::string_view selected);
// The pack ids of the route for the panel's languages, "" when there is none.
[[nodiscard]] std::string translate_route_label(const TranslatePanel& panel);
// The pack the models section starts on for the panel's pair: the first of its route, else the
// two codes joined by "-".
[[nodiscard]] std::string translate_model_for_pair(const TranslatePanel& panel);
// After the user picked another language: the result, the download permission and the model go.
void translate_pair_changed(TranslatePanel& panel);
// Whether "Translate selection" may run, apart from the selection guard: text to translate, two
// different languages, and the route installed or the chosen AI profile allowed.
[[nodiscard]] bool translate_possible(const TranslatePanel& panel);
// A pack as the panel names it: its languages' names joined by an arrow ("←" in Arabic, where
// the line reads from the right).
[[nodiscard]] std::string translate_pack_line(const translate::ModelPack& pack, bool arabic);
// "Download size: {size} MiB", two decimals.
[[nodiscard]] std::string translate_download_size(std::uint64_t bytes);
// Start downloading or removing the models section's pack on the worker.
void download_translate_model(AppState& state);
void remove_translate_model(AppState& state);
// The AI profiles the saved settings route to this program's translation task, each resolved to
// its provider and model; none when the settings cannot be read.
[[nodiscard]] std::vector<ai::ResolvedAiRoute> load_translate_profiles();
// Chooses the AI profile at `index`; another choice drops the permission and the result.
void choose_translate_profile(TranslatePanel& panel, std::size_t index);
// Ticking allows the chosen profile to receive the selected text until the panel opens again.
void allow_translate_profile(TranslatePanel& panel, bool allow);
// Whether an AI translation worker still runs anywhere in the process (also a cancelled one).
[[nodiscard]] bool translate_ai_worker_busy();
void start_translation(AppState& state);
void cancel_translation(AppState& state);
// Replace (or, with `insert`, add after the selection) through "edit.translateText", one undo step.
[[nodiscard]] tl::expected<json::Value, std::string> insert_translation(AppState& state, bool insert);

// "review.translate" opens the panel; none for any other id.
[[nodiscard]] std::optional<tl::expected<json::Value, std::string>> translate_command(AppState& state,
                                                                                     std::string_view id);

bool translate_panel_body(AppState& state, Dialog& dialog);

}

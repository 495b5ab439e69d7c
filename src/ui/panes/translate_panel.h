#pragma once

// The Translate panel: the selected text is translated offline along the route of model packs the
// catalogue gives for the chosen pair of languages, on a worker of its own; the answer is shown
// for review, and Replace or Insert puts it into the document as one step of the undo history,
// but only while the document and the selection are as they were when the panel opened.

#include "engine/selection.h"
#include "translate/translate_worker.h"
#include "ui/dialogs/dialog.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
    std::string models_dir;
    bool check_pending = false;
    // The catalogue, engine and models folder the worker uses; a host (a test) may stand its own
    // in. Kept when the panel opens again.
    translate::TranslateServices services;
    std::optional<std::string> models_dir_override;
};

[[nodiscard]] TranslatePanel& translate_panel(AppState& state);
[[nodiscard]] bool translate_panel_running(const AppState& state);

// "review.translate": takes the selection and opens the panel; the text why it cannot.
[[nodiscard]] tl::expected<json::Value, std::string> open_translate_panel(AppState& state);
// The pack ids of the route for the panel's languages, "" when there is none.
[[nodiscard]] std::string translate_route_label(const TranslatePanel& panel);
void start_translation(AppState& state);
void cancel_translation(AppState& state);
// Replace (or, with `insert`, add after the selection) through "edit.translateText", one undo step.
[[nodiscard]] tl::expected<json::Value, std::string> insert_translation(AppState& state, bool insert);

// "review.translate" opens the panel; none for any other id.
[[nodiscard]] std::optional<tl::expected<json::Value, std::string>> translate_command(AppState& state,
                                                                                     std::string_view id);

bool translate_panel_body(AppState& state, Dialog& dialog);

}

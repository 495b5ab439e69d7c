#pragma once

// What the Translate panel's state and acts (translate_panel.cpp) share with its drawing
// (translate_panel_body.cpp) and its AI worker (translate_panel_ai.cpp).

#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/translate_panel.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui::translate_detail {

inline constexpr std::string_view kReady = tr_noop("Ready.");
inline constexpr std::string_view kChecking = tr_noop("Checking model packs…");
inline constexpr std::string_view kTranslating = tr_noop("Translating…");
inline constexpr std::string_view kCancelled = tr_noop("Translation cancelled.");
inline constexpr std::string_view kSelectText = tr_noop("Select text then reopen Translate.");
inline constexpr std::string_view kNotAvailable = tr_noop("Not available yet");
inline constexpr std::string_view kDownloading = tr_noop("Downloading model…");
inline constexpr std::string_view kRemoving = tr_noop("Removing model…");

[[nodiscard]] const ai::ResolvedAiRoute* chosen_profile(const TranslatePanel& panel);
[[nodiscard]] bool profile_allowed(const TranslatePanel& panel);
[[nodiscard]] std::string provider_name(const ai::ResolvedAiRoute& route);
[[nodiscard]] std::string profile_label(const ai::ResolvedAiRoute& route);
[[nodiscard]] bool selection_holds(const AppState& state, const TranslatePanel& panel);
[[nodiscard]] const translate::Catalog* panel_catalog(const TranslatePanel& panel);
[[nodiscard]] std::vector<const translate::ModelPack*> panel_route(const TranslatePanel& panel);

// Sends the panel's text to the chosen AI profile on a worker of its own, one at a time.
void start_ai_job(TranslatePanel& panel, const ai::ResolvedAiRoute& chosen);

}

#pragma once

// The larger sections of the Options pages, each drawn by its page: the interface size and window
// layout, the default-app button and the installed version (General), the numerals (Display), the
// Arabic spelling engine and the dictionaries found (Proofing), AutoSave and the saved revisions
// (Save), text recognition with its engine status and language packs (Language), the reading speed (Accessibility), and the recent count and region (Advanced).

#include "ui/chrome/options/page_ui.h"
#include "ui/frame/document_tabs.h"

#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

namespace options_ui {

void interface_size_row(AppState& state, PageUi& ui);
void window_layout_row(AppState& state, PageUi& ui);
void default_app_button(AppState& state, PageUi& ui);
void installed_version_block(PageUi& ui);
void numerals_row(AppState& state, PageUi& ui);
void arabic_spelling_section(AppState& state, PageUi& ui);
void found_dictionaries(AppState& state, PageUi& ui);
void autosave_row(AppState& state, PageUi& ui);
// Keep saved revisions, store them beside each file, always keep a backup copy (Save).
void saved_revision_rows(AppState& state, PageUi& ui);
void ocr_section(AppState& state, PageUi& ui);
void read_aloud_speed_row(AppState& state, PageUi& ui);
void recent_count_row(AppState& state, PageUi& ui);
// "Import" and "Export" beside the custom dictionary's search, the answer of their file dialog,
// and the preview of an import with "Merge" and "Cancel".
void dictionary_import_export(AppState& state, PageUi& ui);
// Leaving the Custom dictionary page drops an import or export under way and its preview: a file
// chosen afterwards is not used.
void forget_dictionary_import(AppState& state);
// "{new} new, {duplicate} duplicate, {invalid} invalid" of an import's answer; a missing or
// malformed count is 0.
[[nodiscard]] std::string dictionary_import_counts_text(const json::Value& result);
void region_row(AppState& state, PageUi& ui);

// The display name of a Hunspell language by the proofing layer's code; empty for any other.
[[nodiscard]] std::string_view hunspell_language_name(std::string_view code);

// "Auto ({percent}%)" and the text the drop-down shows for the stored size.
struct InterfaceSizeTexts {
    std::string automatic;
    std::string current;
};
[[nodiscard]] InterfaceSizeTexts interface_size_texts(std::optional<std::uint16_t> stored, float pixels_per_point);

}

// "ui.interfaceSize": {"value": "auto"} or {"percent": whole number}; answers {"value": "auto"} or
// {"percent": n}. None for any other id.
[[nodiscard]] std::optional<TabResult> interface_size_command(AppState& state, std::string_view id,
                                                              const json::Value& params);

}

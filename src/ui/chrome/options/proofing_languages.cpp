#include "ui/chrome/options/proofing_languages.h"

#include "proof/optional_languages.h"
#include "ui/chrome/chrome_text.h"
#include "ui/chrome/options/page_ui.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/proofing/dictionary_downloads.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>

namespace calvera::ui {

namespace {

using options_ui::PageUi;
namespace hs = proof::hunspell;

// The section's languages come from the dictionary page's sources, so that a test's stand-in pack
// service serves both; a page made without them uses the process's own.
proof::OptionalLanguages& languages_of(AppState& state)
{
    const std::shared_ptr<DictionaryDownloadsStatus> status = ensure_dictionary_downloads(state);
    return status->sources.languages ? status->sources.languages() : proof::optional_languages();
}

const proof::LanguageEntry* entry_of(const proof::LanguageTable& table, std::string_view code)
{
    const auto found = std::find_if(table.entries.begin(), table.entries.end(),
                                    [&](const proof::LanguageEntry& e) { return e.locale == code; });
    return found == table.entries.end() ? nullptr : &*found;
}

float button_width(std::string_view english, bool arabic)
{
    return ImGui::CalcTextSize(widget_label(tr(english), arabic).c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
}

// A button at the start of its line: the right edge in the Arabic interface.
bool leading_button(PageUi& ui, const std::string& key, std::string_view english, bool arabic)
{
    if (arabic)
        start_mirrored_row(button_width(english, true));
    return ui.button(key, english);
}

std::string_view language_name(const proof::LanguageEntry& entry, bool arabic)
{
    return arabic ? entry.name_ar : entry.name_en;
}

void installed_row(AppState& state, PageUi& ui, proof::OptionalLanguages& languages, const proof::LanguageEntry& entry,
                   bool arabic)
{
    // A dictionary deleted since the last scan has no engine to ask: the scan's answer decides.
    std::string_view engine_state = proofing_engine_state_name(hs::EngineState::DictionaryNotFound);
    if (languages.is_language_installed(entry.locale)) {
        const std::shared_ptr<hs::HunspellEngine> engine = languages.hunspell_engine_for(entry.locale);
        engine_state = proofing_engine_state_name(engine ? hs::hunspell_engine_state(*engine) : hs::EngineState::EngineUnavailable);
    }
    const std::string name(language_name(entry, arabic));
    const std::array<FillArgument, 2> args{FillArgument{"language", name}, FillArgument{"state", tr(engine_state)}};
    const std::string shown = tr_fill(tr("{language}: {state}"), args);
    note_drawn_text(shown);
    // One line: the language and its state, then Remove; read from the right in Arabic.
    const ChromeTextSize extent = chrome_text_size(13, shown, arabic);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    if (arabic)
        start_mirrored_row(extent.width + spacing + button_width(tr_noop("Remove"), true));
    bool remove = false;
    if (arabic) {
        remove = ui.button("language." + entry.locale + ".remove", tr_noop("Remove"));
        ImGui::SameLine();
    }
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float height = ImGui::GetFrameHeight();
    ImGui::Dummy(ImVec2(extent.width, height));
    chrome_text(ImGui::GetWindowDrawList(), 13, ImVec2(at.x, at.y + (height - extent.height) / 2), ui.strong(), shown,
                arabic);
    if (!arabic) {
        ImGui::SameLine();
        remove = ui.button("language." + entry.locale + ".remove", tr_noop("Remove"));
    }
    if (remove) {
        const packs::PackOutcome got = languages.remove_pack(entry.locale);
        if (got != packs::PackOutcome::Done)
            show_notice(state, std::string(packs::pack_outcome_text(got)));
        // A language may instead have come as a dictionary of the pinned catalogue, which the pack
        // removal leaves alone (it finds no pack and answers done).
        const std::optional<proof::DictionaryCatalog>& catalogue = languages.dictionaries();
        if (got == packs::PackOutcome::Done && catalogue && proof::find_catalog_entry(*catalogue, entry.locale) &&
            languages.is_language_installed(entry.locale)) {
            const proof::DictionaryOutcome removed = languages.remove_dictionary(entry.locale);
            if (removed != proof::DictionaryOutcome::Done)
                show_notice(state, std::string(dictionary_outcome_message(removed, true)));
            // The dictionary list below shows the language as not installed again.
            start_dictionary_status_worker(ensure_dictionary_downloads(state));
        }
        // The download row of the language starts over from nothing; a running job is kept.
        languages.clear_pack_install(entry.locale);
    }
}

// One installable pack; true while its download runs.
bool pack_row(AppState& state, PageUi& ui, proof::OptionalLanguages& languages, const proof::LanguageEntry& entry,
              bool arabic)
{
    using State = proof::PackInstallStatus::State;
    ui.line(std::string(language_name(entry, arabic)), 13, ui.strong(), arabic);
    ui.line(pack_size_and_licence(entry.size, entry.spdx), options_ui::kHintSize, ui.weak(), true);
    const proof::PackInstallStatus job = languages.pack_install_status(entry.locale);
    const std::string key = "pack." + entry.locale;
    if (job.state == State::Running) {
        // The arguments only look at their texts, which must outlive them.
        const std::string done = dictionary_size_text(job.done), total = dictionary_size_text(job.total);
        const std::array<FillArgument, 2> args{FillArgument{"done", done}, FillArgument{"total", total}};
        ui.line(tr_fill(tr("Downloading: {done} of {total}"), args), options_ui::kHintSize, ui.weak(), true);
        if (leading_button(ui, key + ".cancel", tr_noop("Cancel"), arabic))
            languages.cancel_pack_install(entry.locale);
        return true;
    }
    if (leading_button(ui, key + ".install", tr_noop("Install"), arabic)) {
        // A finished or failed job would answer for the new one; a running one is kept.
        languages.clear_pack_install(entry.locale);
        const packs::PackOutcome started = languages.start_pack_install(entry.locale);
        if (started != packs::PackOutcome::Done)
            show_notice(state, std::string(packs::pack_outcome_text(started)));
    }
    // The reason stays under the button until the next attempt's state replaces it.
    if (job.state == State::Failed) {
        ui.line(std::string(tr(packs::pack_outcome_text(job.outcome))), options_ui::kHintSize,
                current_palette(state).status_red, true);
        ui.record(key + ".failure", true, false);
    }
    return false;
}

}

std::string_view proofing_engine_state_name(hs::EngineState state)
{
    switch (state) {
    case hs::EngineState::CheckingEngine: return tr_noop("checking engine");
    case hs::EngineState::Ready: return tr_noop("ready");
    case hs::EngineState::EngineNotFound: return tr_noop("engine not found");
    case hs::EngineState::DictionaryNotFound: return tr_noop("dictionary not found");
    case hs::EngineState::EngineUnavailable: return tr_noop("engine unavailable");
    }
    return tr_noop("engine unavailable");
}

std::string pack_size_and_licence(std::uint64_t bytes, std::string_view licence)
{
    const std::string size = dictionary_size_text(bytes);
    const std::array<FillArgument, 2> args{FillArgument{"size", size}, FillArgument{"licence", licence}};
    return tr_fill(tr("{size}, {licence}"), args);
}

void proofing_languages_section(AppState& state, PageUi& ui)
{
    proof::OptionalLanguages& languages = languages_of(state);
    const bool arabic = state.interface_language == "ar";
    ui.heading(tr_noop("Proofing languages"));
    ui.hint(tr_noop("Spelling for more languages comes in packs. A pack is downloaded only when you click Install."));
    const std::vector<std::string> installed = languages.installed_languages();
    bool listed = false;
    for (const std::string& code : installed) {
        if (const proof::LanguageEntry* entry = entry_of(languages.table(), code)) {
            ImGui::PushID(code.c_str());
            installed_row(state, ui, languages, *entry, arabic);
            ImGui::PopID();
            listed = true;
        }
    }
    if (!listed)
        ui.hint(tr_noop("No optional languages are installed."));
    ui.space(4);
    ui.label(tr_noop("Get more languages…"));
    bool downloading = false;
    for (const proof::LanguageEntry& entry : languages.table().entries) {
        if (!entry.offered || std::find(installed.begin(), installed.end(), entry.locale) != installed.end())
            continue;
        ImGui::PushID(entry.locale.c_str());
        downloading = pack_row(state, ui, languages, entry, arabic) || downloading;
        ImGui::PopID();
    }
    // The frame loop keeps drawing while a pack arrives, so that its progress and outcome show.
    if (downloading)
        ensure_dictionary_downloads(state)->wants_frame = true;
}

}

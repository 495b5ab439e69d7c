/*
 * Draws rows and sections of the Options pages and answers the `ui.interfaceSize` command. The
 * rows are redrawn every frame from the application state, and a change goes either through
 * dispatch_command or straight into the kept settings, so the next frame shows what was really
 * stored. What has to outlive a frame, such as a half-typed path, a file dialog under way or an
 * import preview, sits in `state.chrome.options.sections`. The two sections with a path field call
 * load_texts before drawing it. The OCR section compares its settings from before and after its
 * widgets to see what the user changed.
 */
#include "ui/chrome/options/options_sections.h"

#include "base/utf8.h"
#include "engine/cmd/file/options_params.h"
#include "engine/cmd/review/read_aloud_reader.h"
#include "engine/layout_caret_geometry.h"
#include "engine/session.h"
#include "layout/layout_options.h"
#include "ocr/ocr_job.h"
#include "proof/hunspell/hunspell_engine.h"
#include "proof/hunspell/hunspell_languages.h"
#include "proof/optional_languages.h"
#include "proof/proofing_generation.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/filetab/options_recognition.h"
#include "ui/frame/version_history.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"
#include "ui/shell/shell.h"
#include "ui/state/interface_settings.h"
#include "ui/state/save_settings.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>
#include <variant>

namespace calvera::ui {

namespace options_ui {

namespace {

// For commands whose success needs no word: a failure is shown with the command's own text, and
// the caller does not learn which of the two it was.
void notice_on_error(AppState& state, const TabResult& done)
{
    if (!done)
        show_notice(state, done.error());
}

std::string percent_text(std::uint64_t percent) { return std::to_string(percent) + "%"; }

// The names are the values `ui.layout` takes and answers with. Labels belong to names by index, so
// both arrays need the same order and length. The first name is also the fallback when the command
// gives no usable answer.
constexpr std::string_view kLayoutNames[] = {"workspace", "classic", "menu"};
constexpr std::string_view kLayoutLabels[] = {tr_noop("Workspace"), tr_noop("Classic ribbon"), tr_noop("Menu")};

// Paired by index like the layouts. numerals_row falls back on index 1, so moving "arabic" from
// its place changes that fallback.
constexpr std::string_view kNumeralNames[] = {"stored", "arabic", "hindi", "context", "system"};
constexpr std::string_view kNumeralLabels[] = {tr_noop("As typed"), tr_noop("Arabic"), tr_noop("Hindi"),
                                               tr_noop("Context"), tr_noop("System")};

// `name` is the English text, marked for translation here and translated where it is drawn.
struct HunspellName {
    std::string_view code;
    std::string_view name;
};
// Wider than kListedDictionaries. A code added to that list needs an entry here too, or its row is
// drawn with an empty language name.
constexpr HunspellName kHunspellNames[] = {
    {"pl", tr_noop("Polish")},   {"pt-BR", tr_noop("Portuguese (Brazil)")}, {"it", tr_noop("Italian")},
    {"hr", tr_noop("Croatian")}, {"tr", tr_noop("Turkish")},                {"ru", tr_noop("Russian")},
    {"cs", tr_noop("Czech")},    {"ar", tr_noop("Arabic")},
};
// The languages whose dictionaries the Proofing page lists, in its order.
constexpr std::string_view kListedDictionaries[] = {"pl", "pt-BR", "it", "hr", "tr"};

// Each code is both the value sent to `file.options` and the text that tr looks up for the label.
// In the region list the entries stand one place further down, after the automatic item.
constexpr std::string_view kRegions[] = {"en-US", "en-CA", "en-GB", "en-AU", "en-IN", "es-MX", "es-ES", "pt-BR",
                                         "fr-FR", "de-DE", "it-IT", "pl-PL", "ru-RU", "ja-JP", "zh-CN", "ko-KR"};

// One JSON object in the kept settings holds the members `language`, `quality`, `enginePath` and
// `confidence` under this key.
constexpr std::string_view kOcrKey = "norvelOcr";
// Stored values, paired by index with the labels below. The first one applies when nothing is
// stored.
constexpr std::string_view kOcrLanguages[] = {"ara+eng", "ara", "eng"};
constexpr std::string_view kOcrLanguageLabels[] = {tr_noop("Arabic + English"), tr_noop("Arabic"), tr_noop("English")};
// "best" comes first and so is the default; ocr_section relies on "fast" standing at index 1.
constexpr std::string_view kOcrQualities[] = {"best", "fast"};
constexpr std::string_view kOcrQualityLabels[] = {tr_noop("Accurate"), tr_noop("Fast")};
constexpr float kOcrDefaultConfidence = 60;

// Gives the English text marked for translation, not a translated one.
std::string_view engine_status_text(proof::hunspell::EngineState s)
{
    using proof::hunspell::EngineState;
    switch (s) {
    case EngineState::CheckingEngine: return tr_noop("Arabic spelling: checking engine");
    case EngineState::Ready: return tr_noop("Arabic spelling: ready");
    case EngineState::EngineNotFound: return tr_noop("Arabic spelling: engine not found");
    case EngineState::DictionaryNotFound: return tr_noop("Arabic spelling: dictionary not found");
    case EngineState::EngineUnavailable: return tr_noop("Arabic spelling: engine unavailable");
    }
    // Reached only by a value outside the cases above. The switch has no default, so a compiler
    // that checks enum switches can report a new state that still lacks its text.
    return tr_noop("Arabic spelling: engine unavailable");
}

// Copies the stored paths into the text fields once. Without the flag each frame would put the
// stored path back over what the user is typing. Both sections with such a field call this first,
// since either may be the first to be shown.
void load_texts(AppState& state)
{
    OptionsSectionsMemory& m = state.chrome.options.sections;
    if (m.texts_loaded)
        return;
    m.engine_path = text_setting(state.ui, kHunspellEngineKey);
    const json::Value* ocr = state.ui.kept.get(kOcrKey);
    const json::Value* engine = ocr ? ocr->get("enginePath") : nullptr;
    // A missing record, a missing member or one that is not a string leaves the field empty.
    m.ocr_engine = engine && engine->is_string() ? std::string(engine->str()) : std::string();
    m.texts_loaded = true;
}

// The stored OCR record with one member changed; a record of the wrong shape starts afresh.
void set_ocr_member(AppState& state, std::string_view key, json::Value value)
{
    const json::Value* stored = state.ui.kept.get(kOcrKey);
    // A copy is changed and then stored whole, so the other members survive: setting `quality` on
    // a record that also has `language` leaves the language as it was.
    json::Value record = stored && stored->is_object() ? *stored : json::Value::object();
    record.set(std::string(key), std::move(value));
    state.ui.kept.set(std::string(kOcrKey), std::move(record));
}

// The fallback serves a missing record, a missing member or a member that is not a string. A
// string that is there comes back unchecked, even an empty one or one that is in none of the
// lists, so a caller that looks it up has to cope with no match.
std::string ocr_text(const AppState& state, std::string_view key, std::string_view fallback)
{
    const json::Value* stored = state.ui.kept.get(kOcrKey);
    const json::Value* value = stored ? stored->get(key) : nullptr;
    return value && value->is_string() ? std::string(value->str()) : std::string(fallback);
}

}

// The code must match exactly, case included: "pt-BR" is found, "pt-br" is not. An unknown code
// gives an empty view. The name is English and still has to go through tr.
std::string_view hunspell_language_name(std::string_view code)
{
    for (const HunspellName& n : kHunspellNames) {
        if (n.code == code)
            return n.name;
    }
    return {};
}

// `automatic` names the percentage Auto would give at this scale even while a fixed size is
// stored; `current` is the text for the choice in force. With 125 stored and an automatic 100,
// they are "Auto (100%)" and "125%" in English; with nothing stored both are "Auto (100%)".
InterfaceSizeTexts interface_size_texts(std::optional<std::uint16_t> stored, float pixels_per_point)
{
    const std::string percent = std::to_string(automatic_interface_percent(pixels_per_point));
    const std::array<FillArgument, 1> args{FillArgument{"percent", percent}};
    InterfaceSizeTexts out;
    out.automatic = tr_fill(tr("Auto ({percent}%)"), args);
    out.current = stored ? percent_text(*stored) : out.automatic;
    return out;
}

void interface_size_row(AppState& state, PageUi& ui)
{
    const std::optional<std::uint16_t> stored = interface_size(state.ui);
    const InterfaceSizeTexts texts = interface_size_texts(stored, ImGui::GetIO().DisplayFramebufferScale.x);
    std::vector<std::string> items{texts.automatic};
    // Auto is item 0 and size i is item i + 1, so the last item has the index
    // std::size(kInterfaceSizes). One more than that matches no item.
    std::size_t current = stored ? std::size(kInterfaceSizes) + 1 : 0;  // a size off the list: none highlighted
    for (std::size_t i = 0; i < std::size(kInterfaceSizes); ++i) {
        items.push_back(percent_text(kInterfaceSizes[i]));
        if (stored == kInterfaceSizes[i])
            current = i + 1;
    }
    // `texts.current` is passed along because a stored size off the list has no item whose text
    // could stand for it.
    if (auto picked = ui.choice("interfaceSize", tr_noop("Interface size:"), items, current, ImGuiComboFlags_HeightLargest, &texts.current)) {
        // Undoes the shift by one: item 0 sends `value` "auto", item 3 sends kInterfaceSizes[2] as
        // `percent`. The two go under different names because interface_size_command takes nothing
        // but auto in `value`.
        const json::Value params = *picked == 0
                                       ? json::Value::object({{"value", "auto"}})
                                       : json::Value::object({{"percent", static_cast<std::uint64_t>(kInterfaceSizes[*picked - 1])}});
        (void)dispatch_command(state, "ui.interfaceSize", params);
    }
    ui.plain_hint(tr_noop("Makes the ribbon, menus and dialogs larger or smaller. Auto follows your system's display scaling; 100% is one screen pixel per point. Document zoom is separate."));
}

// The three buttons work as one choice: a click only changes the local `current`, and the command
// follows after the row.
void window_layout_row(AppState& state, PageUi& ui)
{
    ui.label(tr_noop("Window layout:"));
    // Empty parameters ask for the layout without setting one. A failed command or an answer
    // without a string counts as "workspace".
    const auto answer = dispatch_command(state, "ui.layout", json::Value::object());
    const json::Value* value = answer ? answer->get("value") : nullptr;
    std::string current = value && value->is_string() ? std::string(value->str()) : std::string(kLayoutNames[0]);
    const std::string before = current;
    for (std::size_t i = 0; i < std::size(kLayoutNames); ++i) {
        if (i > 0)
            ImGui::SameLine();
        // The row reads its own choice, so a button further along sees a click made this frame.
        if (ui.selectable("layout=" + std::string(kLayoutNames[i]), kLayoutLabels[i], current == kLayoutNames[i]))
            current = std::string(kLayoutNames[i]);
    }
    // At most one command is sent per frame, after all the buttons are drawn, and a click on the
    // layout already in force sends none.
    if (current != before) {
        notice_on_error(state, dispatch_command(state, "ui.layout", json::Value::object({{"value", current}})));
        // The menu layout changes which window holds the keyboard: the page gets it back.
        if (before == "menu" || current == "menu")
            state.canvas_focus_request = true;
    }
}

// Reports success as well as failure, unlike notice_on_error, because the button looks the same
// afterwards and the user would see no sign that it worked.
void default_app_button(AppState& state, PageUi& ui)
{
    if (!ui.button("makeDefaultApp", tr_noop("Make Norvel Calvera the default for Word documents…"), true,
                   tr_noop("Opens .docx, .doc, .rtf and .odt files and Word templates with Norvel Calvera from now on.")))
        return;
    auto done = dispatch_command(state, "ui.makeDefaultApp", json::Value::object());
    if (done) {
        show_notice(state, std::string(tr("Norvel Calvera is now the default app for Word documents.")));
        return;
    }
    // The command's error text is put into the translated sentence as it came.
    const std::array<FillArgument, 1> args{FillArgument{"error", done.error()}};
    show_notice(state, tr_fill(tr("Couldn't make Norvel Calvera the default: {error}"), args));
}

void installed_version_block(PageUi& ui)
{
    ui.space(12);
    ui.line("Norvel", kHeadingSize, ui.strong());
    ui.space(4);
    // The version is filled into a whole sentence rather than appended, so a translation can place
    // it where its grammar needs it.
    const std::array<FillArgument, 1> args{FillArgument{"version", kVersion}};
    ui.line(tr_fill(tr("Installed version: {version}"), args), 13, ui.strong(), true);
}

void numerals_row(AppState& state, PageUi& ui)
{
    std::vector<std::string> items;
    for (std::string_view label : kNumeralLabels)
        items.emplace_back(tr(label));
    const auto found = std::find(std::begin(kNumeralNames), std::end(kNumeralNames), state.session.view.numeral);
    // A mode that is not in the list is shown as item 1, Arabic, not as the first item.
    const std::size_t current = found == std::end(kNumeralNames) ? 1 : static_cast<std::size_t>(found - std::begin(kNumeralNames));
    // Only a change runs the command: the mode in force chosen again sends nothing.
    if (auto picked = ui.choice("numerals", tr_noop("Numerals:"), items, current); picked && *picked != current)
        (void)dispatch_command(state, "view.numeral", json::Value::object({{"value", std::string(kNumeralNames[*picked])}}));
}

// The engine's state and version are asked for on every frame, so the status lines follow a
// starting engine with no event to wait for. The typed path stays in the sections' memory until
// Apply stores it and hands it to the Hunspell layer; Retry resets the engines and leaves the path
// alone.
void arabic_spelling_section(AppState& state, PageUi& ui)
{
    namespace hs = proof::hunspell;
    load_texts(state);
    OptionsSectionsMemory& m = state.chrome.options.sections;
    const std::shared_ptr<hs::HunspellEngine> arabic = hs::hunspell_engine_for("ar");
    // There may be no engine for "ar"; that counts as unavailable, and neither the state nor the
    // version is then asked of it.
    const hs::EngineState arabic_state = arabic ? hs::hunspell_engine_state(*arabic) : hs::EngineState::EngineUnavailable;
    ui.text(engine_status_text(arabic_state), 13, ui.strong());
    // The version line keeps its place while the engine starts, so the page does not jump under
    // the pointer when the answer comes.
    const std::optional<std::string> version = arabic ? hs::hunspell_engine_version(*arabic) : std::nullopt;
    ui.line(version.value_or(" "), kHintSize, ui.weak());
    ui.label(tr_noop("Hunspell engine path"));
    const std::string stored = text_setting(state.ui, kHunspellEngineKey);
    // Apply compares and stores the trimmed text, so adding a space at either end of the stored
    // path does not enable the button.
    const std::string trimmed(base::trim_whitespace(m.engine_path));
    // Only the button applies: Enter in the field does nothing.
    (void)ui.field("hunspellEngine", m.engine_path);
    ImGui::SameLine();
    if (ui.button("hunspellEngine.apply", tr_noop("Apply"), trimmed != stored)) {
        set_text_setting(state.ui, kHunspellEngineKey, trimmed);
        // An emptied field passes no path at all, which is not the same as passing an empty one.
        hs::set_hunspell_executable_path(trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed));
        // Layouts cached under the former engine are dropped together with it.
        engine::reset_layout_caches(state.session);
        // The field takes the trimmed text too, so it shows exactly what was stored.
        m.engine_path = trimmed;
    }
    ImGui::SameLine();
    if (ui.button("hunspellEngine.retry", tr_noop("Retry engine"))) {
        // Goes over the whole list of engines, not just the Arabic one whose state is shown above.
        for (const std::shared_ptr<hs::HunspellEngine>& each : hs::hunspell_engines())
            hs::reset_hunspell_engine(*each);
    }
    if (auto v = ui.check("detectLanguage", tr_noop("Detect Arabic and English while typing"),
                          state.session.options.detectLanguage))
        (void)dispatch_command(state, "language.detectProofing", json::Value::object({{"on", *v}}));
    ui.hint(tr_noop("The engine runs locally. Set the dictionaries folder to the folder containing ar/ar.aff and ar/ar.dic."));
}

// Draws one line for each listed language, from a list kept in the sections' memory and stamped
// with the proofing generation it was made for.
void found_dictionaries(AppState& state, PageUi& ui)
{
    OptionsSectionsMemory& m = state.chrome.options.sections;
    // Looking for the files touches the disk: the list is made again only once proofing moved on.
    const std::uint64_t generation = proof::proofing_generation();
    // `found_generation` starts out empty, and an empty optional equals no number, so the first
    // showing builds the list even at generation 0.
    if (m.found_generation != generation) {
        m.found.clear();
        for (std::string_view code : kListedDictionaries) {
            FoundDictionary entry{std::string(hunspell_language_name(code)), std::nullopt};
            // With no proofing host the entry is added without a file, so the language still gets
            // its line.
            if (state.session.proofing_host)
                entry.file = state.session.proofing_host->dictionary_file(code);
            m.found.push_back(std::move(entry));
        }
        m.found_generation = generation;
    }
    for (const FoundDictionary& entry : m.found) {
        // Translated at each drawing rather than when the list is made, so a change of interface
        // language needs no new search of the disk.
        const std::string language(tr(entry.language));
        std::string shown;
        if (entry.file) {
            // Isolated left to right in a right-to-left page, so that a path keeps its slashes in place.
            const std::string path = base::utf8::decode_lossy(*entry.file);
            // U+2066 opens the isolate and U+2069 closes it. They go into the drawn copy alone;
            // `entry.file` keeps the plain path.
            const std::string file = ui.rtl() ? "\u2066" + path + "\u2069" : path;
            const std::array<FillArgument, 2> args{FillArgument{"language", language}, FillArgument{"file", file}};
            shown = tr_fill(tr("{language}: {file}"), args);
        } else {
            const std::array<FillArgument, 1> args{FillArgument{"language", language}};
            shown = tr_fill(tr("{language}: no dictionary found"), args);
        }
        ui.line(shown, 13, ui.strong(), true);
    }
}

// The switch is kept in two places, the saved settings and the running session, and a click
// updates both.
void autosave_row(AppState& state, PageUi& ui)
{
    // The whole record is written back below, so it has to start from the settings in effect; a
    // fresh SaveSettings would reset the other members.
    SaveSettings settings = effective_save_settings(state.ui.kept);
    if (auto v = ui.check("autoSave", tr_noop("AutoSave documents you have saved in Norvel Calvera"), settings.autoSaveEnabled)) {
        settings.autoSaveEnabled = *v;
        if (auto written = save_settings_to_json(settings))
            state.ui.kept.set(std::string(kSaveSettingsKey), std::move(*written));
        // The session's copy and the revision store follow at once.
        (void)dispatch_command(state, "file.autosave", json::Value::object({{"value", *v}}));
    }
    ui.hint(tr_noop("AutoSave writes your changes to the file a moment after you stop typing."));
}

// The three check boxes change one local copy of the settings, which is written once at the end
// and only if one of them was clicked.
void saved_revision_rows(AppState& state, PageUi& ui)
{
    ui.heading(tr_noop("Saved revisions"));
    SaveSettings settings = effective_save_settings(state.ui.kept);
    bool changed = false;
    if (auto v = ui.check("revisionsEnabled", tr_noop("Keep saved revisions"), settings.revisionsEnabled)) {
        settings.revisionsEnabled = *v;
        changed = true;
    }
    // Enabled by the value just set above, so switching revisions off greys this box in the same
    // frame.
    if (auto v = ui.check("besideFile", tr_noop("Store revisions beside each file"), settings.besideFile,
                          settings.revisionsEnabled)) {
        // The folder in effect until now joins the known ones first, so its revisions stay listed.
        remember_history_folder(state);
        // Read again because the call above may have changed the kept record; storing the older
        // copy would undo that.
        settings = effective_save_settings(state.ui.kept);
        settings.besideFile = *v;
        changed = true;
    }
    ui.hint(tr_noop("Old revision folders remain available in recovery after changing location."));
    if (auto v = ui.check("backupEnabled", tr_noop("Always keep backup copy"), settings.backupEnabled)) {
        settings.backupEnabled = *v;
        changed = true;
    }
    ui.hint(tr_noop("Password documents do not create new plaintext revision or backup copies."));
    if (!changed)
        return;
    // The revision store takes the settings up again at the next frame.
    if (auto written = save_settings_to_json(settings))
        state.ui.kept.set(std::string(kSaveSettingsKey), std::move(*written));
    else
        show_notice(state, written.error());
}

namespace {

// Turns the stored record into the recognition layer's form, with a default for whatever is
// missing: "ara+eng", "best", an empty engine path and a confidence of 60.
ocr::OcrPrefs stored_ocr_prefs(const AppState& state)
{
    ocr::OcrPrefs prefs;
    prefs.language = ocr_text(state, "language", kOcrLanguages[0]);
    prefs.quality = ocr_text(state, "quality", kOcrQualities[0]);
    prefs.engine_path = ocr_text(state, "enginePath", "");
    const json::Value* stored = state.ui.kept.get(kOcrKey);
    const json::Value* confidence = stored ? stored->get("confidence") : nullptr;
    const std::optional<double> number = confidence ? confidence->as_f64() : std::nullopt;
    // A value that is not finite must not get through: NaN is unequal even to itself, so
    // same_ocr_prefs would see a change on every frame and the engine would be checked each time.
    prefs.confidence = number && std::isfinite(*number) ? static_cast<float>(*number) : kOcrDefaultConfidence;
    return prefs;
}

// Exact comparison of the confidence works because both sides come from the stored number by the
// same conversion, with no arithmetic between. A member added to OcrPrefs has to be compared here
// as well, or changing it will not lead to a new engine check.
bool same_ocr_prefs(const ocr::OcrPrefs& a, const ocr::OcrPrefs& b)
{
    return a.language == b.language && a.quality == b.quality && a.engine_path == b.engine_path &&
           a.confidence == b.confidence;
}

// The download's outcomes, which the recognition layer gives in English.
[[maybe_unused]] constexpr std::string_view kPackOutcomes[] = {tr_noop("Language packs installed."),
                                                               tr_noop("Language pack download failed.")};

constexpr std::string_view kOcrHelpPage = "https://www.norvel.example/calvera/help/text-recognition";

// Whether the engine and its language data are ready, the language packs' download, and the
// outcome of the last one.
void ocr_status_rows(AppState& state, PageUi& ui, const ocr::OcrPrefs& before)
{
    OptionsSectionsMemory& m = state.chrome.options.sections;
    // ocr_section creates this state before it calls here, so the pointer is followed without a
    // check.
    ocr::OcrPackState& packs = *m.ocr_packs;
    // Read after the widgets, while `before` was read ahead of them: any difference is a change
    // the user made in this frame.
    const ocr::OcrPrefs prefs = stored_ocr_prefs(state);
    // The packs being fetched belong to the old language and quality, so the download is dropped.
    // A new engine path or confidence leaves it running.
    if (prefs.language != before.language || prefs.quality != before.quality)
        ocr::cancel_ocr_pack_download(packs);
    // The engine is checked at the first showing and after a change of settings, not on every
    // frame. What changes outside the program, such as an engine installed meanwhile, is picked up
    // through Refresh below.
    if (!m.ocr_probed || !same_ocr_prefs(prefs, before)) {
        packs.engine = ocr::check_ocr_engine(prefs);
        m.ocr_probed = true;
    }
    ui.space(4);
    if (packs.engine) {
        ui.text(tr_noop("Ready to recognise printed text."), 13, ui.strong());
        ui.line(packs.engine->executable, kHintSize, ui.weak());
        ui.line(packs.engine->tessdata_dir, kHintSize, ui.weak());
        if (packs.engine->pack == ocr::TessdataPack::System)
            ui.hint(tr_noop("System quality: Accurate and Fast use the installed system language data."));
    } else {
        ui.text(ocr::engine_error_message(packs.engine.error()), 13, ui.strong());
        ui.hint(tr_noop("Not installed"));
    }
    ui.record("ocrStatus", true, packs.engine.has_value());
    // Cancel takes this button's place while a download is under way, so a second one cannot be
    // started from here.
    if (!packs.download) {
        if (ui.button("ocrPacks", tr_noop("Get language packs"))) {
            // Made at the first click and kept until the program ends. The download is handed a
            // bare pointer to it and outlives this call, so a local fetcher would be gone while
            // still in use.
            static const std::unique_ptr<ocr::Fetcher> fetcher = filetab::pack_fetcher(proof::proofing_pack_client());
            ocr::spawn_ocr_pack_download(packs, prefs, ocr::TessdataSource{fetcher.get(), std::string(filetab::kTessdataHost)});
        }
    } else {
        ui.hint(tr_noop("Downloading and verifying language packs\xE2\x80\xA6"));
        if (ui.button("ocrPacksCancel", tr_noop("Cancel")))
            ocr::cancel_ocr_pack_download(packs);
    }
    // The last outcome stays on the page for as long as `packs` holds it.
    if (packs.message)
        ui.text(*packs.message, 13, ui.strong());
    // The status lines above are already drawn, so the new result shows from the next frame on.
    if (ui.button("ocrRefresh", tr_noop("Refresh")))
        packs.engine = ocr::check_ocr_engine(prefs);
    ImGui::SameLine();
    if (ui.button("ocrHelp", tr_noop("Setup instructions")))
        (void)SDL_OpenURL(std::string(kOcrHelpPage).c_str());
}

}

// The order matters: take up a finished download, note the settings, draw the widgets that may
// change them, then let ocr_status_rows compare and react. The widgets write straight to the kept
// record and do not touch the engine themselves.
void ocr_section(AppState& state, PageUi& ui)
{
    load_texts(state);
    OptionsSectionsMemory& m = state.chrome.options.sections;
    // Made once and kept in the sections' memory. Both the poll below and ocr_status_rows count on
    // it being there.
    if (!m.ocr_packs)
        m.ocr_packs = std::make_shared<ocr::OcrPackState>();
    // A finished download is taken first, so the rows below show the engine it set up.
    ocr::poll_ocr_pack_download(*m.ocr_packs, stored_ocr_prefs(state));
    // Has to be read before the first widget. If the stored quality is "best" and the user picks
    // Fast, this copy still says "best" while ocr_status_rows reads "fast", and so it cancels the
    // download and checks the engine again. Read any later, the change would go unnoticed.
    const ocr::OcrPrefs before = stored_ocr_prefs(state);
    ui.heading(tr_noop("Text recognition (OCR)"));
    const std::string language = ocr_text(state, "language", kOcrLanguages[0]);
    // A stored language that is not in the list is shown as the first item but stays stored until
    // the user picks another.
    const auto lang_at = std::find(std::begin(kOcrLanguages), std::end(kOcrLanguages), language);
    std::vector<std::string> languages;
    for (std::string_view label : kOcrLanguageLabels)
        languages.emplace_back(tr(label));
    if (auto picked = ui.choice("ocrLanguage", tr_noop("Recognition language"), languages,
                                lang_at == std::end(kOcrLanguages) ? 0 : static_cast<std::size_t>(lang_at - std::begin(kOcrLanguages))))
        set_ocr_member(state, "language", json::Value(std::string(kOcrLanguages[*picked])));
    ui.hint(tr_noop("Arabic + English compares an Arabic pass when needed."));
    // Anything other than "fast" is shown as Accurate.
    const bool fast = ocr_text(state, "quality", kOcrQualities[0]) == "fast";
    std::vector<std::string> qualities;
    for (std::string_view label : kOcrQualityLabels)
        qualities.emplace_back(tr(label));
    if (auto picked = ui.choice("ocrQuality", tr_noop("Recognition quality"), qualities, fast ? 1 : 0))
        set_ocr_member(state, "quality", json::Value(std::string(kOcrQualities[*picked])));
    ui.label(tr_noop("OCR engine path (empty = automatic)"));
    // There is no Apply button here, unlike the Hunspell path: as soon as the field answers true,
    // the trimmed text goes into both the field and the record, and the engine is checked with it
    // further down in the same frame.
    if (ui.field("ocrEngine", m.ocr_engine)) {
        m.ocr_engine = std::string(base::trim_whitespace(m.ocr_engine));
        set_ocr_member(state, "enginePath", json::Value(m.ocr_engine));
    }
    ui.label(tr_noop("Minimum recognition confidence (%)"));
    const json::Value* stored = state.ui.kept.get(kOcrKey);
    const json::Value* confidence = stored ? stored->get("confidence") : nullptr;
    const std::optional<double> number = confidence ? confidence->as_f64() : std::nullopt;
    // Clamped so that the slider starts within its range: a stored 140 shows as 100. Drawing alone
    // writes nothing back.
    float value = number && std::isfinite(*number) ? static_cast<float>(std::clamp(*number, 0.0, 100.0)) : kOcrDefaultConfidence;
    // Stored as a whole number, to match what the slider displays: 72.6 is kept as 73.
    if (ui.slider("ocrConfidence", value, 0, 100, "%.0f"))
        set_ocr_member(state, "confidence", json::Value(static_cast<double>(std::round(value))));
    ocr_status_rows(state, ui, before);
}

// With no reader yet the slider stands at 1. A change goes through the command alone, and the next
// frame reads the rate back from the reader.
void read_aloud_speed_row(AppState& state, PageUi& ui)
{
    // The reader's rate is shared with its worker; the copy is taken for this frame only.
    float rate = state.session.read_aloud ? state.session.read_aloud->rate() : 1.0f;
    ui.label(tr_noop("Speed"));
    if (ui.slider("readAloud.speed", rate, 0.5f, 3.0f, "%.2f\xC3\x97")) {
        // Snaps to steps of 0.05: 1.37 is 27.4 steps, rounded to 27, which gives 1.35.
        const float snapped = std::round(rate / 0.05f) * 0.05f;
        // JSON has no number for NaN or infinity, so such a rate is sent as an empty value.
        const json::Value value = std::isfinite(snapped) ? json::Value(static_cast<double>(snapped)) : json::Value();
        (void)dispatch_command(state, "readAloud.speed", json::Value::object({{"value", value}}));
    }
}

void recent_count_row(AppState& state, PageUi& ui)
{
    ui.label(tr_noop("Recent documents to show:"));
    int count = static_cast<int>(recent_count(state.ui));
    ImGui::SetNextItemWidth(120);
    // The box accepts any int, so the number is clamped before it becomes unsigned; -1 would
    // otherwise turn into 4294967295.
    if (ImGui::InputInt("##options.recentCount", &count))
        set_recent_count(state.ui, static_cast<std::uint32_t>(std::clamp(count, 0, static_cast<int>(kRecentCountHigh))));
    ui.record("recentCount", true, false);
}

// Serves both the preview and the merge, whose answers carry the same counts. A count that is
// missing or not a whole number reads as 0: {"new": 12, "duplicate": 3} gives "12 new, 3
// duplicate, 0 invalid".
std::string dictionary_import_counts_text(const json::Value& result)
{
    const auto count = [&](std::string_view key) {
        const json::Value* value = result.get(key);
        const auto n = value ? value->as_u64() : std::nullopt;
        return std::to_string(n.value_or(0));
    };
    const std::string fresh = count("new"), duplicate = count("duplicate"), invalid = count("invalid");
    const std::array<FillArgument, 3> args{FillArgument{"new", fresh}, FillArgument{"duplicate", duplicate},
                                           FillArgument{"invalid", invalid}};
    return tr_fill(tr("{new} new, {duplicate} duplicate, {invalid} invalid"), args);
}

// Drops the awaited dialog, its slot and any preview on show. A path that arrives in the slot
// afterwards is read by nobody here.
void forget_dictionary_import(AppState& state)
{
    OptionsSectionsMemory& m = state.chrome.options.sections;
    m.dictionary_pending = OptionsSectionsMemory::DictionaryFile::None;
    m.dictionary_slot.reset();
    m.import_preview.reset();
}

// Spread over many frames: a button opens the file dialog and leaves a mode and a slot behind, and
// a later frame finds the dialog closed and takes the path from the slot. An export is then
// finished, while an import is first run as a preview and changes nothing until Merge is pressed.
void dictionary_import_export(AppState& state, PageUi& ui)
{
    using File = OptionsSectionsMemory::DictionaryFile;
    OptionsSectionsMemory& m = state.chrome.options.sections;
    // The dialog is over once no file dialog is open: its path, or none for a cancel.
    if (m.dictionary_pending != File::None && !state.pending_file_dialog) {
        std::optional<std::string> path;
        if (m.dictionary_slot) {
            // The slot is shared with the dialog's side, so the path is taken under its lock, and
            // taking it empties the slot.
            std::lock_guard lock(m.dictionary_slot->mutex);
            path = std::exchange(m.dictionary_slot->path, std::nullopt);
        }
        // The mode is cleared before any command runs, so one answer is acted on once, even if the
        // command fails.
        const File mode = std::exchange(m.dictionary_pending, File::None);
        m.dictionary_slot.reset();
        if (path && mode == File::Export) {
            notice_on_error(state, dispatch_command(state, "dictionary.export", json::Value::object({{"path", *path}})));
        } else if (path) {
            // With a path alone the command only previews; Merge below sends `preview` as false.
            auto previewed = dispatch_command(state, "dictionary.import", json::Value::object({{"path", *path}}));
            if (previewed)
                m.import_preview.emplace(*path, std::move(*previewed));
            else
                show_notice(state, previewed.error());
        }
    }
    // Worked out after the answer above was taken, so both buttons are live again in the very
    // frame that handles it.
    const bool idle = m.dictionary_pending == File::None && !state.pending_file_dialog;
    const auto start = [&](File mode) {
        auto slot = std::make_shared<DictionarySlot>();
        const FileDialogRequest request = mode == File::Export ? FileDialogRequest(SaveFileRequest{"custom-dictionary.txt"})
                                                               : FileDialogRequest(OpenFileRequest{"dictionary"});
        // Set before the dialog is asked for, so that its answer finds them in place. If opening
        // fails, the notice is shown and these stay; the next frame that finds no dialog open
        // treats them as a cancel.
        m.dictionary_pending = mode;
        m.dictionary_slot = slot;
        const FileDialogOutcome outcome = open_file_dialog(state, request, DictionaryFilePurpose{slot});
        if (const auto* reply = std::get_if<DialogReply>(&outcome); reply && !*reply)
            show_notice(state, reply->error());
        // An ignored request leaves nothing to wait for, so the mode and slot just set are taken
        // back.
        if (std::holds_alternative<DialogIgnored>(outcome))
            forget_dictionary_import(state);
    };
    ImGui::SameLine();
    if (ui.button("dictionary.import", tr_noop("Import"), idle))
        start(File::Import);
    ImGui::SameLine();
    if (ui.button("dictionary.export", tr_noop("Export"), idle))
        start(File::Export);
    if (!m.import_preview)
        return;
    // Both names refer into `import_preview`. Resetting it while they are still in use would leave
    // them dangling, which is why the buttons only set `drop` and the reset comes last.
    const auto& [path, result] = *m.import_preview;
    ui.label(tr_noop("Preview"));
    ui.line(base::utf8::decode_lossy(path), 13, ui.weak());
    ui.line(dictionary_import_counts_text(result), 13, ui.strong(), true);
    const json::Value* words = result.get("words");
    if (ImGui::BeginChild("dictionary_import_preview", ImVec2(kChoiceWidth + 200, 90), true)) {
        if (words && words->is_array()) {
            for (const json::Value& word : *words->as_array()) {
                if (!word.is_string())
                    continue;
                const std::string shown(word.str());
                note_drawn_text(shown);
                // The word is drawn as plain text; through ImGui::Text a percent sign in it would
                // be read as a format.
                ImGui::TextUnformatted(widget_label(shown, false).c_str());
            }
        }
    }
    // ImGui wants EndChild after every BeginChild, even one that returned false, so it stands
    // outside the if.
    ImGui::EndChild();
    bool drop = false;
    if (ui.button("dictionary.merge", tr_noop("Merge"))) {
        // What the preview answered as `snapshot` is handed back unread with the merge, or an
        // empty value if it gave none.
        const json::Value* snapshot = result.get("snapshot");
        auto merged = dispatch_command(state, "dictionary.import",
                                       json::Value::object({{"path", path},
                                                            {"preview", false},
                                                            {"snapshot", snapshot ? *snapshot : json::Value()}}));
        show_notice(state, merged ? dictionary_import_counts_text(*merged) : merged.error());
        // The preview closes after a failed merge too; another try starts with choosing the file
        // again.
        drop = true;
    }
    ImGui::SameLine();
    if (ui.button("dictionary.cancelImport", tr_noop("Cancel")))
        drop = true;
    if (drop)
        m.import_preview.reset();
}

void region_row(AppState& state, PageUi& ui)
{
    const engine::Options& o = state.session.options;
    const engine::Locale locale = engine::session_locale(state.session);
    // "en" and "US" give "en-US"; without a region the language stands alone.
    const std::string detected = locale.region.empty() ? locale.language : locale.language + "-" + locale.region;
    const std::array<FillArgument, 1> args{FillArgument{"region", tr(detected)}};
    std::vector<std::string> items{tr_fill(tr("Automatic ({region})"), args)};
    // Numbered like the interface sizes: 0 is automatic, kRegions[i] is item i + 1, and a set
    // region that is off the list points past the end, where nothing is highlighted.
    std::size_t current = o.region ? std::size(kRegions) + 1 : 0;
    for (std::size_t i = 0; i < std::size(kRegions); ++i) {
        items.emplace_back(tr(kRegions[i]));
        if (o.region && o.region.view() == kRegions[i])
            current = i + 1;
    }
    // A region off the list has no item, so the text for the box is made from the option itself.
    const std::string face = o.region ? std::string(tr(o.region.view())) : items.front();
    if (auto picked = ui.choice("region", tr_noop("Region:"), items, current, ImGuiComboFlags_HeightLargest, &face)) {
        // Item 0 sends "auto", and item 3 sends kRegions[2], "en-GB".
        const std::string value = *picked == 0 ? std::string("auto") : std::string(kRegions[*picked - 1]);
        notice_on_error(state, dispatch_command(state, "file.options", json::Value::object({{"region", value}})));
    }
}

}

// An id other than its own gives nullopt, which tells the caller that the command was not handled
// here, as distinct from an error. One command both sets and asks: without `value` or `percent` it
// just reports the size in force. If both are given, `value` decides and `percent` is not looked
// at.
std::optional<TabResult> interface_size_command(AppState& state, std::string_view id, const json::Value& params)
{
    if (id != "ui.interfaceSize")
        return std::nullopt;
    if (params.is_object()) {
        const json::Value* value = params.get("value");
        const json::Value* percent = params.get("percent");
        if (value) {
            // Case and surrounding spaces do not matter, so " AUTO " passes. A number given here
            // is refused with a pointer to `percent`.
            if (!value->is_string() || base::to_ascii_lower(base::trim_whitespace(value->str())) != "auto")
                return tl::make_unexpected(std::string("`value` must be auto; give a size as `percent`"));
            (void)set_interface_size(state.ui, std::nullopt);
        } else if (percent) {
            const auto n = percent->as_u64();
            // The range is checked on the full 64-bit number, before the cast to 16 bits; 65636
            // would otherwise wrap round to 100. Sizes between the limits are accepted even if the
            // list does not offer them.
            if (!n || *n < kInterfaceSizeLow || *n > kInterfaceSizeHigh)
                return tl::make_unexpected("`percent` must be a whole number from " + std::to_string(kInterfaceSizeLow) +
                                           " to " + std::to_string(kInterfaceSizeHigh));
            (void)set_interface_size(state.ui, static_cast<std::uint16_t>(*n));
        }
    }
    // Read back from the settings rather than from the parameters, so setting and asking answer
    // alike, in the same form the command accepts.
    const std::optional<std::uint16_t> size = interface_size(state.ui);
    return TabResult(size ? json::Value::object({{"percent", static_cast<std::uint64_t>(*size)}})
                          : json::Value::object({{"value", "auto"}}));
}

}

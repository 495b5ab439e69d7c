/*
 * Draws the page that lists spelling dictionaries with their state, size and licence, and runs the
 * threads that fetch or remove them. The threads call the functions in the sources and write their
 * results into one mutex-guarded record. Each frame the page copies that record and draws from the
 * copy, so a click only starts a job or sets a cancel flag. Starting a job claims the record's
 * single job slot before its thread exists, and the worker frees the slot after it has refreshed
 * the rows. While something is awaited the page asks for another frame, since the threads
 * themselves never ask for one.
 */
#include "ui/dialogs/proofing/dictionary_downloads.h"

#include "base/thread.h"
#include "base/utf8.h"
#include "proof/hunspell/hunspell_engine.h"
#include "proof/hunspell/hunspell_languages.h"
#include "proof/optional_languages.h"
#include "proof/proofing_folders.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/bidi_text.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/ui_text.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <vector>

namespace calvera::ui {

namespace {

// Codes are compared whole and case-sensitively, so "en-GB" is bundled while "en-AU" or "en-us" is
// not. A code listed here gets no buttons in its row and is refused again when a job is started.
constexpr std::string_view kBundled[] = {"ar", "en", "en-GB", "en-US"};
// Shared by the storage outcome, an outcome outside the switch and both places where a thread
// could not be started. The text is kept in English and translated only when drawn.
constexpr std::string_view kStorageMessage =
    tr_noop("Dictionary download failed: storage error. Check free space and permissions.");
constexpr float kIntroSize = 11;
// Has to fit the 150 px actions column, where the bar stands in for the buttons.
constexpr float kBarWidth = 120;
constexpr float kDialogContentWidth = 560;
constexpr float kDialogMaxHeight = 560;
// The row's columns in reading order: name, state, size, licence and the actions.
constexpr int kRowColumns = 5;
// The fixed columns take 130 + 64 + 84 + 150 = 428 px. Of the dialog's 560 px that leaves at most
// 132 for the name, before cell padding. The order is the logical one, so an Arabic table must
// look its widths up mirrored.
constexpr float kRowWidths[kRowColumns] = {0, 130, 64, 84, 150};  // 0: the rest of the row

// One frame's copy of the record, so that nothing is drawn under its lock.
struct PageCopy {
    std::vector<DictionaryRow> rows;
    std::optional<std::string> engine_path;
    // Set exactly while a job holds the slot, for a removal as well as a download. Besides
    // choosing the row with the bar, it disables the buttons of the other rows.
    std::optional<std::string> job_code;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    std::optional<std::string_view> message;
    bool busy = true;
};

// Takes everything under one lock, so the rows, the job and the message belong to the same moment.
// The initialiser follows the member order of PageCopy: the empty optional and the 0 stand for the
// job code and the bytes done, which are filled in below only when a job exists.
PageCopy copy_of(const DictionaryDownloadsStatus& status)
{
    std::lock_guard lock(status.mutex);
    PageCopy out{status.rows, status.engine_path, std::nullopt, 0, status.progress_total, status.message, status.busy};
    if (status.current_download) {
        out.job_code = status.current_download->code;
        // The worker counts into the control without taking the record's mutex, so this figure is
        // read atomically and may already be behind when it is drawn.
        out.done = status.current_download->control->done.load();
    }
    return out;
}

// Body of the job thread. The shared pointers keep the record and the control alive until it
// returns, even if the window has let go of them.
void download_worker(const std::shared_ptr<DictionaryDownloadsStatus>& status, const std::string& code,
                     const std::shared_ptr<packs::DownloadControl>& control, bool remove)
{
    // Runs without the lock, because it may take as long as the transfer does and the page locks
    // the record every frame.
    const proof::DictionaryOutcome outcome =
        remove ? status->sources.remove(code) : status->sources.download(code, *control);
    // The rows are refreshed before the slot is freed, so the row keeps its bar until its new
    // install state is in place. The other way round, a frame could show the old state with live
    // buttons. The refresh locks the same non-recursive mutex, so the lock below may only be taken
    // after it.
    refresh_dictionary_status(*status);
    std::lock_guard lock(status->mutex);
    status->current_download.reset();
    // Written last, so the outcome of the job replaces any message the refresh has set.
    status->message = dictionary_outcome_message(outcome, remove);
}

// Draws an arc of 4.2 radians, about two thirds of a circle, turning at 6 radians a second, or
// roughly one turn a second. The angle comes from the clock, so it moves only if frames keep
// coming.
void spinner(std::uint32_t colour)
{
    const float radius = 7;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Reserves 7 * 2 + 2 = 16 px each way. The extra pixel on each side holds the outer half of
    // the 2 px stroke, and the page passes the same 16 when it mirrors the row.
    ImGui::Dummy(ImVec2(radius * 2 + 2, radius * 2 + 2));
    const ImVec2 centre(at.x + radius + 1, at.y + radius + 1);
    const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PathArcTo(centre, radius, start, start + 4.2f, 20);
    draw->PathStroke(colour, false, 2);
}

// A wrapped line of text, laid out right to left when `rtl`; at the trailing edge of the row in
// the Arabic interface (`end`), whatever the text's own direction.
void wrapped_label(std::string_view shown, bool rtl, float pixel_size, LabelColour colour, bool end)
{
    // A floor of 10 px keeps the layout width positive in a column that has no room left.
    const float room = std::max(ImGui::GetContentRegionAvail().x, 10.0f);
    const BidiLayout layout = layout_bidi_text(shown, rtl, pixel_size, room);
    if (end)
        start_mirrored_row(std::min(layout.width, room));
    (void)bidi_label(shown, rtl, pixel_size, colour, end ? BidiAlign::Right : BidiAlign::Left);
}

// The usual case, where the text's direction also decides its side. The licence name needs the
// longer form, since it is laid out left to right yet stands at the right in Arabic.
void wrapped_label(std::string_view shown, bool rtl, float pixel_size, LabelColour colour)
{
    wrapped_label(shown, rtl, pixel_size, colour, rtl);
}

// Translates the pattern first and fills it afterwards, so a translation can put the value
// anywhere in the sentence. The argument only refers to `key` and `value`, which live until the
// call returns.
std::string filled(std::string_view english, std::string_view key, const std::string& value)
{
    const std::array<FillArgument, 1> args{FillArgument{key, value}};
    return tr_fill(tr(english), args);
}

bool row_button(AppState& state, std::string_view id, std::string_view english, bool enabled, bool rtl)
{
    ImGui::BeginDisabled(!enabled);
    // ImGui takes the identity of the button from the part after "###", so it stays the same when
    // the translated label changes.
    const bool clicked = ImGui::Button((widget_label(tr(english), rtl) + "###" + std::string(id)).c_str());
    ImGui::EndDisabled();
    record_form_control(state, id, enabled);
    return clicked && enabled;
}

void dictionary_row(AppState& state, const std::shared_ptr<DictionaryDownloadsStatus>& status, const DictionaryRow& row,
                    const PageCopy& copy, bool arabic)
{
    const proof::DictionaryEntry& entry = row.entry;
    // The job code and the byte counts come from the same copy as the row, so the view never mixes
    // two states of the record.
    const DictionaryRowView view = dictionary_row_view(row, copy.job_code, copy.done, copy.total);
    const std::string prefix = "dd." + entry.code;
    // Read from the right in the Arabic interface.
    auto column = [&](int logical) { ImGui::TableSetColumnIndex(arabic ? kRowColumns - 1 - logical : logical); };
    ImGui::TableNextRow();
    column(0);
    wrapped_label(arabic ? entry.name_ar : entry.name_en, arabic, 0, LabelColour::Text);
    record_form_control(state, prefix + ".name", true);
    column(1);
    wrapped_label(tr(view.state_label), arabic, 0, LabelColour::Weak);
    record_form_control(state, prefix + ".state", true);
    column(2);
    wrapped_label(dictionary_size_text(dictionary_bytes(entry)), arabic, 0, LabelColour::Weak);
    // The licence's name, and under it the link to its text.
    column(3);
    wrapped_label(entry.license, false, 0, LabelColour::Weak, arabic);
    if (const std::optional<std::string> licence = dictionary_licence_url(entry)) {
        // The part from "###" on is not drawn, and the `true` passed to CalcTextSize leaves it out
        // of the measured width too. That width is also given to the Selectable, so the link does
        // not take clicks across the whole column.
        const std::string label = widget_label(tr("Licence"), arabic) + "###" + prefix + ".licence";
        if (arabic)
            start_mirrored_row(ImGui::CalcTextSize(label.c_str(), nullptr, true).x);
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(current_palette(state).accent_strong));
        // The address is a pin of the catalogue, checked to lie in the dictionary repository.
        if (ImGui::Selectable(label.c_str(), false, 0, ImVec2(ImGui::CalcTextSize(label.c_str(), nullptr, true).x, 0)))
            (void)SDL_OpenURL(licence->c_str());
        ImGui::PopStyleColor();
        record_form_control(state, prefix + ".licence", true);
    }
    column(4);
    if (view.progress) {
        ImGui::ProgressBar(view.fraction, ImVec2(kBarWidth, 0), "");
        record_form_control(state, prefix + ".progress", true);
        // The arguments only look at their texts, which must outlive them.
        const std::string done = dictionary_size_text(copy.done), total = dictionary_size_text(copy.total);
        const std::array<FillArgument, 2> args{FillArgument{"done", done}, FillArgument{"total", total}};
        wrapped_label(tr_fill(tr("Downloading: {done} of {total}"), args), arabic, kIntroSize, LabelColour::Weak);
        // The worker looks at the flag between its steps and reports the outcome itself.
        if (row_button(state, prefix + ".cancel", tr_noop("Cancel"), true, arabic)) {
            // The copy may be out of date by the time of the click: the job can have ended. The
            // live record is therefore checked again under the lock, so that the flag is set only
            // on a job for this language.
            std::lock_guard lock(status->mutex);
            if (status->current_download && status->current_download->code == entry.code)
                status->current_download->control->cancel = true;
        }
        // The row of the running job shows the bar and Cancel instead of Download and Remove.
        return;
    }
    // Download, then Remove, reading from the trailing edge of the column in Arabic.
    std::vector<bool> shown;  // false: Download, true: Remove
    if (view.download)
        shown.push_back(false);
    if (view.remove)
        shown.push_back(true);
    if (arabic) {
        // Widgets are placed from left to right, so Remove goes first and Download ends up at the
        // right edge, where an Arabic reader starts.
        std::reverse(shown.begin(), shown.end());
        // The starting point of a right-aligned row must be known before anything is drawn. Each
        // button is as wide as its text plus the frame padding on both sides, and two buttons have
        // one item spacing between them. This has to match what row_button and SameLine produce.
        float width = 0;
        for (bool remove : shown)
            width += ImGui::CalcTextSize(widget_label(tr(remove ? "Remove" : "Download"), arabic).c_str(), nullptr, true).x +
                     ImGui::GetStyle().FramePadding.x * 2;
        if (shown.size() > 1)
            width += ImGui::GetStyle().ItemSpacing.x;
        start_mirrored_row(width);
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i > 0)
            ImGui::SameLine();
        const bool remove = shown[i];
        // The job start locks the record itself, which works here because the page draws from its
        // copy and holds no lock.
        if (row_button(state, prefix + (remove ? ".remove" : ".download"), remove ? tr_noop("Remove") : tr_noop("Download"),
                       view.enabled, arabic))
            start_dictionary_download(status, entry.code, remove);
    }
}

}

// The lambdas keep a reference to `languages`, not a copy. The record holds these sources and
// worker threads call them, so `languages` has to live as long as the last job.
DictionarySources dictionary_sources_over(proof::OptionalLanguages& languages)
{
    DictionarySources s;
    s.catalog = [&languages] { return languages.dictionaries(); };
    // Takes nothing from `languages`: the entry is checked against the program's dictionaries
    // folder, which is looked up on each call.
    s.install_state = [](const proof::DictionaryEntry& entry) {
        return proof::dictionary_install_state(entry, proof::dictionaries_folder());
    };
    s.engine_path = [] { return proof::hunspell::hunspell_engine_path(); };
    s.engine_version = []() -> std::optional<std::string> {
        // The engine is reached through its Arabic instance. As long as there is none the version
        // stays unknown, and the page goes on asking.
        const std::shared_ptr<proof::hunspell::HunspellEngine> arabic = proof::hunspell::hunspell_engine_for("ar");
        return arabic ? proof::hunspell::hunspell_engine_version(*arabic) : std::nullopt;
    };
    s.download = [&languages](const std::string& code, packs::DownloadControl& control) {
        return languages.download_dictionary(code, control);
    };
    s.remove = [&languages](const std::string& code) { return languages.remove_dictionary(code); };
    s.languages = [&languages]() -> proof::OptionalLanguages& { return languages; };
    return s;
}

DictionarySources program_dictionary_sources() { return dictionary_sources_over(proof::optional_languages()); }

bool is_bundled_dictionary(std::string_view code)
{
    return std::find(std::begin(kBundled), std::end(kBundled), code) != std::end(kBundled);
}

// Counts in decimal megabytes: 4,560,000 bytes become 4.56 and show as "4.6 MB", while 40,000
// bytes show as "0.0 MB".
std::string dictionary_size_text(std::uint64_t bytes)
{
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", static_cast<double>(bytes) / 1'000'000.0);
    return filled("{size} MB", "size", number);
}

std::uint64_t dictionary_bytes(const proof::DictionaryEntry& entry)
{
    std::uint64_t sum = 0;
    // The comparison is made before the addition, so the sum cannot wrap. With 5 left below the
    // largest value, a file of 10 bytes gives 10 > 5 and the sum becomes the largest value, where
    // it stays for the files that follow.
    for (const proof::FilePin& file : entry.files)
        sum = file.bytes > std::numeric_limits<std::uint64_t>::max() - sum ? std::numeric_limits<std::uint64_t>::max()
                                                                           : sum + file.bytes;
    return sum;
}

std::optional<std::string> dictionary_licence_url(const proof::DictionaryEntry& entry)
{
    // The order of the files decides. For "ar.aff", "ar.dic" and "COPYING" the first two are
    // passed over and the address of the third is returned.
    for (const proof::FilePin& file : entry.files) {
        if (file.name.size() < 4 || (!file.name.ends_with(".dic") && !file.name.ends_with(".aff")))
            return file.url;
    }
    return std::nullopt;
}

// Works only on its arguments, without the lock or any drawing. Fields not set here keep their
// defaults, so a view returned early shows no buttons.
DictionaryRowView dictionary_row_view(const DictionaryRow& row, const std::optional<std::string>& job_code,
                                      std::uint64_t done, std::uint64_t total)
{
    using State = proof::DictionaryInstallState;
    DictionaryRowView view;
    const bool bundled = is_bundled_dictionary(row.entry.code);
    // Bundled is tested first, so for those languages the install state found on disk has no
    // effect on the label.
    view.state_label = bundled                                 ? tr_noop("Bundled with Norvel Calvera")
                       : row.install_state == State::Installed ? tr_noop("Installed")
                       : row.install_state == State::Damaged   ? tr_noop("Update available")
                                                               : tr_noop("Not installed");
    if (job_code && *job_code == row.entry.code) {
        view.progress = true;
        // 3,000,000 of 12,000,000 bytes give 0.25, and a count beyond the total is held at 1. A
        // total of 0, which is what a removal has, gives an empty bar instead of a division by
        // zero.
        view.fraction = total == 0 ? 0.0f : static_cast<float>(std::min(1.0, static_cast<double>(done) / static_cast<double>(total)));
        return view;
    }
    if (bundled)
        return view;
    // A damaged dictionary passes both tests, so it can be downloaded again or removed. An
    // installed one offers only Remove and a missing one only Download.
    view.download = row.install_state != State::Installed;
    view.remove = row.install_state != State::NotInstalled;
    // A job for another language leaves the buttons in view but disabled, since the record has
    // room for one job.
    view.enabled = !job_code;
    return view;
}

// `removal` changes only the text for Done; every other outcome reads the same for both kinds of
// job.
std::string_view dictionary_outcome_message(proof::DictionaryOutcome outcome, bool removal)
{
    using O = proof::DictionaryOutcome;
    switch (outcome) {
    case O::Cancelled: return tr_noop("Dictionary download cancelled. Nothing was installed.");
    case O::Network: return tr_noop("Dictionary download failed: network error. Try again.");
    case O::Storage: return kStorageMessage;
    case O::Integrity: return tr_noop("Dictionary download failed: integrity check failed. Nothing was installed.");
    case O::Busy: return tr_noop("A dictionary download is already running.");
    case O::Done: return removal ? tr_noop("Dictionary removed.") : tr_noop("Dictionary installed.");
    }
    // Reached only by a value outside the cases above, which is reported as a storage error.
    return kStorageMessage;
}

// Runs once for a new record and again after each job. A refresh that finds the catalogue leaves
// the message alone.
void refresh_dictionary_status(DictionaryDownloadsStatus& status)
{
    // The sources are asked before the lock is taken, so a slow answer does not hold up the page,
    // which then waits only for the short assignments below.
    const std::optional<proof::DictionaryCatalog> catalog = status.sources.catalog();
    std::vector<DictionaryRow> rows;
    if (catalog) {
        for (const proof::DictionaryEntry& entry : catalog->languages)
            rows.push_back(DictionaryRow{entry, status.sources.install_state(entry)});
    }
    std::optional<std::string> engine = status.sources.engine_path();
    // The path may hold bytes that are not UTF-8. They are replaced here once, so the page can
    // hand the text straight to the text layer.
    if (engine)
        engine = base::utf8::decode_lossy(*engine);
    std::lock_guard lock(status.mutex);
    status.rows = std::move(rows);
    status.engine_path = std::move(engine);
    // Ends the spinner and lets jobs start, even when no catalogue was found and the list is
    // empty.
    status.busy = false;
    // The program's catalogue only reads when it holds pins it can check: one that does not is
    // told as a failed check, and nothing can be fetched.
    if (!catalog)
        status.message = dictionary_outcome_message(proof::DictionaryOutcome::Integrity, false);
}

void start_dictionary_status_worker(const std::shared_ptr<DictionaryDownloadsStatus>& status)
{
    // The thread holds its own pointer to the record, so closing the window during the first
    // refresh does not pull the record away from it.
    if (base::spawn_thread("proofing-dictionaries-status", [status] { refresh_dictionary_status(*status); }))
        return;
    std::lock_guard lock(status->mutex);
    // No refresh will follow to clear this, and without it the spinner would turn for good and
    // every job would be refused.
    status->busy = false;
    status->message = kStorageMessage;
}

void start_dictionary_download(const std::shared_ptr<DictionaryDownloadsStatus>& status, std::string_view code,
                               bool remove)
{
    if (is_bundled_dictionary(code))
        return;
    auto control = std::make_shared<packs::DownloadControl>();
    // The thread outlives this call, so it needs its own copy of the code and not the caller's
    // view.
    const std::string name(code);
    {
        std::lock_guard lock(status->mutex);
        // The test and the claim of the slot happen under one lock, so two quick clicks cannot
        // start two jobs. During the first refresh the rows are not there yet, so no total could
        // be found.
        if (status->current_download || status->busy)
            return;
        status->current_download = DictionaryJob{name, control};
        // The total is taken from the row's pinned sizes and not from the transfer. It stays 0 for
        // a removal, or when no row has this code.
        status->progress_total = 0;
        for (const DictionaryRow& row : status->rows) {
            if (row.entry.code == name)
                status->progress_total = remove ? 0 : dictionary_bytes(row.entry);
        }
        status->message.reset();
    }
    // Comes after the scope of the lock above, because the failure path below locks the same mutex
    // again. The slot is already taken, so the worker finds its job in the record from the start.
    if (base::spawn_thread("proofing-dictionary-download",
                           [status, name, control, remove] { download_worker(status, name, control, remove); }))
        return;
    std::lock_guard lock(status->mutex);
    // Gives the slot back, or the buttons would stay disabled with no worker left to free it.
    status->current_download.reset();
    status->message = kStorageMessage;
}

// Later calls return the same record, so the list is not gathered anew when the page is opened
// again.
std::shared_ptr<DictionaryDownloadsStatus> ensure_dictionary_downloads(AppState& state)
{
    if (!state.dictionary_downloads) {
        state.dictionary_downloads = std::make_shared<DictionaryDownloadsStatus>(program_dictionary_sources());
        start_dictionary_status_worker(state.dictionary_downloads);
    }
    return state.dictionary_downloads;
}

bool dictionary_downloads_wants_frame(AppState& state)
{
    // Reads and clears the request in one step. The page sets it again each time it is drawn while
    // still waiting, so the extra frames stop once the page is no longer shown.
    return state.dictionary_downloads && state.dictionary_downloads->wants_frame.exchange(false);
}

void proofing_downloads_page(AppState& state)
{
    const std::shared_ptr<DictionaryDownloadsStatus> status = ensure_dictionary_downloads(state);
    // All that follows uses this copy; the live record is touched again only by clicks and the
    // frame request.
    const PageCopy copy = copy_of(*status);
    const bool arabic = state.interface_language == "ar";
    const std::uint32_t accent = current_palette(state).accent;
    // The headings' own 6 px make the 8 px between the sections.
    ImGui::Dummy(ImVec2(0, 2));
    section_heading(tr_noop("Spelling engine"));
    bool version_pending = false;
    if (copy.busy) {
        if (arabic)
            start_mirrored_row(16);
        spinner(accent);
        record_form_control(state, "dd.spinner", true);
    } else if (!copy.engine_path) {
        wrapped_label(tr("Engine not found"), arabic, 0, LabelColour::Text);
    } else {
        // A path reads left to right inside a right-to-left line: the text layer's full
        // bidirectional pass keeps it whole between its isolates.
        if (arabic) {
            bidi_label(filled("Engine location: {path}", "path", "\u2066" + *copy.engine_path + "\u2069"), true);
        } else {
            wrapped_label(filled("Engine location: {path}", "path", *copy.engine_path), false, 0, LabelColour::Text);
        }
        // Asked on the drawing thread every frame, since no worker reports the version. `sources`
        // is const after construction and needs no lock, and an empty function counts as not yet
        // known.
        const std::optional<std::string> version = status->sources.engine_version ? status->sources.engine_version() : std::nullopt;
        version_pending = !version;
        wrapped_label(version ? filled("Engine version: {version}", "version", *version) : std::string(tr("Checking engine version")),
                      arabic, 0, LabelColour::Weak);
    }
    ImGui::Dummy(ImVec2(0, 2));
    section_heading(tr_noop("Download dictionaries"));
    wrapped_label(tr(tr_noop("Dictionary files come from the LibreOffice dictionaries project over the internet. Nothing is sent from your documents. Downloads start only when you click Download.")),
                  arabic, kIntroSize, LabelColour::Weak);
    wrapped_label(tr(tr_noop("Installed dictionaries are available immediately. No restart is needed.")), arabic, kIntroSize,
                  LabelColour::Weak);
    if (copy.message) {
        wrapped_label(tr(*copy.message), arabic, kIntroSize, LabelColour::Text);
        record_form_control(state, "dd.message", true);
    }
    if (!copy.rows.empty() && ImGui::BeginTable("dd.rows", kRowColumns, ImGuiTableFlags_SizingFixedFit)) {
        for (int i = 0; i < kRowColumns; ++i) {
            // Screen column 0 in Arabic takes the width of logical column 4, the 150 px for the
            // actions, and screen column 4 takes the 0 that makes the name stretch.
            const float width = kRowWidths[arabic ? kRowColumns - 1 - i : i];
            ImGui::TableSetupColumn(("##c" + std::to_string(i)).c_str(),
                                    width > 0 ? ImGuiTableColumnFlags_WidthFixed : ImGuiTableColumnFlags_WidthStretch, width);
        }
        for (const DictionaryRow& row : copy.rows) {
            ImGui::PushID(row.entry.code.c_str());
            dictionary_row(state, status, row, copy, arabic);
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    // The bar, the spinner and the version text change without any input, so they need frames of
    // their own until the wait is over.
    if (copy.busy || copy.job_code || version_pending)
        status->wants_frame = true;
}

Dialog dictionaries_dialog_open() { return Dialog{"proofingDictionaries", json::Value::object(), json::Value::object()}; }

bool dictionaries_dialog_body(AppState& state, Dialog& dialog)
{
    // The page scrolls once it passes the height; the area takes the height the page had last frame.
    const float last = json_number_as_f32(dialog.memory, "height");
    // Without a stored height above 0 the area starts at 280 px. After that a page of 400 px gets
    // 400, one of 900 is held at 560 and scrolls, and one of 30 is raised to 40.
    const float height = std::clamp(last > 0 ? last : kDialogMaxHeight / 2, 40.0f, kDialogMaxHeight);
    if (ImGui::BeginChild("dd.page", ImVec2(kDialogContentWidth, height), false)) {
        proofing_downloads_page(state);
        // The cursor position counts from the top of the content and includes what is scrolled
        // away, so this is the page's full height and does not change with scrolling.
        dialog.memory.set("height", static_cast<double>(ImGui::GetCursorPosY()));
    }
    // ImGui wants EndChild after every BeginChild, even one that returned false, so it stands
    // outside the condition.
    ImGui::EndChild();
    ImGui::Dummy(ImVec2(0, 6));
    return dialog_close_row(current_palette(state));
}

}

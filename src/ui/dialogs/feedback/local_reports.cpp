/*
 * Shows two windows for reports kept on this computer and writes their files. One lets the user
 * edit a JSON object as text; the other edits the fields of an answer report and builds the JSON
 * from them. Each body reads its record from the dialog's form, draws it, applies the clicks and
 * writes the record back, so the form carries the state between frames. Saving checks the text and
 * the folder, creates a file that did not exist before and tries another name when one is taken.
 * The field being typed in is remembered in the dialog's memory.
 */
#include "ui/dialogs/feedback/local_reports.h"

#include "ocr/ocr_job.h"
#include "proof/proofing_folders.h"
#include "ui/chrome/chrome_text.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/beta_notices.h"
#include "ui/widgets/bidi_text.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>

namespace calvera::ui {

namespace {

constexpr float kReportEditorWidth = 520;
constexpr float kReportEditorRows = 14;
constexpr float kTextRows = 4;
constexpr float kAnswerRows = 3;
constexpr float kPreviewMaxHeight = 180;

// Shared by the whole process and atomic, so two answer reports saved at the same instant still
// get different numbers.
std::atomic<std::uint64_t> g_answer_counter{0};

std::string member_text(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

bool member_flag(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    return v && v->is_bool() && v->boolean();
}

// Cuts a text to at most `limit` bytes without splitting a character.
void keep_at_most(std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back until it stands on a
    // first byte. For "aéé", five bytes, and a limit of 4, byte 4 is a continuation, the cut
    // becomes 3 and "aé" is left. The early return above guarantees that text[cut] exists.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
}

// A name already taken is kept apart from other failures because callers answer it with another
// name, while any other failure ends the attempt.
enum class Created : std::uint8_t { Written, Exists, Failed };

// A new file (never one that is there) holding exactly the bytes, flushed to the disk; a file
// that could not be written whole is removed again.
Created write_new_file(const std::string& path, std::string_view bytes)
{
    // O_EXCL makes the check for an existing file and its creation one step, so two writers cannot
    // both get the same name. The permissions are further narrowed by the process's umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? Created::Exists : Created::Failed;
    std::size_t done = 0;
    bool ok = true;
    // One write may store only part of the data: of 10 bytes the first call may take 6 and the
    // next the other 4. An interrupted call is repeated, while any other error or a result of zero
    // ends the loop as a failure.
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    // The call to close stands first in the condition so that the descriptor is released even
    // after a failed write or flush. Its own error counts as well, since some file systems report
    // lost data only then.
    ok = ::close(fd) == 0 && ok;
    // Removing by name is right here because this call created the file; a file that was there
    // before has already been answered with Exists.
    if (!ok) {
        (void)::unlink(path.c_str());
        return Created::Failed;
    }
    return Created::Written;
}

// Creating a folder that already exists is no error, so the same call serves the first and later
// saves. The error-code overloads report failures without throwing.
bool make_folder(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return !ec && std::filesystem::is_directory(folder, ec);
}

// A label wrapping at the width left, at the right edge of a right-to-left row.
void trailing_label(std::string_view shown, bool rtl, LabelColour colour)
{
    // The floor keeps the wrapping width positive when hardly any room is left in the row.
    const float room = std::max(ImGui::GetContentRegionAvail().x, 10.0f);
    // Right to left, the wrapped text is measured first so that the row can start where its right
    // edge meets the window's.
    if (rtl)
        start_mirrored_row(std::min(layout_bidi_text(shown, true, 0, room).width, room));
    (void)bidi_label(shown, rtl, 0, colour, rtl ? BidiAlign::Right : BidiAlign::Left);
}

// A label wrapping at the width left; at the trailing edge in Arabic.
void report_label(std::string_view english, LabelColour colour = LabelColour::Text)
{
    const bool rtl = dialog_rtl();
    const std::string_view shown = rtl ? tr_for_direction(english) : tr(english);
    note_drawn_text(shown);
    trailing_label(shown, rtl, colour);
}

// A text that is not translated (a name, a version, a provenance line), in its own direction.
void plain_label(const std::string& text, LabelColour colour)
{
    note_drawn_text(text);
    trailing_label(text, dialog_rtl(), colour);
}

}

// Draws the text line by line, always from the left and without wrapping. Each line reserves its
// full width, which is what lets a surrounding child window scroll sideways to its end.
void report_json_preview(const AppState& state, std::string_view text)
{
    const ThemePalette palette = current_palette(state);
    const float size = ImGui::GetFontSize();
    std::string_view rest = text;
    // The test stands at the end of the loop so that the piece after the last newline is drawn
    // too: "a\nb" gives two lines, and an empty text gives one empty line.
    while (true) {
        const std::size_t cut = rest.find('\n');
        const std::string_view line = rest.substr(0, cut);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const ChromeTextSize extent = chrome_text_size(size, line, false);
        chrome_text(ImGui::GetWindowDrawList(), size, at, palette.text, line, false);
        ImGui::Dummy(ImVec2(extent.width, ImGui::GetTextLineHeight()));
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    note_drawn_text(text);
}

namespace {

// The visible text is translated while the id after "###" stays fixed. The row is placed by the
// measured width of the label, and a click counts only while the button is enabled.
bool button(AppState& state, std::string_view id, std::string_view english, bool enabled)
{
    const bool rtl = dialog_rtl();
    const std::string label = widget_label(tr(english), rtl) + "###" + std::string(id);
    start_mirrored_row(ImGui::CalcTextSize(label.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2);
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::Button(label.c_str());
    ImGui::EndDisabled();
    record_dialog_control(state, id);
    state.widgets.back().enabled = enabled;
    return clicked && enabled;
}

// A multiline editor of `rows` lines; true when the text changed this frame. The toolkit's own
// field can neither shape Arabic nor set it right to left, so until a click gives it the keyboard
// the text is drawn shaped, each line from the edge its script reads from (JSON always from the left).
bool editor(AppState& state, Dialog& dialog, std::string_view id, std::string& text, float width, float rows,
            std::size_t limit, bool enabled = true, bool json_lines = false)
{
    // Works in two modes, a drawn picture of the text and the toolkit's real input field, both of
    // the same height so that the layout does not jump on switching. A width of zero or less means
    // all the room left in the row.
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    const float line_height = ImGui::GetTextLineHeight();
    const float height = line_height * rows + padding.y * 2;
    if (width > 0)
        start_mirrored_row(width);
    const float shown_width = width > 0 ? width : ImGui::GetContentRegionAvail().x;
    // The memory holds a single id, so at most one field of the dialog is being edited and
    // clicking another takes over. A disabled field is drawn as a picture even when the memory
    // still names it.
    const json::Value* editing = dialog.memory.get("editing");
    const bool active = enabled && editing && editing->is_string() && editing->str() == id;
    if (!active) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::BeginDisabled(!enabled);
        // The click only records the id; the real input field appears on the next frame.
        if (ImGui::InvisibleButton(("##" + std::string(id)).c_str(), ImVec2(shown_width, height)) && enabled)
            dialog.memory.set("editing", std::string(id));
        ImGui::EndDisabled();
        record_dialog_control(state, id, {}, WidgetRole::TextInput);
        state.widgets.back().enabled = enabled;
        if (enabled && ImGui::IsItemHovered())
            ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
        const ThemePalette palette = current_palette(state);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 end(at.x + shown_width, at.y + height);
        dl->AddRectFilled(at, end, palette.input_fill, ImGui::GetStyle().FrameRounding);
        dl->AddRect(at, end, palette.input_border, ImGui::GetStyle().FrameRounding);
        // Clipping keeps long lines and a half-visible last line inside the frame.
        dl->PushClipRect(at, end, true);
        const float size = ImGui::GetFontSize();
        float y = at.y + padding.y;
        std::string_view rest = text;
        // Stops at the lower edge, so a long text costs no more than the lines that can be seen.
        while (y < end.y) {
            const std::size_t cut = rest.find('\n');
            const std::string_view line = rest.substr(0, cut);
            // Decided for each line, so a text mixing Arabic and Latin lines shows each from its
            // own side. An Arabic line starts at the right edge less the padding and its own
            // width.
            const bool rtl = !json_lines && ocr::is_mostly_arabic(line);
            const ChromeTextSize extent = chrome_text_size(size, line, rtl);
            const float x = rtl ? end.x - padding.x - extent.width : at.x + padding.x;
            chrome_text(dl, size, ImVec2(x, y), enabled ? palette.text : palette.text_faint, line, rtl);
            y += line_height;
            if (cut == std::string_view::npos)
                break;
            rest.remove_prefix(cut + 1);
        }
        dl->PopClipRect();
        note_drawn_text(text);
        return false;
    }
    // Focus is requested only while no widget is active; asking on every frame would take the
    // keyboard from whatever the user clicks next. The request applies to the widget that follows,
    // so it must come before the field.
    if (!ImGui::IsAnyItemActive())
        ImGui::SetKeyboardFocusHere();
    const bool changed = ImGui::InputTextMultiline(("##" + std::string(id) + ".edit").c_str(), &text,
                                                   ImVec2(shown_width, height));
    record_dialog_control(state, id, {}, WidgetRole::TextInput);
    // The toolkit's field has no byte limit here, so surplus is cut after each frame's input. The
    // result still counts as changed when the cut removed what was typed.
    keep_at_most(text, limit);
    // Leaving the field clears the id, and from the next frame the text is drawn shaped again.
    if (ImGui::IsItemDeactivated())
        dialog.memory.set("editing", "");
    return changed;
}

}

std::string report_json_text(const json::Value& report) { return report.to_pretty(); }

// The size is tested first so that an oversized text is never parsed. Only an object passes: "{}"
// is valid, while "[1]" or a bare string is not.
bool is_valid_report_text(std::string_view text)
{
    if (text.size() > kMaxReportTextBytes)
        return false;
    const auto parsed = json::parse(text);
    return parsed && parsed->is_object();
}

// Written by hand to fix the order of the members, one to a line. Names and values pass through
// the JSON writer for quoting and escaping, so line breaks in a field do not add lines to the
// output. The confirmed, failed and saved flags are window state and are left out.
tl::expected<std::string, std::string> answer_report_to_json(const AnswerReport& report)
{
    const std::array<std::pair<std::string_view, const std::string*>, 5> members{{{"text", &report.text},
                                                                                  {"engine_name", &report.engine_name},
                                                                                  {"engine_version", &report.engine_version},
                                                                                  {"provenance", &report.provenance},
                                                                                  {"answer", &report.answer}}};
    std::string out = "{\n";
    for (std::size_t i = 0; i < members.size(); ++i) {
        out += "  " + json::Value(members[i].first).to_compact() + ": " + json::Value(*members[i].second).to_compact();
        // The last member must not be followed by a comma, or the result would not be valid JSON.
        out += i + 1 < members.size() ? ",\n" : "\n";
    }
    out += "}";
    return out;
}

// Name, version and build tag are joined with single spaces before they go into the template, so a
// translation can move the line as a whole but not its parts.
std::string irab_answer_provenance(std::string_view engine_name, std::string_view engine_version)
{
    const std::string joined = std::string(engine_name) + " " + std::string(engine_version) + " " + std::string(kEngineBuildTag);
    const std::array<FillArgument, 1> args{FillArgument{"provenance", joined}};
    return tr_fill(tr("{provenance}"), args);
}

// Only names the folder; it is created when a report is saved. Without a product data folder there
// is no place to save and the answer is none.
std::optional<std::string> grammar_reports_folder()
{
    const std::optional<std::string> product = proof::product_data_folder();
    if (!product)
        return std::nullopt;
    return *product + "/grammar-reports";
}

std::optional<std::uint64_t> report_clock_nanos()
{
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // A clock set before 1970 counts negative, and converting that to an unsigned number would
    // give a huge false time.
    if (since.count() < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(since.count());
}

std::optional<std::string> save_report_text(std::string_view text, const std::string& folder, std::uint64_t nanos)
{
    // The text is checked again here, whatever the window's button allowed. The order matters: an
    // invalid text or an empty folder name is turned away before any folder is created.
    if (!is_valid_report_text(text) || folder.empty() || !make_folder(folder))
        return std::nullopt;
    for (int attempt = 0; attempt < kReportNameAttempts; ++attempt) {
        // At nanosecond 5 the first name is "report-5-0.json"; if it is taken, "report-5-1.json"
        // follows, until the attempts run out.
        const std::string path = folder + "/report-" + std::to_string(nanos) + "-" + std::to_string(attempt) + ".json";
        switch (write_new_file(path, text)) {
        case Created::Written: return path;
        // Inside the switch, `continue` goes on with the loop around it, which means the next
        // name.
        case Created::Exists: continue;
        case Created::Failed: return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::string> save_answer_report(const AnswerReport& report, const std::string& folder, std::uint64_t nanos)
{
    const tl::expected<std::string, std::string> text = answer_report_to_json(report);
    if (!text || text->size() > kMaxAnswerReportBytes || folder.empty() || !make_folder(folder))
        return std::nullopt;
    for (int attempt = 0; attempt < kAnswerNameAttempts; ++attempt) {
        // Each attempt uses up a number, so a name that was taken is not tried again. The process
        // id keeps programs running side by side apart even with equal times and counters.
        const std::uint64_t counter = g_answer_counter.fetch_add(1);
        const std::string path = folder + "/tester-" + std::to_string(nanos) + "-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter) + ".json";
        switch (write_new_file(path, *text)) {
        case Created::Written: return path;
        case Created::Exists: continue;
        case Created::Failed: return std::nullopt;
        }
    }
    return std::nullopt;
}

// The status is stored as its number; confirmation_of_form reads the same three keys back.
json::Value confirmation_form(const LocalReportConfirmation& record)
{
    return json::Value::object({{"json", record.json_text},
                                {"folder", record.folder},
                                {"status", static_cast<std::uint64_t>(record.status)}});
}

LocalReportConfirmation confirmation_of_form(const json::Value& form)
{
    LocalReportConfirmation out{member_text(form, "json"), member_text(form, "folder"), ReportStatus::NotTried};
    const json::Value* status = form.get("status");
    // Only 0 to 2 are turned into a status and anything else reads as not tried. A status with a
    // higher number would need this bound raised, or it would be lost between frames.
    if (status && status->is_u64() && status->u64() <= 2)
        out.status = static_cast<ReportStatus>(status->u64());
    return out;
}

// These keys are the window's own and differ from those in the saved file, such as "engineName"
// against "engine_name". They must match answer_report_of_form, or a field would come back empty
// on the next frame.
json::Value answer_report_form(const AnswerReport& record)
{
    return json::Value::object({{"text", record.text},
                                {"engineName", record.engine_name},
                                {"engineVersion", record.engine_version},
                                {"provenance", record.provenance},
                                {"answer", record.answer},
                                {"confirmed", record.confirmed},
                                {"failed", record.failed},
                                {"saved", record.saved}});
}

AnswerReport answer_report_of_form(const json::Value& form)
{
    // Filled by position, so the order must follow the fields of AnswerReport. Swapping two of the
    // flags or two of the texts would still compile.
    return AnswerReport{member_text(form, "text"),       member_text(form, "engineName"),
                        member_text(form, "engineVersion"), member_text(form, "provenance"),
                        member_text(form, "answer"),     member_flag(form, "confirmed"),
                        member_flag(form, "failed"),     member_flag(form, "saved")};
}

// Nothing is written to disk yet: the report becomes editable text in a new dialog, which replaces
// any dialog already open.
void local_report_write(AppState& state, const json::Value& report, std::string folder)
{
    const LocalReportConfirmation record{report_json_text(report), std::move(folder), ReportStatus::NotTried};
    state.dialog = Dialog{std::string(kLocalReportDialog), confirmation_form(record), json::Value::object()};
}

void show_answer_report(AppState& state, const AnswerReport& report)
{
    AnswerReport fresh = report;
    // A record that was saved or confirmed earlier must start over, so that the new window asks
    // for its own confirmation.
    fresh.confirmed = fresh.failed = fresh.saved = false;
    state.dialog = Dialog{std::string(kAnswerReportDialog), answer_report_form(fresh), json::Value::object()};
}

// Closes the dialog only when it is the answer report, and tells the caller whether it did, so
// other dialogs stay open.
bool dismiss_answer_report(AppState& state)
{
    if (!state.dialog || state.dialog->kind != kAnswerReportDialog)
        return false;
    state.dialog.reset();
    return true;
}

bool local_report_dialog_body(AppState& state, Dialog& dialog)
{
    LocalReportConfirmation record = confirmation_of_form(dialog.form);
    draft_badge(ReleaseStage::Beta);
    report_label(tr_noop("Review the exact JSON below. Edit or remove any text before confirming."));
    report_label(tr_noop("Local JSON only. Nothing is uploaded. Confirm each report separately."));
    report_label(tr_noop("Report JSON"), LabelColour::Strong);
    // Taken before the buttons are handled, so the editor locks and the confirm button goes away
    // on the frame after a successful save.
    const bool saved = record.status == ReportStatus::Saved;
    (void)editor(state, dialog, "report.json", record.json_text, kReportEditorWidth, kReportEditorRows, kMaxReportTextBytes, !saved,
                 true);
    // Checked after the editor ran, so the message and the button follow the text as it stands
    // after this frame's typing.
    const bool valid = is_valid_report_text(record.json_text);
    if (!valid)
        form_message_label(state, tr("Enter a valid JSON object to save the report."));
    bool close = false;
    ImGui::Dummy(ImVec2(0, 6));
    // A failed attempt leaves the button in place, so the user can correct the text or simply try
    // again.
    if (!saved && button(state, "report.confirm", tr_noop("Confirm and save locally"), valid)) {
        const std::optional<std::uint64_t> nanos = report_clock_nanos();
        // Without a usable clock nothing is written and the attempt counts as failed, because this
        // file name relies on the time and the attempt number alone.
        const bool written = nanos && save_report_text(record.json_text, record.folder, *nanos);
        record.status = written ? ReportStatus::Saved : ReportStatus::Failed;
    }
    // Also drawn after a save, when it serves to close the window; it does not undo the saved
    // file.
    if (button(state, "report.cancel", tr_noop("Cancel"), true))
        close = true;
    // Handled after the buttons so that the outcome shows in the frame of the click. A failure
    // stays on show through later edits until the next attempt.
    if (record.status == ReportStatus::Failed)
        form_message_label(state, tr("Report could not be saved locally."));
    else if (record.status == ReportStatus::Saved)
        report_label(tr_noop("Report saved locally. Nothing was uploaded."));
    dialog.form = confirmation_form(record);
    return close;
}

// Returns false on each path, so the body never ends its own window; dismiss_answer_report is the
// function here that closes it.
bool answer_report_dialog_body(AppState& state, Dialog& dialog)
{
    AnswerReport record = answer_report_of_form(dialog.form);
    draft_badge(ReleaseStage::Beta);
    report_label(tr_noop("Local JSON only. Nothing is uploaded."));
    // Once saved, the fields, the tick and the save button are gone, so the same window cannot
    // write the report twice.
    if (record.saved) {
        report_label(tr_noop("Report saved locally."));
        return false;
    }
    report_label(tr_noop("Edit or remove the text before saving."));
    // Uses the room available but never less than the editor width of 520 px.
    const float width = std::max(ImGui::GetContentRegionAvail().x, kReportEditorWidth);
    bool changed = editor(state, dialog, "report.text", record.text, width, kTextRows, kMaxAnswerFieldBytes);
    plain_label(record.engine_name + " " + record.engine_version, LabelColour::Strong);
    plain_label(record.provenance, LabelColour::Text);
    report_label(tr_noop("Answer shown (editable report copy)"));
    // The editor call must stand before `|| changed`. The other way round, a change in the first
    // field would skip the call and the second field would vanish for that frame.
    changed = editor(state, dialog, "report.answer", record.answer, width, kAnswerRows, kMaxAnswerFieldBytes) || changed;
    // A tick confirms what was on show: an edit asks for it again.
    if (changed)
        record.confirmed = false;
    report_label(tr_noop("Exact local JSON preview"));
    // Built by the same function that makes the saved file, and after the edits, so the preview
    // matches what a click on save would write.
    if (const tl::expected<std::string, std::string> preview = answer_report_to_json(record)) {
        // Two braces and five members make seven lines; at 20 px each that is 7 * 20 + 8 = 148 px,
        // below the limit of 180. Long values stay on one line, hence the horizontal scroll bar.
        const float lines = static_cast<float>(1 + std::count(preview->begin(), preview->end(), '\n'));
        const float height = std::min(kPreviewMaxHeight, lines * ImGui::GetTextLineHeight() + 8);
        ImGui::BeginChild("##report.preview", ImVec2(width, height), true, ImGuiWindowFlags_HorizontalScrollbar);
        report_json_preview(state, *preview);
        ImGui::EndChild();
        record_dialog_control(state, "report.preview", {}, WidgetRole::Label);
    }
    (void)form_checkbox(state, "report.confirmed", tr_noop("I confirm saving this local report."), record.confirmed);
    ImGui::Dummy(ImVec2(0, 6));
    // The tick may have been set just above, so the button can be enabled in that same frame.
    if (button(state, "report.save", tr_noop("Save local report"), record.confirmed)) {
        const std::optional<std::string> folder = grammar_reports_folder();
        // A missing clock value becomes 0 here instead of stopping the save, since the process id
        // and the counter still tell the names apart.
        const bool written = folder && save_answer_report(record, *folder, report_clock_nanos().value_or(0));
        record.saved = written;
        record.failed = !written;
        // Each attempt uses up the confirmation, so trying again after a failure needs a new tick.
        record.confirmed = false;
    }
    if (record.failed && !record.saved)
        form_message_label(state, tr("The local report could not be saved."));
    // Writes the edits, the flags and the outcome back for the next frame; without this, typing
    // would be lost at once.
    dialog.form = answer_report_form(record);
    return false;
}

}

/*
 * Draws two submenus about the word at the caret into an already open context menu and builds the
 * problem report that one of them can send. Each frame the caret's paragraph is requested from the
 * analysis cache and read back at once, and both submenus work from that single result, which is
 * pending, failed or usable. The byte offset of the caret then selects the word's row, which
 * becomes either labelled fields with meanings or a single line. Nothing here waits: while an
 * analysis or a meanings lookup is outstanding, the canvas's proofing_unsettled flag is set so
 * that a later frame looks again.
 */
#include "ui/panes/irab_word_popup.h"

#include "base/arabic_letters.h"
#include "base/utf8.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/session.h"
#include "ui/canvas/canvas.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/irab_learning_picker.h"
#include "ui/panes/irab_pane.h"
#include "ui/panes/irab_view.h"
#include "ui/panes/language/arabic_synonyms_lookup.h"
#include "ui/panes/pane_drawing.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <array>
#include <cstdio>

namespace calvera::ui {

namespace {

constexpr float kPopupMinWidth = 320;
constexpr float kMenuTextSize = 13;
constexpr std::string_view kEngineProvenance = "Engines grammar rules (engine-orq) 0.1.0";
// The Beta submenu's caption spells out this name and version as its own literal, so a change to
// either constant has to be made there as well for the caption and the report to agree.
constexpr std::string_view kBetaEngineName = "Grammar Rules via Engines";
constexpr std::string_view kBetaEngineVersion = "0.1.0";

// A line through the interface's text layer, which shapes Arabic; the toolkit's own text cannot.
void label(AppState& state, std::string_view text, bool rtl, bool muted = false)
{
    const ThemePalette palette = current_palette(state);
    panes_detail::text_line(text, kMenuTextSize, muted ? palette.text_muted : palette.text, rtl);
}

// "Role: Subject of a verb" and its like: a translated name, a colon and the value.
void field(AppState& state, std::string_view name, std::string_view value, bool rtl)
{
    // The name arrives as its English key and is translated here; the value must already be in the
    // form to show.
    label(state, std::string(tr(name)) + ": " + std::string(value), rtl);
}

// Writes the analysis fields first and the meanings last, so a meanings lookup that is not ready
// delays only the final section.
void word_sections(AppState& state, const engine::IrabWordRow& row, bool rtl)
{
    // The word keeps its own direction whatever the interface's.
    label(state, row.vocalized.value_or(row.text), true);
    field(state, tr_noop("Part of speech"), tr(irab_part_label(row.part)), rtl);
    if (row.role) {
        // A role without a label of its own is shown by its raw name rather than left out.
        const auto role = irab_role_label(*row.role);
        field(state, tr_noop("Grammatical role"), role ? tr(*role) : std::string_view(*row.role), rtl);
    } else {
        field(state, tr_noop("Grammatical role"), tr("No role decided"), rtl);
    }
    if (row.case_name)
        field(state, tr_noop("Grammatical case"), tr(irab_case_label(*row.case_name)), rtl);
    // The rules' own words on why they leave the word open; they help the English reader only.
    if (!row.role && !row.reason.empty() && !rtl)
        label(state, row.reason, false, true);
    const ArabicSynonymsAnswer answer = arabic_synonyms(row.text);
    // The first request for a word only starts its lookup, so the flag brings another frame to
    // collect the answer.
    if (!answer.ready) {
        state.canvas->proofing_unsettled = true;
        return;
    }
    // Also covers a lookup worker that could not be started: that answer comes back ready, with
    // both lists empty.
    if (answer.meanings.empty())
        return;
    ImGui::Separator();
    label(state, tr("Meanings"), rtl);
    for (const engine::ArabicMeaning& meaning : answer.meanings) {
        label(state, meaning.definition, true);
        if (!rtl && !meaning.gloss.empty())
            label(state, meaning.gloss, false, true);
    }
}

// The caret's paragraph with its analysis as far as it has got.
struct CaretAnalysis {
    // A copy of the text the analysis was requested for, so that the report cuts its sentence from
    // the same text.
    std::string text;
    IrabLoaded loaded;
};

// Gives nullopt when there is nothing to offer, which leaves both submenus out; an analysis still
// under way or failed comes back as a value, with its state in loaded.
std::optional<CaretAnalysis> caret_analysis(AppState& state)
{
    if (!state.session.options.irab.on)
        return std::nullopt;
    const doc::Pos& focus = state.session.selection.focus;
    const doc::Paragraph* paragraph = doc::paragraph_at(state.session.document, focus.story, focus.path);
    if (!paragraph || !base::has_arabic_letter(paragraph->text()))
        return std::nullopt;
    CaretAnalysis out{paragraph->text(), {}};
    const std::array<std::string, 1> texts = {out.text};
    // The request comes before the load: loading only looks in the cache, so without the request a
    // new paragraph would never be analysed.
    if (irab_view_request(texts))
        state.canvas->proofing_unsettled = true;
    out.loaded = irab_view_load(out.text);
    // Replaced before anything reads it, so the I'rab fields, the Beta line and the report all
    // draw on the same analysis.
    if (out.loaded.analysis)
        out.loaded.analysis = irab_settled_analysis(state.session, out.loaded.analysis, out.text);
    return out;
}

// ImGui::EndMenu must be called only when this returns true.
bool begin_submenu(AppState& state, std::string_view english, bool rtl)
{
    const std::string_view shown = tr(english);
    note_drawn_text(shown);
    const bool open = ImGui::BeginMenu((widget_label(shown, rtl) + "##" + std::string(english)).c_str());
    // ImGui's item rectangle is that of the last item submitted, so it is read straight after the
    // menu entry. The entry is recorded whether or not its submenu is open.
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    state.widgets.push_back({"menu:" + std::string(english), Rect{{lo.x, lo.y}, {hi.x, hi.y}}, true, false});
    return open;
}

}

std::string irab_analysis_line(const engine::IrabAnalysis& analysis, std::size_t offset)
{
    for (const engine::IrabWordRow& row : analysis.rows) {
        // The end is exclusive: for a word spanning bytes 0 to 6, offset 5 matches but offset 6
        // does not, unless another row starts there.
        if (!(row.start <= offset && offset < row.end))
            continue;
        if (!row.role || *row.role == "Other")
            break;
        const auto role = irab_role_label(*row.role);
        std::string line = row.text + ": " + std::string(role ? tr(*role) : std::string_view(*row.role)) + " (";
        if (row.case_name)
            line += tr(irab_case_label(*row.case_name));
        return line + ")";
    }
    return std::string(tr("No analysis"));
}

// The sentence and the word are looked up separately, so a caret between words still reports its
// sentence, with "No analysis" as the answer shown.
AnswerReport beta_analysis_report(std::string_view paragraph, const engine::IrabAnalysis& analysis, std::size_t offset)
{
    std::string_view sentence = paragraph;
    for (const engine::IrabSentence& s : analysis.sentences) {
        // Unlike a word's, a sentence's end is inclusive, so a caret just after its last character
        // still belongs to it. Where sentences span 0 to 10 and 10 to 20, offset 10 takes the
        // first. The size and boundary checks keep substr within the paragraph and from splitting
        // a multi-byte character; a sentence failing them is passed over.
        if (s.start <= offset && offset <= s.end && s.end <= paragraph.size() && base::utf8::is_char_boundary(paragraph, s.start) &&
            base::utf8::is_char_boundary(paragraph, s.end)) {
            sentence = paragraph.substr(s.start, s.end - s.start);
            break;
        }
    }
    const std::string shown = irab_analysis_line(analysis, offset);
    // Keeps its default value when no row holds the offset.
    json::Value token;
    for (const engine::IrabWordRow& row : analysis.rows) {
        if (!(row.start <= offset && offset < row.end))
            continue;
        const auto optional = [](const std::optional<std::string>& text) { return text ? json::Value(*text) : json::Value(); };
        // These are the engine's untranslated names, whereas answer_shown holds the line in the
        // interface's language.
        token = json::Value::object({{"text", row.text},
                                     {"part", row.part},
                                     {"role", optional(row.role)},
                                     {"case", optional(row.case_name)},
                                     {"vocalized", optional(row.vocalized)},
                                     {"reason", row.reason},
                                     {"code", row.abstain}});
        break;
    }
    // The engine says nothing of how sure a shown role is, so no mark goes with it.
    const json::Value details = json::Value::object({{"analysis", std::move(token)}, {"answer_shown", shown}, {"visual_mark", json::Value()}});
    AnswerReport report;
    report.text = std::string(sentence);
    report.engine_name = std::string(kBetaEngineName);
    report.engine_version = std::string(kBetaEngineVersion);
    report.provenance = irab_answer_provenance(kBetaEngineName, kBetaEngineVersion);
    report.answer = details.to_compact();
    return report;
}

void irab_context_menus(AppState& state, bool rtl)
{
    // Runs before either submenu is opened, so the analysis is already requested while the user is
    // still moving through the context menu.
    const std::optional<CaretAnalysis> caret = caret_analysis(state);
    if (!caret)
        return;
    const std::size_t offset = state.session.selection.focus.off;
    const bool pending = caret->loaded.state == IrabLoadState::NotReady;
    // Ready alone is not enough: the pointer is checked too, because the branches below
    // dereference it without a further test.
    const bool failed = !pending && (caret->loaded.state != IrabLoadState::Ready || !caret->loaded.analysis);

    if (begin_submenu(state, tr_noop("I'rab"), rtl)) {
        // An item of no height that only holds the submenu open to its minimum width.
        ImGui::Dummy(ImVec2(kPopupMinWidth, 0));
        if (pending) {
            label(state, tr("Analysing…"), rtl);
            // Set here as well as by the request, since a busy cache also answers NotReady.
            state.canvas->proofing_unsettled = true;
        } else if (failed) {
            // The menu shows the same "No analysis" for each failure; only this line tells the
            // causes apart, with the last wording covering a refusal as well as a missing
            // analysis.
            std::fprintf(stderr, "\tnv-irab: %s\n", caret->loaded.state == IrabLoadState::DictionaryMissing ? "dictionary not installed"
                                                    : caret->loaded.state == IrabLoadState::DictionaryUnusable ? "dictionary wrong version"
                                                                                                             : "engine unavailable");
            // When the analysis is usable but no word is found at the caret, no branch draws
            // anything and only the footer below appears.
            label(state, tr("No analysis"), rtl);
        } else if (const engine::IrabWordRow* row = irab_word_at(*caret->loaded.analysis, offset)) {
            word_sections(state, *row, rtl);
        }
        ImGui::Separator();
        label(state, tr("Draft lexicon: for testing only."), rtl, true);
        label(state, kEngineProvenance, false, true);
        ImGui::EndMenu();
    }
    if (begin_submenu(state, tr_noop("Beta analysis"), rtl)) {
        ImGui::Dummy(ImVec2(kPopupMinWidth, 0));
        label(state, tr("Roles are shown only where the engine is certain."), rtl, true);
        label(state, "Grammar Rules via Engines 0.1.0", false, true);
        if (pending) {
            label(state, tr("Analysing…"), rtl);
            state.canvas->proofing_unsettled = true;
        } else if (failed) {
            label(state, tr("No analysis"), rtl);
        } else {
            label(state, irab_analysis_line(*caret->loaded.analysis, offset), rtl);
            ImGui::Separator();
            // The click is kept until the rectangle has been read and recorded, while the menu
            // entry is still ImGui's last item.
            const bool report = ImGui::MenuItem(widget_label(tr("Report a problem"), rtl).c_str());
            const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
            state.widgets.push_back({"irab.beta.report", Rect{{lo.x, lo.y}, {hi.x, hi.y}}, true, false});
            note_drawn_text(tr("Report a problem"));
            if (report)
                show_answer_report(state, beta_analysis_report(caret->text, *caret->loaded.analysis, offset));
        }
        ImGui::EndMenu();
    }
}

}

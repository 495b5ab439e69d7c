#include "ui/panes/irab_pane.h"

#include "base/arabic_letters.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/session.h"
#include "layout/paint/colour_passes.h"
#include "ui/chrome/chrome_text.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/irab_colouring.h"
#include "ui/panes/irab_view.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/side_panes.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <string>

namespace calvera::ui {
namespace {

using panes_detail::gap;
using panes_detail::im;
using panes_detail::text_line;

constexpr std::string_view kPaneId = "irab_pane";
constexpr float kNoteSize = 12;
constexpr float kSmallSize = 10.5f;
constexpr float kWordSize = 22;
constexpr float kRowWordSize = 15;
constexpr float kRowHeight = 26;
constexpr float kSwatch = 10;
// Roles the colour table leaves out, and a word without a role, are drawn grey.
constexpr ImU32 kNoRoleColour = IM_COL32(0xA0, 0xA0, 0xA0, 0xFF);

struct RoleName {
    std::string_view code;
    std::string_view english;
};

// The rules' role codes with their names in the grammar's own terms.
constexpr std::array kRoles = {
    RoleName{"Fail", tr_noop("Subject of a verb")},
    RoleName{"NaibFail", tr_noop("Passive subject")},
    RoleName{"MafulBihi", tr_noop("Direct object")},
    RoleName{"Mubtada", tr_noop("Topic")},
    RoleName{"Khabar", tr_noop("Predicate")},
    RoleName{"IsmInna", tr_noop("Subject of inna")},
    RoleName{"KhabarInna", tr_noop("Predicate of inna")},
    RoleName{"IsmKana", tr_noop("Subject of kana")},
    RoleName{"KhabarKana", tr_noop("Predicate of kana")},
    RoleName{"Mudaf", tr_noop("First term of idafa")},
    RoleName{"MudafIlayh", tr_noop("Second term of idafa")},
    RoleName{"Majrur", tr_noop("After a preposition")},
    RoleName{"Naat", tr_noop("Descriptive adjective")},
    RoleName{"Other", tr_noop("No case-bearing role")},
};

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kCases = {{
    {"nominative", tr_noop("Nominative")},
    {"accusative", tr_noop("Accusative")},
    {"genitive", tr_noop("Genitive")},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kParts = {{
    {"noun", tr_noop("Noun")},
    {"adjective", tr_noop("Adjective")},
    {"proper noun", tr_noop("Proper noun")},
    {"numeral", tr_noop("Numeral")},
    {"verb", tr_noop("Verb")},
    {"pronoun", tr_noop("Pronoun")},
    {"demonstrative", tr_noop("Demonstrative")},
    {"relative", tr_noop("Relative pronoun")},
    {"particle", tr_noop("Particle")},
    {"unknown", tr_noop("Word class not decided")},
}};

ImU32 role_colour(const engine::IrabWordRow& row, bool dark)
{
    const std::optional<std::string> code = irab_colour_code(row);
    if (!code)
        return kNoRoleColour;
    const layout::paint::RolePalette palette =
        dark ? layout::paint::reading_colour_table_light() : layout::paint::reading_colour_table();
    const auto found = palette.roles.find(*code);
    if (found == palette.roles.end())
        return kNoRoleColour;
    return IM_COL32(found->second.r, found->second.g, found->second.b, 0xFF);
}

std::string role_text(const engine::IrabWordRow& row)
{
    if (!row.role)
        return std::string(tr("No role decided"));
    const auto label = irab_role_label(*row.role);
    return std::string(label ? tr(*label) : std::string_view(*row.role));
}

// The caret's paragraph, when the caret stands in one.
const doc::Paragraph* caret_paragraph(const engine::Session& session)
{
    const doc::Pos& focus = session.selection.focus;
    return doc::paragraph_at(session.document, focus.story, focus.path);
}

std::string_view status_text(IrabLoadState state)
{
    switch (state) {
    case IrabLoadState::NotReady: return tr_noop("Analysing…");
    case IrabLoadState::Ready: break;
    case IrabLoadState::Refused: return tr_noop("Engine unavailable");
    case IrabLoadState::DictionaryMissing: return tr_noop("Dictionary not installed");
    case IrabLoadState::DictionaryUnusable: return tr_noop("Dictionary wrong version");
    }
    return {};
}

std::string_view status_id(IrabLoadState state)
{
    switch (state) {
    case IrabLoadState::NotReady: return "analysing";
    case IrabLoadState::Ready: return "ready";
    case IrabLoadState::Refused: return "refused";
    case IrabLoadState::DictionaryMissing: return "missing";
    case IrabLoadState::DictionaryUnusable: return "unusable";
    }
    return {};
}

// A coloured square and a line of text beside it, from the start edge.
void swatch_line(ImU32 colour, std::string_view text, float size, ImU32 text_colour, bool rtl)
{
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const ChromeTextSize measured = chrome_text_size(size, text, rtl);
    const float height = std::max(measured.height, kSwatch) + 4;
    const float swatch_x = rtl ? at.x + width - kSwatch : at.x;
    const float swatch_y = at.y + (height - kSwatch) / 2;
    dl->AddRectFilled(ImVec2(swatch_x, swatch_y), ImVec2(swatch_x + kSwatch, swatch_y + kSwatch), colour, 2);
    const float text_x = rtl ? at.x + width - kSwatch - 6 - measured.width : at.x + kSwatch + 6;
    chrome_text(dl, size, ImVec2(text_x, at.y + (height - measured.height) / 2), text_colour, text, rtl);
    note_drawn_text(text);
    ImGui::Dummy(ImVec2(width, height));
}

void word_report(AppState& state, const engine::IrabWordRow& row, const ThemePalette& palette, bool rtl)
{
    // The word keeps its own direction whatever the interface's.
    text_line(row.text, kWordSize, palette.text, true);
    state.widgets.push_back({"irab.word:" + row.text, Rect{}, true, false});
    swatch_line(role_colour(row, palette.dark), role_text(row), kNoteSize + 1, palette.text, rtl);
    if (row.case_name)
        text_line(tr(irab_case_label(*row.case_name)), kNoteSize, palette.text, rtl);
    text_line(tr(irab_part_label(row.part)), kNoteSize, palette.text_muted, rtl);
    if (!row.role) {
        text_line(tr("We do not know this word's i'rab yet."), kNoteSize, palette.text_muted, rtl);
        // The rules' reason is theirs, in English; it helps the English reader only.
        if (!rtl && !row.reason.empty())
            text_line(row.reason, kSmallSize, palette.text_faint, false);
    }
}

// The words of the caret's sentence, one row each: the role's colour, the word, its role.
void sentence_rows(AppState& state, const engine::IrabAnalysis& analysis, const engine::IrabWordRow& current,
                   const ThemePalette& palette, bool rtl)
{
    if (current.sentence >= analysis.sentences.size())
        return;
    const engine::IrabSentence& sentence = analysis.sentences[current.sentence];
    const std::string words = std::to_string(sentence.words);
    const std::string decided = std::to_string(sentence.decided);
    const std::array<FillArgument, 2> args = {FillArgument{"n", decided}, FillArgument{"total", words}};
    text_line(tr_fill(tr("Sentence: {n} of {total} words have a role"), args), kNoteSize, palette.text_muted, rtl);
    gap(2);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i < analysis.rows.size(); ++i) {
        const engine::IrabWordRow& row = analysis.rows[i];
        if (row.sentence != current.sentence)
            continue;
        const bool selected = &row == &current;
        const std::string id = "irab.row:" + std::to_string(i);
        Rect rect;
        panes_detail::pane_row(id.c_str(), kRowHeight, selected, palette, rect);
        const float swatch_x = rtl ? rect.max.x - 6 - kSwatch : rect.min.x + 6;
        const float mid = (rect.min.y + rect.max.y) / 2;
        dl->AddRectFilled(ImVec2(swatch_x, mid - kSwatch / 2), ImVec2(swatch_x + kSwatch, mid + kSwatch / 2),
                          role_colour(row, palette.dark), 2);
        const ChromeTextSize word_size = chrome_text_size(kRowWordSize, row.text, true);
        const float word_x = rtl ? swatch_x - 6 - word_size.width : swatch_x + kSwatch + 6;
        chrome_text(dl, kRowWordSize, ImVec2(word_x, mid - word_size.height / 2), palette.text, row.text, true);
        const std::string label = role_text(row);
        const ChromeTextSize label_size = chrome_text_size(kSmallSize, label, rtl);
        const float label_x = rtl ? rect.min.x + 6 : rect.max.x - 6 - label_size.width;
        chrome_text(dl, kSmallSize, ImVec2(label_x, mid - label_size.height / 2), palette.text_muted, label, rtl);
        note_drawn_text(label);
        state.widgets.push_back({id, rect, true, selected});
    }
}

}

std::optional<std::string_view> irab_role_label(std::string_view role)
{
    for (const RoleName& name : kRoles) {
        if (name.code == role)
            return name.english;
    }
    return std::nullopt;
}

std::string_view irab_case_label(std::string_view case_name)
{
    for (const auto& [code, english] : kCases) {
        if (code == case_name)
            return english;
    }
    return case_name;
}

std::string_view irab_part_label(std::string_view part)
{
    for (const auto& [code, english] : kParts) {
        if (code == part)
            return english;
    }
    return kParts.back().second;
}

const engine::IrabWordRow* irab_word_at(const engine::IrabAnalysis& analysis, std::size_t offset)
{
    for (const engine::IrabWordRow& row : analysis.rows) {
        if (row.start <= offset && offset < row.end)
            return &row;
    }
    for (const engine::IrabWordRow& row : analysis.rows) {
        if (row.end == offset)
            return &row;
    }
    return nullptr;
}

bool irab_pane_open(const AppState& state)
{
    const engine::IrabPrefs& prefs = state.session.options.irab;
    return prefs.on && prefs.panel && !state.session.view.focusMode;
}

void irab_pane(AppState& state)
{
    if (side_pane_header(state, kPaneId, "I'rab", {PaneCloseLook::Chevron, tr_noop("Hide properties panel")})) {
        (void)dispatch_command(state, "view.irab", json::Value::object({{"panel", false}}));
        return;
    }
    const bool rtl = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    const doc::Paragraph* paragraph = caret_paragraph(state.session);
    const std::string text = paragraph ? paragraph->text() : std::string();
    if (!base::has_arabic_letter(text)) {
        state.widgets.push_back({"irab.status:not-arabic", Rect{}, true, false});
        text_line(tr("Not Arabic"), kNoteSize, palette.text_muted, rtl);
        return;
    }
    // Asked every frame, so the worker takes the paragraph once it has stood still for a moment.
    const std::array<std::string, 1> texts = {text};
    if (irab_view_request(texts))
        state.canvas.proofing_unsettled = true;
    const IrabLoaded loaded = irab_view_load(text);
    state.widgets.push_back({"irab.status:" + std::string(status_id(loaded.state)), Rect{}, true, false});
    if (loaded.state != IrabLoadState::Ready || !loaded.analysis) {
        text_line(tr(status_text(loaded.state)), kNoteSize, palette.text_muted, rtl);
        return;
    }
    const engine::IrabWordRow* word = irab_word_at(*loaded.analysis, state.session.selection.focus.off);
    if (!word) {
        text_line(tr("Click a word, or select several words, to see their full i'rab."), kNoteSize, palette.text_muted, rtl);
        return;
    }
    word_report(state, *word, palette, rtl);
    gap(6);
    ImGui::Separator();
    gap(4);
    sentence_rows(state, *loaded.analysis, *word, palette, rtl);
}

}

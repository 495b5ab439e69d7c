/*
 * Draws the side panel that explains the grammar of the word at the caret or of the selected
 * words. Each frame it requests the analysis of the paragraphs concerned, loads whatever is ready,
 * puts the user's own picks in, and draws from that; until then it shows a status. A caret gets
 * the full report, with its sentence, the rule readings, the learning question and the meanings,
 * while a selection gets a plain list of words. Clicks go out as commands that change the view's
 * options or the caret. What is drawn is also recorded in the state's widgets under "irab." names.
 */
#include "ui/panes/irab_pane.h"

#include "base/arabic_letters.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "layout/paint/colour_passes.h"
#include "ui/canvas/canvas.h"
#include "ui/chrome/chrome_text.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/irab_colouring.h"
#include "ui/panes/irab_learning_picker.h"
#include "ui/panes/irab_rule_readings.h"
#include "ui/panes/irab_view.h"
#include "ui/panes/language/arabic_synonyms_lookup.h"
#include "ui/panes/meaning_cards.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/side_panes.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

using panes_detail::gap;
using panes_detail::im;
using panes_detail::text_line;

constexpr std::string_view kPaneId = "irab_pane";
// A selection shows at most this many words, gathered from at most this many paragraphs.
constexpr std::size_t kIrabSelectedWords = 50;
constexpr std::size_t kIrabSelectedParagraphs = 128;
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

// Serves both the case names of the analysis rows and the bracketed terms in the labels of the
// grammar rules, so a code changed here affects both.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kCases = {{
    {"nominative", tr_noop("Nominative")},
    {"accusative", tr_noop("Accusative")},
    {"genitive", tr_noop("Genitive")},
}};

// The "unknown" entry must stay last: irab_part_label falls back to the last entry for any code it
// does not find.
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

// The colour comes from the key that irab_colour_code gives, which may be a word class instead of
// a role. No key, or a key missing from the table, gives the grey.
ImU32 role_colour(const engine::IrabWordRow& row, bool dark)
{
    const std::optional<std::string> code = irab_colour_code(row);
    if (!code)
        return kNoRoleColour;
    // The dark look takes the light table, as the legend does; the two must choose alike or the
    // legend would not match the swatches.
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
    // A role code that kRoles does not know is shown as it stands, so a new code from the rules is
    // still visible.
    const auto label = irab_role_label(*row.role);
    return std::string(label ? tr(*label) : std::string_view(*row.role));
}

// The caret's paragraph, when the caret stands in one.
const doc::Paragraph* caret_paragraph(const engine::Session& session)
{
    const doc::Pos& focus = session.selection.focus;
    return doc::paragraph_at(session.document, focus.story, focus.path);
}

// Untranslated, for the caller to pass to tr. Ready has nothing to report and gives an empty text.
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

// Fixed names for the "irab.status:" records, kept apart from the displayed texts so that they do
// not change with the language.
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
    // The row fits the taller of text and square, plus 4: text 12 high gives a row of 16, with the
    // square 3 below its top.
    const float height = std::max(measured.height, kSwatch) + 4;
    const float swatch_x = rtl ? at.x + width - kSwatch : at.x;
    const float swatch_y = at.y + (height - kSwatch) / 2;
    dl->AddRectFilled(ImVec2(swatch_x, swatch_y), ImVec2(swatch_x + kSwatch, swatch_y + kSwatch), colour, 2);
    // Mirrored, the text is placed by its measured width so that it ends 6 before the square: in a
    // row 200 wide the square starts at 190 and the text ends at 184.
    const float text_x = rtl ? at.x + width - kSwatch - 6 - measured.width : at.x + kSwatch + 6;
    chrome_text(dl, size, ImVec2(text_x, at.y + (height - measured.height) / 2), text_colour, text, rtl);
    note_drawn_text(text);
    // Drawing on the draw list does not move ImGui's cursor; this reserves the row, and without it
    // the next line would be drawn over this one.
    ImGui::Dummy(ImVec2(width, height));
}

void word_report(AppState& state, const engine::IrabWordRow& row, const ThemePalette& palette, bool rtl)
{
    // The word keeps its own direction whatever the interface's.
    text_line(row.text, kWordSize, palette.text, true);
    // Recorded with an empty rectangle: the entry tells that the word is shown, not where.
    state.widgets.push_back({"irab.word:" + row.text, Rect{}, true, false});
    swatch_line(role_colour(row, palette.dark), role_text(row), kNoteSize + 1, palette.text, rtl);
    if (row.case_name)
        text_line(tr(irab_case_label(*row.case_name)), kNoteSize, palette.text, rtl);
    text_line(tr(irab_part_label(row.part)), kNoteSize, palette.text_muted, rtl);
    // A word without a role still gets its case, if it has one, and its word class above; only
    // then is it said that its i'rab is not known.
    if (!row.role) {
        text_line(tr("We do not know this word's i'rab yet."), kNoteSize, palette.text_muted, rtl);
        // The rules' reason is theirs, in English; it helps the English reader only.
        if (!rtl && !row.reason.empty())
            text_line(row.reason, kSmallSize, palette.text_faint, false);
    }
}

// Declared ahead because irab_pane calls it, while its definition stands further down with the
// selection code it needs.
void caret_report(AppState& state, const ThemePalette& palette, bool rtl);

// Which sections the legend has: the fills of the word parts, the roles, or both, the roles then
// being shown as underlines.
enum class IrabLegendContent : std::uint8_t { Parts, Roles, Both };

// With neither flag set the sample is a filled block. `dotted` wins over `underline`, so a dotted
// row may set both.
struct LegendRow {
    std::string_view label;  // English; translated when drawn
    ImU32 colour = kNoRoleColour;
    bool underline = false;
    bool dotted = false;
};

// In the order the palette keeps the part colours.
constexpr std::array<std::string_view, 6> kPartLegend = {
    tr_noop("Prefix (سابقة)"),
    tr_noop("Stem (جذع الكلمة)"),
    tr_noop("Suffix (لاحقة)"),
    tr_noop("Subject pronoun (ضمير فاعل)"),
    tr_noop("Object pronoun (ضمير مفعول)"),
    tr_noop("Possessive pronoun (ضمير ملكية)"),
};

// The order in which the legend lists the roles. "Other" has no label of its own in
// irab_role_legend_label and gets that function's fallback.
constexpr std::array<std::string_view, 14> kLegendRoles = {"Fail",       "NaibFail", "MafulBihi",  "Mubtada", "Khabar",
                                                          "IsmInna",    "KhabarInna", "IsmKana",  "KhabarKana",
                                                          "Mudaf",      "MudafIlayh", "Majrur",   "Naat",
                                                          "Other"};

ImU32 im_colour(doc::Rgb c) { return IM_COL32(c.r, c.g, c.b, 0xFF); }

void legend_row(AppState& state, const LegendRow& row, const ThemePalette& palette, bool rtl)
{
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    constexpr float kSwatchWidth = 18, kSwatchHeight = 14, kLine = 18;
    const float left = rtl ? at.x + width - kSwatchWidth : at.x;
    const float top = at.y + (kLine - kSwatchHeight) / 2;
    // Tested before the plain underline, since the dotted row sets both flags. The five dots stand
    // 4 apart, from 1 to 17 in a sample 18 wide.
    if (row.dotted) {
        for (const float dx : {1.0f, 5.0f, 9.0f, 13.0f, 17.0f})
            dl->AddCircleFilled(ImVec2(left + dx, top + 10), 1, row.colour);
    } else if (row.underline) {
        // The line is 3 thick and centred 1.5 above the lower edge, so it fills the lowest 3 of
        // the sample's 14 without running over.
        dl->AddLine(ImVec2(left, top + kSwatchHeight - 1.5f), ImVec2(left + kSwatchWidth, top + kSwatchHeight - 1.5f),
                    row.colour, 3);
    } else {
        dl->AddRectFilled(ImVec2(left + 1, top + 1), ImVec2(left + kSwatchWidth - 1, top + kSwatchHeight - 1), row.colour, 2);
    }
    const std::string_view label = tr(row.label);
    const ChromeTextSize size = chrome_text_size(kSmallSize, label, rtl);
    const float text_x = rtl ? left - 6 - size.width : left + kSwatchWidth + 6;
    chrome_text(dl, kSmallSize, ImVec2(text_x, at.y + (kLine - size.height) / 2), palette.text, label, rtl);
    note_drawn_text(label);
    // Recorded under the English label, not the drawn one, so the name is the same in every
    // interface language.
    state.widgets.push_back({"irab.legend:" + std::string(row.label), Rect{{at.x, at.y}, {at.x + width, at.y + kLine}}, true, false});
    ImGui::Dummy(ImVec2(width, kLine));
}

// What the colours of the page and of the rows above mean. In the dark look the colours are the
// palette's light ones, as the page draws them there.
void irab_legend(AppState& state, IrabLegendContent content, const ThemePalette& palette, bool rtl)
{
    const layout::paint::RolePalette colours =
        palette.dark ? layout::paint::reading_colour_table_light() : layout::paint::reading_colour_table();
    if (content == IrabLegendContent::Both)
        text_line(tr("Word parts"), kSmallSize, palette.text_muted, rtl);
    if (content != IrabLegendContent::Roles) {
        // Labels and colours are matched by position alone: reordering kPartLegend without the
        // palette's word_parts would put a colour beside the wrong name.
        for (std::size_t i = 0; i < kPartLegend.size(); ++i)
            legend_row(state, {kPartLegend[i], im_colour(colours.word_parts[i])}, palette, rtl);
    }
    // The parts layer has no role colours to explain, so the role rows and the dotted row are left
    // out.
    if (content == IrabLegendContent::Parts)
        return;
    if (content == IrabLegendContent::Both)
        text_line(tr("Grammar roles (underline)"), kSmallSize, palette.text_muted, rtl);
    for (const std::string_view code : kLegendRoles) {
        const auto found = colours.roles.find(code);
        const ImU32 colour = found == colours.roles.end() ? kNoRoleColour : im_colour(found->second);
        // With both layers shown the fill belongs to the word parts, so the roles get an underline
        // sample; in the roles layer alone they get a filled block.
        legend_row(state, {irab_role_legend_label(code), colour, content == IrabLegendContent::Both}, palette, rtl);
    }
    legend_row(state, {tr_noop("Dotted underline = uncertain role"), kNoRoleColour, true, true}, palette, rtl);
}

// The number of Arabic words of a text, as the analysis will count them: runs of letters between
// white space holding an Arabic letter.
std::size_t arabic_word_count(std::string_view text)
{
    std::size_t count = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        // Only space, line feed and tab end a run. In UTF-8 these bytes do not occur inside a
        // longer character, so going byte by byte never cuts a letter.
        while (end < text.size() && text[end] != ' ' && text[end] != '\n' && text[end] != '\t')
            ++end;
        // Two spaces in a row make an empty run, which is not counted, and neither is a run
        // without Arabic: "قرأ abc الكتاب" gives 2.
        if (end > start && base::has_arabic_letter(text.substr(start, end - start)))
            ++count;
        // Steps over the separator. For the last run this lands one past the size, which ends the
        // loop.
        start = end + 1;
    }
    return count;
}

// While the paragraph is analysed: how many words, and a way to stop, which turns the view off.
void analysing_status(AppState& state, std::string_view text, const ThemePalette& palette, bool rtl)
{
    const std::string count = std::to_string(arabic_word_count(text));
    const std::array<FillArgument, 1> args = {FillArgument{"n", count}};
    text_line(tr_fill(tr("Analysing {n} words…"), args), kNoteSize, palette.text_muted, rtl);
    if (panes_detail::wide_button(state, "irab.cancel", tr_noop("Cancel"), true, rtl)) {
        (void)dispatch_command(state, "view.irab", json::Value::object({{"on", false}}));
        irab_view_refresh();
    }
}

// The words of the caret's sentence, one row each: the role's colour, the word, its role.
void sentence_rows(AppState& state, const engine::IrabAnalysis& analysis, const engine::IrabWordRow& current,
                   const ThemePalette& palette, bool rtl)
{
    // A word whose sentence number is outside the list gets no rows and no count, instead of an
    // out-of-range read.
    if (current.sentence >= analysis.sentences.size())
        return;
    const engine::IrabSentence& sentence = analysis.sentences[current.sentence];
    const std::string words = std::to_string(sentence.words);
    const std::string decided = std::to_string(sentence.decided);
    const std::array<FillArgument, 2> args = {FillArgument{"n", decided}, FillArgument{"total", words}};
    text_line(tr_fill(tr("Sentence: {n} of {total} words have a role"), args), kNoteSize, palette.text_muted, rtl);
    gap(2);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // A click is only noted while the rows are drawn; the caret command goes out after the loop,
    // when `analysis` and its rows are no longer being walked.
    std::optional<std::size_t> clicked;
    for (std::size_t i = 0; i < analysis.rows.size(); ++i) {
        const engine::IrabWordRow& row = analysis.rows[i];
        if (row.sentence != current.sentence)
            continue;
        // Compares addresses, so `current` must be an element of analysis.rows itself; with a copy
        // no row would be marked.
        const bool selected = &row == &current;
        // Numbered by place in the whole paragraph, not in the sentence: the first row of a second
        // sentence may be "irab.row:7".
        const std::string id = "irab.row:" + std::to_string(i);
        Rect rect;
        if (panes_detail::pane_row(id.c_str(), kRowHeight, selected, palette, rect))
            clicked = row.start;
        // The colour and the word stand at the start edge, the role at the opposite one; all three
        // are centred on the row's middle line.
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
    // A row puts the caret on its word, so the report above turns to it.
    if (clicked) {
        // Only the offset changes, so the analysis must be that of the paragraph holding the
        // focus; row.start is an offset into that text.
        doc::Pos at = state.session.selection.focus;
        at.off = *clicked;
        (void)dispatch_command(state, "caret.set", json::Value::object({{"pos", engine::pos_value(at)}}));
    }
}

// The rules label a case or a word class in Arabic with the English term in brackets
// ("منصوب (accusative)"); the panel names the known ones in the user's language and keeps the
// rules' own label for any other.
std::string rules_term(std::string_view label, std::span<const std::pair<std::string_view, std::string_view>> names)
{
    // The last opening bracket is taken, so an earlier bracket in the Arabic part does no harm.
    // For "منصوب (accusative)" the term between the brackets is "accusative", and its translation
    // is returned.
    const std::size_t open = label.rfind('(');
    if (open != std::string_view::npos && label.ends_with(')')) {
        // The 2 taken off are the two brackets. As the label ends in ')', the opening one stands
        // at least one byte before the end, so the length cannot go below zero; "()" gives an
        // empty term.
        const std::string_view term = label.substr(open + 1, label.size() - open - 2);
        for (const auto& [code, english] : names) {
            if (code == term)
                return std::string(tr(english));
        }
    }
    return std::string(label);
}

// Beside the analysis, what the grammar rules read in the caret's sentence or in the selected
// words, with the line naming the rules and the pack they read. Drafts only: nothing of them goes
// into the document. `none` is what stands in for an empty list.
void rule_readings_report(AppState& state, std::span<const GrammarRuleReading> readings, std::string_view none,
                          const ThemePalette& palette, bool rtl)
{
    gap(6);
    ImGui::Separator();
    gap(4);
    text_line(tr("Readings of the grammar rules"), kNoteSize, palette.text, rtl);
    const std::string label = grammar_rules_engine_label();
    // A name and a version, written as they are in any language.
    text_line(label, kSmallSize, palette.text_faint, rtl);
    state.widgets.push_back({"irab.rules.label:" + label, Rect{}, true, false});
    text_line(tr("Drafts of the rules: they are never written into the document."), kSmallSize, palette.text_muted, rtl);
    gap(2);
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const GrammarRuleReading& r = readings[i];
        // Word and reading together at the start edge, so each reading reads as one block.
        text_line(r.word, kRowWordSize, palette.text, rtl);
        std::string details;
        // The message comes first, and the case is added only to a message; the word class is used
        // when there is no message, and a reading with neither gets the fixed text.
        if (r.message) {
            details = *r.message;
            if (r.case_label)
                details += " \u00B7 " + rules_term(*r.case_label, kCases);
        } else if (r.part_of_speech) {
            details = rules_term(*r.part_of_speech, kParts);
        } else {
            details = tr("No reading kept");
        }
        text_line(details, kSmallSize, palette.text_muted, rtl);
        // Holds the position as well as the word and its reading, so the same word read twice
        // leaves two distinct records.
        state.widgets.push_back({"irab.rule:" + std::to_string(i) + ":" + r.word + ":" + details, Rect{}, true, false});
    }
    if (readings.empty())
        text_line(tr(none), kSmallSize, palette.text_muted, rtl);
}

}

// These labels pair a name with its Arabic term for the legend, unlike the plain names of
// irab_role_label. Any code not in the table, "Other" included, gets the last label.
std::string_view irab_role_legend_label(std::string_view role)
{
    constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kLabels = {{
        {"Fail", tr_noop("Subject (فاعل)")},
        {"NaibFail", tr_noop("Deputy subject (نائب فاعل)")},
        {"MafulBihi", tr_noop("Object (مفعول به)")},
        {"Mubtada", tr_noop("Mubtada (مبتدأ)")},
        {"Khabar", tr_noop("Khabar (خبر)")},
        {"IsmInna", tr_noop("Ism inna (اسم إن)")},
        {"KhabarInna", tr_noop("Khabar inna (خبر إن)")},
        {"IsmKana", tr_noop("Ism kana (اسم كان)")},
        {"KhabarKana", tr_noop("Khabar kana (خبر كان)")},
        {"Mudaf", tr_noop("Mudaf (مضاف)")},
        {"MudafIlayh", tr_noop("Mudaf ilayh (مضاف إليه)")},
        {"Majrur", tr_noop("Majrur (مجرور)")},
        {"Naat", tr_noop("Adjective (نعت)")},
    }};
    for (const auto& [code, label] : kLabels) {
        if (code == role)
            return label;
    }
    return tr_noop("Other (أخرى)");
}

// None for an unknown code, which leaves the fallback to the caller; role_text then shows the code
// itself.
std::optional<std::string_view> irab_role_label(std::string_view role)
{
    for (const RoleName& name : kRoles) {
        if (name.code == role)
            return name.english;
    }
    return std::nullopt;
}

// An unknown name is handed back as the same view, so the result is good only as long as the
// caller's string.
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

// The pointer leads into analysis.rows: the caller must keep the analysis alive while using it.
const engine::IrabWordRow* irab_word_at(const engine::IrabAnalysis& analysis, std::size_t offset)
{
    // The word containing the offset is looked for first, its end not included. Of two words
    // touching at offset 6, a caret at 6 gets the one that starts there.
    for (const engine::IrabWordRow& row : analysis.rows) {
        if (row.start <= offset && offset < row.end)
            return &row;
    }
    // Only when no word contains the offset does one ending there count. With words at 0 to 6 and
    // 7 to 13, a caret at 6 gets the first; without this pass, a caret just behind a word would
    // find nothing.
    for (const engine::IrabWordRow& row : analysis.rows) {
        if (row.end == offset)
            return &row;
    }
    return nullptr;
}

// Needs the view on as well as the panel, and gives way to focus mode without changing either
// option.
bool irab_pane_open(const AppState& state)
{
    const engine::IrabPrefs& prefs = state.session.options.irab;
    return prefs.on && prefs.panel && !state.session.view.focusMode;
}

void irab_pane(AppState& state)
{
    // Closing turns off the panel option only, not the view, and the rest of the pane is not drawn
    // in that frame.
    if (side_pane_header(state, kPaneId, "I'rab", {PaneCloseLook::Chevron, tr_noop("Hide properties panel")})) {
        (void)dispatch_command(state, "view.irab", json::Value::object({{"panel", false}}));
        return;
    }
    const bool rtl = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    caret_report(state, palette, rtl);
    const engine::IrabPrefs& prefs = state.session.options.irab;
    if (prefs.legend) {
        gap(8);
        ImGui::Separator();
        gap(4);
        // Starts ticked on each frame, because the legend is drawn only while its option is on.
        // Unticking sends the command; the option, not this variable, keeps the answer.
        bool shown = true;
        if (panes_detail::pane_check_box(state, "irab.legend", tr("Legend"), {}, shown, rtl) && !shown)
            (void)dispatch_command(state, "view.irab", json::Value::object({{"legend", false}}));
        // Any layer other than Parts or Roles is explained with both sections.
        const IrabLegendContent content = prefs.layer == engine::IrabLayer::Parts   ? IrabLegendContent::Parts
                                          : prefs.layer == engine::IrabLayer::Roles ? IrabLegendContent::Roles
                                                                                    : IrabLegendContent::Both;
        irab_legend(state, content, palette, rtl);
    }
}

namespace {

// Keeps the whole text beside the range, since analyses are requested and loaded by the
// paragraph's full text; the range, its end not included, then picks the words.
struct SelectedParagraph {
    std::string text;
    std::size_t from = 0;  // the selected bytes of the paragraph
    std::size_t to = 0;
};

// The selected part of each paragraph from the selection's start to its end, at most
// kIrabSelectedParagraphs of them; none when the ends lie in different stories.
std::vector<SelectedParagraph> selected_paragraphs(const engine::Session& session)
{
    std::vector<SelectedParagraph> out;
    const auto [first, last] = engine::selection_range(session.selection);
    if (!(first.story == last.story))
        return out;
    doc::BlockPath path = first.path;
    // The limit counts the paragraphs kept, so those without selected Arabic are walked past
    // without using it up.
    while (out.size() < kIrabSelectedParagraphs) {
        const doc::Paragraph* paragraph = doc::paragraph_at(session.document, first.story, path);
        if (!paragraph)
            break;
        const std::string& text = paragraph->text();
        // Only the two end paragraphs are cut: a selection from offset 5 of the first to offset 8
        // of the third takes the second whole. Offsets beyond a text are brought back to its
        // length.
        const std::size_t from = path == first.path ? std::min<std::size_t>(first.off, text.size()) : 0;
        const std::size_t to = path == last.path ? std::min<std::size_t>(last.off, text.size()) : text.size();
        // Looks at the selected part alone: a paragraph whose Arabic lies outside the selection is
        // left out, and so is an empty part.
        if (from < to && base::has_arabic_letter(std::string_view(text).substr(from, to - from)))
            out.push_back({text, from, to});
        // Checked after the paragraph is handled, so the last one is included; in a selection
        // within one paragraph the walk ends here at once.
        if (path == last.path)
            break;
        const std::optional<doc::BlockPath> next = doc::next_paragraph_path(session.document, first.story, path);
        if (!next)
            break;
        path = *next;
    }
    return out;
}

// The words of a selection, one row each: the role's colour, the word, its role and case.
void selection_report(AppState& state, const ThemePalette& palette, bool rtl)
{
    const std::vector<SelectedParagraph> paragraphs = selected_paragraphs(state.session);
    std::vector<std::string> texts;
    for (const SelectedParagraph& p : paragraphs)
        texts.push_back(p.text);
    // All paragraphs go in one request, before any is loaded.
    if (irab_view_request(texts))
        state.canvas->proofing_unsettled = true;
    std::vector<engine::IrabWordRow> rows;
    std::optional<IrabLoadState> trouble;
    // The rules' readings of the selected words, as many as the rows; none at all without the engine.
    std::optional<std::vector<GrammarRuleReading>> rule_readings;
    for (const SelectedParagraph& p : paragraphs) {
        const IrabLoaded loaded = irab_view_load(p.text);
        // A paragraph that is not ready is skipped, not waited for, so the words of the others are
        // shown meanwhile. Of several troubles the first that is not NotReady stays: NotReady,
        // DictionaryMissing, Refused reports the missing dictionary.
        if (loaded.state != IrabLoadState::Ready || !loaded.analysis) {
            // A refusal or a missing dictionary says more than a paragraph still on its way.
            if (!trouble || *trouble == IrabLoadState::NotReady)
                trouble = loaded.state;
            continue;
        }
        const std::shared_ptr<const engine::IrabAnalysis> settled = irab_settled_analysis(state.session, loaded.analysis, p.text);
        for (const engine::IrabWordRow& row : settled->rows) {
            // Leaves this paragraph's words only. The outer loop goes on, because the rule
            // readings are counted against the limit separately.
            if (rows.size() >= kIrabSelectedWords)
                break;
            // Any overlap takes the whole word: with 8 to 20 selected, a word at 4 to 9 is in,
            // while one at 4 to 8 merely touches and is out.
            if (row.start < p.to && p.from < row.end)
                rows.push_back(row);
        }
        if (loaded.rule_readings) {
            // Set as soon as a paragraph brings readings, even if none touches the selection; that
            // case draws the section with its note, whereas an unset value draws no section.
            if (!rule_readings)
                rule_readings.emplace();
            for (GrammarRuleReading& r : rule_readings_touching(*loaded.rule_readings, p.from, p.to)) {
                if (rule_readings->size() >= kIrabSelectedWords)
                    break;
                rule_readings->push_back(std::move(r));
            }
        }
    }
    // No paragraphs means no selected Arabic, or a selection across stories; otherwise the trouble
    // found is shown, or the hint to click a word if there was none.
    if (rows.empty()) {
        const IrabLoadState shown = trouble.value_or(IrabLoadState::Ready);
        const std::string_view id = paragraphs.empty() ? "not-arabic" : status_id(shown);
        const std::string_view note = paragraphs.empty()             ? tr_noop("Not Arabic")
                                      : shown == IrabLoadState::Ready ? tr_noop("Click a word, or select several words, to see their full i'rab.")
                                                                      : status_text(shown);
        state.widgets.push_back({"irab.status:" + std::string(id), Rect{}, true, false});
        text_line(tr(note), kNoteSize, palette.text_muted, rtl);
        return;
    }
    state.widgets.push_back({"irab.status:ready", Rect{}, true, false});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const engine::IrabWordRow& row = rows[i];
        // The index keeps a word that is selected twice apart, both as a row and in the record
        // made below.
        const std::string id = "irab.selected:" + std::to_string(i);
        Rect rect;
        (void)panes_detail::pane_row(id.c_str(), kRowHeight, false, palette, rect);
        const float swatch_x = rtl ? rect.max.x - 6 - kSwatch : rect.min.x + 6;
        const float mid = (rect.min.y + rect.max.y) / 2;
        dl->AddRectFilled(ImVec2(swatch_x, mid - kSwatch / 2), ImVec2(swatch_x + kSwatch, mid + kSwatch / 2),
                          role_colour(row, palette.dark), 2);
        const ChromeTextSize word_size = chrome_text_size(kRowWordSize, row.text, true);
        const float word_x = rtl ? swatch_x - 6 - word_size.width : swatch_x + kSwatch + 6;
        chrome_text(dl, kRowWordSize, ImVec2(word_x, mid - word_size.height / 2), palette.text, row.text, true);
        // Role and case are noted one by one before they are joined, as each is a drawn text in
        // its own right.
        std::string label = role_text(row);
        note_drawn_text(label);
        if (row.case_name) {
            const std::string_view case_label = tr(irab_case_label(*row.case_name));
            note_drawn_text(case_label);
            label += " \u00B7 " + std::string(case_label);
        }
        const ChromeTextSize label_size = chrome_text_size(kSmallSize, label, rtl);
        const float label_x = rtl ? rect.min.x + 6 : rect.max.x - 6 - label_size.width;
        chrome_text(dl, kSmallSize, ImVec2(label_x, mid - label_size.height / 2), palette.text_muted, label, rtl);
        state.widgets.push_back({id + ":" + row.text, rect, true, false});
    }
    if (rule_readings)
        rule_readings_report(state, *rule_readings, tr_noop("The grammar rules read nothing in the selected words."),
                             palette, rtl);
}

void caret_report(AppState& state, const ThemePalette& palette, bool rtl)
{
    // A selection replaces the whole caret report, so the learning question and the meaning cards
    // appear only for a bare caret.
    if (!state.session.selection.collapsed()) {
        selection_report(state, palette, rtl);
        return;
    }
    const doc::Paragraph* paragraph = caret_paragraph(state.session);
    const std::string text = paragraph ? paragraph->text() : std::string();
    // Stops before any request is made. A caret outside a paragraph gives an empty text and ends
    // here as well.
    if (!base::has_arabic_letter(text)) {
        state.widgets.push_back({"irab.status:not-arabic", Rect{}, true, false});
        text_line(tr("Not Arabic"), kNoteSize, palette.text_muted, rtl);
        return;
    }
    // Asked every frame, so the worker takes the paragraph once it has stood still for a moment.
    const std::array<std::string, 1> texts = {text};
    if (irab_view_request(texts))
        state.canvas->proofing_unsettled = true;
    const IrabLoaded loaded = irab_view_load(text);
    // Recorded before the branches, so each load state leaves its name whichever of them returns.
    state.widgets.push_back({"irab.status:" + std::string(status_id(loaded.state)), Rect{}, true, false});
    if (loaded.state == IrabLoadState::NotReady) {
        analysing_status(state, text, palette, rtl);
        return;
    }
    if (loaded.state != IrabLoadState::Ready || !loaded.analysis) {
        text_line(tr(status_text(loaded.state)), kNoteSize, palette.text_muted, rtl);
        if (loaded.state == IrabLoadState::DictionaryMissing || loaded.state == IrabLoadState::DictionaryUnusable)
            text_line(tr("Install or update the Arabic engine in Options > Language."), kNoteSize, palette.text_muted, rtl);
        return;
    }
    // The user's own picks for this paragraph stand in for the rules' open answers.
    const std::shared_ptr<const engine::IrabAnalysis> settled = irab_settled_analysis(state.session, loaded.analysis, text);
    // The word points into `settled`, which therefore has to stay alive to the end of this
    // function.
    const engine::IrabWordRow* word = irab_word_at(*settled, state.session.selection.focus.off);
    if (!word) {
        text_line(tr("Click a word, or select several words, to see their full i'rab."), kNoteSize, palette.text_muted, rtl);
        return;
    }
    word_report(state, *word, palette, rtl);
    gap(6);
    ImGui::Separator();
    gap(4);
    sentence_rows(state, *settled, *word, palette, rtl);
    // The sentence number is checked here because it indexes the list just below; without readings
    // the section is left out altogether.
    if (loaded.rule_readings && word->sentence < settled->sentences.size()) {
        const engine::IrabSentence& sentence = settled->sentences[word->sentence];
        std::vector<GrammarRuleReading> in_sentence;
        for (const GrammarRuleReading& r : *loaded.rule_readings) {
            // A reading must lie wholly within the sentence. For a sentence at 10 to 40, one at 35
            // to 44 is left out, though a selection takes readings that it only touches.
            if (r.start >= sentence.start && r.end <= sentence.end)
                in_sentence.push_back(r);
        }
        rule_readings_report(state, in_sentence, tr_noop("The grammar rules read nothing in this sentence."), palette,
                             rtl);
    }
    // The host below gets the analysis as loaded, not the settled one: it works out the open pairs
    // from the rules' own answers and looks up the picks itself.
    gap(6);
    // Where the rules leave the subject and the object open, the user is asked.
    if (irab_learning_host(state, *loaded.analysis, text, state.session.selection.focus.off, rtl))
        gap(6);
    ImGui::Separator();
    gap(4);
    meaning_cards(state, arabic_synonyms(word->text), word->text, palette, rtl);
}

}

}

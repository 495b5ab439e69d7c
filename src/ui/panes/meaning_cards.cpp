/*
 * Draws the meanings of one Arabic word as a stack of cards, run once per frame. The senses in the
 * answer are first filtered by register, then either the cards or a single status line is drawn,
 * and a check box that widens the filter may follow. What the user has opened or ticked lives in
 * the pane memory rather than here, so it lasts from one frame to the next. Reports go through the
 * local report writer into a folder below the user data folder.
 */
#include "ui/panes/meaning_cards.h"

#include "base/user_data_folder.h"
#include "base/utf8.h"
#include "ui/canvas/canvas.h"
#include "ui/dialogs/feedback/local_reports.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/language/arabic_synonyms_lookup.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/pane_memory.h"

#include <unicode/uchar.h>

#include <array>
#include <set>
#include <vector>
#include <string>

namespace calvera::ui {
namespace {

using panes_detail::gap;
using panes_detail::text_line;

constexpr float kHeadingSize = 13;
constexpr float kNoteSize = 12;
constexpr float kDefinitionSize = 15;
constexpr float kSmallSize = 10.5f;

// Codes are compared exactly and the labels are kept in English; the card translates a label at
// the moment it draws it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kRegisters = {{
    {"msa", tr_noop("Modern Standard Arabic")},
    {"classical", tr_noop("Classical")},
    {"dialect:gulf", tr_noop("Gulf dialect")},
    {"common", tr_noop("Common")},
    {"formal", tr_noop("Formal")},
    {"rare", tr_noop("Rare")},
    {"specialist", tr_noop("Specialist")},
}};

// Decides what counts as part of a word when a register is split. ASCII is settled by hand and the
// rest by ICU's character properties.
bool word_character(char32_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // ASCII letters and digits have already returned, and no letter or number lies between them
    // and U+00AA, so the ICU lookup is skipped.
    if (c < 0xAA)
        return false;
    const auto u = static_cast<UChar32>(c);
    const std::int8_t type = u_charType(u);
    // Number-like characters are tested by type because the alphabetic property leaves out digits;
    // a superscript two, for example, counts as part of a word.
    return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER ||
           type == U_OTHER_NUMBER;
}

// True for an absent text, an empty one and one of white space only, so none of these gives a card
// a "Details" button.
bool blank(const std::optional<std::string>& text)
{
    return !text || text->find_first_not_of(" \t\r\n") == std::string::npos;
}

// Which senses have their details open, by the sense's headword and number.
std::string details_key(const engine::ArabicMeaning& meaning)
{
    // Built from the sense itself and not from its place in the list: card ids are renumbered when
    // the filter changes, while a key such as "bank#2" still finds the same sense.
    return meaning.headword + "#" + std::to_string(meaning.sense_no);
}

// `index` is the position among the cards shown and only serves to make the widget ids distinct
// within a frame.
void card(AppState& state, const engine::ArabicMeaning& meaning, std::string_view word, std::size_t index,
          const ThemePalette& palette, bool rtl)
{
    const std::string id = "irab.meaning:" + std::to_string(index);
    state.widgets.push_back({id, Rect{}, true, false});
    if (!meaning.reviewed)
        text_line(tr("Draft, not reviewed"), kSmallSize, palette.text_muted, rtl);
    if (const std::string_view label = register_label(meaning.register_); !label.empty())
        text_line(tr(label), kSmallSize, palette.text_muted, rtl);
    // The definition is Arabic whatever the interface; the English gloss helps the English reader
    // only, as the panel's other companions do.
    text_line(meaning.definition, kDefinitionSize, palette.text, true);
    if (!rtl && !meaning.gloss.empty())
        text_line(meaning.gloss, kSmallSize, palette.text_muted, false);
    // A wrong meaning is reported on this computer only, after the user has seen what is kept.
    const bool has_details = !blank(meaning.example_ar) || !blank(meaning.example_en);
    // A reference into the pane memory, so the insert and erase below are what keeps the details
    // open or closed in later frames.
    std::set<std::string>& open = pane_memory(state).meaning_details_open;
    const std::string key = details_key(meaning);
    const std::string toggle_id = id + ":details", report_id = id + ":report";
    gap(2);
    std::vector<panes_detail::PaneButton> buttons;
    if (has_details)
        buttons.push_back({toggle_id, tr_noop("Details")});
    buttons.push_back({report_id, tr_noop("Report a wrong meaning")});
    if (const auto clicked = panes_detail::pane_button_row(state, buttons, rtl)) {
        if (*clicked == report_id) {
            // The report carries the looked-up word as well as the sense, since the headword alone
            // need not be the word the user was on.
            local_report_write(state, engine::wrong_meaning_report(meaning, word), meaning_reports_folder().string());
        } else if (!open.erase(key)) {
            // The row has at most two buttons, so a click that is not the report is the toggle.
            // Erase returns 0 when the key was absent, which means the details were closed and are
            // now to open.
            open.insert(key);
        }
    }
    if (!has_details)
        return;
    // Read after the click was handled, so the details appear or vanish in the same frame.
    if (!open.contains(key))
        return;
    if (!blank(meaning.example_ar))
        text_line(*meaning.example_ar, kNoteSize, palette.text, true);
    if (!blank(meaning.example_en))
        text_line(*meaning.example_en, kSmallSize, palette.text_muted, false);
}

}

bool meaning_visible(std::string_view register_, bool show_rare_and_classical)
{
    if (show_rare_and_classical)
        return true;
    // One pass over the text, where `word_start` is npos between words. With "neo-classical" the
    // hyphen ends "neo", which hides nothing, and "classical" runs to the end of the text.
    std::size_t at = 0;
    std::size_t word_start = std::string_view::npos;
    const auto hides = [&](std::size_t end) {
        const std::string_view word = register_.substr(word_start, end - word_start);
        return base::equals_ignore_ascii_case(word, "rare") || base::equals_ignore_ascii_case(word, "classical");
    };
    while (at < register_.size()) {
        // Kept from before the step forward: it is the start of a new word, or the end of the one
        // that a separator closes.
        const std::size_t here = at;
        const base::utf8::Decoded decoded = base::utf8::decode(register_, at);
        at += decoded.length;
        if (word_character(decoded.scalar)) {
            if (word_start == std::string_view::npos)
                word_start = here;
            continue;
        }
        if (word_start != std::string_view::npos && hides(here))
            return false;
        word_start = std::string_view::npos;
    }
    // A word that reaches the end has no separator after it to trigger the test in the loop, so it
    // is tested here.
    return word_start == std::string_view::npos || !hides(register_.size());
}

std::string_view register_label(std::string_view register_)
{
    for (const auto& [code, label] : kRegisters)
        if (code == register_)
            return label;
    return {};
}

// Empty without a usable data folder, which saves nothing.
std::filesystem::path meaning_reports_folder()
{
    const std::optional<std::string> folder = base::user_data_folder();
    return folder ? std::filesystem::path(*folder) / "meaning-reports" : std::filesystem::path();
}

void meaning_cards(AppState& state, const ArabicSynonymsAnswer& answer, std::string_view word, const ThemePalette& palette,
                   bool rtl)
{
    bool& show_rare = pane_memory(state).show_rare_meanings;
    // Pointers into `answer`, used only during this call.
    std::vector<const engine::ArabicMeaning*> shown;
    for (const engine::ArabicMeaning& meaning : answer.meanings)
        if (meaning_visible(meaning.register_, show_rare))
            shown.push_back(&meaning);
    text_line(tr("Meanings"), kHeadingSize, palette.text, rtl);
    if (!answer.ready) {
        // Frames keep coming until the answer is in.
        state.canvas->proofing_unsettled = true;
        text_line(tr("Analysing…"), kNoteSize, palette.text_muted, rtl);
    } else if (answer.unavailable) {
        text_line(tr("Draft meanings are unavailable."), kNoteSize, palette.text_muted, rtl);
    } else if (shown.empty()) {
        // Also reached when the filter hid every sense; the check box below is then still offered.
        text_line(tr("No reviewed meaning for this word yet"), kNoteSize, palette.text_muted, rtl);
    } else {
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (i > 0) {
                gap(2);
                ImGui::Separator();
            }
            gap(2);
            card(state, *shown[i], word, i, palette, rtl);
        }
    }
    // Offered only where it would change something: a hidden sense, or the user's own choice to undo.
    if (show_rare || shown.size() < answer.meanings.size()) {
        gap(4);
        (void)panes_detail::pane_check_box(state, "irab.showRare", tr("Show rare and classical"), {}, show_rare, rtl);
    }
}

}

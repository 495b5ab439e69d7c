/*
 * Draws the Options frame in immediate mode: each frame first takes waiting open requests, then
 * draws the page list and the one page whose key is kept under kOptionsPaneKey. Most controls read
 * their value afresh from the session, the document or the interface settings, and a change goes
 * out at once as a command or a stored setting; there is no OK step. Text fields instead edit
 * copies in state.chrome.options, so load_texts has to run before a page draws them. Opening and
 * closing go through options_command, which the Close button and Escape call too, while a click in
 * the page list writes the kept key directly.
 */
#include "ui/chrome/options/options_view.h"

#include "base/utf8.h"
#include "engine/cmd/file/options_params.h"
#include "engine/cmd/review/tashkeel.h"
#include "engine/executor.h"
#include "json/field_table.h"
#include "proof/personal_dictionary.h"
#include "proof/rules/rule_registry.h"
#include "ui/chrome/chrome_text.h"
#include "ui/chrome/options/local_feedback_section.h"
#include "ui/chrome/options/options_sections.h"
#include "ui/chrome/options/proofing_languages.h"
#include "ui/chrome/title_bar.h"
#include "ui/chrome/options/page_ui.h"
#include "ui/filetab/options_ai.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/proofing/dictionary_downloads.h"
#include "ui/frame/app_state.h"
#include "ui/frame/desktop_app.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/language/read_aloud_pane.h"
#include "ui/ribbon/ribbon_layout.h"
#include "ui/shell/control_dispatch.h"
#include "ui/state/interface_settings.h"
#include "ui/theme/appearance.h"
#include "ui/theme/theme_palette.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace calvera::ui {

namespace {

// The order here is the order of the drawn list, and the first entry is the fallback for a key
// that is not found. The number is the title's distance from the leading edge: Custom dictionary
// has 24 where the others have 12, so it reads as a child of Proofing above it.
constexpr OptionsPane kPanes[] = {
    {"general", tr_noop("General"), 12},
    {"display", tr_noop("Display"), 12},
    {"proofing", tr_noop("Proofing"), 12},
    {"dictionary", tr_noop("Custom dictionary"), 24},
    {"save", tr_noop("Save"), 12},
    {"language", tr_noop("Language"), 12},
    {"accessibility", tr_noop("Accessibility"), 12},
    {"advanced", tr_noop("Advanced"), 12},
    {"ai", tr_noop("AI"), 12},
    {"agents", tr_noop("Agents"), 12},
};

// Ten rows of 30 make the list 300 high, so the divider's 420 reaches below its last row. A longer
// list has to be checked against kDividerHeight, which does not follow the number of pages.
constexpr float kTitleSize = 26, kNavWidth = 170, kNavRow = 30, kNavText = 14;
constexpr float kPageWidth = 640, kDividerHeight = 420;

using options_ui::PageUi;
using options_ui::kChoiceWidth;

// A change through "file.options": a refusal is the status message, and the control shows the
// record's value again from the next frame, so it springs back.
void set_option(AppState& state, json::Value params)
{
    if (auto done = dispatch_command(state, "file.options", params); !done)
        show_notice(state, done.error());
}

// One checker's built-in rules, each a check box with its description as the hover text, in a
// section under the checker's switch. A change sends every rule's setting at once, so that the
// saved list is always the whole table.
void grammar_rules(AppState& state, PageUi& ui, proof::RuleLanguage language, std::string_view key,
                   std::string_view heading, bool enabled)
{
    // When section answers false the rules are skipped together with end_section, so the two calls
    // stay paired.
    if (!ui.section(key, heading))
        return;
    // The saved list names the rules that are switched off, so a rule missing from it counts as on
    // and an empty list means that all of them are on.
    const std::vector<std::string>& off = state.session.options.grammarRulesOff;
    auto is_on = [&](std::string_view id) { return std::find(off.begin(), off.end(), id) == off.end(); };
    for (const proof::BuiltinRule& rule : proof::builtin_rules()) {
        if (rule.language != language)
            continue;
        const std::string rule_key = "grammarRule:" + std::string(rule.id);
        const auto changed = ui.check(rule_key, rule.name, is_on(rule.id), enabled, rule.description);
        if (!changed)
            continue;
        // This inner loop does not filter by language, so changing one English rule also sends the
        // Arabic rules at their present setting. Only the clicked rule takes the new value; the
        // others come from is_on. The object is completed before it is sent, because is_on reads
        // the live list that the command may change.
        json::Value settings = json::Value::object();
        for (const proof::BuiltinRule& each : proof::builtin_rules())
            settings.set(std::string(each.id), each.id == rule.id ? *changed : is_on(each.id));
        set_option(state, json::Value::object({{"grammarRules", std::move(settings)}}));
    }
    ui.end_section();
}

// A change through the command named after the setting; some pages drop its answer whatever it is.
enum class Answer { Shown, Ignored };
// With Answer::Ignored a refusal leaves no message, and the control shows the stored value again
// on the next frame. The default, Answer::Shown, puts the error in the notice just as set_option
// does.
void run_named(AppState& state, std::string_view id, json::Value params, Answer answer = Answer::Shown)
{
    auto done = dispatch_command(state, id, params);
    if (!done && answer == Answer::Shown)
        show_notice(state, done.error());
}

// The order of the input is kept, so an index picked from the result can be used directly on the
// table of stored names that belongs to it. The lists are built again each time a page is drawn,
// so they follow a change of interface language.
std::vector<std::string> translated(std::initializer_list<std::string_view> english)
{
    std::vector<std::string> out;
    for (std::string_view e : english)
        out.emplace_back(tr(e));
    return out;
}

// A name that is not in the table gives 0, so an unknown stored value shows as the first choice.
// With the unit names of the Advanced page, "points" gives 4 and an unknown name gives 0, which is
// "auto" there.
std::size_t index_of(std::span<const std::string_view> names, std::string_view name)
{
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? 0 : static_cast<std::size_t>(found - names.begin());
}

// Copies the stored texts into the edit buffers once. Without the texts_loaded flag each frame
// would overwrite what the user is typing. options_command replaces the whole frame state when the
// Options open again, so the buffers are then filled from the current values.
void load_texts(AppState& state)
{
    OptionsFrameState& o = state.chrome.options;
    if (o.texts_loaded)
        return;
    o.author = state.session.author;
    o.initials = state.session.initials;
    o.folder = state.session.options.dictionariesFolder ? std::string(state.session.options.dictionariesFolder.view())
                                                        : std::string();
    o.jbig2 = text_setting(state.ui, kJbig2EncoderKey);
    o.texts_loaded = true;
}

// Mixes three kinds of storage: interface settings written directly with set_setting, interface
// and view values changed by their own commands, and the author's name and initials, which belong
// to the session and go through set_option.
void general_page(AppState& state, PageUi& ui)
{
    ui.heading(tr_noop("Interface"));
    // These labels have to stand in the order of kThemeNames: the picked index is used on that
    // table to find the value to send, and index_of uses it the other way to find the current
    // choice.
    const std::vector<std::string> themes = translated({tr_noop("Light"), tr_noop("Dark"), tr_noop("Use system setting")});
    if (auto picked = ui.choice("theme", tr_noop("Interface theme:"), themes, index_of(kThemeNames, setting(state.ui, kTheme))))
        run_named(state, "ui.theme", json::Value::object({{"value", std::string(kThemeNames[*picked])}}));
    options_ui::interface_size_row(state, ui);
    if (auto v = ui.check("miniToolbar", tr_noop("Show the mini toolbar when text is selected"), setting(state.ui, kMiniToolbar)))
        set_setting(state.ui, kMiniToolbar, *v);
    if (auto v = ui.check("darkMode", tr_noop("Dark page (white text on black)"), state.session.view.darkMode, true,
                          tr_noop("Show documents with their colours inverted, like View › Switch Modes. Saving, printing and PDFs are unchanged.")))
        run_named(state, "view.darkMode", json::Value::object({{"value", *v}}), Answer::Ignored);
    if (auto v = ui.check("showDiscord", tr_noop("Show the community button in the title bar"), setting(state.ui, kShowDiscord)))
        set_setting(state.ui, kShowDiscord, *v);
    options_ui::default_app_button(state, ui);

    ui.space(8);
    ui.heading(tr_noop("Appearance"));
    // The enum values serve as list positions here. The labels, the stored names and the enum
    // therefore have to share one order, or the drop-down would show one theme and send another.
    const ThemePreference look = theme_preference(state.ui);
    std::vector<std::string> themes_shown, accents_shown;
    for (std::string_view label : kColorThemeLabels)
        themes_shown.emplace_back(tr(label));
    for (std::string_view label : kAccentLabels)
        accents_shown.emplace_back(tr(label));
    if (auto picked = ui.choice("colorTheme", tr_noop("Color theme:"), themes_shown, static_cast<std::size_t>(look.theme)))
        run_named(state, "ui.colorTheme", json::Value::object({{"value", std::string(kColorThemeNames[*picked])}}));
    if (auto picked = ui.choice("accent", tr_noop("Accent color:"), accents_shown, static_cast<std::size_t>(look.accent)))
        run_named(state, "ui.accent", json::Value::object({{"value", std::string(kAccentNames[*picked])}}));
    options_ui::window_layout_row(state, ui);

    ui.space(8);
    ui.heading(tr_noop("Start-up"));
    if (auto v = ui.check("startScreen", tr_noop("Show the Start screen when Norvel Calvera starts"), setting(state.ui, kStartScreen),
                          true,
                          tr_noop("On: Norvel Calvera opens on File › Home, with a blank document, the templates and your recent documents. Off: it opens a blank document.")))
        run_named(state, "ui.startScreen", json::Value::object({{"value", *v}}), Answer::Ignored);

    ui.space(8);
    ui.heading(tr_noop("Personalize"));
    OptionsFrameState& o = state.chrome.options;
    ui.label(tr_noop("User name:"));
    // The comparison uses the trimmed text, so adding a space after an unchanged name sends
    // nothing. The buffer itself keeps the space, since only the value sent is trimmed.
    if (ui.field("author", o.author) && base::trim_whitespace(o.author) != state.session.author)
        set_option(state, json::Value::object({{"author", std::string(base::trim_whitespace(o.author))}}));
    ui.label(tr_noop("Initials:"));
    if (ui.field("initials", o.initials, {}, 120) && o.initials != state.session.initials)
        set_option(state, json::Value::object({{"initials", std::string(base::trim_whitespace(o.initials))}}));
    ui.hint(tr_noop("New comments and tracked changes are recorded under this name and these initials."));
    options_ui::installed_version_block(ui);
}

void display_page(AppState& state, PageUi& ui)
{
    ui.heading(tr_noop("Formatting marks"));
    ui.hint(tr_noop("These marks show even when Show/Hide ¶ is off."));
    const engine::FormattingMarks& marks = state.session.options.marks;
    // Ties a label to its entry in the "marks" object and to its current value, so that one loop
    // serves the four kinds of mark.
    struct Mark {
        std::string_view label;
        std::string_view entry;
        bool value;
    };
    const Mark rows[] = {{tr_noop("Tab characters"), "tabs", marks.tabs},
                         {tr_noop("Spaces"), "spaces", marks.spaces},
                         {tr_noop("Paragraph marks"), "paragraphs", marks.paragraphs},
                         {tr_noop("Hidden text"), "hidden", marks.hidden}};
    // A change sends only the entry that was clicked: ticking Tab characters sends {"marks":
    // {"tabs": true}} and does not mention the other three.
    for (const Mark& m : rows) {
        if (auto v = ui.check("marks." + std::string(m.entry), m.label, m.value))
            set_option(state, json::Value::object({{"marks", json::Value::object({{m.entry, *v}})}}));
    }
    // This box is the view's own switch for all marks and goes through "view.marks". Its key
    // begins with "view." and so stays distinct from the "marks." keys of the four rows above.
    if (auto v = ui.check("view.marks", tr_noop("Show all formatting marks"), state.session.view.marks))
        run_named(state, "view.marks", json::Value::object({{"value", *v}}), Answer::Ignored);
    ui.space(8);
    ui.heading(tr_noop("Page display"));
    if (auto v = ui.check("view.ruler", tr_noop("Show rulers"), state.session.view.ruler))
        run_named(state, "view.ruler", json::Value::object({{"value", *v}}), Answer::Ignored);
    options_ui::numerals_row(state, ui);
    ui.space(8);
    ui.heading(tr_noop("Printing"));
    if (auto v = ui.check("printBackgrounds", tr_noop("Print the page color"), setting(state.ui, kPrintBackgrounds)))
        set_setting(state.ui, kPrintBackgrounds, *v);
    if (auto v = ui.check("updateFieldsBeforePrint", tr_noop("Update fields before printing"),
                          setting(state.ui, kUpdateFieldsBeforePrint)))
        set_setting(state.ui, kUpdateFieldsBeforePrint, *v);
}

void proofing_page(AppState& state, PageUi& ui)
{
    const engine::Options& o = state.session.options;
    ui.heading(tr_noop("AutoCorrect options"));
    ui.label(tr_noop("Change how text is corrected and formatted as you type:"));
    if (ui.button("tools.autocorrect", tr_noop("AutoCorrect Options…")))
        run_named(state, "ui.dialog", json::Value::object({{"name", "autoCorrect"}}));
    ui.space(8);
    ui.heading(tr_noop("When correcting spelling"));
    if (auto v = ui.check("ignoreUppercase", tr_noop("Ignore words in UPPERCASE"), o.ignoreUppercase))
        set_option(state, json::Value::object({{"ignoreUppercase", *v}}));
    if (auto v = ui.check("ignoreNumbers", tr_noop("Ignore words that contain numbers"), o.ignoreNumbers))
        set_option(state, json::Value::object({{"ignoreNumbers", *v}}));
    if (auto v = ui.check("ignoreInternet", tr_noop("Ignore Internet and file addresses"), o.ignoreInternet))
        set_option(state, json::Value::object({{"ignoreInternet", *v}}));
    ui.space(8);
    ui.heading(tr_noop("As you type"));
    // The spelling switch is read from the view, though it is changed through "file.options" like
    // its neighbours. It also decides whether the grammar box below can be used; the grammar
    // setting itself is not altered when spelling is switched off.
    const bool spelling = state.session.view.proofing;
    if (auto v = ui.check("checkSpelling", tr_noop("Check spelling as you type"), spelling))
        set_option(state, json::Value::object({{"checkSpelling", *v}}));
    if (auto v = ui.check("markGrammar", tr_noop("Mark grammar errors as you type"), o.markGrammar, spelling))
        set_option(state, json::Value::object({{"markGrammar", *v}}));
    ui.space(8);
    // Without a proofing host there is no dictionary to count, and the page shows 0.
    const std::size_t words =
        state.session.proofing_host ? state.session.proofing_host->dictionary_words().size() : 0;
    ui.label(tr_noop("Custom dictionary"));
    ui.line(std::to_string(words), 13, ui.weak());
    // Only the kept page key changes here. options_view has already chosen the page for this
    // frame, so the Custom dictionary page appears on the next one.
    if (ui.button("dictionary.open", tr_noop("Open")))
        state.ui.kept.set(std::string(kOptionsPaneKey), json::Value("dictionary"));
    ui.space(8);
    ui.heading(tr_noop("Dictionaries"));
    ui.label(tr_noop("Dictionaries folder:"));
    OptionsFrameState& f = state.chrome.options;
    // Two texts are compared from here on: the folder on record and the trimmed edit buffer. Apply
    // is enabled only while they differ, so surrounding spaces alone are no change.
    const std::string current = o.dictionariesFolder ? std::string(o.dictionariesFolder.view()) : std::string();
    const std::string trimmed(base::trim_whitespace(f.folder));
    const bool entered = ui.field("dictionariesFolder", f.folder, tr_noop("Not set: the system's usual places"));
    ImGui::SameLine();
    // The button stands first in the condition so that it is drawn in every frame; with `entered`
    // in front, a true value would skip the call and the button would be missing for that frame.
    if ((ui.button("dictionariesFolder.apply", tr_noop("Apply"), trimmed != current) || (entered && trimmed != current))) {
        // An emptied field is sent as "auto", which unsets the folder. Clearing the text and
        // pressing Apply therefore has the same effect as the Clear button.
        set_option(state, json::Value::object({{"dictionariesFolder", trimmed.empty() ? std::string("auto") : trimmed}}));
        const engine::Options& now = state.session.options;
        // The field is filled again from the record after the command, so a refused folder gives
        // way to the one still in force and an accepted one appears in the form in which it was
        // stored.
        f.folder = now.dictionariesFolder ? std::string(now.dictionariesFolder.view()) : std::string();
    }
    ImGui::SameLine();
    // This depends on the text in the field and not on the record, so Clear can also be used to
    // discard a folder that was typed but not applied.
    if (ui.button("dictionariesFolder.clear", tr_noop("Clear"), !f.folder.empty())) {
        set_option(state, json::Value::object({{"dictionariesFolder", "auto"}}));
        f.folder.clear();
    }
    ui.hint(tr_noop("Hunspell .aff and .dic files here (pl_PL, pt_BR, it_IT, hr_HR, tr_TR) are used before the system's."));
    ui.space(8);
    options_ui::arabic_spelling_section(state, ui);
    ui.space(8);
    options_ui::found_dictionaries(state, ui);
    ui.space(8);
    proofing_languages_section(state, ui);
    proofing_downloads_page(state);
}

// Lists the words with a search, and uses one input field for both adding and editing.
// f.editing_word tells the two apart: it holds the word an edit started from and is empty while a
// new word is typed.
void dictionary_page(AppState& state, PageUi& ui)
{
    ui.heading(tr_noop("Custom dictionary"));
    ui.hint(tr_noop("Built-in product terms are separate and read-only."));
    OptionsFrameState& f = state.chrome.options;
    ui.label(tr_noop("Search"));
    (void)ui.field("dictionary.search", f.search, {}, kChoiceWidth);
    options_ui::dictionary_import_export(state, ui);
    // A local copy, so that sorting it leaves the host's own order alone. The sort compares bytes:
    // "Zebra" comes before "apple", and accented or Arabic words come after plain Latin ones.
    std::vector<std::string> words;
    if (state.session.proofing_host)
        words = state.session.proofing_host->dictionary_words();
    std::sort(words.begin(), words.end());
    ui.line(std::string(tr("Words")) + ": " + std::to_string(words.size()), 13, ui.strong(), true);
    if (words.empty())
        ui.hint(tr_noop("No words yet. Add to Dictionary on a misspelled word puts it here."));
    // The search text and the words are both put in ASCII lower case, and a match may be anywhere
    // in the word: " Car" finds "scarf". A search of nothing but spaces becomes empty and keeps
    // the whole list.
    const std::string needle = base::to_ascii_lower(base::trim_whitespace(f.search));
    // A click inside the list only notes the word; the command runs after EndChild, when the list
    // has been drawn in full. Acting in the loop would change the dictionary halfway through
    // drawing.
    std::optional<std::string> removed;
    const float row = ImGui::GetFrameHeightWithSpacing();
    // Room for the words up to a limit of 240, and for one row when there are none. With a row of
    // 25 and a padding of 8, three words give 75 + 16 = 91, while twenty would give 516 and are
    // held at 240. The count is of all words, not of matches, so the box keeps its height while a
    // search narrows it.
    const float list_height =
        std::min(240.0f, row * static_cast<float>(std::max<std::size_t>(words.size(), 1)) +
                             2 * ImGui::GetStyle().WindowPadding.y);
    if (ImGui::BeginChild("options_dictionary", ImVec2(kChoiceWidth + 200, list_height), true)) {
        ImGuiListClipper clipper;
        // Pointers into `words`, which saves copying the matches. They stay valid because `words`
        // is not changed again after the sort above.
        std::vector<const std::string*> kept;
        for (const std::string& w : words) {
            if (needle.empty() || base::to_ascii_lower(w).find(needle) != std::string::npos)
                kept.push_back(&w);
        }
        // The clipper hands out only the rows in view, which keeps a long dictionary cheap to
        // draw. It is given the number of matches and a fixed row height, so each row has to stay
        // one frame high, and its indices refer to `kept`, not to `words`.
        clipper.Begin(static_cast<int>(kept.size()), row);
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                const std::string& w = *kept[static_cast<std::size_t>(i)];
                note_drawn_text(w);
                ImGui::AlignTextToFramePadding();
                ImGui::TextUnformatted(widget_label(w, false).c_str());
                ImGui::SameLine(kChoiceWidth);
                // Edit only copies the word into the input field and remembers where it came from;
                // the dictionary is unchanged until Add. The word is part of the key, which keeps
                // the buttons of different rows apart.
                if (ui.button("dictionary.edit:" + w, tr_noop("Edit"))) {
                    f.new_word = w;
                    f.editing_word = w;
                }
                ImGui::SameLine();
                if (ui.button("dictionary.remove:" + w, tr_noop("Remove")))
                    removed = w;
            }
        }
    }
    // ImGui requires EndChild whatever BeginChild answered, so it stands outside the condition.
    ImGui::EndChild();
    if (removed) {
        set_option(state, json::Value::object({{"removeWords", json::Value::array({json::Value(*removed)})}}));
        // The word being edited is gone, whether or not the removal went through: the edit ends.
        if (f.editing_word == *removed) {
            f.editing_word.reset();
            f.new_word.clear();
        }
    }
    // Empty when the text cannot be used as a dictionary word, which disables Add. The cleaned
    // form is what gets sent, so it can differ from the text in the field.
    const std::optional<std::string> clean = proof::clean_dictionary_word(f.new_word);
    const bool entered = ui.field("dictionary.newWord", f.new_word, tr_noop("New word"), kChoiceWidth);
    ImGui::SameLine();
    // As with the folder, the button comes first so that it is drawn even when `entered` is true.
    // The test of `clean` at the end covers both ways in: entering an unusable word does nothing
    // and leaves the text in place.
    if ((ui.button("dictionary.add", tr_noop("Add"), clean.has_value()) || entered) && clean) {
        // Editing "teh" into "the" sends addWords ["the"] and removeWords ["teh"] in a single
        // command. If the word comes out unchanged only addWords is sent, so the same word does
        // not stand in both lists.
        json::Value params = json::Value::object({{"addWords", json::Value::array({json::Value(*clean)})}});
        // An edited word replaces the one it was made from, in the same change.
        if (f.editing_word && *f.editing_word != *clean)
            params.set("removeWords", json::Value::array({json::Value(*f.editing_word)}));
        // The field and the edit are cleared only on success. After a refusal the text stays for
        // correction, and a second try still replaces the word the edit began with.
        if (auto done = dispatch_command(state, "file.options", params); done) {
            f.new_word.clear();
            f.editing_word.reset();
        } else {
            show_notice(state, done.error());
        }
    }
}

void save_page(AppState& state, PageUi& ui)
{
    ui.heading(tr_noop("Save documents"));
    options_ui::autosave_row(state, ui);
    ui.space(8);
    ui.heading(tr_noop("Privacy for this document"));
    // These two boxes belong to the open document and are read from its settings, not from the
    // user's options. They are changed through "file.privacyOptions", and each click sends just
    // its own entry. The document has to have its settings by the time this page is drawn.
    const doc::Settings& settings = *state.session.document.settings;
    if (auto v = ui.check("removePersonalInfo", tr_noop("Remove my name from comments, changes and file properties when saving"),
                          settings.removePersonalInfo))
        run_named(state, "file.privacyOptions", json::Value::object({{"removePersonalInfo", *v}}));
    if (auto v = ui.check("removeDateTime", tr_noop("Leave out the date and time of comments and tracked changes when saving"),
                          settings.removeDateTime))
        run_named(state, "file.privacyOptions", json::Value::object({{"removeDateTime", *v}}));
    ui.hint(tr_noop("The document you are editing keeps the names and dates; only the saved file leaves them out."));
    ui.space(8);
    ui.heading(tr_noop("Revision names"));
    // A copy of both parts of the revision name. Each control below changes one part and stores
    // the pair, so the other part is carried along unchanged.
    RevisionNames names = revision_names(state.ui);
    const std::vector<std::string> prefixes = translated({tr_noop("Rev"), tr_noop("V."), tr_noop("Version")});
    if (auto picked = ui.choice("nvRevision.prefix", tr_noop("Revision prefix"), prefixes, index_of(kRevisionPrefixes, names.prefix))) {
        names.prefix = std::string(kRevisionPrefixes[*picked]);
        set_revision_names(state.ui, names);
    }
    ui.label(tr_noop("Minimum digits"));
    // InputInt edits a local that starts from the stored value in each frame. The result is
    // clamped before it is stored, so stepping past kRevisionDigitsHigh stores that limit, and the
    // next frame starts from it.
    int digits = names.digits;
    ImGui::SetNextItemWidth(120);
    if (ImGui::InputInt("##nvRevision.digits", &digits)) {
        names.digits = std::clamp(digits, kRevisionDigitsLow, kRevisionDigitsHigh);
        set_revision_names(state.ui, names);
    }
    // The number box is drawn by ImGui directly and not by a PageUi method, hence the explicit
    // record call right after it.
    ui.record("nvRevision.digits", true, false);
    ui.hint(tr_noop("Save As proposes the next revision after the highest existing revision."));
    ui.heading(tr_noop("Black-and-white PDF export"));
    ui.label(tr_noop("Offline JBIG2 encoder"));
    OptionsFrameState& f = state.chrome.options;
    if (ui.field(kJbig2EncoderKey, f.jbig2, {}, 380))
        set_text_setting(state.ui, kJbig2EncoderKey, f.jbig2);
    ui.hint(tr_noop("Use a trusted local encoder. Export creates a raster copy; it does not change the original."));
    ui.space(8);
    options_ui::saved_revision_rows(state, ui);
}

void language_page(AppState& state, PageUi& ui)
{
    ui.heading(tr_noop("Interface language"));
    const std::span<const InterfaceLanguage> languages = interface_languages();
    // The kept value may be missing or of another type; both count as "auto", so a damaged setting
    // cannot stop the page from drawing.
    const json::Value* stored = state.ui.kept.get("language");
    const std::string code = stored && stored->is_string() ? std::string(stored->str()) : std::string("auto");
    // A fresh UiState carries no stored choice, so the name filled in is the language that
    // Automatic comes to, even while another language is selected.
    const std::array<FillArgument, 1> args{FillArgument{"language", chosen_interface_language(UiState{}).name}};
    std::vector<std::string> items{tr_fill(tr("Automatic ({language})"), args)};
    // Item 0 is Automatic, so a language at index i stands at item i + 1. The third language (i =
    // 2) is shown as item 3, and picking item 3 reads languages[2] below. A code that is not in
    // the list leaves 0, Automatic.
    std::size_t current = 0;
    for (std::size_t i = 0; i < languages.size(); ++i) {
        items.emplace_back(languages[i].name);
        if (languages[i].code == code)
            current = i + 1;
    }
    // All 25 at once: a list that scrolls hides most of the names.
    if (auto picked = ui.choice("language", tr_noop("Interface language:"), items, current, ImGuiComboFlags_HeightLargest)) {
        const std::string value = *picked == 0 ? std::string("auto") : std::string(languages[*picked - 1].code);
        run_named(state, "ui.language", json::Value::object({{"value", value}}));
    }
    ui.hint(tr_noop("Automatic follows your system's language. Menus and commands change; your documents don't."));
    ui.space(8);
    ui.heading(tr_noop("Proofing language"));
    ui.hint(tr_noop("English proofing and Arabic spelling use offline dictionaries. Arabic grammar has ten built-in rules."));
    options_ui::arabic_spelling_section(state, ui);
    ui.space(8);
    ui.label(tr_noop("Grammar"));
    const engine::Options& o = state.session.options;
    // The same setting as the grammar box on the Proofing page, under a key of its own. Here it
    // can be used even while spelling is off.
    if (auto v = ui.check("language.markGrammar", tr_noop("Mark grammar errors as you type"), o.markGrammar))
        set_option(state, json::Value::object({{"markGrammar", *v}}));
    ui.hint(tr_noop("Grammar marks are suggestions. Nothing is changed until you accept one."));
    // The switches form a chain: this box needs markGrammar, and the English rules need both
    // markGrammar and this one. Switching off a higher level only disables the lower ones and
    // leaves their stored values as they are. Arabic follows the same pattern.
    if (auto v = ui.check("grammarEnglish", tr_noop("Check English grammar"), o.grammarEnglish, o.markGrammar))
        set_option(state, json::Value::object({{"grammarEnglish", *v}}));
    grammar_rules(state, ui, proof::RuleLanguage::English, "grammarRules.english", tr_noop("English grammar rules"),
                  o.markGrammar && o.grammarEnglish);
    if (auto v = ui.check("grammarArabic", tr_noop("Check Arabic grammar"), o.grammarArabic, o.markGrammar))
        set_option(state, json::Value::object({{"grammarArabic", *v}}));
    grammar_rules(state, ui, proof::RuleLanguage::Arabic, "grammarRules.arabic", tr_noop("Arabic grammar rules"),
                  o.markGrammar && o.grammarArabic);
    ui.space(8);
    if (auto v = ui.check("markAmbiguous", tr_noop("Mark ambiguous words (Arabic)"), o.markAmbiguous))
        set_option(state, json::Value::object({{"markAmbiguous", *v}}));
    ui.hint(tr_noop("An Arabic word that can be read more than one way gets a dotted line. Nothing is changed until you accept a vowel mark."));
    // Asking for the state starts loading the language data the marks need.
    ui.hint(engine::lexicon_pack_status_key(engine::current_lexicon_pack_state()));
    ui.space(8);
    options_ui::ocr_section(state, ui);
}

void accessibility_page(AppState& state, PageUi& ui)
{
    ui.heading(tr_noop("Visual effects"));
    const std::vector<std::string> effects = translated({tr_noop("Use system setting"), tr_noop("On"), tr_noop("Off")});
    if (auto picked = ui.choice("animations", tr_noop("Animation effects:"), effects,
                                index_of(kAnimationNames, setting(state.ui, kAnimations))))
        run_named(state, "ui.animations", json::Value::object({{"value", std::string(kAnimationNames[*picked])}}));
    ui.hint(tr_noop("Smooth scrolling and zooming, and menus and buttons that fade in. Off shows every change at once."));
    if (setting(state.ui, kAnimations) == "system") {
        // The answer has three cases, since a desktop may report no setting at all. The empty case
        // is tested first because reading the value is only valid when there is one.
        const std::optional<bool> desktop = desktop_animations_enabled(state.desktop_animations);
        ui.hint(!desktop   ? tr_noop("Your system doesn't report an animation setting, so animation effects stay on.")
                : *desktop ? tr_noop("Your system has animation effects turned on.")
                           : tr_noop("Your system has animation effects turned off."));
    }
    ui.space(8);
    ui.heading(tr_noop("Read Aloud"));
    options_ui::read_aloud_speed_row(state, ui);
    // Read Aloud's own report holds the switch; nothing is read aloud by asking.
    const auto status = engine::execute(state.session, "readAloud.status", json::Value::object());
    // A failed status, a missing entry and a value that is not a boolean all show the box
    // unticked. The report is asked for again in each frame in which this page is drawn, so a
    // change made elsewhere shows up here.
    const json::Value* skip = status ? status->get("skipCitations") : nullptr;
    const bool skipping = skip && skip->is_bool() && skip->boolean();
    if (auto v = ui.check("readAloud.skipCitations", tr_noop("Skip citations & bibliography"), skipping))
        run_named(state, "readAloud.skipCitations", json::Value::object({{"value", *v}}), Answer::Ignored);
    ui.space(4);
    read_aloud_voices_section(state);
}

void advanced_page(AppState& state, PageUi& ui)
{
    const engine::Options& o = state.session.options;
    ui.heading(tr_noop("Editing"));
    if (auto v = ui.check("typingReplacesSelection", tr_noop("Typing replaces selected text"), o.typingReplacesSelection))
        set_option(state, json::Value::object({{"typingReplacesSelection", *v}}));
    if (auto v = ui.check("insertKeyOvertype", tr_noop("Use the Insert key to switch overtype on and off"), o.insertKeyOvertype))
        set_option(state, json::Value::object({{"insertKeyOvertype", *v}}));
    if (auto v = ui.check("overtype", tr_noop("Overtype (typing replaces the characters after the caret)"), o.overtype))
        set_option(state, json::Value::object({{"overtype", *v}}));
    if (auto v = ui.check("alignmentGuides", tr_noop("Show alignment guides when moving pictures and shapes"),
                          setting(state.ui, kAlignmentGuides), true,
                          tr_noop("Moved objects snap to the page's edges and centre, the margins and other objects. Hold Alt to move freely.")))
        run_named(state, "ui.alignmentGuides", json::Value::object({{"value", *v}}), Answer::Ignored);
    ui.space(8);
    ui.heading(tr_noop("Display"));
    options_ui::recent_count_row(state, ui);
    // The positions have to match the labels just below, and the names have to match what
    // json::enum_name gives for the units, because both the stored and the effective unit are
    // looked up in this table.
    constexpr std::string_view kUnits[] = {"auto", "inches", "centimeters", "millimeters", "points", "picas"};
    const std::vector<std::string> units =
        translated({tr_noop("Automatic"), tr_noop("Inches"), tr_noop("Centimeters"), tr_noop("Millimeters"), tr_noop("Points"), tr_noop("Picas")});
    // An unset unit is shown as Automatic, position 0.
    const std::size_t unit = o.measurementUnits ? index_of(kUnits, json::enum_name(*o.measurementUnits)) : 0;
    // Automatic names the unit it comes to: "Automatic (Centimeters)".
    const engine::Units effective = engine::effective_units(o, engine::session_locale(state.session));
    const std::size_t effective_at = index_of(kUnits, json::enum_name(effective));
    // Only the text of the closed drop-down differs; the list keeps the plain "Automatic". With no
    // unit stored and centimeters in effect, effective_at is 2 and the text is "Automatic
    // (Centimeters)". With picas stored, unit is 5 and the text is just "Picas".
    const std::string units_face = unit == 0 ? units[0] + " (" + units[effective_at] + ")" : units[unit];
    if (auto picked = ui.choice("units", tr_noop("Measurement units:"), units, unit, 0, &units_face))
        set_option(state, json::Value::object({{"units", std::string(kUnits[*picked])}}));
    options_ui::region_row(state, ui);
    if (auto v = ui.check("keytipsEnabled", tr_noop("Show KeyTips (Alt or F10)"), setting(state.ui, kKeytipsEnabled)))
        run_named(state, "ui.keytips", json::Value::object({{"value", *v}}), Answer::Ignored);
    ui.space(8);
    ui.heading(tr_noop("Animation"));
    if (auto v = ui.check("caretAnimation", tr_noop("Animate the caret (it glides and fades)"), setting(state.ui, kCaretAnimation),
                          true,
                          tr_noop("On: the caret glides to its new place when you type or use the arrow keys, and its blink fades. Off: it jumps and blinks on and off.")))
        run_named(state, "ui.caretAnimation", json::Value::object({{"value", *v}}), Answer::Ignored);
    ui.space(8);
    ui.heading(tr_noop("Customize"));
    ui.label(tr_noop("Keyboard shortcuts:"));
    if (ui.button("tools.customizeKeyboard", tr_noop("Customize…")))
        run_named(state, "tools.customizeKeyboard", json::Value::object());
    ui.label(tr_noop("Ribbon and Quick Access Toolbar:"));
    if (ui.button("tools.customizeRibbon", tr_noop("Customize…")))
        run_named(state, "tools.customizeRibbon", json::Value::object());
    local_feedback_section(state, ui);
}

// This page only informs. It has no control that reads or changes anything, so the state is left
// unnamed.
void agents_page(AppState&, PageUi& ui)
{
    ui.heading(tr_noop("Agents"));
    ui.text(tr_noop("Every command is available to scripts and AI agents: run `calvera-cli mcp` for an MCP server, or start the app with `--control <port>` for the JSON control channel."),
            13, ui.strong());
}

}

std::span<const OptionsPane> options_panes() { return kPanes; }

// Gives the English title, which the caller still has to translate. An unknown key gives the title
// of the first page, the same page that options_pane_shown falls back to.
std::string_view options_pane_title(std::string_view key)
{
    for (const OptionsPane& pane : kPanes) {
        if (pane.key == key)
            return pane.title;
    }
    return kPanes[0].title;
}

// Turns a stored key into one that can be drawn: "save" stays "save", and an unknown key becomes
// "general". The view returned points into kPanes and not into the argument, so it outlives the
// stored value. Callers also use it as a test: the answer equals the input exactly when the key is
// known.
std::string_view options_pane_shown(std::string_view stored)
{
    for (const OptionsPane& pane : kPanes) {
        if (pane.key == stored)
            return pane.key;
    }
    return kPanes[0].key;
}

// An empty optional means that the id belongs to neither command handled here, so the caller can
// try elsewhere; an error inside the optional means that the command was recognised and refused.
std::optional<TabResult> options_command(AppState& state, std::string_view id, const json::Value& params)
{
    if (auto size = interface_size_command(state, id, params))
        return size;
    if (id != "ui.options")
        return std::nullopt;
    OptionsFrameState& o = state.chrome.options;
    // Opening is the default, so "ui.options" without parameters, or with parameters that are not
    // an object, opens the frame at the page kept from before.
    bool open = true;
    if (params.is_object()) {
        if (const json::Value* pane = params.get("pane"); pane && !pane->is_null()) {
            // An unknown page is refused here, while drawing quietly falls back to the first page.
            // A caller thus learns of a wrong key, and a stale stored key still shows something. A
            // null pane counts as not given.
            if (!pane->is_string() || options_pane_shown(pane->str()) != pane->str())
                return tl::make_unexpected("unknown Options page " + pane->to_compact());
            state.ui.kept.set(std::string(kOptionsPaneKey), json::Value(std::string(pane->str())));
        }
        if (const json::Value* wanted = params.get("open")) {
            if (!wanted->is_bool())
                return tl::make_unexpected(std::string("`open` must be true or false"));
            open = wanted->boolean();
        }
    }
    // The state is replaced only on the way from closed to open. A command that switches pages
    // while the frame is already open keeps what has been typed in the fields.
    if (open && !o.open)
        o = OptionsFrameState{};
    o.open = open;
    // Closing asks for the focus to go back to the document canvas, so that typing continues
    // there.
    if (!open)
        state.canvas_focus_request = true;
    // Read back after any change above, so the answer names the page that will really be drawn,
    // including the fallback for a missing or unknown key.
    const json::Value* pane = state.ui.kept.get(kOptionsPaneKey);
    return TabResult(json::Value::object(
        {{"open", open}, {"pane", std::string(options_pane_shown(pane && pane->is_string() ? pane->str() : ""))}}));
}

// Takes the requests to open "options" out of the session's queue and leaves the others in place
// and in order. Several such requests are all carried out, so the last valid page wins.
void take_options_requests(AppState& state)
{
    auto& requests = state.session.interface_requests;
    for (auto it = requests.begin(); it != requests.end();) {
        const json::Value* open = it->get("open");
        if (!open || !open->is_string() || open->str() != "options") {
            ++it;
            continue;
        }
        json::Value params = json::Value::object();
        // A pane that is missing, empty or not a string is dropped, and the frame opens at the
        // kept page. An unknown name is passed on and refused by options_command, so that request
        // opens nothing.
        if (const json::Value* pane = it->get("pane"); pane && pane->is_string() && !pane->str().empty())
            params.set("pane", *pane);
        // The page was copied into params first, because `pane` points into the element erased
        // here. The iterator is used again after options_command, so that call must not change the
        // queue.
        it = requests.erase(it);
        (void)options_command(state, "ui.options", params);
    }
}

// Draws the title, the page list and the chosen page from the current cursor position. The
// geometry is worked out once from the leading edge and mirrored for a right-to-left interface.
void options_view(AppState& state)
{
    load_texts(state);
    PageUi ui(state);
    ui.text(tr_noop("Options"), kTitleSize, ui.strong());
    ui.space(16);
    const json::Value* stored = state.ui.kept.get(kOptionsPaneKey);
    // The page is fixed before the list is drawn. A click in the list or a button on a page
    // changes the kept key, and the new page appears on the next frame.
    const std::string current(options_pane_shown(stored && stored->is_string() ? stored->str() : ""));
    // Tells a real choice from the fallback: with no kept key, or an unknown one, General is drawn
    // but no row is highlighted.
    const bool highlighted_known = stored && stored->is_string() && options_pane_shown(stored->str()) == stored->str();
    const ThemePalette palette = current_palette(state);
    const bool dark = interface_is_dark(state);
    const ImU32 selected = dark ? IM_COL32(50, 80, 130, 255) : IM_COL32(204, 222, 245, 255);
    const ImU32 hover = dark ? IM_COL32(60, 63, 68, 255) : IM_COL32(230, 230, 232, 255);
    const ImU32 divider = dark ? IM_COL32(80, 82, 86, 255) : IM_COL32(210, 208, 205, 255);
    (void)palette;

    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    // The list at the leading edge: the right one in the Arabic interface.
    const float nav_x = ui.rtl() ? origin.x + width - kNavWidth : origin.x;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i < std::size(kPanes); ++i) {
        const OptionsPane& pane = kPanes[i];
        const ImVec2 at(nav_x, origin.y + kNavRow * static_cast<float>(i));
        // Each row is placed absolutely, so ImGui's spacing between items does not creep in and
        // the rows stay exactly kNavRow apart.
        ImGui::SetCursorScreenPos(at);
        const std::string id = "options.nav:" + std::string(pane.key);
        if (ImGui::InvisibleButton(id.c_str(), ImVec2(kNavWidth, kNavRow)))
            state.ui.kept.set(std::string(kOptionsPaneKey), json::Value(std::string(pane.key)));
        const bool is_current = highlighted_known && pane.key == current;
        // The fill goes down before the title because a draw list paints in the order of its
        // calls. IsItemHovered refers to the last item, so nothing may be placed between the
        // InvisibleButton and this test.
        if (is_current)
            dl->AddRectFilled(at, ImVec2(at.x + kNavWidth, at.y + kNavRow), selected, 4);
        else if (ImGui::IsItemHovered())
            dl->AddRectFilled(at, ImVec2(at.x + kNavWidth, at.y + kNavRow), hover, 4);
        const std::string title(tr(pane.title));
        note_drawn_text(title);
        const ChromeTextSize extent = chrome_text_size(kNavText, title, ui.rtl());
        // From right to left the indent is measured from the row's right edge: an indent of 12 and
        // a title 50 wide start at 170 - 12 - 50 = 108 within the row. From left to right the
        // title starts at 12.
        const float x = ui.rtl() ? at.x + kNavWidth - pane.indent - extent.width : at.x + pane.indent;
        chrome_text(dl, kNavText, ImVec2(x, at.y + (kNavRow - extent.height) / 2), ui.strong(), title, ui.rtl());
        // The row is listed by hand with its screen rectangle and whether it is the current page,
        // since InvisibleButton is called directly and not through PageUi.
        state.widgets.push_back({id, Rect{{at.x, at.y}, {at.x + kNavWidth, at.y + kNavRow}}, true, is_current});
    }
    // The divider stands 12 beyond the list, on the side that faces the page: to its left in a
    // right-to-left interface, to its right otherwise.
    const float divider_x = ui.rtl() ? nav_x - 12 : nav_x + kNavWidth + 12;
    dl->AddLine(ImVec2(divider_x, origin.y), ImVec2(divider_x, origin.y + kDividerHeight), divider, 1);
    // The 33 taken off covers the gaps of 12 and 20 around the divider. A width of 900 leaves 697
    // and is held at 640, a width of 700 gives 497, and a width of 300 would leave 97 and is
    // raised to 200, so the page may then run past the edge.
    const float page_width = std::min(kPageWidth, std::max(width - kNavWidth - 33, 200.0f));
    const float page_x = ui.rtl() ? divider_x - 20 - page_width : divider_x + 20;
    ImGui::SetCursorScreenPos(ImVec2(page_x, origin.y));
    // This runs in each frame that shows another page, not just once on leaving, so it has to be
    // harmless when no import is under way.
    if (current != "dictionary")
        options_ui::forget_dictionary_import(state);
    if (ImGui::BeginChild("options_page", ImVec2(page_width, std::max(ImGui::GetContentRegionAvail().y, 100.0f)))) {
        // Each key in kPanes except "general" needs a branch here. A page added to the table
        // without one would be highlighted in the list but show the General page.
        if (current == "display")
            display_page(state, ui);
        else if (current == "proofing")
            proofing_page(state, ui);
        else if (current == "dictionary")
            dictionary_page(state, ui);
        else if (current == "save")
            save_page(state, ui);
        else if (current == "language")
            language_page(state, ui);
        else if (current == "accessibility")
            accessibility_page(state, ui);
        else if (current == "advanced")
            advanced_page(state, ui);
        else if (current == "ai")
            ai_options_page(state);
        else if (current == "agents")
            agents_page(state, ui);
        else
            general_page(state, ui);
    }
    ImGui::EndChild();
}

// Called with the size of the whole window. It does nothing more than take requests while the
// Options are closed.
void draw_options_frame(AppState& state, float width, float height)
{
    // Requests are taken before the test for open, so a request that arrives while the frame is
    // closed opens it in this same frame.
    take_options_requests(state);
    if (!state.chrome.options.open)
        return;
    // Under the title strip, which stays in view and usable while the Options are open.
    const float top = kTitleStripHeight;
    ImGui::SetNextWindowPos(ImVec2(0, top));
    ImGui::SetNextWindowSize(ImVec2(width, std::max(height - top, 100.0f)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(28, 20));
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
    // Over the ribbon's windows from the frame it opens in; afterwards a click keeps it in front.
    if (!std::exchange(state.chrome.options.shown, true))
        ImGui::SetNextWindowFocus();
    if (ImGui::Begin("norvel_options", nullptr, flags)) {
        // Back to the document: the frame's own close, at its trailing corner.
        const std::string back(tr("Close"));
        note_drawn_text(back);
        const bool rtl = state.interface_language == "ar";
        // The button is 80 wide and keeps the window's padding of 28 from the edge: in a window
        // 1200 wide it starts at 1092, or at 28 in the Arabic interface.
        const ImVec2 at(rtl ? 28 : width - 28 - 80, top + 20);
        ImGui::SetCursorScreenPos(at);
        // ImGui does not show what follows "##"; it only keeps this button's id apart from others
        // with the same label. The click just changes the state: the rest of this frame is still
        // drawn, and the test for open at the top ends the drawing from the next one.
        if (ImGui::Button((widget_label(back, rtl) + "##options.close").c_str(), ImVec2(80, 0)))
            (void)options_command(state, "ui.options", json::Value::object({{"open", false}}));
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        state.widgets.push_back({"options.close", Rect{{a.x, a.y}, {b.x, b.y}}, true, false});
        // The button moved the cursor, so it is put back to the top of the content area, where
        // options_view takes its starting point.
        ImGui::SetCursorScreenPos(ImVec2(28, top + 20));
        options_view(state);
        // The false argument ignores key repeat, so a held Escape counts once. The test comes
        // after options_view, and the frame closes only if no item is active at that point.
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) && !ImGui::IsAnyItemActive())
            (void)options_command(state, "ui.options", json::Value::object({{"open", false}}));
    }
    // ImGui needs End even when Begin answers false, and the padding pushed above has to be popped
    // in either case, or it would carry over to windows drawn later.
    ImGui::End();
    ImGui::PopStyleVar();
}

}

// The synonyms of the word at the caret: the target rule, the lookup, the checked replacement,
// the Thesaurus pane and the context menu's "Synonyms" submenu.

#include "ui/panes/language/synonyms.h"

#include "base/arabic_letters.h"
#include "base/utf8.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "ui/canvas/canvas.h"
#include "ui/chrome/chrome_text.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/language/arabic_synonyms_lookup.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/pane_memory.h"
#include "ui/panes/side_panes.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>

namespace calvera::ui {

// What the selection and document were when a replacement failed: its message stays until either
// changes.
struct SynonymContext {
    // Together with the revision this notices both a changed and an exchanged document; the
    // selection is compared whole, so moving just one end also counts as a change.
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
    engine::Selection selection;

    friend bool operator==(const SynonymContext&, const SynonymContext&) = default;
};

struct SynonymsMemory {
    bool thesaurus_open = false;
    // The message under the pane's header, empty when the last replacement went through or its
    // context has passed.
    std::optional<std::string> replace_error;
    std::optional<SynonymContext> error_context;
    // The submenu's choice, carried out once the menu has closed.
    std::optional<std::pair<SynonymTarget, std::string>> menu_replacement;
    // Set apart from the replacement so that `run_synonyms_menu_choice` can carry out either, or
    // neither, after the menu is gone.
    bool menu_thesaurus = false;
};

namespace {

using panes_detail::gap;
using panes_detail::text_line;

constexpr std::string_view kPaneId = "thesaurus_pane";
constexpr std::size_t kMaxWordBytes = 512;
constexpr float kLabelSize = 12;
constexpr float kSmallSize = 10;
constexpr float kWordSize = 14;
constexpr float kRowHeight = 26;

SynonymsMemory& memory(AppState& state)
{
    PaneMemory& panes = pane_memory(state);
    if (!panes.synonyms)
        panes.synonyms = std::make_shared<SynonymsMemory>();
    return *panes.synonyms;
}


// Besides the ASCII controls and the space this covers 0x7F to 0xA0, with the no-break space at
// its end, and Unicode's other space and line separators. The zero-width non-joiner U+200C lies
// outside the ranges, so words written with it pass.
bool is_space_or_control(char32_t c)
{
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// A word as the target rule takes it: not empty, not too long, no white space or control character.
bool is_one_word(std::string_view text)
{
    // The limit counts bytes, not letters: 512 bytes pass and 513 do not, which for Arabic letters
    // of two bytes means 256 letters.
    if (text.empty() || text.size() > kMaxWordBytes)
        return false;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        if (is_space_or_control(d.scalar))
            return false;
        // Steps by whole characters, so the bytes inside a longer sequence are not tested as
        // characters of their own.
        i += d.length;
    }
    return true;
}

std::string_view source_label(std::string_view source)
{
    if (source == "builtin")
        return tr("Built-in thesaurus");
    if (source == "arabic")
        return tr("Arabic synonyms database");
    // An unknown source shows its own name untranslated. The view then points into the caller's
    // string, so it must not outlive the entry.
    return source;
}

SynonymContext context_of(const AppState& state)
{
    return {state.session.generation, state.session.revision, state.session.selection};
}

// Forgets a replacement error once the selection or the document moved on.
void follow_error_context(AppState& state)
{
    SynonymsMemory& mem = memory(state);
    const SynonymContext now = context_of(state);
    // The context is renewed on every call, while the error goes only if the context differs from
    // the last one. A frame in which nothing moved leaves the message standing.
    if (mem.error_context && *mem.error_context != now)
        mem.replace_error.reset();
    mem.error_context = now;
}

void replace_and_note(AppState& state, const SynonymTarget& target, std::string_view replacement)
{
    TabResult result = replace_with_synonym(state, target, replacement);
    SynonymsMemory& mem = memory(state);
    if (result) {
        mem.replace_error.reset();
    } else {
        mem.replace_error = result.error();
        // Recorded after the attempt, which has put the selection back by then. The next frame's
        // comparison finds the same context and keeps the message.
        mem.error_context = context_of(state);
    }
}

// The alternatives as rows: the word at the start edge in its own direction, the source under it
// in small text; a click puts the word in place of the target.
void synonyms_list(AppState& state, const SynonymTarget& target, const std::vector<SynonymEntry>& entries,
                   const ThemePalette& palette, bool rtl)
{
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The replacement waits until all rows are drawn, because it changes the document and the
    // selection that `target` was taken from. The word is copied out of its entry.
    std::optional<std::string> chosen;
    for (const SynonymEntry& entry : entries) {
        const std::string id = "thesaurus.entry:" + entry.word;
        Rect row;
        if (panes_detail::pane_row(id.c_str(), kRowHeight, false, palette, row))
            chosen = entry.word;
        const std::string_view source = source_label(entry.source);
        note_drawn_text(source);
        if (ImGui::IsItemHovered())
            show_tooltip(source, rtl);
        const ChromeTextSize size = chrome_text_size(kWordSize, entry.word, entry.right_to_left);
        // The row's start edge follows the interface, not the word: an Arabic word in an English
        // interface begins at the left edge but is still drawn right to left.
        const float x = rtl ? row.max.x - 6 - size.width : row.min.x + 6;
        // Keeps a word wider than the pane from running over its neighbours; the pop below must
        // match this push.
        dl->PushClipRect(panes_detail::im(row.min), panes_detail::im(row.max), true);
        chrome_text(dl, kWordSize, ImVec2(x, row.min.y + (row.height() - size.height) / 2), palette.text, entry.word,
                    entry.right_to_left);
        dl->PopClipRect();
        note_drawn_text(entry.word);
        state.widgets.push_back({id, row, true, false});
    }
    if (chosen)
        replace_and_note(state, target, *chosen);
}

}

// Gives the selected text, or the word around a bare caret, with its exact place. There is no
// target when the selection spans paragraphs, the paragraph is missing, an offset is out of range
// or splits a character, or the text is not one word.
std::optional<SynonymTarget> synonym_target(const engine::Session& session)
{
    const auto [first, second] = engine::selection_range(session.selection);
    if (!(first.story == second.story) || first.path != second.path)
        return std::nullopt;
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, first.story, first.path);
    if (!paragraph)
        return std::nullopt;
    const std::string_view text = paragraph->text();
    // Checked before `word_range_at` gets the offset; the end offset is checked further down, once
    // the range is final.
    if (first.off > text.size() || !base::utf8::is_char_boundary(text, first.off))
        return std::nullopt;
    std::uint64_t start = first.off, end = second.off;
    if (first == second) {
        const doc::TextRange word = doc::word_range_at(text, first.off);
        start = word.start;
        end = word.end;
    }
    if (start > end || end > text.size() || !base::utf8::is_char_boundary(text, start) ||
        !base::utf8::is_char_boundary(text, end))
        return std::nullopt;
    std::string_view word = text.substr(start, end - start);
    // A selection often takes in the space after a word. "cat " at offsets 10 to 14 becomes "cat"
    // at 10 to 13, and the space survives the replacement. Leading white space is not trimmed and
    // leads to a refusal.
    while (!word.empty() && (word.back() == ' ' || word.back() == '\t' || word.back() == '\n'))
        word.remove_suffix(1);
    if (!is_one_word(word))
        return std::nullopt;
    doc::Pos from = first, to = first;
    from.off = start;
    // Measured from the trimmed word, so the positions enclose exactly the bytes in `word`, as
    // `replace_with_synonym` will demand.
    to.off = start + word.size();
    return SynonymTarget{std::string(word), from, to};
}

// Collects the built-in answers first and then the Arabic ones not yet listed. A failed command or
// an answer without a list gives an empty result and skips the Arabic lookup. The pane and the
// open submenu call this again in every frame.
std::vector<SynonymEntry> lookup_alternatives(AppState& state, const SynonymTarget& target)
{
    std::vector<SynonymEntry> out;
    // Passing "word" asks for the list itself; the same command without it opens the pane, as
    // `thesaurus_command` decides.
    const auto answer = engine::execute(state.session, "review.thesaurus", json::Value::object({{"word", target.word}}));
    const json::Value* synonyms = answer ? answer->get("synonyms") : nullptr;
    if (!synonyms || !synonyms->is_array())
        return out;
    for (const json::Value& item : *synonyms->as_array()) {
        if (item.is_string())
            out.push_back({std::string(item.str()), "builtin", base::has_arabic_letter(item.str())});
    }
    // Arabic words are also looked up in the dictionary's synonyms database, whose answer comes
    // from a worker: until it is in, the window keeps looking.
    const ArabicSynonymsAnswer arabic = arabic_synonyms(target.word);
    if (!arabic.ready)
        state.canvas->proofing_unsettled = true;
    for (const std::string& word : arabic.words) {
        // A word found in both sources keeps its first entry, labelled as built-in, which also
        // keeps the row ids made from the word distinct between the two.
        const bool listed = std::any_of(out.begin(), out.end(), [&](const SynonymEntry& e) { return e.word == word; });
        if (!listed)
            out.push_back({word, "arabic", true});
    }
    return out;
}

// Checks that the target's place still holds the same word before touching anything, because the
// document may have changed since the target was taken. The replacement must itself be a single
// word.
TabResult replace_with_synonym(AppState& state, const SynonymTarget& target, std::string_view replacement)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(state.session.document, target.start.story, target.start.path);
    // The order matters: the offsets are tested before `substr`, which throws when its start lies
    // beyond the text, and the subtraction relies on start not being after end.
    const bool still_there = paragraph && target.end.story == target.start.story &&
                             target.end.path == target.start.path && target.start.off <= target.end.off &&
                             target.end.off <= paragraph->text().size() &&
                             paragraph->text().substr(target.start.off, target.end.off - target.start.off) == target.word;
    if (!still_there || !is_one_word(replacement))
        return tl::make_unexpected(std::string(tr("stale synonym selection")));
    const engine::Selection before = state.session.selection;
    // The insert command works on the selection, so the target is selected first and the new word
    // takes its place. If the command fails, the user's earlier selection is put back.
    state.session.selection = engine::Selection{target.start, target.end};
    TabResult result = dispatch_command(state, "text.insert", json::Value::object({{"text", std::string(replacement)}}));
    if (!result)
        state.session.selection = before;
    return result;
}

// Handles the command only in its form without a word. An empty result means "not mine" and leaves
// the id to the other handlers.
std::optional<TabResult> thesaurus_command(AppState& state, std::string_view id, const json::Value& params)
{
    if (id != "review.thesaurus" || (params.is_object() && params.get("word")))
        return std::nullopt;
    open_thesaurus(state);
    return json::Value::object({{"open", true}});
}

void open_thesaurus(AppState& state) { memory(state).thesaurus_open = true; }

// Looks without creating the memory, since the state is const here; no memory yet means the pane
// was not opened.
bool thesaurus_pane_open(const AppState& state)
{
    return state.panes && state.panes->synonyms && state.panes->synonyms->thesaurus_open;
}

void thesaurus_pane(AppState& state)
{
    if (side_pane_header(state, kPaneId, tr_noop("Thesaurus"))) {
        memory(state).thesaurus_open = false;
        return;
    }
    const bool rtl = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    // Runs before the error is read, so a message from an earlier selection is dropped before it
    // can be drawn once more.
    follow_error_context(state);
    if (const auto& error = memory(state).replace_error)
        text_line(*error, kLabelSize, palette.status_red, rtl);
    const std::optional<SynonymTarget> target = synonym_target(state.session);
    if (!target)
        return;
    const bool word_rtl = base::has_arabic_letter(target->word);
    text_line(target->word, kWordSize + 2, palette.text, word_rtl);
    state.widgets.push_back({"thesaurus.word:" + target->word, Rect{}, true, false});
    ImGui::Separator();
    text_line(tr("Synonyms / alternatives"), kLabelSize, palette.text_muted, rtl);
    gap(2);
    const std::vector<SynonymEntry> entries = lookup_alternatives(state, *target);
    if (entries.empty()) {
        text_line(tr("No alternatives for this word yet"), kLabelSize, palette.text_muted, rtl);
        return;
    }
    synonyms_list(state, *target, entries, palette, rtl);
    gap(4);
    // Names the sources below the list, each at most once and only if an entry came from it.
    for (const std::string_view kind : {std::string_view("builtin"), std::string_view("arabic")}) {
        if (std::any_of(entries.begin(), entries.end(), [&](const SynonymEntry& e) { return e.source == kind; }))
            text_line(source_label(kind), kSmallSize, palette.text_faint, rtl);
    }
}

// Returns true when the user picked a row, and merely notes the choice. Nothing in the document
// changes while the menu is being drawn; `run_synonyms_menu_choice` does the work later.
bool synonyms_menu(AppState& state, bool rtl)
{
    const std::optional<SynonymTarget> target = synonym_target(state.session);
    if (!target)
        return false;
    // The fixed part after "##" is not drawn; it belongs to the id.
    const std::string label = widget_label(tr("Synonyms"), rtl) + "##synonyms";
    note_drawn_text(tr("Synonyms"));
    const bool open = ImGui::BeginMenu(label.c_str());
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    state.widgets.push_back({"menu:Synonyms", Rect{{lo.x, lo.y}, {hi.x, hi.y}}, true, false});
    if (!open)
        return false;
    SynonymsMemory& mem = memory(state);
    bool chosen = false;
    const std::vector<SynonymEntry> entries = lookup_alternatives(state, *target);
    // Turns the rows to the right edge in a mirrored menu. No return may come between this and the
    // pop below, nor before `EndMenu`, as ImGui needs both pairs closed.
    ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(rtl ? 1.0f : 0.0f, 0.5f));
    if (entries.empty()) {
        const std::string_view none = tr("No alternatives for this word yet");
        note_drawn_text(none);
        ImGui::Selectable(widget_label(none, rtl).c_str(), false, ImGuiSelectableFlags_Disabled);
    }
    for (const SynonymEntry& entry : entries) {
        note_drawn_text(entry.word);
        if (ImGui::Selectable((widget_label(entry.word, entry.right_to_left) + "##" + entry.word).c_str())) {
            // Copies the target and the word, since `target` and `entries` end with this call and
            // the choice is carried out after it.
            mem.menu_replacement = std::pair{*target, entry.word};
            chosen = true;
        }
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        state.widgets.push_back({"menu:synonym:" + entry.word, Rect{{a.x, a.y}, {b.x, b.y}}, true, false});
    }
    ImGui::Separator();
    const std::string_view more = tr("Thesaurus…");
    note_drawn_text(more);
    if (ImGui::Selectable((widget_label(more, rtl) + "##thesaurus").c_str())) {
        mem.menu_thesaurus = true;
        chosen = true;
    }
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    state.widgets.push_back({"menu:review.thesaurus", Rect{{a.x, a.y}, {b.x, b.y}}, true, false});
    ImGui::PopStyleVar();
    ImGui::EndMenu();
    return chosen;
}

// Carries out what the submenu noted, the replacement first and then the pane. Each note is
// cleared as it is taken, so a choice is acted on once even when it fails.
void run_synonyms_menu_choice(AppState& state)
{
    SynonymsMemory& mem = memory(state);
    if (auto replacement = std::exchange(mem.menu_replacement, std::nullopt)) {
        TabResult result = replace_with_synonym(state, replacement->first, replacement->second);
        // Reported as a notice and not through `replace_error`, which shows only in the Thesaurus
        // pane, and that may be closed.
        if (!result)
            show_notice(state, result.error());
    }
    if (std::exchange(mem.menu_thesaurus, false))
        open_thesaurus(state);
}

}

#pragma once

// Synonyms: the word the writer is on, its alternatives from the thesaurus, and the checked
// replacement that puts one in its place only while the word is still where it was found. Shown
// in the Thesaurus pane and in the "Synonyms" submenu of the canvas's context menu.

#include "doc/document.h"
#include "ui/frame/document_tabs.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {
struct Session;
}

namespace calvera::ui {

struct AppState;

struct SynonymTarget {
    std::string word;  // 1 to 512 bytes, no white space or control character
    doc::Pos start;
    doc::Pos end;  // same story and paragraph as start, start plus the word's length

    friend bool operator==(const SynonymTarget&, const SynonymTarget&) = default;
};

struct SynonymEntry {
    std::string word;
    std::string source;  // "builtin" for the built-in thesaurus
    bool right_to_left = false;

    friend bool operator==(const SynonymEntry&, const SynonymEntry&) = default;
};

// The selected word, or the word at the caret when nothing is selected; trailing spaces of a
// selection are left out. None for a selection across paragraphs or more than one word.
[[nodiscard]] std::optional<SynonymTarget> synonym_target(const engine::Session& session);
// The alternatives the thesaurus gives for the target; empty when it knows none.
[[nodiscard]] std::vector<SynonymEntry> lookup_alternatives(AppState& state, const SynonymTarget& target);
// Puts `replacement` in place of `target` as one step, the word's formatting kept. Fails with
// "stale synonym selection" (translated) when the word is no longer there, and with the editing
// command's own error otherwise, the selection then as it was.
[[nodiscard]] TabResult replace_with_synonym(AppState& state, const SynonymTarget& target, std::string_view replacement);

// The interface's own "review.thesaurus" without a word: opens the Thesaurus pane.
[[nodiscard]] std::optional<TabResult> thesaurus_command(AppState& state, std::string_view id, const json::Value& params);
void open_thesaurus(AppState& state);
[[nodiscard]] bool thesaurus_pane_open(const AppState& state);
// The pane's body, drawn by the side-pane host. Records "thesaurus.entry:<word>" for each
// alternative.
void thesaurus_pane(AppState& state);

// The "Synonyms" submenu of the context menu: the alternatives, a click replacing the word, and
// "Thesaurus…". Draws nothing without a target. True when an entry was chosen this frame (the
// caller closes the menu); the choice is carried out by `run_synonyms_menu_choice` after that.
[[nodiscard]] bool synonyms_menu(AppState& state, bool rtl);
void run_synonyms_menu_choice(AppState& state);

}

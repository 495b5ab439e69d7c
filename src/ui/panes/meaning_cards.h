#pragma once

// The meanings section of the i'rab panel: one card a sense of the word, a draft marked as one,
// with its register, its examples under "Details", and a way to report it as wrong.

#include "engine/cmd/review/arabic_synonyms.h"

#include <filesystem>
#include <string_view>

namespace calvera::ui {

struct AppState;
struct ArabicSynonymsAnswer;
struct ThemePalette;

// Rare and classical senses stay hidden until the user asks for them; a register is read as
// words (letters and digits of any script), so "neo-classical" hides and "classically" does not.
[[nodiscard]] bool meaning_visible(std::string_view register_, bool show_rare_and_classical);

// The English name of a register, to be translated; empty for one without a name, which the card
// then leaves out.
[[nodiscard]] std::string_view register_label(std::string_view register_);

// Beside the tashkeel learning file in the per-user data folder; not created here.
[[nodiscard]] std::filesystem::path meaning_reports_folder();

// Draws the section for `word` at the cursor: the heading and the cards, "Analysing…" while the
// lookup runs, or why there is nothing to show.
void meaning_cards(AppState& state, const ArabicSynonymsAnswer& answer, std::string_view word, const ThemePalette& palette,
                   bool rtl);

}

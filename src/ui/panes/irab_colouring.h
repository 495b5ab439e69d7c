#pragma once

// The i'rab view on the page: each analysed Arabic word of the body in the colour of its word
// parts, of its role, or in its parts' colours with its role's underline, as the view's layer
// says. The page painter takes the spans; the analyses are the i'rab view's, asked for here and
// never waited on.

#include "engine/cmd/view/irab_analysis.h"
#include "layout/paint/draw_item.h"

#include <optional>
#include <string>

namespace calvera::engine {
struct Session;
}

namespace calvera::ui {

// The most body paragraphs coloured: the view asks for no more analyses at a time.
inline constexpr std::size_t kIrabColouredParagraphs = 128;

// The key of the role palette a word is coloured by: its role, or, for a word the rules give no
// case-bearing role, its word class ("Fiil" for a verb, "Harf" for a particle). None for a word
// the rules leave open.
[[nodiscard]] std::optional<std::string> irab_colour_code(const engine::IrabWordRow& row);

// The spans of the body's Arabic paragraphs whose analyses are in; none while the view is off.
[[nodiscard]] std::optional<layout::paint::RoleColouring> irab_page_colours(const engine::Session& session);
// True while a paragraph the page asked for still waits for its analysis.
[[nodiscard]] bool irab_page_waiting();

}

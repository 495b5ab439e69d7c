#pragma once

// Whether paper gets the page's own background (its colour and its picture). The canvas always
// shows it; printing and the print preview leave it off unless the user asked for it in Options,
// because a coloured page costs a sheet's worth of ink and is rarely meant for paper.

#include "doc/document.h"
#include "ui/state/ui_state.h"

#include <cstdint>

namespace calvera::ui {

enum class PageBackground : std::uint8_t { LeftOff, Printed };

[[nodiscard]] PageBackground printed_page_background(const UiState& ui);

// The document as it goes to paper: unchanged when the background is printed, else without its
// page colour and page picture (the blocks are shared, so the copy costs pointers).
[[nodiscard]] doc::Document document_for_paper(const doc::Document& document, PageBackground background);

}

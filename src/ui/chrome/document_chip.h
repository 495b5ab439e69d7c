#pragma once

// The documents bar in its short form: a chip for the active document (its name, the unsaved dot
// and a close box) and, when others are open, a button with their count that lists them, newest
// edit first, with the few actions a user wants there (new, open, back to all tabs). It takes the
// place of the tabs while one document is open, or while the user has collapsed them.

#include "ui/chrome/documents_bar.h"
#include "ui/frame/app_state.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

inline constexpr std::size_t kChipTitleChars = 60;
inline constexpr float kChipSlotHeight = 30;
inline constexpr float kOthersButtonWidth = 46;

// Whether the bar shows the chip: one document, or the tabs collapsed.
[[nodiscard]] bool documents_bar_shows_chip(const AppState& state, std::size_t documents);

// The first 60 characters of a name, cut without an ellipsis.
[[nodiscard]] std::string document_chip_title(std::string_view name);

// The chip's width for a title `title_width` wide in an area `available` wide: the title plus 72,
// held to 116–260, then kept 52 short of the area but never under 60.
[[nodiscard]] float document_chip_width(float title_width, float available);

// Every row but the active one: those with a last edit first, the newest first, then the rest; rows
// with equal keys keep their order.
[[nodiscard]] std::vector<DocumentsRow> other_open_documents(const std::vector<DocumentsRow>& rows,
                                                             std::uint64_t active_id);

// A row's hover text in the list: the local time of day ("14:05") of its last edit when that was
// less than a day before `now_ms` (an edit ahead of now counts as now), else empty.
[[nodiscard]] std::string other_document_hover_text(std::int64_t now_ms, const std::optional<std::int64_t>& last_edit_ms);

// The width the chip and, when others are open, the count button after it take in an area
// `available` wide; 0 when no row is active.
[[nodiscard]] float document_chip_row_width(const std::vector<DocumentsRow>& rows, float available);

// Draws the chip and the count button from `start` (the leading edge, its right in Arabic) in a
// row whose top is `top`, with `available` room, into the current window; records "doc.chip",
// "doc.chip.close", "doc.others" and, while the list is open, "doc.other:" and "doc.other.close:"
// with the tab id, "doc.others.new", "doc.others.open" and "doc.others.tabs". Returns what was
// asked for; "Show all as tabs" is carried out here.
[[nodiscard]] std::optional<DocumentsAction> draw_document_chip(AppState& state, const std::vector<DocumentsRow>& rows,
                                                                float start, float top, float available, bool enabled,
                                                                std::int64_t now_ms);

}

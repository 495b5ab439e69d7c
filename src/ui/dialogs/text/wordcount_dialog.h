#pragma once

// The Word Count dialog: the statistics "review.wordCount" answers (pages, words, characters with
// and without spaces, paragraphs, lines) for the selection or the whole document, and whether text
// boxes and notes are counted. Its form is the statistics object itself; ticking the box counts
// again. Counting changes nothing in the document.

#include "ui/dialogs/dialog.h"

#include <array>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

struct WordCountRow {
    std::string_view label;  // English; shown translated
    std::string_view key;    // of the statistics object
};
[[nodiscard]] const std::array<WordCountRow, 6>& word_count_rows();
// The value of one statistic as JSON text (a number prints as its digits); empty when missing.
[[nodiscard]] std::string word_count_value(const json::Value& statistics, std::string_view key);

// Counts with the text boxes included or not; none (no dialog) when the count is refused.
[[nodiscard]] std::optional<Dialog> word_count_dialog_open(AppState& state, std::optional<bool> include_text_boxes = std::nullopt);
bool word_count_dialog_body(AppState& state, Dialog& dialog);

}

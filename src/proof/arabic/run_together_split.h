#pragma once

// Arabic words typed without their space ("فيالبيت") are rejected whole although every piece is a
// word. This search cuts a rejected word into two to four pieces the dictionary accepts and
// offers the best three cuts, each written with single spaces. The work is bounded by the number
// of distinct pieces asked about and by wall-clock time, so a long word never stalls the worker.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof::arabic {

// One verdict per piece (true = a correct word), in order; none when the checker failed.
using PieceChecker = std::function<std::optional<std::vector<bool>>(std::span<const std::string> pieces)>;
using SplitClock = std::function<std::chrono::steady_clock::time_point()>;

inline constexpr std::size_t kMaxSplitWordBytes = 256;
inline constexpr std::size_t kMinSplitLetters = 5;
inline constexpr std::size_t kMaxSplitLetters = 40;
inline constexpr std::size_t kMaxSplitPieces = 4;
inline constexpr std::size_t kMaxPiecesChecked = 780;
inline constexpr std::size_t kPiecesPerBatch = 80;
inline constexpr std::chrono::milliseconds kSplitBudget{1500};
inline constexpr std::size_t kMaxSplitSuggestions = 3;

// Zero to three splits; none when the checker failed (or the piece budget ran out) before any
// split was complete. Running out of time is not a failure: the splits found so far are returned.
[[nodiscard]] std::optional<std::vector<std::string>> run_together_split_suggestions(
    std::string_view word, const PieceChecker& checker, const SplitClock& now = {});
// The same search with its time budget running from `started`, a moment the caller took before
// work of its own on the same word.
[[nodiscard]] std::optional<std::vector<std::string>> run_together_split_since(
    std::string_view word, const PieceChecker& checker, const SplitClock& now,
    std::chrono::steady_clock::time_point started);

}

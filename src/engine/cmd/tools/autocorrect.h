#pragma once

// AutoCorrect: the built-in corrections and abbreviations, the lookup of one word, the lists the
// user sees, the clean-up of loaded preferences, and the correction of the word in front of the
// caret when a separator is typed or Enter pressed.

#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "engine/options.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::engine {

struct Session;

struct BuiltinCorrection {
    std::string_view from;
    std::string_view to;
};

// The user's entries first, then the built-in ones the user kept; `include_words` false skips the
// built-in corrections of whole words (languages other than English).
[[nodiscard]] std::optional<std::string> autocorrect_lookup(const AutoCorrectPrefs& prefs, std::string_view word,
                                                            bool include_words);
[[nodiscard]] std::vector<std::string> effective_autocorrect_exceptions(const AutoCorrectPrefs& prefs);
[[nodiscard]] std::vector<std::pair<std::string, std::string>> effective_autocorrect_entries(
    const AutoCorrectPrefs& prefs);
inline constexpr std::size_t kMaxAutoCorrectEntries = 10000;
[[nodiscard]] AutoCorrectPrefs sanitize_autocorrect_prefs(AutoCorrectPrefs prefs);

// 1 to 9 ASCII digits and the lower-case English suffix of that number: 1st, 12th, 23rd.
[[nodiscard]] bool is_english_ordinal(std::string_view text);
// Whether a new sentence starts after the text in front of a word.
[[nodiscard]] bool ends_sentence(std::string_view before, const std::vector<std::string>& exceptions);

enum class AutoCorrectForm : bool { Typed, Enter };
// Corrects the word in front of the caret: after a typed separator, or at the caret for Enter.
[[nodiscard]] Result<void> autocorrect_at_caret(Session& session, AutoCorrectForm form);

// Case mapping of whole texts, with full, context-sensitive mappings (final sigma, sharp s).
[[nodiscard]] std::string utf8_upper(std::string_view text);
[[nodiscard]] std::string utf8_lower(std::string_view text);

// "tools.autocorrect": reads and changes the session's AutoCorrect preferences.
[[nodiscard]] std::span<const CommandSpec> autocorrect_commands();

}

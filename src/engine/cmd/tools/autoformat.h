#pragma once

// AutoFormat as you type: curly quotes, dashes, automatic lists, AutoCorrect after a separator,
// and at Enter sample text, border lines and one-row tables. Every change made after the typed
// character is one undo step, "AutoFormat", whose undo leaves the text as typed.

#include "doc/document.h"
#include "engine/command_error.h"
#include "json/value.h"

#include <optional>
#include <string>
#include <string_view>

namespace calvera::engine {

struct Session;

inline constexpr std::string_view kAutoFormatLabel = "AutoFormat";

// The curly quote for a typed straight one, else the text unchanged.
[[nodiscard]] std::string replace_typed_quote(const Session& session, std::string_view typed);
// After a typed space or punctuation mark.
[[nodiscard]] Result<void> after_typing(Session& session, char32_t typed);
// "=rand()" or "=lorem()" with the caret at the paragraph's end: the sample text, or none when the
// paragraph is no such request.
[[nodiscard]] std::optional<Result<json::Value>> expand_sample_text(Session& session);
// A border line or a plus-and-hyphen table at Enter; none when neither applies.
[[nodiscard]] std::optional<Result<json::Value>> autoformat_at_enter(Session& session, const doc::Pos& at);

}

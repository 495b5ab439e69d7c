#pragma once

// Character formatting: which text a formatting command acts on (the selection, the word at the
// caret, or the typing properties between words), how one property edit reaches it, what
// formatting it has now, and the "format." command list.

#include "doc/document.h"
#include "doc/paragraph.h"
#include "doc/props/resolved.h"
#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "json/value.h"

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace calvera::engine {

struct Session;
struct Selection;

using PosRange = std::pair<doc::Pos, doc::Pos>;  // start before end

enum class KeepCollapsed : bool { No, Yes };

inline constexpr std::size_t kMaxCollectedFormats = 10000;

// The ranges with clamped ends that lie within one paragraph; collapsed ones only when asked.
[[nodiscard]] std::vector<PosRange> single_paragraph_ranges(const doc::Document& document,
                                                            const std::vector<Selection>& ranges,
                                                            KeepCollapsed keep_collapsed);
// ASCII letters and digits, Unicode letters and numbers, the apostrophe and the low line.
[[nodiscard]] bool is_word_char(char32_t c);
// The selection, or the word around a caret inside a word; none for a caret between words.
[[nodiscard]] std::optional<PosRange> selection_or_word_range(const Session& session);
// Applies the edit to the cells of a cell selection, the range, or the typing properties at a caret
// between words; answers the selection, which it leaves as it is.
[[nodiscard]] Result<json::Value> for_each_selected_paragraph(Session& session, const doc::CharPropsEdit& edit);
// One effective format per run the target touches; never empty, and bounded a little above
// kMaxCollectedFormats.
[[nodiscard]] std::vector<doc::ResolvedRunFormat> collect_selection_formats(const Session& session);

[[nodiscard]] std::span<const CommandSpec> format_commands();

}

#pragma once

// The case-ending tester as the commands run it: on a worker thread of its own that the caller
// joins, over one paragraph's text; and "Apply Ending Suggestion", which writes the ending the
// tester proposes for one word.

#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "engines/cv-grammar/tester/case_tester.h"
#include "json/value.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace calvera::engine {

struct Session;

// Where the tester finds its data; by default (and after setting none) the installation's places.
void set_tester_sources(std::optional<cvgrammar::tester::TesterSources> sources);

// The tester's result for the text (at most 32768 bytes), run on the "tester-case-endings" thread.
[[nodiscard]] Result<json::Value> tester_case_endings(Session& session, std::string_view text);

// The same result on the calling thread, for a worker that runs the tester beside its own work.
[[nodiscard]] tl::expected<json::Value, std::string> tester_case_report(const std::string& text);

// A word of a paragraph: byte offsets and the text between them.
struct WordSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string_view word;
};
// Whether a stored row is the one of this word: its "start" and "end" unsigned integers equal to
// the span's (a number written as a float is not a position) and its "word" the same bytes.
[[nodiscard]] bool span_entry_matches(const json::Value& entry, const WordSpan& span);

// "review.testerCaseApply".
[[nodiscard]] Result<json::Value> tester_case_apply(Session& session, const json::Value& params);
[[nodiscard]] std::span<const CommandSpec> tester_case_commands();

}

#pragma once

// The structure questions agents ask of the open document: the whole document as data
// ("document.inspect") and one paragraph with its effective formatting ("document.paragraph").
// The inspection keeps to fixed numbers of blocks and runs, so that a hostile document cannot make
// its answer grow without end.

#include "doc/document.h"
#include "engine/command_error.h"
#include "json/value.h"

#include <cstddef>

namespace calvera::engine {

struct Session;

inline constexpr std::size_t kMaxInspectedBlocks = 2000;
inline constexpr std::size_t kMaxInspectedRuns = 50;
// A cell's column span as the inspection counts it: 0 as 1, anything above 63 as 63.
inline constexpr std::uint32_t kMaxCountedSpan = 63;

// The character formatting of the selected text (a value where every collected run agrees, null
// where they differ; a flag where every run has it) and the paragraph style at the focus: the
// "format" of the selection report.
[[nodiscard]] json::Value formatting_state_json(const Session& session);

// The greater of the grid's columns and the widest row, spans clamped as above.
[[nodiscard]] std::uint64_t table_column_count(const doc::Table& table);

[[nodiscard]] Result<json::Value> document_inspect(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> document_paragraph(Session& session, const json::Value& params);

}

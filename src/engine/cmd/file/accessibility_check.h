#pragma once

// The accessibility checker: what would stop a reader who uses assistive technology from following
// the document (objects without alternative text or out of the reading order, empty paragraphs as
// spacing, gaps in the heading outline, undescriptive links, low contrast, tables without a
// description, header row or with spacing rows, columns and merged cells, no title). It only reads.

#include "doc/document.h"
#include "engine/command_spec.h"
#include "json/value.h"

#include <span>
#include <vector>

namespace calvera::engine {

inline constexpr std::size_t kMaxCollectedAccessibilityIssues = 1000;
inline constexpr std::size_t kMaxAccessibilityIssues = 500;

// The issues, errors first, then warnings, then tips, each in document order; at most 500.
[[nodiscard]] std::vector<json::Value> run_accessibility_check(const doc::Document& document);
// The WCAG 2 contrast of two colours, from 1 to 21.
[[nodiscard]] double contrast_ratio(const doc::Rgb& foreground, const doc::Rgb& background);

// file.accessibility.
[[nodiscard]] std::span<const CommandSpec> accessibility_commands();

}

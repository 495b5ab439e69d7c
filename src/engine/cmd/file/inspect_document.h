#pragma once

// Inspect Document: what a document carries that its author may not mean to pass on (comments,
// tracked changes, the people named in its properties, hidden text, headers and footers), and
// the removal of any of them in one step.

#include "doc/document.h"
#include "engine/command_spec.h"
#include "json/value.h"

#include <span>
#include <vector>

namespace calvera::engine {

struct HiddenSpan {
    doc::StoryRef story;
    doc::BlockPath path;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool entire_paragraph = false;  // the text and the paragraph mark are hidden together

    friend bool operator==(const HiddenSpan&, const HiddenSpan&) = default;
};

// Every stretch of hidden text, the body first, then the parts by id.
[[nodiscard]] std::vector<HiddenSpan> scan_hidden_text(const doc::Document& document);
// The places whose hidden text the scan cannot reach: tables whose style hides text, and objects
// kept verbatim from the source file that hold hidden text.
[[nodiscard]] std::vector<json::Value> find_uninspectable_hidden(const doc::Document& document);
// A story, a paragraph and a byte range as the reports show them.
[[nodiscard]] json::Value location_json(const doc::Document& document, doc::StoryRef story, const doc::BlockPath& path,
                                        std::uint64_t start, std::uint64_t end);

// file.inspect.
[[nodiscard]] std::span<const CommandSpec> inspect_commands();

}

#pragma once

// Moving the caret past the citation after it, as a writer does after inserting one, and the one
// test that tells citation and bibliography fields from other fields.

#include "doc/document.h"
#include "engine/command_spec.h"

#include <span>
#include <string_view>
#include <vector>

namespace calvera::engine {

// CITATION and BIBLIOGRAPHY fields, and the ADDIN fields of the reference managers (Zotero, CSL,
// EndNote, Mendeley), in any case.
[[nodiscard]] bool is_citation_field_code(std::string_view instruction);

// The citations of a story, by start in document order: each field between start and end markers
// that is a citation, up to just after its end marker, and each single field object that is one.
struct CitationSpan {
    doc::Pos start;
    doc::Pos end;
};
[[nodiscard]] std::vector<CitationSpan> story_citations(const doc::Document& document, doc::StoryRef story);

[[nodiscard]] std::span<const CommandSpec> past_citation_commands();

}

#pragma once

// Moving the caret past the citation after it, as a writer does after inserting one, and the one
// test that tells citation and bibliography fields from other fields.

#include "engine/command_spec.h"

#include <span>
#include <string_view>

namespace calvera::engine {

// CITATION and BIBLIOGRAPHY fields, and the ADDIN fields of the reference managers (Zotero, CSL,
// EndNote, Mendeley), in any case.
[[nodiscard]] bool is_citation_field_code(std::string_view instruction);

[[nodiscard]] std::span<const CommandSpec> past_citation_commands();

}

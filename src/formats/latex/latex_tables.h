#pragma once

// The fixed vocabularies of the LaTeX reader's text mode.

#include <optional>
#include <string>
#include <string_view>

namespace calvera::formats::latex {

// The combining mark of a one-character accent command ("'" acute, "c" cedilla, ...).
[[nodiscard]] std::optional<char32_t> accent_mark(std::string_view name);
// The base and the mark as one precomposed letter where LaTeX users expect one; otherwise both.
[[nodiscard]] std::string compose_accent(char32_t base, char32_t mark);
// Commands skipped together with their arguments.
[[nodiscard]] bool is_ignorable_command(std::string_view name);

}

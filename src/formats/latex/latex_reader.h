#pragma once

// LaTeX source into the document model. This is a structural reader, not a TeX engine: the source is
// split into tokens, the title and author are taken from the preamble, and the body becomes the flow
// model that every text format hands to the builder. Macros are never expanded (definitions are
// skipped with their arguments), no file is ever read, and every nesting is bounded, so hostile
// input ends in time with a document.

#include "formats/flow/flow_model.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Declared only: the model's document header is large, and most users of this one (the tests
// above all) never touch a whole document.
namespace calvera::doc {
struct Document;
}

namespace calvera::formats::latex {

inline constexpr std::size_t kMaxLatexInput = 32 * 1024 * 1024;
// Groups, styled arguments, headings and environments nest at most this deep as such; deeper
// content is read as plain text.
inline constexpr std::size_t kMaxLatexDepth = 32;

enum class LatexTokenKind : std::uint8_t {
    Command,
    BeginGroup,
    EndGroup,
    Text,
    ParBreak,
    AlignTab,
    Tie,
    Math,
    VerbatimEnv,
    Verb,
    Begin,
    End,
};

struct LatexToken {
    LatexTokenKind kind = LatexTokenKind::Text;
    std::string text;      // command or environment name, text, math source or verbatim body
    bool display = false;  // Math only

    friend bool operator==(const LatexToken&, const LatexToken&) = default;
};

[[nodiscard]] doc::Document read_latex(std::span<const std::uint8_t> bytes);
[[nodiscard]] flow::FlowDoc parse_latex_document(std::string_view text);
[[nodiscard]] std::vector<LatexToken> tokenize_latex(std::string_view text);

// The plain text of tokens, trimmed: symbols as their characters, unknown commands as written.
[[nodiscard]] std::string tokens_to_plain_text(std::span<const LatexToken> tokens);

// The replacement text of a text-mode symbol command; none for a name that is not one.
[[nodiscard]] std::optional<std::string_view> text_symbol(std::string_view name);
// The size a size command sets, points; 0 for "normalsize".
[[nodiscard]] std::optional<float> font_size_for_name(std::string_view name);
[[nodiscard]] std::optional<doc::Rgb> parse_latex_colour(std::optional<std::string_view> model, std::string_view text);

struct ColumnSpec {
    std::size_t columns = 0;
    std::vector<float> widths;  // filled only when every column has an explicit width
};
[[nodiscard]] ColumnSpec parse_column_spec(std::string_view spec, std::size_t depth);

}

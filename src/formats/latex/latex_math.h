#pragma once

// Equations between LaTeX and the linear equation text of the document model. The writer side turns
// linear text into LaTeX math; the reader side tokenizes LaTeX math and converts it to linear text.
// Both share one symbol table. Nothing here fails: unknown commands survive as text, and nesting is
// bounded, degrading to plain text beyond the bound.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats::latex {

// How deep the writer direction nests converted groups before it copies them as plain text.
inline constexpr std::size_t kMaxLinearNesting = 32;
// The reader direction's deepest level at which commands and groups are still converted.
inline constexpr std::size_t kMaxMathDepth = 31;

enum class MathTokenKind : std::uint8_t { MathCommand, OpenBrace, CloseBrace, OpenBracket, CloseBracket, MathChar };

struct LatexMathToken {
    MathTokenKind kind = MathTokenKind::MathChar;
    std::string name;  // MathCommand only
    char32_t ch = 0;   // MathChar only; every white-space character is a space

    friend bool operator==(const LatexMathToken&, const LatexMathToken&) = default;
};

enum class OptionMode : std::uint8_t { Off, On };

// The symbol table from name to character, then the aliases.
[[nodiscard]] std::optional<char32_t> latex_symbol_char(std::string_view name);
// The name of the first symbol-table entry for the character.
[[nodiscard]] std::optional<std::string_view> latex_symbol_name(char32_t ch);
[[nodiscard]] bool is_latex_function_name(std::string_view name);

// For each opening character the index of its closing partner; empty elsewhere.
[[nodiscard]] std::vector<std::optional<std::size_t>> match_brackets(std::u32string_view chars, char32_t open,
                                                                    char32_t close);

[[nodiscard]] std::string math_linear_to_latex(std::string_view linear, std::size_t depth);
[[nodiscard]] std::string math_plain_fallback(std::u32string_view text);

[[nodiscard]] std::vector<LatexMathToken> tokenize_latex_math(std::string_view source);

// Converts from `position` up to `end`, stopping before a CloseBrace (and, in option mode, before a
// CloseBracket) at its own level; `position` is left where it stopped.
[[nodiscard]] std::string latex_math_tokens_to_linear(std::span<const LatexMathToken> tokens, std::size_t end,
                                                      std::size_t& position, std::size_t depth, OptionMode mode);
[[nodiscard]] std::string read_math_argument(std::span<const LatexMathToken> tokens, std::size_t end,
                                             std::size_t& position, std::size_t depth);
[[nodiscard]] std::optional<std::string> read_math_optional(std::span<const LatexMathToken> tokens,
                                                            std::size_t end, std::size_t& position,
                                                            std::size_t depth);

// A single character or a run of digits as it is; anything else in parentheses.
[[nodiscard]] std::string linear_math_operand(std::string_view text);

// A whole math source (without its delimiters) to linear text with single spaces between words.
[[nodiscard]] std::string latex_math_to_linear(std::string_view source);

// The pieces between runs of Unicode white space; empty pieces are left out.
[[nodiscard]] std::vector<std::string> whitespace_words(std::string_view text);
[[nodiscard]] std::string collapse_whitespace(std::string_view text);

}

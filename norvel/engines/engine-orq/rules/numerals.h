#pragma once

#include "engines/engine-orq/text/outcome.h"
#include "engines/engine-orq/text/token.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The numeral list and the value of a written-out number word or a run of digits.
namespace calvera::orq::rules {

enum class FormGender : std::uint8_t { Masculine = 0, Feminine = 1, Neither = 2 };

struct NumberWord {
    std::vector<text::LetterCell> cells;
    std::string bare;
    std::uint32_t value = 0;
    FormGender form_gender = FormGender::Neither;
};

struct NumeralVerdict {
    text::Truth truth = text::Truth::Unknown;
    std::uint64_t value = 0;
    std::uint8_t gender = 2;  // 0 masculine, 1 feminine, 2 unknown
    std::string_view reason;
};

// The embedded list in the closed lists' TSV layout (68 rows; the compounds 11 to 19 are skipped).
[[nodiscard]] std::string_view numeral_list_text();
[[nodiscard]] std::optional<std::vector<NumberWord>> parse_number_words(std::string_view text);
// The process-wide list, parsed once on first use; empty when the text did not parse.
[[nodiscard]] const std::vector<NumberWord>& number_words();
// The list entries the word matches: same letters, and every mark typed before the last letter also
// on that letter of the entry (the case ending is not compared).
[[nodiscard]] std::vector<const NumberWord*> matching_number_words(std::string_view word);
struct UnitValue {
    bool is_unit = false;  // 1 to 9
    std::uint32_t value = 0;
};
[[nodiscard]] UnitValue number_word_value(std::string_view word);
[[nodiscard]] std::optional<NumeralVerdict> digit_run_value(std::string_view word);
[[nodiscard]] bool is_listed_number_bare(std::string_view bare);

}

/*
 * Turns a numeral mode's name into its value, settles the system mode by the locale's language and
 * builds the options for printing. Parsing accepts only whole names in any letter case, and an
 * unknown name gives no value.
 */
#include "layout/layout_options.h"

#include "base/case_map.h"
#include "base/utf8.h"

#include <algorithm>
#include <string>

namespace calvera::layout {

namespace {

// The position of a name is cast to NumeralMode, so the order must follow the enumerators:
// "context" at index 2 becomes the value 2.
constexpr std::array<std::string_view, 5> kNumeralModeNames = {"arabic", "hindi", "context", "system", "stored"};
// Languages written with Arabic-Indic digits.
constexpr std::array<std::string_view, 7> kHindiDigitLanguages = {"ar", "fa", "ur", "ps", "sd", "ku", "ckb"};

}

std::optional<NumeralMode> parse_numeral_mode(std::string_view text)
{
    // Full Unicode lower-casing: "HİNDİ" must not become "hindi" through an ASCII shortcut, and the
    // Kelvin sign is not a k.
    const std::string lower = base::unicode_lower(text);
    const auto it = std::find(kNumeralModeNames.begin(), kNumeralModeNames.end(), lower);
    if (it == kNumeralModeNames.end())
        return std::nullopt;
    return static_cast<NumeralMode>(it - kNumeralModeNames.begin());
}

NumeralMode resolve_numeral_mode(NumeralMode mode, std::optional<std::string_view> locale_name)
{
    if (mode != NumeralMode::System)
        return mode;
    if (!locale_name)
        return NumeralMode::Arabic;
    // Without a separator, find_first_of gives npos and substr takes the whole name: "ar_EG.UTF-8"
    // and "AR" both become "ar".
    const std::string language = base::to_ascii_lower(locale_name->substr(0, locale_name->find_first_of("-.@_")));
    if (language.empty())
        return NumeralMode::Arabic;
    const bool hindi =
        std::find(kHindiDigitLanguages.begin(), kHindiDigitLanguages.end(), language) != kHindiDigitLanguages.end();
    return hindi ? NumeralMode::Hindi : NumeralMode::Arabic;
}

LayoutOptions print_layout_options(NumeralMode numeral_mode)
{
    // The other options keep their defaults, and System is passed on unresolved.
    LayoutOptions options;
    options.numeral_mode = numeral_mode;
    return options;
}

}

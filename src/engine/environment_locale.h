#pragma once

#include "engine/locale.h"

#include <optional>
#include <string>
#include <string_view>

namespace calvera::engine {

// The locale texts both programs build their sessions with, read from the environment in the POSIX
// order of precedence. The engine's locale is parse_locale(base) with the paper and
// measurement categories applied over it.
struct LocaleTexts {
    std::string base;                        // may be empty: the default locale
    std::optional<std::string> paper;        // LC_PAPER, when it counts
    std::optional<std::string> measurement;  // LC_MEASUREMENT, when it counts
};

// False for the texts that name no real locale: empty after trimming, "c", "C", "posix" in any
// letter case, or beginning with "C." (C.UTF-8).
[[nodiscard]] bool is_usable_locale(std::string_view text);

// SCRIBOVA_REGION when usable (a tag such as "en-US"; then nothing else counts); else LC_ALL when
// usable (and then nothing else counts); else LC_NUMERIC, LANG, then the first of the user's
// preferred locales (LANGUAGE's list, then LC_MESSAGES); LC_PAPER and LC_MEASUREMENT on top. A
// variable that is not valid UTF-8 counts as absent. Nothing is kept between calls.
[[nodiscard]] LocaleTexts environment_locale_texts();

// "ar_SA.UTF-8" gives language "ar" and region "SA", the text being cut at its first "." or "@";
// "en" gives en / US, and a text that names no locale (empty, "C", "POSIX", "C.UTF-8", unreadable)
// gives the default locale, en / US. Both preferences stay open.
[[nodiscard]] Locale parse_locale(std::string_view text);
// The base locale with the paper of LC_PAPER's region and the measurement of LC_MEASUREMENT's
// region, for each that is given; an absent one leaves the base's preference as it is.
[[nodiscard]] Locale apply_locale_categories(Locale base, std::optional<std::string_view> paper,
                                             std::optional<std::string_view> measurement);
// The locale the programs' sessions and conversions are built with, asked afresh each time.
[[nodiscard]] Locale environment_locale();

}

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace calvera::cli {

// The locale texts the command-line program builds its sessions with, read from the environment in
// the POSIX order of precedence. The engine's locale is parse_locale(base) with the paper and
// measurement categories applied over it.
struct CliLocaleTexts {
    std::string base;                        // may be empty: the empty locale
    std::optional<std::string> paper;        // LC_PAPER, when it counts
    std::optional<std::string> measurement;  // LC_MEASUREMENT, when it counts
};

// False for the texts that name no real locale: empty after trimming, "c", "C", "posix" in any
// letter case, or beginning with "C." (C.UTF-8).
[[nodiscard]] bool is_usable_locale(std::string_view text);

// LC_ALL when usable (and then nothing else counts); else LC_NUMERIC, LANG, then the first of the
// user's preferred locales (LANGUAGE's list, then LC_MESSAGES); LC_PAPER and LC_MEASUREMENT on top.
// A variable that is not valid UTF-8 counts as absent. Nothing is kept between calls.
[[nodiscard]] CliLocaleTexts cli_locale_texts();

}

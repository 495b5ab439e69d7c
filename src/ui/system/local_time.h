#pragma once

// Moments as local date and time in the user's locale: the system's time zone and the date and
// time forms of the first locale the user prefers, when the system knows it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

// 1601-01-01 00:00:00 UTC inclusive to 10000-01-01 00:00:00 UTC exclusive, in seconds.
inline constexpr std::int64_t kEarliestLocalTime = -11644473600;
inline constexpr std::int64_t kLatestLocalTimeExclusive = 253402300800;

// The user's preferred locales as the environment gives them, first to last.
struct PreferredLocales {
    std::optional<std::string> language;  // LANGUAGE, a list joined by ":"
    std::optional<std::string> lc_all, lc_messages, lang;
};
[[nodiscard]] PreferredLocales preferred_locales_from_environment();

// The locale name the first preferred locale stands for: its character set and modifier cut off
// and its parts joined by "_" ("ar_SA" of "ar-SA.UTF-8@latin"); empty when there is none.
[[nodiscard]] std::string preferred_locale_name(const PreferredLocales& locales);

// The moment `seconds` (since the Unix epoch) in the local time zone, as the locale named writes
// its preferred date, a space, and its preferred time; a name the system does not know (but for
// "ar" and "en", which stand for ar_SA and en_US) gives the POSIX forms. None out of range.
[[nodiscard]] std::optional<std::string> format_local_time_in(std::int64_t seconds, std::string_view locale_name);

// The same in the user's own preferred locale.
[[nodiscard]] std::optional<std::string> format_local_time(std::int64_t seconds);

}

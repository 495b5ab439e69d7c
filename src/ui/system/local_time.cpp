/*
 * Turns a moment in Unix seconds into date and time text. The environment's locale settings are
 * reduced to one name, a locale for time formatting is opened under that name, and the broken-down
 * local time is written with it. The locale is passed by handle, so the locale of the process
 * stays as it was.
 */
#include "ui/system/local_time.h"

#include "base/env.h"

#include <array>
#include <ctime>

#include <locale.h>

namespace calvera::ui {
namespace {

// A time locale of the system's, released when it goes out of scope.
class TimeLocale {
public:
    explicit TimeLocale(locale_t handle) : m_handle(handle) {}
    ~TimeLocale()
    {
        // freelocale must not be given a null handle, which is what a failed newlocale returns.
        if (m_handle != static_cast<locale_t>(0))
            freelocale(m_handle);
    }
    // A copy would free the same handle twice.
    TimeLocale(const TimeLocale&) = delete;
    TimeLocale& operator=(const TimeLocale&) = delete;
    [[nodiscard]] locale_t handle() const { return m_handle; }

private:
    locale_t m_handle;
};

// The system names its locales with or without the character set: either is taken.
locale_t open_time_locale(const std::string& name)
{
    // For "de_DE" this tries "de_DE.UTF-8", "de_DE.utf8" and then "de_DE", so a UTF-8 form wins
    // when the system has one.
    for (const std::string& candidate : {name + ".UTF-8", name + ".utf8", name}) {
        if (locale_t handle = newlocale(LC_TIME_MASK, candidate.c_str(), static_cast<locale_t>(0)))
            return handle;
    }
    return static_cast<locale_t>(0);
}

// The caller owns the handle, which is null if even the POSIX locale cannot be opened.
locale_t time_locale_for(std::string_view name)
{
    if (name.empty() || name == "C" || name == "POSIX")
        return newlocale(LC_TIME_MASK, "POSIX", static_cast<locale_t>(0));
    if (locale_t known = open_time_locale(std::string(name)))
        return known;
    if (name == "ar" || name == "en") {
        if (locale_t regional = open_time_locale(name == "ar" ? "ar_SA" : "en_US"))
            return regional;
    }
    return newlocale(LC_TIME_MASK, "POSIX", static_cast<locale_t>(0));
}

}

PreferredLocales preferred_locales_from_environment()
{
    return PreferredLocales{base::env::get("LANGUAGE"), base::env::get("LC_ALL"), base::env::get("LC_MESSAGES"),
                            base::env::get("LANG")};
}

std::string preferred_locale_name(const PreferredLocales& locales)
{
    std::string first;
    if (locales.language) {
        const std::string_view list = *locales.language;
        // Without a colon, find gives npos and substr takes the whole value.
        first = std::string(list.substr(0, list.find(':')));
    }
    // An empty variable counts as unset: with LANGUAGE and LC_ALL empty and LANG "de_DE.UTF-8",
    // the result is "de_DE".
    for (const std::optional<std::string>* next : {&locales.lc_all, &locales.lc_messages, &locales.lang}) {
        if (!first.empty())
            break;
        if (*next)
            first = **next;
    }
    // Cuts at whichever mark comes first, so "sr_RS@latin" becomes "sr_RS".
    if (const std::size_t cut = first.find_first_of("@."); cut != std::string::npos)
        first.resize(cut);
    for (char& c : first) {
        if (c == '-')
            c = '_';
    }
    return first;
}

std::optional<std::string> format_local_time_in(std::int64_t seconds, std::string_view locale_name)
{
    if (seconds < kEarliestLocalTime || seconds >= kLatestLocalTimeExclusive)
        return std::nullopt;
    const std::time_t moment = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&moment, &local))
        return std::nullopt;
    // Held by the wrapper so that every return below releases it.
    const TimeLocale locale(time_locale_for(locale_name));
    if (locale.handle() == static_cast<locale_t>(0))
        return std::nullopt;
    std::array<char, 256> text{};
    const std::size_t length = strftime_l(text.data(), text.size(), "%x %X", &local, locale.handle());
    return std::string(text.data(), length);
}

std::optional<std::string> format_local_time(std::int64_t seconds)
{
    return format_local_time_in(seconds, preferred_locale_name(preferred_locales_from_environment()));
}

}

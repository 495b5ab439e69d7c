#include "engine/environment_locale.h"

#include "base/env.h"
#include "base/utf8.h"
#include "layout/units.h"

namespace calvera::engine {

namespace {

std::optional<std::string> usable(std::string_view name)
{
    auto value = base::env::get_utf8(name);
    if (value && is_usable_locale(*value))
        return value;
    return std::nullopt;
}

// The platform's list of preferred locales: GNU gettext's LANGUAGE (colon-separated, in order of
// preference), then the messages category. Not judged for usability.
std::optional<std::string> first_preferred_locale()
{
    if (auto list = base::env::get_utf8("LANGUAGE")) {
        std::string_view rest = *list;
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const auto entry = rest.substr(0, colon);
            if (!entry.empty())
                return std::string(entry);
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
    }
    if (auto messages = base::env::get_utf8("LC_MESSAGES"); messages && !messages->empty())
        return messages;
    return std::nullopt;
}

}

bool is_usable_locale(std::string_view text)
{
    const auto trimmed = base::trim_whitespace(text);
    if (trimmed.empty() || trimmed == "c" || trimmed == "C" || base::equals_ignore_ascii_case(trimmed, "posix"))
        return false;
    return !trimmed.starts_with("C.");
}

Locale parse_locale(std::string_view text)
{
    // One reading of locale names for the whole program: the layout's, which gives en / US for
    // the texts that name no locale, so that a machine without one gets the paper of the default
    // locale rather than none.
    layout::Locale parsed = layout::parse_locale(text);
    return Locale{.language = std::move(parsed.language), .region = std::move(parsed.region)};
}

Locale apply_locale_categories(Locale base, std::optional<std::string_view> paper,
                               std::optional<std::string_view> measurement)
{
    if (paper)
        base.paper = is_letter_region(parse_locale(*paper).region) ? Paper::Letter : Paper::A4;
    if (measurement)
        base.measurement = is_us_measurement_region(parse_locale(*measurement).region)
                               ? Measurement::UsCustomary
                               : Measurement::Metric;
    return base;
}

Locale environment_locale()
{
    const auto texts = environment_locale_texts();
    return apply_locale_categories(parse_locale(texts.base), texts.paper, texts.measurement);
}

LocaleTexts environment_locale_texts()
{
    // The command-line program's own override, so that conversions come out alike on every
    // machine; the desktop program's start-up removes it.
    if (auto region = usable("SCRIBOVA_REGION"))
        return {std::move(*region), std::nullopt, std::nullopt};
    if (auto all = usable("LC_ALL"))
        return {std::move(*all), std::nullopt, std::nullopt};
    LocaleTexts texts;
    if (auto numeric = usable("LC_NUMERIC"))
        texts.base = std::move(*numeric);
    else if (auto lang = usable("LANG"))
        texts.base = std::move(*lang);
    else if (auto preferred = first_preferred_locale())
        texts.base = std::move(*preferred);
    texts.paper = usable("LC_PAPER");
    texts.measurement = usable("LC_MEASUREMENT");
    return texts;
}

}

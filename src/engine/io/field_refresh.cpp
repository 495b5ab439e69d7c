#include "engine/io/field_refresh.h"

#include "base/utf8.h"
#include "doc/edit/story_walks.h"
#include "doc/inline_object.h"

#include <array>
#include <chrono>
#include <variant>

namespace calvera::engine {

namespace {

constexpr std::string_view kDefaultDatePicture = "M/d/yyyy";
constexpr std::string_view kDefaultTimePicture = "h:mm am/pm";

constexpr std::array<std::string_view, 12> kMonthNames = {"January", "February", "March",     "April",
                                                          "May",     "June",     "July",      "August",
                                                          "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kDayNames = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                       "Friday", "Saturday", "Sunday"};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string two_digits(std::uint32_t value)
{
    return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

std::string number(std::uint32_t value, std::size_t run) { return run >= 2 ? two_digits(value) : std::to_string(value); }

std::string_view meridiem(const UtcTime& time) { return time.hour < 12 ? "AM" : "PM"; }

// "DATE" or "TIME" from the instruction's first word, leading "=" signs dropped; else none.
std::optional<std::string_view> date_time_field_name(std::string_view instruction)
{
    std::size_t i = 0;
    while (i < instruction.size() && is_space(instruction[i]))
        ++i;
    std::size_t end = i;
    while (end < instruction.size() && !is_space(instruction[end]))
        ++end;
    std::string_view word = instruction.substr(i, end - i);
    while (!word.empty() && word.front() == '=')
        word.remove_prefix(1);
    if (base::equals_ignore_ascii_case(word, "DATE"))
        return "DATE";
    if (base::equals_ignore_ascii_case(word, "TIME"))
        return "TIME";
    return std::nullopt;
}

}

UtcTime utc_time_from_seconds(std::int64_t seconds)
{
    std::int64_t days = seconds / 86'400;
    std::int64_t rest = seconds % 86'400;
    if (rest < 0) {
        rest += 86'400;
        --days;
    }
    UtcTime time;
    time.days_since_epoch = days;
    time.hour = static_cast<std::uint32_t>(rest / 3600);
    time.minute = static_cast<std::uint32_t>(rest / 60 % 60);
    time.second = static_cast<std::uint32_t>(rest % 60);
    // The proleptic Gregorian calendar from a day count (H. Hinnant's civil_from_days).
    const std::int64_t z = days + 719'468;
    const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const std::int64_t doe = z - era * 146'097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    time.day = static_cast<std::uint32_t>(doy - (153 * mp + 2) / 5 + 1);
    time.month = static_cast<std::uint32_t>(mp < 10 ? mp + 3 : mp - 9);
    time.year = static_cast<std::int32_t>(yoe + era * 400 + (time.month <= 2 ? 1 : 0));
    return time;
}

UtcTime utc_now()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return utc_time_from_seconds(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

std::optional<std::string> date_picture_switch(std::string_view instruction)
{
    const auto at = instruction.find("\\@");
    if (at == std::string_view::npos)
        return std::nullopt;
    std::size_t i = at + 2;
    while (i < instruction.size() && is_space(instruction[i]))
        ++i;
    std::string picture;
    if (i < instruction.size() && instruction[i] == '"') {
        const auto close = instruction.find('"', i + 1);
        picture = std::string(instruction.substr(i + 1, close == std::string_view::npos ? std::string_view::npos
                                                                                          : close - i - 1));
    } else {
        std::size_t end = i;
        while (end < instruction.size() && !is_space(instruction[end]))
            ++end;
        picture = std::string(instruction.substr(i, end - i));
    }
    if (picture.empty())
        return std::nullopt;
    return picture;
}

std::string format_date_picture(std::string_view picture, const UtcTime& time)
{
    std::string out;
    std::size_t i = 0;
    while (i < picture.size()) {
        if (base::equals_ignore_ascii_case(picture.substr(i, 5), "am/pm")) {
            out += meridiem(time);
            i += 5;
            continue;
        }
        const char c = picture[i];
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        const std::int64_t weekday = ((time.days_since_epoch % 7) + 7 + 3) % 7;  // day 0 is a Thursday
        switch (c) {
        case 'M':
            if (run >= 4)
                out += kMonthNames[time.month - 1];
            else if (run == 3)
                out += kMonthNames[time.month - 1].substr(0, 3);
            else
                out += number(time.month, run);
            break;
        case 'd':
            if (run >= 4)
                out += kDayNames[static_cast<std::size_t>(weekday)];
            else if (run == 3)
                out += kDayNames[static_cast<std::size_t>(weekday)].substr(0, 3);
            else
                out += number(time.day, run);
            break;
        case 'y': {
            const auto year = static_cast<std::uint32_t>(time.year < 0 ? -time.year : time.year);
            out += run >= 4 ? std::to_string(time.year) : two_digits(year % 100);
            break;
        }
        case 'H': out += number(time.hour, run); break;
        case 'h': out += std::to_string(time.hour % 12 == 0 ? 12 : time.hour % 12); break;
        case 'm': out += number(time.minute, run); break;
        case 's': out += number(time.second, run); break;
        case 'A':
        case 'a': out += meridiem(time); break;
        default: out.append(run, c); break;
        }
        i += run;
    }
    return out;
}

void refresh_date_time_fields(doc::Document& document, const UtcTime& now)
{
    using Field = doc::InlineObject::Field;
    doc::edit_objects_everywhere_with(
        document,
        [](const doc::InlineObject& object) -> std::optional<std::string_view> {
            const auto* field = std::get_if<Field>(&object.value);
            if (!field || field->locked)
                return std::nullopt;
            return date_time_field_name(field->instr);
        },
        [&](doc::InlineObject& object, std::string_view name) {
            auto& field = std::get<Field>(object.value);
            const auto picture = date_picture_switch(field.instr);
            field.result = format_date_picture(
                picture ? std::string_view(*picture) : (name == "DATE" ? kDefaultDatePicture : kDefaultTimePicture),
                now);
            field.dirty = false;
        });
}

}

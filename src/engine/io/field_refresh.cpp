/*
 * Rewrites the shown result of unlocked DATE and TIME fields from one moment in UTC. The refresh
 * walks the document's objects with two callbacks: the first picks a field by the first word of
 * its instruction, the second formats the moment with that field's picture. The moment is passed
 * in, so fields refreshed in one call agree with each other; utc_now takes it from the installed
 * clock or, without one, from the system clock.
 */
#include "engine/io/field_refresh.h"

#include "base/utf8.h"
#include "doc/edit/story_walks.h"
#include "doc/field_instruction.h"
#include "doc/inline_object.h"

#include <chrono>
#include <variant>

namespace calvera::engine {

namespace {

ClockFn g_clock = nullptr;

constexpr std::string_view kDefaultDatePicture = "M/d/yyyy";
constexpr std::string_view kDefaultTimePicture = "h:mm am/pm";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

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
    // For " =Date \@ ..." the word is "=Date" and matches as "Date". For "= DATE" the word is the
    // lone "=", which is stripped to nothing and matches neither name.
    while (!word.empty() && word.front() == '=')
        word.remove_prefix(1);
    // The returned view points at a string literal, not into the instruction, so it stays valid
    // while the field is being changed.
    if (base::equals_ignore_ascii_case(word, "DATE"))
        return "DATE";
    if (base::equals_ignore_ascii_case(word, "TIME"))
        return "TIME";
    return std::nullopt;
}

}

UtcTime utc_time_from_seconds(std::int64_t seconds)
{
    const doc::DateParts parts = doc::date_parts_from_unix(seconds);
    // The values are positional: their order must follow the member order of UtcTime.
    return UtcTime{static_cast<std::int32_t>(parts.year), parts.month, parts.day, parts.hour, parts.minute, parts.second,
                   parts.days};
}

void set_field_clock(ClockFn clock) { g_clock = clock; }

std::int64_t field_clock_now()
{
    if (g_clock)
        return g_clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

UtcTime utc_now() { return utc_time_from_seconds(field_clock_now()); }

std::optional<std::string> date_picture_switch(std::string_view instruction)
{
    return doc::date_picture_switch(instruction);
}

std::string format_date_picture(std::string_view picture, const UtcTime& time)
{
    return doc::format_date_pattern(picture, doc::DateParts{time.year, time.month, time.day, time.hour, time.minute,
                                                            time.second, time.days_since_epoch});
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
            // std::get cannot throw here, because the first callback gives a name only for objects
            // that hold a Field.
            auto& field = std::get<Field>(object.value);
            const auto picture = date_picture_switch(field.instr);
            // The name is the upper-case literal from date_time_field_name, so an exact comparison
            // is enough even when the instruction says "date".
            field.result = format_date_picture(
                picture ? std::string_view(*picture) : (name == "DATE" ? kDefaultDatePicture : kDefaultTimePicture),
                now);
            field.dirty = false;
        });
}

}

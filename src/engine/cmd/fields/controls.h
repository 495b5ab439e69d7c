#pragma once

// The Developer tab's content controls: inserting the nine kinds, finding the control a command
// acts on, describing it, removing it, its value commands (check box, list entry, date) and its
// properties.

#include "doc/content_control.h"
#include "doc/control.h"
#include "doc/props/props.h"
#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "json/value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct Session;

// Titles, tags, placeholder texts, pictures and list entries keep at most this many characters.
inline constexpr std::size_t kMaxControlTextChars = 1024;
// Only this many elements of an "items" array are looked at.
inline constexpr std::size_t kMaxControlListItems = 1000;
// Ids of new controls start here, above the small numbers other programs hand out.
inline constexpr std::int64_t kFirstControlId = 1'000'000;

struct ControlDate {
    std::int32_t year = 1;
    std::uint32_t month = 1;
    std::uint32_t day = 1;

    friend bool operator==(const ControlDate&, const ControlDate&) = default;
};

// "YYYY-MM-DD" after trimming, anything after the tenth byte ignored (a full time stamp gives its
// date); none for an impossible date or a year outside 1-9999.
[[nodiscard]] std::optional<ControlDate> parse_control_date(std::string_view text);
// The date in a date picture such as "M/d/yyyy" or "dddd, MMMM d, yyyy".
[[nodiscard]] std::string format_control_date(std::string_view picture, const ControlDate& date);
// "2024-05-06".
[[nodiscard]] std::string control_date_text(const ControlDate& date);
// The text without characters below U+0020, U+007F to U+009F and U+FFFC, cut to
// kMaxControlTextChars characters.
[[nodiscard]] std::string clean_control_text(std::string_view text);
// Texts, or objects with a text "display" and an optional text "value"; other elements and
// entries whose cleaned display is empty are skipped. Not an array: no entries.
[[nodiscard]] std::vector<doc::ListItem> parse_list_items(const json::Value& items);

// The control named by "control" (tag or title; the focus story first, then the body), else the
// innermost one around "at" or the focus, or the one whose marker stands just beside it.
[[nodiscard]] Result<doc::ControlEntry> locate_content_control(const Session& session, const json::Value& params);
// The JSON description of the control (type, texts, locks, flags, placeholder, text, markers and
// the settings of its kind).
[[nodiscard]] json::Value describe_content_control(const Session& session, const doc::ControlEntry& entry);
// Replaces the contents; returns the position of the end marker after the new text.
[[nodiscard]] Result<doc::Pos> set_control_text(Session& session, const doc::ControlEntry& entry,
                                                std::string_view text, const doc::CharProps& props);
// Sets the status text to the message and fails with it, so the interface shows the reason even
// when it ignores the result.
[[nodiscard]] CommandError refuse_with_status(Session& session, std::string_view message);

[[nodiscard]] std::span<const CommandSpec> content_control_commands();

}

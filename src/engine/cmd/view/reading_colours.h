#pragma once

// Reading colours: the tashkeel and the other marks and symbols of a text drawn on screen in
// colours of their own, or in the colour of the text they belong to. The choice travels with the
// document as its "Norvel.ReadingColours" custom property; the text itself never changes.

#include "doc/props/prop_types.h"
#include "engine/command_spec.h"
#include "layout/paint/draw_item.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::doc {
struct Document;
}

namespace calvera::engine {

enum class ReadingMode : std::uint8_t { Off, Auto, Custom };

struct ReadingChannel {
    bool follow = false;  // drawn in the colour of the surrounding text
    doc::Rgb colour;

    friend bool operator==(const ReadingChannel&, const ReadingChannel&) = default;
};

struct ReadingColourPref {
    ReadingMode mode = ReadingMode::Auto;
    ReadingChannel tashkeel{false, doc::Rgb{0xC0, 0x39, 0x2B}};
    ReadingChannel symbols{true, doc::Rgb{0, 0, 0}};

    friend bool operator==(const ReadingColourPref&, const ReadingColourPref&) = default;
};

inline constexpr std::string_view kReadingColoursProperty = "Norvel.ReadingColours";

// "off", "auto", or "custom;t={follow}:{colour};s={follow}:{colour}" with follow "1" or "0" and
// six upper-case hexadecimal digits.
[[nodiscard]] std::string format_reading_colours(const ReadingColourPref& pref);
// The stored text (trimmed): "off" and "custom" in the first item give their modes, anything else
// auto; channels that are absent or unreadable keep their defaults.
[[nodiscard]] ReadingColourPref parse_reading_colour_pref(std::string_view text);
// The document's preference: its first property of that name ignoring ASCII case, or the default.
[[nodiscard]] ReadingColourPref reading_colour_pref(const doc::Document& document);

// What the page painter is given for the canvas: none when the mode is off.
[[nodiscard]] std::optional<layout::paint::ReadingColours> reading_colours_for_view(const ReadingColourPref& pref);

// view.readingState and view.readingSet.
[[nodiscard]] std::span<const CommandSpec> reading_colour_commands();

}

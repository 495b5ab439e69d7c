#pragma once

// The vocabulary of the options bar above the document: what the user is working on (its context
// kinds and their labels), how much room the typography strip gets at a bar width, the buttons of
// each context, and the short list of recently applied fonts the font picker shows first. The bar's
// drawing builds on these; they hold no state of their own.

#include "json/value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

enum class OptionsBarContext : std::uint8_t { Document, Text, ArabicText, Table, Pictures, Shapes, Object };

// The label the bar shows for the context, in English (shown through the catalogue).
[[nodiscard]] std::string_view options_bar_label(OptionsBarContext context);

enum class TypographyMode : std::uint8_t { None, Narrow, Medium, Wide };

// Text contexts: wide from 900 points, medium from 600, narrow below; every other context: none.
[[nodiscard]] TypographyMode typography_mode(OptionsBarContext context, float bar_width);
// The room the typography strip takes in the mode: 360, 176 or nothing.
[[nodiscard]] float typography_strip_width(TypographyMode mode);

// The bar's command buttons for the context at the width, in order. A wide text bar leaves out
// bold, italic, underline and font colour, which the typography strip shows; a narrow one starts
// with the Font dialog, since the strip shows nothing.
[[nodiscard]] std::vector<std::string_view> options_bar_commands(OptionsBarContext context, float bar_width);

// How many of the context's commands get a chip in a bar `bar_width` wide; the rest go behind
// "More tools". Each chip takes 88 points and the "More tools" button 44; the badge (104), the
// classic chip when it is needed (158 more), the typography strip and the end buttons (76) come
// first.
struct OptionsBarFit {
    std::size_t visible = 0;  // the leading commands that get a chip
    std::size_t total = 0;    // the commands of the context at that width
    friend bool operator==(const OptionsBarFit&, const OptionsBarFit&) = default;
};
[[nodiscard]] OptionsBarFit options_bar_fit(OptionsBarContext context, float bar_width, bool classic_chip);

// What a command run from the bar or its "More tools" popup receives: a default for the commands
// that need one ({"rows": 3, "cols": 3} for a table), {} for the others.
[[nodiscard]] json::Value workspace_command_params(std::string_view id);

// The font sizes the size box offers.
inline constexpr float kTypographySizes[] = {8, 9, 10, 10.5f, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// A size as the size box writes it: whole numbers without decimals ("12"), others as decimals ("10.5").
[[nodiscard]] std::string typography_size_text(double size);

// At most this many recent fonts, each at most this many bytes.
inline constexpr std::size_t kMaxRecentFonts = 8;
inline constexpr std::size_t kMaxRecentFontBytes = 128;

// Puts the name (trimmed) first in the list, dropping an entry equal to it ignoring ASCII case and
// whatever falls beyond the eighth; a blank or too long name changes nothing.
void push_recent_font(std::vector<std::string>& recent, std::string_view name);

// Remembers the font a command that ran applied: "format.font" {"name"} or "format.set"
// {"props": {"font"}}; any other command changes nothing.
void remember_applied_font(std::vector<std::string>& recent, std::string_view id, const json::Value& params);

}

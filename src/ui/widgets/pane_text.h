#pragma once

// Small texts and widgets the panes and dialogs share: section labels and captions that switch to
// bidirectional drawing under the Arabic interface, the fixed-size action button, pane headings,
// the split of a text around a match, the count of search results, the names of the translation
// languages and the read-aloud speed.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace calvera::ui {

// The English name of a translation language code ("zh-Hans" gives "Chinese (Simplified)"); an
// unknown code (compared exactly) is its own name. Callers translate the name where they show it.
[[nodiscard]] std::string_view translation_language_name(std::string_view code);
// The codes of the translation languages, in the order the language pickers list them.
[[nodiscard]] std::span<const std::string_view> translation_language_codes();
// Two decimals and the multiplication sign: 1.25 gives "1.25×".
[[nodiscard]] std::string speed_factor_text(double factor);

struct TextSplit {
    std::string before;
    std::string inside;  // the marked part
    std::string after;
    bool cut = false;  // the painter puts "… " in front
    friend bool operator==(const TextSplit&, const TextSplit&) = default;
};
// The text split at the byte range; the whole text as `before` when the range is reversed, runs
// past the end or cuts a character.
[[nodiscard]] TextSplit split_at_range(std::string_view text, std::size_t start, std::size_t end);

// "{count} results" in the interface language; where that has no translation but "Results" has,
// the translated "Results", a colon and the count.
[[nodiscard]] std::string results_count_label(std::size_t count);
// The same from the two translations given.
[[nodiscard]] std::string results_count_text(std::size_t count, std::string_view count_translation,
                                             std::string_view results_translation);

// A pane heading: 22 px and right to left when its first strong letter is, otherwise 14 px (a
// subheading 11 px in the weak colour).
void pane_heading(std::string_view text, bool subheading);
// A section label as given (callers translate); `strong` in the strong text colour.
void section_label(std::string_view text, bool strong);
// A 13 px caption as given.
void caption_label(std::string_view text);
// A 200 × 38 button; never true while disabled.
[[nodiscard]] bool action_button(std::string_view text, bool enabled);

}
